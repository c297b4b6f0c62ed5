#pragma once

// Shared set-up of the shell tests: an offscreen application, fakes of the services the launch,
// the main router and the main module use (each recording what it was asked), and a TestWorld
// that builds an application delegate over the real main assembly and those fakes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginManagerProtocol.h"
#include "app/logging/CrashReporterProtocol.h"
#include "app/logging/LogDispatcherProtocol.h"
#include "app/recording/camera/CameraExtensionControllerProtocol.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/DeepLink.h"
#include "app/shell/MainAssembly.h"
#include "app/shell/ModuleProtocols.h"
#include "app/shell/ShellAlerts.h"
#include "app/shell/ShellServices.h"
#include "app/shell/platform/UserDefaults.h"
#include "app/ui/AlertFactory.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::shell::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "app_shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *instance;
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    void unset(const char* name) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) qputenv(it->first, *it->second);
            else qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// Runs the posted work of the main queue, and the deferred deletions.
inline void drainEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Closes and deletes every top-level window a test left.
inline void closeAllWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        widget->hide();
        widget->deleteLater();
    }
    drainEvents();
}

class FakeLogDispatcher final : public logging::LogDispatcherProtocol {
public:
    std::vector<std::string> events;
    void log(std::shared_ptr<const eventlog::LogLineBase> event) override { events.push_back(event->jsonRepresentation()); }
    std::optional<std::string> sessionID() override { return "session"; }
    std::optional<std::string> userName() override { return std::nullopt; }
    int64_t clientTime() override { return 1000; }
    std::optional<eventlog::CoreComponentValue> coreComponent() override { return std::nullopt; }
    int64_t serverTime() override { return 1000; }
    std::string appLanguage() override { return "en"; }
    std::string appVersion() override { return "1.0"; }
    std::string deviceID() override { return "device"; }
    eventlog::PlatformNetworkStatusValue platformNetworkStatus() override {
        return eventlog::PlatformNetworkStatusValue::online;
    }
    std::string os() override { return "linux"; }
    std::string osVersion() override { return "12"; }

    // How many logged events hold every given fragment of JSON text.
    int count(std::initializer_list<const char*> fragments) const {
        int n = 0;
        for (const auto& event : events) {
            bool all = true;
            for (const char* fragment : fragments) all = all && event.find(fragment) != std::string::npos;
            n += all;
        }
        return n;
    }
};

class FakeAlertPresenter final : public ShellAlertPresenterProtocol {
public:
    struct Shown {
        ShellAlert alert;
        QWidget* window;
        std::function<void(int)> answer;
    };
    std::vector<Shown> shown;
    void present(const ShellAlert& alert, QWidget* window, std::function<void(int)> answer) override {
        shown.push_back({alert, window, std::move(answer)});
    }
    // Answers the most recent unanswered alert.
    void answer(int index) {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (!it->answer) continue;
            auto call = std::move(it->answer);
            it->answer = nullptr;
            call(index);
            return;
        }
        ADD_FAILURE() << "no alert is waiting for an answer";
    }
};

class FakeAlertFactory final : public ui::AlertFactoryProtocol {
public:
    int minimumRequirementsAlerts = 0;
    int restartAlerts = 0;
    std::function<void()> onRestart, onCancel;
    void showMinimumRequirementsNotMetAlert() override { ++minimumRequirementsAlerts; }
    void cannotOpenBundleAlert(std::function<void()>) override {}
    void unsupportedVideoAlert(ui::UnsupportedVideoKind) override {}
    void restartRequiredAlert(std::function<void()> restart, std::function<void()> cancel) override {
        ++restartAlerts;
        onRestart = std::move(restart);
        onCancel = std::move(cancel);
    }
    void cameraInUseAlert(const QString&, std::function<void()>, std::function<void()>) override {}
};

class FakeLoginManager final : public account::LoginManagerProtocol {
public:
    bool loggedIn = false;
    std::optional<account::UserAccount> storedAccount;
    int resumes = 0, logouts = 0;
    bool isLoggedIn() const override { return loggedIn; }
    std::optional<account::UserAccount> account() const override { return storedAccount; }
    void resumeSession() override { ++resumes; }
    void logout() override {
        ++logouts;
        loggedIn = false;
        observers.invoke([](account::LoginManagerDelegate& d) { d.loginManagerUserDidLogOut(); });
    }
    void logIn() {
        loggedIn = true;
        observers.invoke([](account::LoginManagerDelegate& d) { d.loginManagerUserDidLogIn(); });
    }
    ui::MulticastDelegate<account::LoginManagerDelegate>& multicastDelegate() override { return observers; }
    ui::MulticastDelegate<account::LoginManagerDelegate> observers;
};

