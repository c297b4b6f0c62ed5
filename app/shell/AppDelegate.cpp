#include "app/shell/AppDelegate.h"

#include <sys/utsname.h>

#include <QApplication>
#include <QFileInfo>
#include <QLayout>

#include "app/shell/ShellWindows.h"
#include "app/shell/platform/DispatchQueue.h"
#include "app/ui/AlertFactory.h"
#include "frameworks/eventlog/Analytics.h"
#include "frameworks/eventlog/Developer.h"

namespace lorimo::shell {
namespace {

AppDelegate* gSharedDelegate = nullptr;

}  // namespace

AppDelegate::AppDelegate(std::vector<std::unique_ptr<Assembly>> assemblies) {
    gSharedDelegate = this;
    mainMenu = std::make_shared<MainMenu>();
    quitApplication = [] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    setSharedDependencies(std::make_shared<AppDependencies>(std::move(assemblies)));
    logDispatcher_ = resolver().resolve<logging::LogDispatcherProtocol>();
}

AppDelegate::~AppDelegate() {
    if (gSharedDelegate == this) gSharedDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() { return gSharedDelegate; }

Container& AppDelegate::resolver() { return sharedDependencies().assembler().resolver(); }

// B.
void AppDelegate::applicationWillFinishLaunching() {
    crashReporter_ = resolver().resolve<logging::CrashReporterProtocol>();
    urlEventDispatcher_ = resolver().resolve<URLEventDispatcherProtocol>();
    resolver().resolve<logging::AnalyticsServiceHostProtocol>()->logAppOpen();
}

// C.
void AppDelegate::applicationDidFinishLaunching(const LaunchNotification& notification) {
    setupArguments_.launchNotification = notification;
    // Where the virtual camera device is set up by its own module, the launch waits for its check.
    if (resolver().hasRegistration<recording::CameraExtensionControllerProtocol>()) {
        std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
        DispatchQueue::main().async([weakSelf] {
            if (auto self = weakSelf.lock()) self->cameraCheck();
        });
    } else {
        mainLaunch();
    }
    std::vector<DeepLinkType> types(kAllDeepLinkTypes.begin(), kAllDeepLinkTypes.end());
    urlEventDispatcher_->verifyURLSchemes(types);
    logCpuInfo();
}

void AppDelegate::logCpuInfo() {
    const auto brand = resolver().resolve<SystemInfoProviderProtocol>()->cpuBrandString();
    std::string architecture = "unknown CPU type";
    struct utsname names {};
    if (::uname(&names) == 0 && names.machine[0]) architecture = names.machine;
    const std::string cpuName = brand.value_or(std::string()) + " | " + architecture;
    logDispatcher_->log(std::make_shared<eventlog::Developer::NativeCpuInfoDesktop>(cpuName, logDispatcher_));
}

// D.
void AppDelegate::cameraCheck() {
    auto controller = resolver().resolve<recording::CameraExtensionControllerProtocol>();
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    controller->currentState([weakSelf](recording::CameraExtensionState state) {
        DispatchQueue::main().asyncUnlessCurrent([weakSelf, state] {
            auto self = weakSelf.lock();
            if (!self) return;
            if (state != recording::CameraExtensionState::enabled) self->showCameraSetup();
            else self->continueAfterCameraSetup();
        });
    });
}

void AppDelegate::continueAfterCameraSetup() {
    if (resolver().resolve<recording::CameraExtensionControllerProtocol>()->isVirtualCameraDevicePresent()) mainLaunch();
    else showRestartRequiredAlert();
}

void AppDelegate::cameraSetupDidFinish() {
    if (!lorimoCameraSetupRouter_) return;  // the launch goes on once
    lorimoCameraSetupRouter_.reset();
    continueAfterCameraSetup();
}

void AppDelegate::showCameraSetup() {
    if (lorimoCameraSetupRouter_) {
        if (auto* window = lorimoCameraSetupRouter_->viewController()) {
            if (auto* shellWindow = qobject_cast<ShellWindow*>(window->window())) shellWindow->makeKeyAndOrderFront();
        }
        return;
    }
    auto module = resolver().resolve<recording::LorimoCameraSetupRouterProtocol>();
    auto* window = new KeyboardResponderWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget* view = module->viewController()) window->layout()->addWidget(view);
    module->setDelegate(weak_from_this());
    module->configureWindow(window);
    window->makeKeyAndOrderFront();
    lorimoCameraSetupRouter_ = std::move(module);
}

// Without the device the application cannot send its picture: the alert explains how to load
// it. "Try again" checks once more; quitting is the user's choice, never the launch's.
void AppDelegate::showRestartRequiredAlert() {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    resolver().resolve<ui::AlertFactoryProtocol>()->restartRequiredAlert(
        [weakSelf] {
            DispatchQueue::main().async([weakSelf] {
                if (auto self = weakSelf.lock()) self->continueAfterCameraSetup();
            });
        },
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->terminate();
        });
}

