#pragma once

// The main module, the module of the application as a whole: the main menu's event controller is
// its view, MainPresenter turns menu events into router calls and keeps the menu state,
// MainInteractor follows the login manager and the autolaunch manager and stops the engine's
// document activity, and MainRouter is its router. Everything runs on the main thread.

#include <functional>
#include <memory>
#include <optional>

#include "app/account/LoginManagerProtocol.h"
#include "app/logging/LogDispatcherProtocol.h"
#include "app/recording/camera/CameraExtensionControllerProtocol.h"
#include "app/shell/ModuleProtocols.h"
#include "app/shell/ShellServices.h"
#include "bridge/LOLorimoNimboApplicationProtocol.h"

namespace lorimo::shell {

struct MainPresenterState {
    bool shouldEnableDocumentMenuItems = false;  // a user is logged in
    bool shouldShowExperimentsMenuItem = false;  // logged in with a staff account
    bool shouldShowDevelopMenuItem = false;      // always false
    bool isAutolaunchAppSupported = false;       // the engine's virtual camera kind is 0
    bool isAutolaunchAppEnabled = false;         // the shared default "IsAutoStartEnabled"
    bool operator==(const MainPresenterState&) const = default;
};

class MainViewProtocol {
public:
    virtual ~MainViewProtocol() = default;
    virtual void update(const MainPresenterState& viewState) = 0;
};

// The menu events of the main menu.
class MainEventHandler {
public:
    virtual ~MainEventHandler() = default;
    virtual void checkForUpdatesPressed() = 0;
    virtual void autolaunchItemPressed(bool itemWasOn) = 0;
    virtual void createNewPressed() = 0;
    virtual void openPressed() = 0;
    virtual void preferencesPressed() = 0;
    virtual void reportAnIssuePressed() = 0;
    virtual void getHelpPressed() = 0;
    virtual void keyboardShortcutsPressed() = 0;
    virtual void toggleCameraMirroringPressed(bool itemWasOn) = 0;
    virtual void refreshCameraListPressed() = 0;
    virtual void cameraItemPressed(int index) = 0;
};

// What the main presenter asks of the main router.
class MainPresenterDelegate {
public:
    virtual ~MainPresenterDelegate() = default;
    virtual void setAuthenticated(bool authenticated) = 0;
    // The action waiting for the next login, taken out of the router (none when there is none).
    virtual std::function<void()> takeTaskToDoAfterLogin() = 0;
    virtual void showMainWindow(bool force) = 0;
    virtual void closeEditorModule() = 0;
    virtual void openModule(const NimboSource& source) = 0;
    virtual void checkForUpdates() = 0;
    virtual void showPreferences() = 0;
    virtual void showDocumentOpener() = 0;
    virtual void reportAnIssue() = 0;
    virtual void getHelp() = 0;
    virtual void showKeyboardShortcuts() = 0;
};

class MainInteractorProtocol {
public:
    virtual ~MainInteractorProtocol() = default;
    virtual std::shared_ptr<recording::CameraHandlerRouterProtocol> cameraHandlerModule() = 0;
    virtual std::shared_ptr<AutolaunchManagerProtocol> autolaunchManager() = 0;
    virtual void stopDocumentActivity() = 0;
    // Hands the login and autolaunch state to the presenter (at construction).
    virtual void publishInitialState() = 0;
};

class MainInteractorDelegate {
public:
    virtual ~MainInteractorDelegate() = default;
    virtual void didLogIn() = 0;
    virtual void didLogOut() = 0;
    virtual void didChangeLoginState(bool isLoggedIn, const std::optional<account::UserAccount>& account) = 0;
    virtual void didUpdateAutolaunch(bool isSupported, bool isEnabled) = 0;
};

class MainPresenter final : public MainEventHandler, public MainInteractorDelegate {
public:
    explicit MainPresenter(std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher);

    std::weak_ptr<MainViewProtocol> view;
    std::weak_ptr<MainInteractorProtocol> interactor;
    std::weak_ptr<MainPresenterDelegate> delegate;
    std::weak_ptr<MainEventDelegate> eventDelegate;

    const MainPresenterState& presenterState() const { return state_; }