class FakeURLEventDispatcher final : public URLEventDispatcherProtocol {
public:
    std::map<DeepLinkType, std::weak_ptr<DeepLinkHandler>> handlers;
    std::optional<QUrl> last;
    int verifications = 0;
    void registerHandler(const std::shared_ptr<DeepLinkHandler>& handler, DeepLinkType type) override {
        handlers[type] = handler;
    }
    void unregisterHandler(DeepLinkType type) override { handlers.erase(type); }
    std::shared_ptr<DeepLinkHandler> handler(DeepLinkType type) override {
        auto it = handlers.find(type);
        return it == handlers.end() ? nullptr : it->second.lock();
    }
    std::optional<QUrl> lastReceivedURL() override { return last; }
    void handleURLEvent(const QString& text) override {
        last = QUrl(text);
        if (auto type = deepLinkType(text))
            if (auto h = handler(*type)) h->handleDeepLink(*type, *last);
    }
    void verifyURLSchemes(const std::vector<DeepLinkType>& types) override {
        verifications += types.size() == kAllDeepLinkTypes.size();
    }
};

struct FakeEngine final : bridge::LOLorimoNimboApplicationProtocol,
                          bridge::LOVideoCameraControllerProtocol,
                          bridge::LOVirtualCameraControllerProtocol,
                          bridge::LOVirtualBGControllerProtocol,
                          std::enable_shared_from_this<FakeEngine> {
    bool initialized = true;
    uint64_t cameraType = 0;
    std::vector<std::string> calls;
    bool isInitialized() const override { return initialized; }
    void closeDocument() override { calls.push_back("closeDocument"); }
    std::shared_ptr<bridge::LOVideoCameraControllerProtocol> getVideoCameraController() override { return shared_from_this(); }
    std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> getVirtualCameraController() override { return shared_from_this(); }
    std::shared_ptr<bridge::LOVirtualBGControllerProtocol> getVirtualBGController() override { return shared_from_this(); }

    std::optional<std::vector<std::shared_ptr<bridge::LOVideoCameraInfo>>> getVideoCameras(bridge::LOError*) override {
        return std::vector<std::shared_ptr<bridge::LOVideoCameraInfo>>{};
    }
    void startVideoCamera(std::shared_ptr<bridge::LOVideoCameraInfo>) override {}
    void stopVideoCamera() override { calls.push_back("stopVideoCamera"); }
    std::shared_ptr<bridge::LOVideoCameraInfo> currentVideoCameraInfo() const override { return nullptr; }
    bool isVideoCameraMirrored() override { return false; }
    void setVideoCameraMirrored(bool) override {}
    std::shared_ptr<bridge::LOVideoCameraControllerDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<bridge::LOVideoCameraControllerDelegate>) override {}

    void registerObserver(std::shared_ptr<bridge::LOVirtualCameraControllerDelegate>) override {}
    void removeObserver(const std::shared_ptr<bridge::LOVirtualCameraControllerDelegate>&) override {}
    void startCast() override {}
    void stopCast() override { calls.push_back("stopCast"); }
    bool isCasting() override { return false; }
    std::vector<std::string> consumerFilePaths() override { return {}; }
    int64_t virtualCameraError() override { return 0; }
    uint64_t virtualCameraType() const override { return cameraType; }

    void setVirtualBGMode(int64_t, int64_t) override {}
    void setChromaKeyColor(int32_t, int32_t, int32_t) override {}
    void setVirtualBGImageFromPath(const std::string&) override {}
    void setVirtualBGImageFromData(const std::vector<uint8_t>&) override {}
    std::shared_ptr<bridge::LOVirtualBgTelemetry> getVirtualBGTelemetry() override { return nullptr; }
    bool isSegmentationModeAvailable() override { return false; }
    int64_t getSegmentationMode() override { return 0; }
    int64_t getVirtualBgMode() override { return 0; }
    void turnOffVirtualBackground() override { calls.push_back("turnOffVirtualBackground"); }
};

