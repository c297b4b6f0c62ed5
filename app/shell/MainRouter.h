#pragma once

// The top-level router: it owns every window module that is not a child of another (welcome and
// login, preferences, the document editor and viewer, the remote controller, the open panel),
// decides which window shows at launch, on reopen and on login or logout, opens documents from
// their sources, handles the deep links it registers for, confirms before a document window
// closes and answers the application's termination request. Main thread only.

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logging/LogDispatcherProtocol.h"
#include "app/shell/DeepLink.h"
#include "app/shell/MainModule.h"
#include "app/shell/ModuleProtocols.h"
#include "app/shell/ShellServices.h"
#include "app/shell/ShellWindows.h"

namespace lorimo::shell {

class UserDefaultsProtocol;

// The answers to a termination request; "later" promises a reply through the given callback.
enum class TerminateReply { now, later, cancel };

class MainRouter final : public DeepLinkHandler,
                         public MainPresenterDelegate,
                         public WindowDelegate,
                         public LoginRouterDelegate,
                         public EditorRouterDelegate,
                         public RemoteControllerRouterDelegate,
                         public DocumentOpenerRouterDelegate,
                         public std::enable_shared_from_this<MainRouter> {
public:
    MainRouter(std::shared_ptr<WindowProviderProtocol> windowProvider, std::shared_ptr<UserDefaultsProtocol> userDefaults,
               std::shared_ptr<URLEventDispatcherProtocol> urlEventDispatcher,
               std::shared_ptr<URLOpenerProtocol> urlOpener, std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher);
    ~MainRouter() override;

    // Builds the main module from the container, publishes its initial state and takes over the
    // deep links (run by the container's factory once the router is shared).
    void buildModule();

    void showMainWindow(bool force) override;
    void showWelcomeWindow(QWidget* window);
    void openRecentDocument(const QString& path);
    void open(const NimboSource& source);
    void openModule(const NimboSource& source) override;
    void closeCurrentModule(std::function<void(bool)> then);
    void closeEditorModule() override;
    bool hasVisibleModuleWindow();
    void handleDeepLink(DeepLinkType type, const QUrl& url) override;
    bool windowShouldClose(QWidget* window) override;
    // reply(closed) answers a "later"; it is never called for "now".
    TerminateReply applicationShouldTerminate(std::function<void(bool)> reply);

    void checkForUpdates() override;
    void showPreferences() override;
    void showDocumentOpener() override;
    void reportAnIssue() override;
    void getHelp() override;
    void showKeyboardShortcuts() override;
    void openSettingsPage();
    void signOutWithConfirmation();
    void closeLoginModule() override;

    void setAuthenticated(bool authenticated) override { isAuthenticated_ = authenticated; }
    std::function<void()> takeTaskToDoAfterLogin() override;
    void remoteControllerDidExit() override;
    void documentOpenerDidCancel() override;
    void documentOpenerDidChoose(const QString& path) override;

    bool isAuthenticated() const { return isAuthenticated_; }
    bool hasTaskToDoAfterLogin() const { return bool(taskToDoAfterLogin_); }
    const std::shared_ptr<MainPresenter>& presenter() const { return presenter_; }
    const std::shared_ptr<MainInteractor>& interactor() const { return interactor_; }
    const std::shared_ptr<MainEventController>& eventController() const { return eventController_; }
    const std::shared_ptr<LoginRouterProtocol>& loginModule() const { return loginModule_; }
    const std::shared_ptr<NimboEditorRouterProtocol>& nimboEditorModule() const { return nimboEditorModule_; }
    const std::shared_ptr<LorimoNimboViewerRouterProtocol>& lorimoNimboViewerModule() const { return viewerModule_; }
    const std::shared_ptr<RemoteControllerRouterProtocol>& remoteControllerModule() const { return remoteControllerModule_; }
    const std::shared_ptr<PreferencesRouterProtocol>& preferencesModule() const { return preferencesModule_; }
    const std::shared_ptr<DocumentOpenerRouterProtocol>& documentOpenerModule() const { return documentOpenerModule_; }
    const std::shared_ptr<WindowProviderProtocol>& windowProvider() const { return windowProvider_; }

private:
    // A confirmation of one kind: while it shows, further requests of that kind wait for its answer.
    struct Confirmation {
        bool showing = false;
        std::vector<std::function<void(bool)>> continuations;
    };
    enum class ConfirmationKind { unsaved, vbgConnected, unfinishedRecording, ongoingRemoteSession };

    void openEditorModule(const NimboSource& source);
    void openViewerModule(const NimboSource& source);
    void openRemoteControllerModule();
    void showCloseConfirmation(const CloseReason& reason, QWidget* window, std::function<void(bool)> completion);
    void showUnsavedDialog(const QString& message, QWidget* window, std::function<void(bool)> completion);
    void showUnfinishedRecordingDialog(QWidget* window, std::function<void(bool)> completion);
    void showVirtualCameraInUseDialog(const QString& appName, QWidget* window, std::function<void(bool)> completion);
    void showOngoingRemoteSessionAlert(std::function<void(bool)> completion);
    // Queues the continuation; true when the alert of this kind must be shown now.
    bool enqueue(ConfirmationKind kind, std::function<void(bool)> completion);
    void answer(ConfirmationKind kind, bool result);
    QWidget* presentModuleWindow(ShellWindow* window, ModuleProtocol& module);
    void bringWindowToFront();
    void logOpenedDeepLink();
    void logLogout();
    std::shared_ptr<EditorRouterProtocol> moduleWithWindow(QWidget** window);

    std::shared_ptr<WindowProviderProtocol> windowProvider_;
    std::shared_ptr<UserDefaultsProtocol> userDefaults_;
    std::shared_ptr<URLEventDispatcherProtocol> urlEventDispatcher_;
    std::shared_ptr<URLOpenerProtocol> urlOpener_;
    std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher_;
    std::shared_ptr<MainPresenter> presenter_;
    std::shared_ptr<MainInteractor> interactor_;
    std::shared_ptr<MainEventController> eventController_;
    std::shared_ptr<LoginRouterProtocol> loginModule_;
    std::shared_ptr<PreferencesRouterProtocol> preferencesModule_;
    std::shared_ptr<LorimoNimboViewerRouterProtocol> viewerModule_;
    std::shared_ptr<NimboEditorRouterProtocol> nimboEditorModule_;
    std::shared_ptr<RemoteControllerRouterProtocol> remoteControllerModule_;
    std::shared_ptr<UpdateManagerProtocol> updateManager_;
    std::shared_ptr<DocumentOpenerRouterProtocol> documentOpenerModule_;
    std::map<ConfirmationKind, Confirmation> confirmations_;
    QPointer<QWidget> preferencesWindow_;
    bool isAuthenticated_ = false;
    std::function<void()> taskToDoAfterLogin_;
};

}  // namespace lorimo::shell