    void checkForUpdatesPressed() override;
    void autolaunchItemPressed(bool itemWasOn) override;
    void createNewPressed() override;
    void openPressed() override;
    void preferencesPressed() override;
    void reportAnIssuePressed() override;
    void getHelpPressed() override;
    void keyboardShortcutsPressed() override;
    void toggleCameraMirroringPressed(bool itemWasOn) override;
    void refreshCameraListPressed() override;
    void cameraItemPressed(int index) override;

    void didLogIn() override;
    void didLogOut() override;
    void didChangeLoginState(bool isLoggedIn, const std::optional<account::UserAccount>& account) override;
    void didUpdateAutolaunch(bool isSupported, bool isEnabled) override;

    void updateMenuState(bool isLoggedIn, const std::optional<account::UserAccount>& account);

private:
    void push();
    std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher_;
    MainPresenterState state_;
};

class MainInteractor final : public MainInteractorProtocol,
                             public account::LoginManagerDelegate,
                             public AutolaunchManagerDelegate,
                             public std::enable_shared_from_this<MainInteractor> {
public:
    MainInteractor(std::shared_ptr<account::LoginManagerProtocol> loginManager,
                   std::shared_ptr<RecentFileServiceProtocol> recentFileService,
                   std::shared_ptr<recording::CameraHandlerRouterProtocol> cameraHandlerModule,
                   std::shared_ptr<bridge::LOLorimoNimboApplicationProtocol> lorimoNimboApplication,
                   std::shared_ptr<AutolaunchManagerProtocol> autolaunchManager);
    // Joins the login manager's and the autolaunch manager's observers (after it is shared).
    void observe();
    ~MainInteractor() override;

    std::weak_ptr<MainInteractorDelegate> delegate;

    std::shared_ptr<recording::CameraHandlerRouterProtocol> cameraHandlerModule() override { return cameraHandler_; }
    std::shared_ptr<AutolaunchManagerProtocol> autolaunchManager() override { return autolaunch_; }
    void stopDocumentActivity() override;
    void publishInitialState() override;

    void loginManagerUserDidLogIn() override;
    void loginManagerUserDidLogOut() override;
    void loginManagerAccountDidChange(const std::optional<account::UserAccount>& account) override;
    void autolaunchManagerDidUpdate(bool isSupported, bool isEnabled) override;

private:
    void onMain(std::function<void(MainInteractorDelegate&, MainInteractor&)> work);

    std::shared_ptr<account::LoginManagerProtocol> loginManager_;
    std::shared_ptr<RecentFileServiceProtocol> recentFileService_;
    std::shared_ptr<recording::CameraHandlerRouterProtocol> cameraHandler_;
    std::shared_ptr<bridge::LOLorimoNimboApplicationProtocol> application_;
    std::shared_ptr<AutolaunchManagerProtocol> autolaunch_;
};

// The main menu (its items, tags and titles are the main menu's own work).
class MainMenuProtocol {
public:
    virtual ~MainMenuProtocol() = default;
};

class MainMenu final : public MainMenuProtocol {};

// The main menu's event controller: the main module's view. It keeps the state the presenter
// pushes and sends the menu's events to its handler.
class MainEventController final : public MainViewProtocol {
public:
    MainEventController(std::shared_ptr<MainMenuProtocol> mainMenu, std::shared_ptr<UpdateManagerProtocol> updateManager)
        : mainMenu_(std::move(mainMenu)), updateManager_(std::move(updateManager)) {}

    std::weak_ptr<MainEventHandler> eventHandler;
    const std::optional<MainPresenterState>& viewState() const { return viewState_; }
    void update(const MainPresenterState& viewState) override {
        viewState_ = viewState;
        ++updates_;
    }
    int updateCount() const { return updates_; }
    const std::shared_ptr<MainMenuProtocol>& mainMenu() const { return mainMenu_; }

private:
    std::shared_ptr<MainMenuProtocol> mainMenu_;
    std::shared_ptr<UpdateManagerProtocol> updateManager_;
    std::optional<MainPresenterState> viewState_;
    int updates_ = 0;
};

}  // namespace lorimo::shell
