#include <gtest/gtest.h>

#include <QPointer>

#include <thread>

#include "app/shell/AppAssemblies.h"
#include "app/shell/ApplicationContext.h"
#include "app/shell/DocumentOpener.h"
#include "app/shell/RecentFileService.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/TextHelpers.h"
#include "app/shell/URLEventDispatcher.h"
#include "app/shell/URLOpener.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/ui/Strings.h"

namespace lorimo::shell::testing {
namespace {

QString tr(const char* key) { return ui::localizedString(key); }

// A signed-in launch with an editor window open.
struct EditorOpen {
    TestWorld w;
    EditorOpen() {
        w.login->loggedIn = true;
        w.launch();
    }
    FakeEditorModule& editor() { return *w.editors.back(); }
};

TEST(MainRouterTest, CloseReasonsPickTheirDialogAndTheAnswerReachesTheContinuation) {
    using K = CloseReason::Kind;
    struct Case {
        CloseReason reason;
        QString title;
        QString informative;
        QStringList buttons;
        int answer;
        std::optional<bool> closed;  // none: waits for the save
        bool editorGone;
    };
    const QStringList unsavedButtons = {tr("document.alert[close].saveAndCloseButton.title"),
                                        tr("document.alert[close].closeButton.title"),
                                        tr("document.alert[close].cancelButton.title")};
    const QStringList recordingButtons = {tr("document.alert[closeWhileRecording].continueRecording.title"),
                                          tr("document.alert[closeWhileRecording].discardRecording.title")};
    const QStringList virtualCameraButtons = {tr("document.alert[close].cancelButton.title"),
                                              tr("document.alert[close].closeButton.title")};
    const QString unsavedTitle = tr("document.alert[close].title");
    const QString unsavedMessage = tr("document.alert[close].message");
    const QString withZoom = tr("document.alert[closeWhileUnsavedAndVB].message(APP_NAME:@)").arg("Zoom");
    const QString inUse = tr("document.alert[closeWhileVB].message(APP_NAME:@,APP_NAME:@)").arg("Meet", "Meet");
    const QString recordingTitle = tr("document.alert[closeWhileRecording].title");
    const QString recordingMessage = tr("document.alert[closeWhileRecording].message");
    const Case cases[] = {
        {{K::unsavedChangesWhileVirtualCameraInUse, "Zoom"}, unsavedTitle, withZoom, unsavedButtons, 1, true, true},
        {{K::unsavedChanges, {}}, unsavedTitle, unsavedMessage, unsavedButtons, 2, false, false},
        {{K::downloadInProgress, {}}, unsavedTitle, unsavedMessage, unsavedButtons, 0, std::nullopt, false},
        {{K::recordingInProgress, {}}, recordingTitle, recordingMessage, recordingButtons, 0, false, false},
        {{K::recordingInProgress, {}}, recordingTitle, recordingMessage, recordingButtons, 1, true, true},
        {{K::virtualCameraInUse, "Meet"}, unsavedTitle, inUse, virtualCameraButtons, 0, false, false},
        {{K::virtualCameraInUse, "Meet"}, unsavedTitle, inUse, virtualCameraButtons, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / button " + std::to_string(c.answer));
        EditorOpen open;
        open.editor().reasons = {c.reason};
        std::vector<bool> results;
        open.w.router()->closeCurrentModule([&](bool closed) { results.push_back(closed); });
        ASSERT_EQ(open.w.alerts->shown.size(), 1u);
        const auto& shown = open.w.alerts->shown.back();
        EXPECT_EQ(shown.alert.title, c.title);
        EXPECT_EQ(shown.alert.informativeText, c.informative);
        EXPECT_EQ(shown.alert.buttons, c.buttons);
        EXPECT_EQ(shown.window, windowOf(open.editor()));  // a sheet on the document window
        open.w.alerts->answer(c.answer);
        drainEvents();
        if (c.closed) {
            EXPECT_EQ(results, std::vector<bool>{*c.closed});
        } else {
            EXPECT_TRUE(results.empty());
            ASSERT_TRUE(open.editor().pendingSave);
            open.editor().pendingSave(true);
            EXPECT_EQ(results, std::vector<bool>{true});
        }
        EXPECT_EQ(open.w.router()->nimboEditorModule() == nullptr, c.editorGone);
        if (c.editorGone) {
            EXPECT_EQ(open.w.engine->calls.size(), 4u);
        }
    }
}

TEST(MainRouterTest, TheEditingWindowsConfirmationsMapOntoCloseReasons) {
    using E = EditorCloseConfirmation::Kind;
    using K = CloseReason::Kind;
    const std::vector<std::pair<EditorCloseConfirmation, CloseReason>> table = {
        {{E::liveWithVirtualBackground, "Zoom", true}, {K::unsavedChangesWhileVirtualCameraInUse, "Zoom"}},
        {{E::liveWithVirtualBackground, "Zoom", false}, {K::virtualCameraInUse, "Zoom"}},
        {{E::unsaved, {}, true}, {K::unsavedChanges, {}}},
        {{E::download, {}, false}, {K::downloadInProgress, {}}},
        {{E::recording, {}, true}, {K::recordingInProgress, {}}},
    };
    for (const auto& [confirmation, reason] : table) EXPECT_EQ(closeReasonFor(confirmation), reason);
}

TEST(MainRouterTest, ClosingTheEditorStopsItsActivityInOrder) {
    EditorOpen open;
    QPointer<QWidget> window = windowOf(open.editor());
    ASSERT_TRUE(window);
    auto editor = open.w.editors.back();
    open.w.router()->closeEditorModule();
    drainEvents();
    EXPECT_FALSE(window);
    EXPECT_EQ(editor->screenSharesStopped, 1);
    EXPECT_EQ(editor->slideImportsCancelled, 1);
    EXPECT_EQ(editor->auxiliaryClosed, 1);
    EXPECT_EQ(open.w.engine->calls,
              (std::vector<std::string>{"stopCast", "stopVideoCamera", "closeDocument", "turnOffVirtualBackground"}));
}

TEST(MainRouterTest, ASecondConfirmationOfAShowingKindGetsThatAlertsAnswer) {
    EditorOpen open;
    open.editor().reasons = {{CloseReason::Kind::unsavedChanges, {}}};
    std::vector<std::string> results;
    open.w.router()->closeCurrentModule([&](bool closed) { results.push_back(closed ? "first closed" : "first kept"); });
    open.w.router()->closeCurrentModule([&](bool closed) { results.push_back(closed ? "second closed" : "second kept"); });
    EXPECT_EQ(open.w.alerts->shown.size(), 1u);
    open.w.alerts->answer(1);
    EXPECT_EQ(results, (std::vector<std::string>{"first closed", "second closed"}));
    EXPECT_EQ(open.w.engine->calls.size(), 4u);  // closed once
    // The kind may be asked again afterwards.
    open.w.router()->openModule(NimboSource{NimboSource::Kind::empty, {}});
    open.w.editors.back()->reasons = {{CloseReason::Kind::unsavedChanges, {}}};
    open.w.router()->closeCurrentModule(nullptr);
    EXPECT_EQ(open.w.alerts->shown.size(), 2u);
}

TEST(MainRouterTest, QuittingDuringARecordingWaitsForTheAnswer) {
    {
        SCOPED_TRACE("continue recording cancels the quit");
        EditorOpen open;
        open.editor().reasons = {{CloseReason::Kind::recordingInProgress, {}}};
        open.w.delegate->terminate();
        EXPECT_TRUE(open.w.delegate->isTerminationPending());
        open.w.delegate->terminate();  // a second quit while the first waits asks nothing more
        EXPECT_EQ(open.w.alerts->shown.size(), 1u);
        open.w.alerts->answer(0);
        EXPECT_FALSE(open.w.delegate->isTerminationPending());
        EXPECT_EQ(open.w.quits, 0);
        EXPECT_TRUE(open.w.router()->nimboEditorModule());
    }
    {
        SCOPED_TRACE("discarding the recording quits once");
        EditorOpen open;
        open.editor().reasons = {{CloseReason::Kind::recordingInProgress, {}}};
        open.w.delegate->terminate();
        open.w.alerts->answer(1);
        drainEvents();
        EXPECT_EQ(open.editor().discarded, 1);
        EXPECT_EQ(open.w.quits, 1);
        EXPECT_EQ(open.w.log->count({R"("event_type":"CloseApp")"}), 1);
    }
    {
        SCOPED_TRACE("nothing to confirm quits at once, and once");
        EditorOpen open;
        open.w.delegate->terminate();
        open.w.delegate->terminate();  // as the last window closing on the way out asks again
        EXPECT_EQ(open.w.quits, 1);
        EXPECT_EQ(open.w.log->count({R"("event_type":"CloseApp")"}), 1);
        EXPECT_FALSE(open.w.router()->nimboEditorModule());
    }
}

TEST(MainRouterTest, ARemoteSessionUsedByAConferenceAsksBeforeItEnds) {
    EditorOpen open;
    auto router = open.w.router();
    router->closeEditorModule();
    router->openModule(NimboSource{NimboSource::Kind::remoteController, {}});
    auto remote = open.w.remotes.back();
    EXPECT_EQ(remote->starts, 1);
    remote->zoomUsesVirtualCamera = true;
    open.w.delegate->terminate();
    ASSERT_EQ(open.w.alerts->shown.size(), 1u);
    EXPECT_EQ(open.w.alerts->shown.back().window, nullptr);  // modal, not a sheet
    open.w.alerts->answer(0);
    EXPECT_EQ(open.w.quits, 0);  // handled in a later turn
    drainEvents();
    EXPECT_EQ(remote->closes, 1);
    EXPECT_EQ(open.w.quits, 1);
}

TEST(MainRouterTest, TheTaskWaitingForLoginRunsOnceAndANewerOneReplacesIt) {
    TestWorld w;
    w.launch();
    auto router = w.router();
    router->open(NimboSource{NimboSource::Kind::lorimoOID, "first"});
    router->open(NimboSource{NimboSource::Kind::lorimoOID, "second"});
    EXPECT_TRUE(w.viewers.empty());
    // The sign-in button of the alert starts the login module's sign-in.
    w.alerts->answer(0);
    EXPECT_EQ(w.logins.back()->openLogins, 1);
    // The login arrives from another thread; it is handled on the main thread.
    std::thread([&] { w.login->logIn(); }).join();
    EXPECT_TRUE(w.viewers.empty());
    drainEvents();
    ASSERT_EQ(w.viewers.size(), 1u);
    EXPECT_EQ(w.viewers.back()->presented, (NimboSource{NimboSource::Kind::lorimoOID, "second"}));
    EXPECT_FALSE(router->hasTaskToDoAfterLogin());
    EXPECT_FALSE(router->loginModule());
    // A later login without a waiting task shows the main window (the viewer window stays).
    w.login->logIn();
    EXPECT_EQ(w.viewers.size(), 1u);
}

TEST(MainRouterTest, LogoutClosesTheDocumentAndShowsTheWelcomeWindow) {
    EditorOpen open;
    open.w.login->logout();
    drainEvents();
    auto router = open.w.router();
    EXPECT_FALSE(router->isAuthenticated());
    EXPECT_FALSE(router->nimboEditorModule());
    ASSERT_TRUE(router->loginModule());
    EXPECT_TRUE(qobject_cast<LOWelcomeWindow*>(windowOf(*router->loginModule())));
}

TEST(MainRouterTest, DeepLinksReachTheirActions) {
    {
        SCOPED_TRACE("web login while the welcome window is up goes to the login module");
        TestWorld w;
        w.launch();
        w.links->handleURLEvent("lorimo-video://login/native?token=abc");
        ASSERT_EQ(w.logins.back()->links.size(), 1u);
        EXPECT_EQ(w.log->count({R"("event_type":"OpenedDeepLink")"}), 0);
    }
    {
        SCOPED_TRACE("web login while signed in offers to sign out");
        EditorOpen open;
        open.w.links->handleURLEvent("lorimo-video://login/native?token=abc");
        EXPECT_TRUE(open.w.alerts->shown.empty());  // asked in a later turn
        drainEvents();
        ASSERT_EQ(open.w.alerts->shown.size(), 1u);
        EXPECT_EQ(open.w.alerts->shown.back().alert.title, tr("login.ssoAlreadyLoggedInAlert.title"));
        open.w.alerts->answer(0);
        EXPECT_EQ(open.w.login->logouts, 1);
        EXPECT_EQ(open.w.log->count({R"("event_type":"Logout")"}), 1);
    }
    {
        SCOPED_TRACE("remote-live link signs out first and opens the remote controller after the sign-in");
        EditorOpen open;
        open.w.links->handleURLEvent("lorimo-video-remote://remote-live/zoomapp/?token=t");
        drainEvents();
        EXPECT_EQ(open.w.login->logouts, 1);
        EXPECT_EQ(open.w.log->count({R"("event_type":"OpenedDeepLink")"}), 1);
        ASSERT_FALSE(open.w.logins.empty());
        EXPECT_EQ(open.w.logins.back()->links.size(), 1u);
        EXPECT_TRUE(open.w.remotes.empty());
        open.w.login->logIn();
        drainEvents();
        ASSERT_EQ(open.w.remotes.size(), 1u);
        EXPECT_EQ(open.w.remotes.back()->starts, 1);
    }
    {
        SCOPED_TRACE("the main router takes every type but the cloud-import ones");
        TestWorld w;
        w.launch();
        for (DeepLinkType type : kAllDeepLinkTypes)
            EXPECT_EQ(w.links->handler(type) == w.router(), !isCloudImportLink(type)) << rawValue(type).toStdString();
    }
}

TEST(MainRouterTest, MenuRoutesOpenTheirPages) {
    TestWorld w;
    w.launch();
    auto router = w.router();
    router->reportAnIssue();
    router->getHelp();
    router->showKeyboardShortcuts();
    using P = URLOpenerProtocol::WebPage;
    EXPECT_EQ(w.opener->pages, (std::vector<P>{P::community, P::help, P::keyboardShortcuts}));
    router->openSettingsPage();
    ASSERT_EQ(w.opener->opened.size(), 1u);
    EXPECT_EQ(w.opener->opened[0].first.toString(), "https://service.example/settings/");
    EXPECT_EQ(w.opener->opened[0].second.at("utm_source"), "zazoruvu");
    router->checkForUpdates();
    EXPECT_EQ(w.updates->checks.back(), false);
    router->signOutWithConfirmation();
    w.alerts->answer(1);
    EXPECT_EQ(w.login->logouts, 0);
    router->signOutWithConfirmation();
    w.alerts->answer(0);
    EXPECT_EQ(w.login->logouts, 1);
}

}  // namespace
}  // namespace lorimo::shell::testing

namespace lorimo::shell::testing {
namespace {

TEST(MainRouterTest, TheApplicationContextFollowsTheDocumentWindows) {
    ApplicationContext& context = ApplicationContext::shared();
    context.liteEditingContext.appliedBrandKitID = "brand";
    EditorOpen open;
    EXPECT_EQ(context.documentContext.documentType, DocumentType::lite);
    context.documentContext.numberOfRecordingAttempts = 2;
    context.documentContext.sourceLorimoOID = "oid";
    open.w.router()->closeEditorModule();
    drainEvents();
    EXPECT_FALSE(context.documentContext.documentType);
    EXPECT_EQ(context.documentContext.numberOfRecordingAttempts, 0);
    EXPECT_FALSE(context.documentContext.sourceLorimoOID);
    EXPECT_EQ(context.liteEditingContext.appliedBrandKitID, "brand");
    context.liteEditingContext.appliedBrandKitID.reset();
}

// The application's own assembly list: the shell's services resolve to their real types and the
// File ▸ Open module is complete.
TEST(MainRouterTest, TheAssemblyListProvidesTheShellsServices) {
    app();
    test::TempDir dir;
    ScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path()));
    AppDependencies dependencies(appAssemblyList());
    Container& c = dependencies.assembler().resolver();
    EXPECT_TRUE(std::dynamic_pointer_cast<URLEventDispatcher>(c.resolve<URLEventDispatcherProtocol>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<URLOpener>(c.resolve<URLOpenerProtocol>()));
    auto recents = c.resolve<RecentFileService>();
    EXPECT_EQ(std::dynamic_pointer_cast<RecentFileService>(c.resolve<RecentFileServiceProtocol>()), recents);
    EXPECT_EQ(recents->documentController(), c.resolve<DocumentController>());
    EXPECT_EQ(c.resolve<DocumentController>()->delegate.lock(), recents);
    EXPECT_EQ(c.resolve<TimeFormatterProtocol>()->minutesAndSeconds(125), (std::pair<int64_t, int64_t>(2, 5)));
    EXPECT_TRUE(c.resolve<StringRangeSearch>());
    auto opener = std::dynamic_pointer_cast<DocumentOpenerRouter>(c.resolve<DocumentOpenerRouterProtocol>());
    ASSERT_TRUE(opener);
    EXPECT_EQ(opener->presenter()->interactor.lock(), opener->interactor());
    EXPECT_EQ(opener->interactor()->recentFileService(), recents);
    EXPECT_EQ(c.resolve<URLOpenerProtocol>()->serviceHost(), QUrl("https://lorimo.video"));
}

}  // namespace
}  // namespace lorimo::shell::testing