class FakeAutolaunchManager final : public AutolaunchManagerProtocol {
public:
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<UserDefaults> shared;
    int setups = 0;
    std::vector<bool> enabledCalls;
    bool isLaunchedByAssistant(const QUrl& url) override {
        return deepLinkType(url.toString()) == DeepLinkType::open && url.query() == QLatin1String("source=assistant");
    }
    void setup() override { ++setups; }
    void setAutolaunchEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> virtualCameraController() override { return engine; }
    std::shared_ptr<UserDefaultsProtocol> sharedUserDefaults() override { return shared; }
    void addDelegate(const std::shared_ptr<AutolaunchManagerDelegate>& d) override { observers.add(d); }
    void removeDelegate(const AutolaunchManagerDelegate* d) override { observers.remove(d); }
    ui::MulticastDelegate<AutolaunchManagerDelegate> observers;
};

// A document window module (editor or viewer), with a view the router puts into its window.
template <typename Protocol>
class FakeDocumentModule : public Protocol {
public:
    FakeDocumentModule() : controller(std::make_unique<ui::ViewController>(new QWidget)) {}
    std::unique_ptr<ui::ViewController> controller;
    std::vector<CloseReason> reasons;  // answered in turn, then none
    std::optional<NimboSource> presented;
    int discarded = 0, auxiliaryClosed = 0, screenSharesStopped = 0;
    std::function<void(bool)> pendingSave;

    ui::ViewController* viewController() override { return controller.get(); }
    bool isWindowShown() override {
        QWidget* window = windowOf(*this);
        return window && (window->isVisible() || window->isMinimized());
    }
    std::optional<CloseReason> closeReason() override {
        if (reasons.empty()) return std::nullopt;
        return reasons.front();
    }
    void present(QWidget*, const NimboSource& source) override { presented = source; }
    void closeAuxiliaryWindows() override { ++auxiliaryClosed; }
    void discardRecording() override {
        ++discarded;
        if (!reasons.empty()) reasons.erase(reasons.begin());
    }
    void stopScreenShare() override { ++screenSharesStopped; }
    void saveAndClose(std::function<void(bool)> completion) override { pendingSave = std::move(completion); }
    void setDelegate(std::weak_ptr<EditorRouterDelegate>) override {}
};

class FakeEditorModule final : public FakeDocumentModule<NimboEditorRouterProtocol> {
public:
    int slideImportsCancelled = 0;
    void cancelSlideImports() override { ++slideImportsCancelled; }
};
using FakeViewerModule = FakeDocumentModule<LorimoNimboViewerRouterProtocol>;

class FakeLoginRouter final : public LoginRouterProtocol {
public:
    FakeLoginRouter() : controller(std::make_unique<ui::ViewController>(new QWidget)) {}
    std::unique_ptr<ui::ViewController> controller;
    std::vector<QUrl> links;
    int openLogins = 0;
    ui::ViewController* viewController() override { return controller.get(); }
    bool isWindowShown() override {
        QWidget* window = windowOf(*this);
        return window && (window->isVisible() || window->isMinimized());
    }
    void setDelegate(std::weak_ptr<LoginRouterDelegate>) override {}
    void handleLink(const QUrl& url) override { links.push_back(url); }
    void logOpenLogin() override { ++openLogins; }
};

class FakeRemoteController final : public RemoteControllerRouterProtocol {
public:
    FakeRemoteController() : controller(std::make_unique<ui::ViewController>(new QWidget)) {}
    std::unique_ptr<ui::ViewController> controller;
    bool zoomUsesVirtualCamera = false;
    int starts = 0, closes = 0;
    ui::ViewController* viewController() override { return controller.get(); }
    void setDelegate(std::weak_ptr<RemoteControllerRouterDelegate>) override {}
    void start() override { ++starts; }
    void close() override { ++closes; }
    bool isVirtualCameraSelectedInZoom() override { return zoomUsesVirtualCamera; }
};

class FakeRecentFiles final : public RecentFileServiceProtocol {
public:
    QStringList files;
    void addRecentFile(const QString& path) override {
        files.removeAll(path);
        files.prepend(path);
    }
    QStringList recentFiles() override { return files; }
};

class FakeUpdateManager final : public UpdateManagerProtocol {
public:
    bool updater = true;
    std::vector<bool> checks;
    bool hasUpdater() override { return updater; }
    bool canCheckForUpdates() override { return true; }
    void checkForUpdates(bool inBackground) override { checks.push_back(inBackground); }
};

