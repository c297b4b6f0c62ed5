#pragma once

// The application delegate: it builds the process's dependency container, resolves the services
// that live for the whole run, checks the virtual camera device, refuses to run when the engine
// did not start, creates the main router and hands it what the application was launched with (a
// link, a file, or nothing). It also answers reopen, open-file and termination requests (our own
// deferred quit: a "later" answer waits for replyToApplicationShouldTerminate). Main thread only.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logging/CrashReporterProtocol.h"
#include "app/logging/LogDispatcherProtocol.h"
#include "app/recording/camera/CameraExtensionControllerProtocol.h"
#include "app/shell/DeepLink.h"
#include "app/shell/MainModule.h"
#include "app/shell/MainRouter.h"
#include "app/shell/ShellServices.h"
#include "app/shell/di/Assembler.h"

namespace lorimo::shell {

class KeyboardResponderWindow;

// What the system said when launching finished: false when the application was started to open
// something (a link or a file on the command line).
struct LaunchNotification {
    bool isDefaultLaunch = true;
};

struct SetupArguments {
    std::optional<LaunchNotification> launchNotification;
    std::optional<QString> openFileURL;  // an absolute path
};

class AppDelegate final : public recording::LorimoCameraSetupRouterDelegate,
                          public std::enable_shared_from_this<AppDelegate> {
public:
    // Builds the container from the assemblies (in order) and makes it the shared one.
    explicit AppDelegate(std::vector<std::unique_ptr<Assembly>> assemblies);
    ~AppDelegate() override;

    // The application's delegate while one exists.
    static AppDelegate* shared();

    std::shared_ptr<MainMenuProtocol> mainMenu;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const LaunchNotification& notification);
    // Opens the file, or keeps it for the launch; always true.
    bool openFile(const QString& path);
    // Opens the first file only; false for an empty list.
    bool openFiles(const QStringList& paths);
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    void cameraSetupDidFinish() override;

    // Asks the delegate whether to quit and quits now, later (after the reply), or not at all.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isTerminationPending() const { return terminationPending_; }
    // Ends the process's event loop; tests replace it.
    std::function<void()> quitApplication;

    const std::shared_ptr<MainRouter>& mainRouter() const { return mainRouter_; }
    const SetupArguments& setupArguments() const { return setupArguments_; }
    const std::shared_ptr<URLEventDispatcherProtocol>& urlEventDispatcher() const { return urlEventDispatcher_; }
    const std::shared_ptr<recording::LorimoCameraSetupRouterProtocol>& cameraSetupRouter() const {
        return lorimoCameraSetupRouter_;
    }

private:
    void cameraCheck();
    void continueAfterCameraSetup();
    void showCameraSetup();
    void showRestartRequiredAlert();
    void mainLaunch();
    void handleLaunchInput();
    void noteRecentFileOpened(const QString& path);
    void logCpuInfo();
    void logOpenApp(bool automatic);
    void finishTermination();
    Container& resolver();

    std::shared_ptr<logging::CrashReporterProtocol> crashReporter_;
    std::shared_ptr<MainRouter> mainRouter_;
    std::shared_ptr<recording::LorimoCameraSetupRouterProtocol> lorimoCameraSetupRouter_;
    std::shared_ptr<URLEventDispatcherProtocol> urlEventDispatcher_;
    std::shared_ptr<AutolaunchManagerProtocol> autolaunchManager_;
    SetupArguments setupArguments_;
    std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher_;
    bool terminationPending_ = false;
    bool terminating_ = false;
};

// The application object's windows: the shell's windows and any other visible top-level window.
class ApplicationWindowProvider final : public WindowProviderProtocol {
public:
    QList<QWidget*> windows() override;
    QWidget* keyWindow() override;
};

}  // namespace lorimo::shell
