#include <gtest/gtest.h>

#include "app/shell/tests/ShellTestSupport.h"

namespace lorimo::shell::testing {
namespace {

TEST(MainModuleTest, TheMenuStateFollowsTheAccountAndAutolaunch) {
    using account::UserAccountUpdateChannel;
    struct Case {
        const char* name;
        bool loggedIn;
        std::optional<UserAccountUpdateChannel> channel;
        int cameraType;
        bool autoStart;
        MainPresenterState expected;
    };
    const Case cases[] = {
        {"signed out", false, std::nullopt, 0, false, {false, false, false, true, false}},
        {"staff", true, UserAccountUpdateChannel::staff, 0, true, {true, true, false, true, true}},
        {"public", true, UserAccountUpdateChannel::publicChannel, 0, false, {true, false, false, true, false}},
        {"no channel", true, std::nullopt, 0, false, {true, false, false, true, false}},
        {"camera kind 1", true, std::nullopt, 1, true, {true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.login->loggedIn = c.loggedIn;
        if (c.loggedIn) w.login->storedAccount = account::UserAccount{"id", "name", c.channel};
        w.engine->cameraType = c.cameraType;
        w.autolaunch->shared->set("IsAutoStartEnabled", Json::Value(c.autoStart));
        w.launch();
        auto router = w.router();
        EXPECT_EQ(router->presenter()->presenterState(), c.expected);
        ASSERT_TRUE(router->eventController()->viewState());
        EXPECT_EQ(*router->eventController()->viewState(), c.expected);
        EXPECT_EQ(router->isAuthenticated(), c.loggedIn);
    }
}

TEST(MainModuleTest, TheModulesPartsAreLinkedBack) {
    TestWorld w;
    w.launch();
    auto router = w.router();
    auto presenter = router->presenter();
    EXPECT_EQ(presenter->delegate.lock(), std::static_pointer_cast<MainPresenterDelegate>(router));
    EXPECT_EQ(presenter->interactor.lock(), std::static_pointer_cast<MainInteractorProtocol>(router->interactor()));
    EXPECT_EQ(presenter->view.lock(), std::static_pointer_cast<MainViewProtocol>(router->eventController()));
    EXPECT_EQ(router->interactor()->delegate.lock(), std::static_pointer_cast<MainInteractorDelegate>(presenter));
    EXPECT_EQ(router->eventController()->eventHandler.lock(), std::static_pointer_cast<MainEventHandler>(presenter));
    EXPECT_EQ(router->eventController()->mainMenu(), w.delegate->mainMenu);
    // The interactor observes the login and autolaunch managers only while it exists.
    EXPECT_EQ(w.login->observers.count(), 1u);
    EXPECT_EQ(w.autolaunch->observers.count(), 1u);
}

TEST(MainModuleTest, MenuEventsReachTheirTargets) {
    TestWorld w;
    w.login->loggedIn = true;
    w.launch();
    auto presenter = w.router()->presenter();
    presenter->cameraItemPressed(1);
    presenter->cameraItemPressed(2);  // beyond the engine's two cameras
    presenter->cameraItemPressed(-1);
    EXPECT_EQ(w.cameras->selected, std::vector<int>{1});
    presenter->toggleCameraMirroringPressed(true);
    EXPECT_EQ(w.cameras->mirroring, std::vector<bool>{false});
    presenter->refreshCameraListPressed();
    EXPECT_EQ(w.cameras->refreshes, 1);
    presenter->autolaunchItemPressed(false);
    EXPECT_EQ(w.autolaunch->enabledCalls, std::vector<bool>{true});
    EXPECT_EQ(w.log->count({R"("event_type":"SwitchAutoLaunchSetting")", R"("is_autolaunch_active":true)"}), 1);
    presenter->checkForUpdatesPressed();
    EXPECT_EQ(w.updates->checks.back(), false);
    const auto editors = w.editors.size();
    presenter->createNewPressed();
    EXPECT_EQ(w.editors.size(), editors + 1);
    presenter->getHelpPressed();
    EXPECT_EQ(w.opener->pages.back(), URLOpenerProtocol::WebPage::help);
}

TEST(MainModuleTest, AutolaunchChangesArePushedToTheMenu) {
    TestWorld w;
    w.launch();
    w.autolaunch->observers.invoke([](AutolaunchManagerDelegate& d) { d.autolaunchManagerDidUpdate(true, true); });
    const auto& state = *w.router()->eventController()->viewState();
    EXPECT_TRUE(state.isAutolaunchAppSupported);
    EXPECT_TRUE(state.isAutolaunchAppEnabled);
}

}  // namespace
}  // namespace lorimo::shell::testing
