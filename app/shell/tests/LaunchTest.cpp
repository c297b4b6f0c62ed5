#include <gtest/gtest.h>

#include "app/shell/ShellWindows.h"
#include "app/ui/Strings.h"
#include "app/shell/tests/ShellTestSupport.h"

namespace lorimo::shell::testing {
namespace {

constexpr const char* kManual = R"("app_launch_triggered":"MANUAL")";
constexpr const char* kAutomatic = R"("app_launch_triggered":"AUTOMATIC")";

enum class Opened { welcome, editor, viewer, nothing };

Opened whatOpened(TestWorld& w) {
    auto router = w.router();
    if (router->nimboEditorModule()) return Opened::editor;
    if (router->lorimoNimboViewerModule()) return Opened::viewer;
    if (router->loginModule() && qobject_cast<LOWelcomeWindow*>(windowOf(*router->loginModule()))) return Opened::welcome;
    return Opened::nothing;
}

TEST(LaunchTest, WhatTheLaunchOpensFollowsItsInputAndTheLogin) {
    test::TempDir files;
    const QString lv = QString::fromStdString(files / "talk.lv");
    const QString lvl = QString::fromStdString(files / "draft.lvl");
    struct Case {
        const char* name;
        bool authenticated;
        bool isDefaultLaunch;
        std::vector<QString> links;
        QStringList files;
        bool windowBefore;
        Opened opened;
        std::optional<NimboSource> source;
        const char* trigger;
        bool notLoggedInAlert;
    };
    const Case cases[] = {
        {"default, signed out", false, true, {}, {}, false, Opened::welcome, {}, kManual, false},
        {"default, signed in", true, true, {}, {}, false, Opened::editor, NimboSource{NimboSource::Kind::empty, {}}, kManual, false},
        {"default with a window already", false, true, {}, {}, true, Opened::nothing, {}, kManual, false},
        {"assistant's open link", false, false, {"lorimo-video://open/?source=assistant"}, {}, false, Opened::welcome, {}, kAutomatic, false},
        {"go-live link, signed in", true, false, {"lorimo-video://go-live/from-presentation/p81kq"}, {}, false, Opened::viewer,
         NimboSource{NimboSource::Kind::lorimoOID, "p81kq"}, kManual, false},
        {"go-live link, signed out", false, false, {"lorimo-video://go-live/from-video/lite/v1"}, {}, false, Opened::welcome, {}, kManual, true},
        {"cloud-import link with a pending file", true, false, {"lorimo-video://dropbox-import/from-video/?data=eA"}, {lv}, false,
         Opened::viewer, NimboSource{NimboSource::Kind::lorimoNimboDocument, lv}, kManual, false},
        {"cloud-import link alone", false, false, {"lorimo-video://gdrive-import/from-video/"}, {}, false, Opened::welcome, {}, kManual, false},
        {"not a deep link", true, false, {"https://example.com/"}, {}, false, Opened::editor, NimboSource{NimboSource::Kind::empty, {}}, kManual, false},
        {"several files, signed in", true, false, {}, {lvl, lv}, false, Opened::editor, NimboSource{NimboSource::Kind::nimboDocument, lvl}, kManual, false},
        {"a file, signed out", false, false, {}, {lv}, false, Opened::welcome, {}, kManual, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.login->loggedIn = c.authenticated;
        std::unique_ptr<QWidget> existing;
        if (c.windowBefore) {
            existing = std::make_unique<QWidget>();
            existing->show();
        }
        w.launch(c.isDefaultLaunch, c.links, c.files);
        ASSERT_TRUE(w.router());
        EXPECT_EQ(whatOpened(w), c.opened);
        if (c.source && c.opened == Opened::editor) {
            EXPECT_EQ(w.editors.back()->presented, c.source);
        }
        if (c.source && c.opened == Opened::viewer) {
            EXPECT_EQ(w.viewers.back()->presented, c.source);
        }
        EXPECT_EQ(w.log->count({R"("event_type":"OpenApp")"}), 1);
        EXPECT_EQ(w.log->count({R"("event_type":"OpenApp")", c.trigger}), 1);
        const bool alerted = !w.alerts->shown.empty() &&
                             w.alerts->shown.back().alert.title == ui::localizedString("login.documentOpenNotLoggedInAlert.title");
        EXPECT_EQ(alerted, c.notLoggedInAlert);
        EXPECT_EQ(w.router()->hasTaskToDoAfterLogin(), c.notLoggedInAlert);
        // Every launch that gets this far resumes the session, checks for updates and sets up autolaunch.
        EXPECT_EQ(w.login->resumes, 1);
        EXPECT_EQ(w.updates->checks, std::vector<bool>{true});
        EXPECT_EQ(w.autolaunch->setups, 1);
        EXPECT_EQ(w.crashReporter->appOpens, 1);
        EXPECT_EQ(w.links->verifications, 1);
        EXPECT_EQ(w.log->count({R"("event_type":"NativeCpuInfo")", "Test CPU | "}), 1);
        if (!c.files.isEmpty()) {
            EXPECT_EQ(w.recents->files, QStringList{c.files.first()});
        }
    }
}

TEST(LaunchTest, AnEngineThatDidNotStartShowsOnlyTheAlert) {
    TestWorld w;
    w.engine->initialized = false;
    w.login->loggedIn = true;
    w.launch(false, {"lorimo-video://go-live/from-presentation/p81kq"});
    EXPECT_EQ(w.alertFactory->minimumRequirementsAlerts, 1);
    EXPECT_EQ(w.router(), nullptr);
    EXPECT_TRUE(w.visibleWindows().empty());
    EXPECT_EQ(w.log->count({R"("event_type":"OpenApp")"}), 0);
    EXPECT_EQ(w.login->resumes, 0);
    EXPECT_EQ(w.autolaunch->setups, 0);
}

TEST(LaunchTest, ARecentFileOpenedAgainIsLoggedAndFilesAfterTheLaunchGoStraightToTheRouter) {
    test::TempDir files;
    const QString lv = QString::fromStdString(files / "talk.lv");
    TestWorld w;
    w.login->loggedIn = true;
    w.recents->files = {lv};
    w.launch(false, {}, {lv});
    EXPECT_EQ(w.log->count({R"("event_type":"SelectRecentFile")"}), 1);
    ASSERT_EQ(w.viewers.size(), 1u);

    const QString lvl = QString::fromStdString(files / "draft.lvl");
    EXPECT_TRUE(w.delegate->openFile(lvl));
    drainEvents();
    ASSERT_EQ(w.editors.size(), 1u);
    EXPECT_EQ(w.editors.back()->presented, (NimboSource{NimboSource::Kind::nimboDocument, lvl}));
    EXPECT_FALSE(w.delegate->openFiles({}));
    // A file of another kind is recorded as recent and opens nothing.
    const QString other = QString::fromStdString(files / "notes.txt");
    w.delegate->openFile(other);
    EXPECT_EQ(w.recents->files.first(), other);
    EXPECT_EQ(w.editors.size(), 1u);
    EXPECT_EQ(w.viewers.size(), 1u);
}

TEST(LaunchTest, ReopenShowsTheMainWindowOnlyWithoutVisibleWindows) {
    TestWorld w;
    w.login->loggedIn = true;
    std::shared_ptr<AppDelegate> early = nullptr;
    w.launch();
    EXPECT_TRUE(w.delegate->applicationShouldHandleReopen(true));
    const auto editors = w.editors.size();
    // Even with a remote controller running, a reopen without windows forces the main window.
    w.router()->closeEditorModule();
    w.router()->open(NimboSource{NimboSource::Kind::remoteController, {}});
    drainEvents();
    ASSERT_TRUE(w.router()->remoteControllerModule());
    EXPECT_FALSE(w.delegate->applicationShouldHandleReopen(false));
    drainEvents();
    EXPECT_EQ(w.editors.size(), editors + 1);
    EXPECT_EQ(w.remotes.back()->closes, 1);
}

TEST(LaunchTest, TheVirtualCameraCheckGatesTheLaunch) {
    using recording::CameraExtensionState;
    {
        SCOPED_TRACE("set up and present");
        TestWorld w;
        w.cameraExtension = std::make_shared<FakeCameraExtension>();
        w.launch();
        EXPECT_TRUE(w.router());
        EXPECT_EQ(w.alertFactory->restartAlerts, 0);
    }
    {
        SCOPED_TRACE("device missing: the alert, then trying again");
        TestWorld w;
        w.cameraExtension = std::make_shared<FakeCameraExtension>();
        w.cameraExtension->devicePresent = false;
        w.launch();
        EXPECT_FALSE(w.router());
        EXPECT_EQ(w.alertFactory->restartAlerts, 1);
        EXPECT_EQ(w.quits, 0);  // the process goes on
        w.cameraExtension->devicePresent = true;
        w.alertFactory->onRestart();
        drainEvents();
        EXPECT_TRUE(w.router());
    }
    {
        SCOPED_TRACE("device missing: quitting is the user's choice");
        TestWorld w;
        w.cameraExtension = std::make_shared<FakeCameraExtension>();
        w.cameraExtension->devicePresent = false;
        w.launch();
        w.alertFactory->onCancel();
        EXPECT_EQ(w.quits, 1);
        EXPECT_EQ(w.log->count({R"("event_type":"CloseApp")"}), 1);
    }
    {
        SCOPED_TRACE("not set up: the setup module, and the launch once it finishes");
        TestWorld w;
        w.cameraExtension = std::make_shared<FakeCameraExtension>();
        w.cameraExtension->state = CameraExtensionState::notInstalled;
        w.launch();
        EXPECT_FALSE(w.router());
        ASSERT_EQ(w.setups.size(), 1u);
        EXPECT_TRUE(qobject_cast<KeyboardResponderWindow*>(w.setups.back()->view->window()));
        auto delegate = w.setups.back()->delegate.lock();
        ASSERT_TRUE(delegate);
        delegate->cameraSetupDidFinish();
        delegate->cameraSetupDidFinish();
        drainEvents();
        EXPECT_TRUE(w.router());
        EXPECT_EQ(w.log->count({R"("event_type":"OpenApp")"}), 1);
    }
}

}  // namespace
}  // namespace lorimo::shell::testing
