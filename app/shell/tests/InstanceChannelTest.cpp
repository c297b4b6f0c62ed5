#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include "app/shell/InstanceChannel.h"
#include "app/shell/tests/ShellTestSupport.h"

namespace lorimo::shell::testing {
namespace {

// Turns the event loop until the condition holds; the wait is bounded generously, never timed.
template <typename Condition>
bool waitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(InstanceChannelTest, ASecondProcessHandsItsLinkAndFileToTheRunningOne) {
    app();
    test::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    test::TempDir::Write(runtime / "talk.lv", "x");
    const QString socketPath = QString::fromStdString(runtime.path()) + "/lorimo-video/instance";
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath));
    struct stat st {};
    ASSERT_EQ(::stat((runtime.path() + "/lorimo-video").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<InstanceRequest> received;
    channel.onRequest = [&](const InstanceRequest& request) { received.push_back(request); };

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QString::fromStdString(runtime.path()));
    second.start(LORIMO_VIDEO_PROGRAM, {"lorimo-video://go-live/from-presentation/p81kq", "talk.lv",
                                        "https://example.com/", "missing.lv"});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received, (std::vector<InstanceRequest>{
                            {InstanceRequest::Kind::link, "lorimo-video://go-live/from-presentation/p81kq"},
                            {InstanceRequest::Kind::file, QString::fromStdString(runtime / "talk.lv")}}));

    // Without arguments the running instance is asked to reopen.
    received.clear();
    QProcess third;
    third.setProcessEnvironment(environment);
    third.start(LORIMO_VIDEO_PROGRAM, {});
    ASSERT_TRUE(waitFor([&] { return third.state() == QProcess::NotRunning; }));
    EXPECT_EQ(received, (std::vector<InstanceRequest>{{InstanceRequest::Kind::reopen, {}}}));
}

TEST(InstanceChannelTest, TheRunningInstanceTakesOnlyOurLinksAndRegularFiles) {
    app();
    test::TempDir dir;
    test::TempDir::Write(dir / "talk.lv", "x");
    const QString folder = QString::fromStdString(dir.path());
    struct Case {
        InstanceRequest request;
        bool accepted;
    };
    const Case cases[] = {
        {{InstanceRequest::Kind::link, "lorimo-video://welcome"}, true},
        {{InstanceRequest::Kind::link, "lorimo-video-remote://remote-live/zoomapp/?token=t"}, true},
        {{InstanceRequest::Kind::link, "https://example.com/"}, false},
        {{InstanceRequest::Kind::link, "file:///etc/passwd"}, false},
        {{InstanceRequest::Kind::link, "lorimo-video://welcome\nfile /etc/passwd"}, false},
        {{InstanceRequest::Kind::file, QString::fromStdString(dir / "talk.lv")}, true},
        {{InstanceRequest::Kind::file, folder}, false},  // a folder
        {{InstanceRequest::Kind::file, QString::fromStdString(dir / "missing.lv")}, false},
        {{InstanceRequest::Kind::file, "talk.lv"}, false},  // relative
        {{InstanceRequest::Kind::file, "/dev/null"}, false},
        {{InstanceRequest::Kind::reopen, {}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(InstanceChannel::isAcceptable(c.request), c.accepted) << c.request.value.toStdString();
    EXPECT_EQ(InstanceChannel::requestsFromArguments(QStringList{"--flag", "talk.lv", "../" + QFileInfo(folder).fileName() + "/talk.lv"}, folder),
              (std::vector<InstanceRequest>{{InstanceRequest::Kind::file, folder + "/talk.lv"},
                                            {InstanceRequest::Kind::file, folder + "/talk.lv"}}));
}

TEST(InstanceChannelTest, OversizedOrMalformedMessagesAndSharedFoldersAreRefused) {
    app();
    test::TempDir runtime;
    const QString socketPath = QString::fromStdString(runtime.path()) + "/lorimo-video/instance";
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath));
    int received = 0;
    channel.onRequest = [&](const InstanceRequest&) { ++received; };

    for (const QByteArray& message :
         {QByteArray("LORIMO-VIDEO 1\nlink lorimo-video://welcome\n") + QByteArray(InstanceChannel::kMaximumMessageSize, 'x') + "\nend\n",
          QByteArray("SOMETHING ELSE\nlink lorimo-video://welcome\nend\n"),
          QByteArray("LORIMO-VIDEO 1\nrun /bin/sh\nlink lorimo-video://welcome\nend\n")}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(30000));
        socket.write(message);
        socket.flush();
        waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState || socket.bytesAvailable() > 0; });
        QByteArray answer = socket.readAll();
        EXPECT_FALSE(answer.startsWith("ok")) << answer.toStdString();
    }
    EXPECT_EQ(received, 0);

    // A folder others can enter is not used.
    test::TempDir shared;
    ::mkdir((shared.path() + "/lorimo-video").c_str(), 0777);
    ::chmod((shared.path() + "/lorimo-video").c_str(), 0777);
    InstanceChannel refused;
    EXPECT_FALSE(refused.listen(QString::fromStdString(shared.path()) + "/lorimo-video/instance"));
    EXPECT_FALSE(InstanceChannel::forward(QString::fromStdString(shared.path()) + "/lorimo-video/instance", {}, 100));
}

}  // namespace
}  // namespace lorimo::shell::testing

namespace lorimo::shell::testing {
namespace {

TEST(ProgramTest, TheProgramLaunchesToItsWelcomeWindowAndServesLaterLaunches) {
    app();
    test::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime / "config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_LOGGING_RULES", "lorimo.events.debug=true");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(LORIMO_VIDEO_PROGRAM, {});
    QByteArray output;
    ASSERT_TRUE(waitFor([&] {
        output += program.readAll();
        return output.contains("\"event_type\":\"OpenApp\"") || program.state() == QProcess::NotRunning;
    })) << output.toStdString();
    EXPECT_TRUE(output.contains("\"app_launch_triggered\":\"MANUAL\"")) << output.toStdString();

    const QString socketPath = QString::fromStdString(runtime.path()) + "/lorimo-video/instance";
    EXPECT_TRUE(InstanceChannel::forward(socketPath, {{InstanceRequest::Kind::link, "lorimo-video://welcome"}}, 30000));
    EXPECT_TRUE(waitFor([&] {
        output += program.readAll();
        return output.contains("\"event_type\":\"OpenedDeepLink\"");
    })) << output.toStdString();
    program.kill();
    program.waitForFinished(30000);
}

}  // namespace
}  // namespace lorimo::shell::testing