class FakeURLOpener final : public URLOpenerProtocol {
public:
    std::vector<std::pair<QUrl, std::map<QString, QString>>> opened;
    std::vector<WebPage> pages;
    bool open(const QUrl& url, const std::map<QString, QString>& parameters) override {
        opened.emplace_back(url, parameters);
        return true;
    }
    bool openWebPage(WebPage page) override {
        pages.push_back(page);
        return true;
    }
    QUrl serviceHost() override { return QUrl("https://service.example"); }
    std::map<QString, QString> defaultTrackingParameters() override { return {{"utm_source", "zazoruvu"}}; }
};

class FakeCameraHandler final : public recording::CameraHandlerRouterProtocol {
public:
    int cameras = 2;
    std::vector<int> selected;
    std::vector<bool> mirroring;
    int refreshes = 0;
    int cameraCount() override { return cameras; }
    void selectCamera(int index) override { selected.push_back(index); }
    void setMirroring(bool mirrored) override { mirroring.push_back(mirrored); }
    void refreshCameraList() override { ++refreshes; }
};

class FakeCameraExtension final : public recording::CameraExtensionControllerProtocol {
public:
    recording::CameraExtensionState state = recording::CameraExtensionState::enabled;
    bool devicePresent = true;
    void currentState(std::function<void(recording::CameraExtensionState)> completion) override { completion(state); }
    bool isVirtualCameraDevicePresent() override { return devicePresent; }
};

class FakeCameraSetup final : public recording::LorimoCameraSetupRouterProtocol {
public:
    QWidget* view = new QWidget;
    std::weak_ptr<recording::LorimoCameraSetupRouterDelegate> delegate;
    QWidget* viewController() override { return view; }
    void setDelegate(std::weak_ptr<recording::LorimoCameraSetupRouterDelegate> d) override { delegate = std::move(d); }
    void configureWindow(QWidget*) override {}
};

struct FakeCrashReporter final : logging::CrashReporterProtocol, logging::AnalyticsServiceHostProtocol {
    int appOpens = 0;
    void logAppOpen() override { ++appOpens; }
};

struct FakeSystemInfo final : SystemInfoProviderProtocol {
    std::optional<std::string> cpuBrandString() override { return "Test CPU"; }
};

// Everything the launch resolves, as fakes the test can inspect, with the real main assembly.
struct TestWorld {
    test::TempDir dir;
    std::shared_ptr<FakeLogDispatcher> log = std::make_shared<FakeLogDispatcher>();
    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    std::shared_ptr<FakeAlertFactory> alertFactory = std::make_shared<FakeAlertFactory>();
    std::shared_ptr<FakeLoginManager> login = std::make_shared<FakeLoginManager>();
    std::shared_ptr<FakeURLEventDispatcher> links = std::make_shared<FakeURLEventDispatcher>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<FakeAutolaunchManager> autolaunch = std::make_shared<FakeAutolaunchManager>();
    std::shared_ptr<FakeRecentFiles> recents = std::make_shared<FakeRecentFiles>();
    std::shared_ptr<FakeUpdateManager> updates = std::make_shared<FakeUpdateManager>();
    std::shared_ptr<FakeURLOpener> opener = std::make_shared<FakeURLOpener>();
    std::shared_ptr<FakeCameraHandler> cameras = std::make_shared<FakeCameraHandler>();
    std::shared_ptr<FakeCrashReporter> crashReporter = std::make_shared<FakeCrashReporter>();
    std::shared_ptr<FakeCameraExtension> cameraExtension;  // registered when set
    // Modules made by the container, most recent last.
    std::vector<std::shared_ptr<FakeEditorModule>> editors;
    std::vector<std::shared_ptr<FakeViewerModule>> viewers;
    std::vector<std::shared_ptr<FakeLoginRouter>> logins;
    std::vector<std::shared_ptr<FakeRemoteController>> remotes;
    std::vector<std::shared_ptr<FakeCameraSetup>> setups;
    std::shared_ptr<AppDelegate> delegate;
    int quits = 0;

    TestWorld();
    ~TestWorld();
    // Builds the delegate and runs the launch up to its end (the launch's posted work included).
    void launch(bool isDefaultLaunch = true, const std::vector<QString>& linksBefore = {},
                const QStringList& filesBefore = {});
    std::shared_ptr<MainRouter> router() const { return delegate->mainRouter(); }
    std::vector<QWidget*> visibleWindows() const;
};

}  // namespace lorimo::shell::testing
