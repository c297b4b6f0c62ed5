#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <set>
#include <vector>

#include "app/shell/DeepLink.h"
#include "app/shell/URLEventDispatcher.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::shell {
namespace {

// The desktop entry declares exactly the schemes the links use, and the desktop's own checker
// accepts it.
TEST(DesktopEntryTest, TheEntryDeclaresEveryLinkSchemeAndIsValid) {
    QFile file(QStringLiteral(LORIMO_DESKTOP_ENTRY));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::set<std::string> declared;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("MimeType=")) continue;
        for (const QByteArray& type : line.mid(9).split(';'))
            if (type.startsWith("x-scheme-handler/")) declared.insert(type.mid(17).toStdString());
    }
    std::set<std::string> used;
    for (DeepLinkType type : kAllDeepLinkTypes) used.insert(deepLinkScheme(type));
    EXPECT_EQ(declared, used);
    EXPECT_EQ(QFileInfo(file.fileName()).fileName().toStdString(), XdgURLSchemeRegistrar::kDesktopEntry);

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess process;
    process.start(validator, {file.fileName()});
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace lorimo::shell

namespace lorimo::shell {
namespace {

// Against the real xdg-mime in a private home: no entry, no handler; once the entry is installed
// and registered, both schemes open in this application.
TEST(DesktopEntryTest, TheXdgRegistrarAsksAndRegistersThroughTheDesktopsTools) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) GTEST_SKIP() << "xdg-utils is not installed";
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    testing::ScopedEnvironment env;
    env.set("HOME", root.toUtf8());
    env.set("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    env.set("XDG_DATA_HOME", (root + "/data").toUtf8());
    env.set("XDG_DATA_DIRS", (root + "/system").toUtf8());
    env.unset("XDG_CURRENT_DESKTOP");
    env.unset("DESKTOP_SESSION");
    QDir().mkpath(root + "/config");
    QDir().mkpath(root + "/data/applications");

    XdgURLSchemeRegistrar registrar;
    EXPECT_FALSE(registrar.isDefaultHandler("lorimo-video"));
    // A scheme that reaches the shell as data, never as a command.
    EXPECT_FALSE(registrar.isDefaultHandler("x; touch " + dir.path() + "/hacked"));
    EXPECT_FALSE(QFile::exists(root + "/hacked"));

    // Without an installed entry nothing is registered.
    registrar.registerApplication();
    EXPECT_FALSE(QFile::exists(root + "/config/mimeapps.list"));

    ASSERT_TRUE(QFile::copy(QStringLiteral(LORIMO_DESKTOP_ENTRY), root + "/data/applications/lorimo-video.desktop"));
    registrar.registerApplication();
    EXPECT_TRUE(registrar.isDefaultHandler("lorimo-video"));
    EXPECT_TRUE(registrar.isDefaultHandler("lorimo-video-remote"));
    QFile list(root + "/config/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    EXPECT_TRUE(text.contains("x-scheme-handler/lorimo-video-remote=lorimo-video.desktop")) << text.toStdString();
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        EXPECT_TRUE(QFile::exists(root + "/data/applications/mimeinfo.cache"));
    }
}

}  // namespace
}  // namespace lorimo::shell