// E.
void AppDelegate::mainLaunch() {
    autolaunchManager_ = resolver().resolve<AutolaunchManagerProtocol>();
    auto engine = resolver().resolve<bridge::LOLorimoNimboApplicationProtocol>();
    auto alertFactory = resolver().resolve<ui::AlertFactoryProtocol>();
    if (!engine->isInitialized()) {
        alertFactory->showMinimumRequirementsNotMetAlert();
        return;
    }
    mainRouter_ = resolver().resolve<MainRouter>();
    handleLaunchInput();
    resolver().resolve<account::LoginManagerProtocol>()->resumeSession();
    auto updateManager = resolver().resolve<UpdateManagerProtocol>();
    if (updateManager->hasUpdater() && updateManager->canCheckForUpdates()) updateManager->checkForUpdates(true);
    autolaunchManager_->setup();
}

void AppDelegate::logOpenApp(bool automatic) {
    using eventlog::BodyAppLaunchTriggeredValue;
    logDispatcher_->log(std::make_shared<eventlog::Analytics::OpenAppDesktop>(
        automatic ? BodyAppLaunchTriggeredValue::automatic : BodyAppLaunchTriggeredValue::manual, logDispatcher_));
}

// F1.
void AppDelegate::handleLaunchInput() {
    const auto& notification = setupArguments_.launchNotification;
    if (notification && !notification->isDefaultLaunch) {
        if (auto url = urlEventDispatcher_->lastReceivedURL()) {
            const auto type = deepLinkType(url->toString());
            if (type && !isCloudImportLink(*type)) {
                const bool automatic = autolaunchManager_->isLaunchedByAssistant(*url);
                mainRouter_->handleDeepLink(*type, *url);
                logOpenApp(automatic);
                return;
            }
        }
        if (setupArguments_.openFileURL) {
            const QString path = *setupArguments_.openFileURL;
            setupArguments_.openFileURL.reset();
            noteRecentFileOpened(path);
            mainRouter_->openRecentDocument(path);
            logOpenApp(false);
            return;
        }
    }
    if (mainRouter_->windowProvider()->windows().isEmpty()) mainRouter_->showMainWindow(false);
    logOpenApp(false);
}

// F2.
void AppDelegate::noteRecentFileOpened(const QString& path) {
    if (resolver().resolve<RecentFileServiceProtocol>()->recentFiles().contains(path))
        logDispatcher_->log(std::make_shared<eventlog::Analytics::SelectRecentFileDesktop>(logDispatcher_));
}

// F3.
bool AppDelegate::openFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (mainRouter_) {
        noteRecentFileOpened(absolute);
        mainRouter_->openRecentDocument(absolute);
    } else {
        setupArguments_.openFileURL = absolute;
    }
    return true;
}

// F4.
bool AppDelegate::openFiles(const QStringList& paths) {
    if (paths.isEmpty()) return false;
    return openFile(paths.first());
}

// G.
bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) return true;
    if (!mainRouter_) return false;
    mainRouter_->showMainWindow(true);
    return false;
}

// H.
TerminateReply AppDelegate::applicationShouldTerminate() {
    if (!mainRouter_) return TerminateReply::now;
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    return mainRouter_->applicationShouldTerminate([weakSelf](bool closed) {
        if (auto self = weakSelf.lock()) self->replyToApplicationShouldTerminate(closed);
    });
}

void AppDelegate::applicationWillTerminate() {
    logDispatcher_->log(std::make_shared<eventlog::Analytics::CloseAppDesktop>(logDispatcher_));
}

void AppDelegate::terminate() {
    if (terminationPending_ || terminating_) return;  // the earlier request decides
    switch (applicationShouldTerminate()) {
    case TerminateReply::now:
        finishTermination();
        break;
    case TerminateReply::later:
        terminationPending_ = true;
        break;
    case TerminateReply::cancel:
        break;
    }
}

void AppDelegate::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (!terminationPending_) return;
    terminationPending_ = false;
    if (shouldTerminate) finishTermination();
}

void AppDelegate::finishTermination() {
    // Closing the last windows on the way out asks to quit again; the first request stands.
    terminating_ = true;
    applicationWillTerminate();
    if (quitApplication) quitApplication();
}

QList<QWidget*> ApplicationWindowProvider::windows() {
    QList<QWidget*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip ||
            widget->windowType() == Qt::Desktop)
            continue;
        if (qobject_cast<ShellWindow*>(widget) || widget->isVisible()) result << widget;
    }
    return result;
}

QWidget* ApplicationWindowProvider::keyWindow() { return QApplication::activeWindow(); }

}  // namespace lorimo::shell
