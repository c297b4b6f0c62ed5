// Stand-ins for the services whose modules have not landed yet, registered before the assembly
// list so that each module's own assembly replaces its stand-in when it joins the list. Each does
// the least that keeps the launch honest: nobody is signed in, links and files are routed, events
// go to the debug log, nothing is sent anywhere.

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QVBoxLayout>

#include <map>

#include "app/account/LoginManagerProtocol.h"
#include "app/logging/CrashReporterProtocol.h"
#include "app/logging/LogDispatcherProtocol.h"
#include "app/recording/camera/CameraExtensionControllerProtocol.h"
#include "app/services/DocumentStorageService.h"
#include "app/shell/AppAssemblies.h"
#include "app/shell/AppDelegate.h"
#include "app/logging/ErrorLoggerProtocol.h"
#include "app/shell/DeepLink.h"
#include "app/shell/RecentFileService.h"
#include "app/shell/TextHelpers.h"
#include "app/shell/URLEventDispatcher.h"
#include "app/shell/URLOpener.h"
#include "app/shell/ShellAlerts.h"
#include "app/shell/ShellServices.h"
#include "app/shell/platform/UserDefaults.h"
#include "app/ui/AlertFactory.h"
#include "app/ui/Strings.h"
#include "frameworks/eventlog/Common/LogLineBase.h"

Q_LOGGING_CATEGORY(lcInterimEvents, "lorimo.events", QtInfoMsg)

namespace lorimo::shell {
namespace {

// Until the logging pipeline lands (issue "Event logging pipeline"): events are written to the
// debug log only.
class InterimLogDispatcher final : public logging::LogDispatcherProtocol {
public:
    void log(std::shared_ptr<const eventlog::LogLineBase> event) override {
        if (event) qCDebug(lcInterimEvents).noquote() << QString::fromStdString(event->jsonRepresentation());
    }
    std::optional<std::string> sessionID() override { return std::nullopt; }
    std::optional<std::string> userName() override { return std::nullopt; }
    int64_t clientTime() override { return QDateTime::currentMSecsSinceEpoch(); }
    std::optional<eventlog::CoreComponentValue> coreComponent() override { return std::nullopt; }
    int64_t serverTime() override { return QDateTime::currentMSecsSinceEpoch(); }
    std::string appLanguage() override { return QLocale().name().left(2).toStdString(); }
    std::string appVersion() override { return "0.0.0"; }
    std::string deviceID() override { return {}; }
    eventlog::PlatformNetworkStatusValue platformNetworkStatus() override {
        return eventlog::PlatformNetworkStatusValue::online;
    }
    std::string os() override { return QSysInfo::productType().toStdString(); }
    std::string osVersion() override { return QSysInfo::productVersion().toStdString(); }
};

class InterimCrashReporter final : public logging::CrashReporterProtocol, public logging::AnalyticsServiceHostProtocol {
public:
    void logAppOpen() override {}
};

// Until the logging pipeline lands: recovered errors go to the debug log.
class InterimErrorLogger final : public logging::ErrorLoggerProtocol {
public:
    void record(const logging::LoggedError& error, const std::map<std::string, std::string>&) override { record(error); }
    void record(const logging::LoggedError& error) override {
        qCDebug(lcInterimEvents).noquote() << QString::fromStdString(error.domain) << error.code
                                           << QString::fromStdString(error.localizedDescription);
    }
};

class InterimSystemInfoProvider final : public SystemInfoProviderProtocol {
public:
    std::optional<std::string> cpuBrandString() override {
        QFile file(QStringLiteral("/proc/cpuinfo"));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith("model name")) return line.mid(line.indexOf(':') + 1).trimmed().toStdString();
        return std::nullopt;
    }
};

// Until the bridge lands there is no engine to fail, so the launch goes on.
class InterimEngine final : public bridge::LOLorimoNimboApplicationProtocol {
    struct Camera final : bridge::LOVideoCameraControllerProtocol,
                          bridge::LOVirtualCameraControllerProtocol,
                          bridge::LOVirtualBGControllerProtocol {
        std::optional<std::vector<std::shared_ptr<bridge::LOVideoCameraInfo>>> getVideoCameras(bridge::LOError*) override {
            return std::vector<std::shared_ptr<bridge::LOVideoCameraInfo>>{};
        }
        void startVideoCamera(std::shared_ptr<bridge::LOVideoCameraInfo>) override {}
        void stopVideoCamera() override {}
        std::shared_ptr<bridge::LOVideoCameraInfo> currentVideoCameraInfo() const override { return nullptr; }
        bool isVideoCameraMirrored() override { return false; }
        void setVideoCameraMirrored(bool) override {}
        std::shared_ptr<bridge::LOVideoCameraControllerDelegate> delegate() const override { return nullptr; }
        void setDelegate(std::weak_ptr<bridge::LOVideoCameraControllerDelegate>) override {}

        void registerObserver(std::shared_ptr<bridge::LOVirtualCameraControllerDelegate>) override {}
        void removeObserver(const std::shared_ptr<bridge::LOVirtualCameraControllerDelegate>&) override {}
        void startCast() override {}
        void stopCast() override {}
        bool isCasting() override { return false; }
        std::vector<std::string> consumerFilePaths() override { return {}; }
        int64_t virtualCameraError() override { return 0; }
        uint64_t virtualCameraType() const override { return 1; }

        void setVirtualBGMode(int64_t, int64_t) override {}
        void setChromaKeyColor(int32_t, int32_t, int32_t) override {}
        void setVirtualBGImageFromPath(const std::string&) override {}
        void setVirtualBGImageFromData(const std::vector<uint8_t>&) override {}
        std::shared_ptr<bridge::LOVirtualBgTelemetry> getVirtualBGTelemetry() override { return nullptr; }
        bool isSegmentationModeAvailable() override { return false; }
        int64_t getSegmentationMode() override { return 0; }
        int64_t getVirtualBgMode() override { return 0; }
        void turnOffVirtualBackground() override {}
    };
    std::shared_ptr<Camera> camera_ = std::make_shared<Camera>();

public:
    bool isInitialized() const override { return true; }
    void closeDocument() override {}
    std::shared_ptr<bridge::LOVideoCameraControllerProtocol> getVideoCameraController() override { return camera_; }
    std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> getVirtualCameraController() override { return camera_; }
    std::shared_ptr<bridge::LOVirtualBGControllerProtocol> getVirtualBGController() override { return camera_; }
};

// Until the web session lands nobody is signed in.
class InterimLoginManager final : public account::LoginManagerProtocol {
public:
    bool isLoggedIn() const override { return false; }
    std::optional<account::UserAccount> account() const override { return std::nullopt; }
    void resumeSession() override {}
    void logout() override {
        observers_.invoke([](account::LoginManagerDelegate& d) { d.loginManagerUserDidLogOut(); });
    }
    ui::MulticastDelegate<account::LoginManagerDelegate>& multicastDelegate() override { return observers_; }

private:
    ui::MulticastDelegate<account::LoginManagerDelegate> observers_;
};

// The welcome window's content until the login module lands: the window's title and nothing to
// sign in with yet.
class InterimLoginRouter final : public LoginRouterProtocol {
public:
    InterimLoginRouter() {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("welcomeView"));
        view->setMinimumSize(480, 320);
        view->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(view);
        auto* title = new QLabel(ui::localizedString(QStringLiteral("menu.window.welcomeToLorimoNimbo.title")));
        QFont font = title->font();
        font.setPointSize(20);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        controller_ = std::make_unique<ui::ViewController>(view);
    }
    ui::ViewController* viewController() override { return controller_.get(); }
    bool isWindowShown() override {
        QWidget* window = windowOf(*this);
        return window && (window->isVisible() || window->isMinimized());
    }
    void setDelegate(std::weak_ptr<LoginRouterDelegate> delegate) override { delegate_ = std::move(delegate); }
    void handleLink(const QUrl&) override {}
    void logOpenLogin() override {}

private:
    std::unique_ptr<ui::ViewController> controller_;
    std::weak_ptr<LoginRouterDelegate> delegate_;
};

class InterimAutolaunchManager final : public AutolaunchManagerProtocol {
public:
    explicit InterimAutolaunchManager(std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> camera)
        : camera_(std::move(camera)), shared_(UserDefaults::suite(UserDefaults::kSharedSuiteName)) {}
    bool isLaunchedByAssistant(const QUrl& url) override {
        return deepLinkType(url.toString()) == DeepLinkType::open && deepLinkSource(url) == DeepLinkSource::assistant;
    }
    void setup() override {}
    void setAutolaunchEnabled(bool enabled) override {
        if (shared_) shared_->set("IsAutoStartEnabled", Json::Value(enabled));
        const bool supported = camera_ && camera_->virtualCameraType() == 0;
        observers_.invoke([&](AutolaunchManagerDelegate& d) { d.autolaunchManagerDidUpdate(supported, enabled); });
    }
    std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> virtualCameraController() override { return camera_; }
    std::shared_ptr<UserDefaultsProtocol> sharedUserDefaults() override { return shared_; }
    void addDelegate(const std::shared_ptr<AutolaunchManagerDelegate>& delegate) override { observers_.add(delegate); }
    void removeDelegate(const AutolaunchManagerDelegate* delegate) override { observers_.remove(delegate); }

private:
    std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> camera_;
    std::shared_ptr<UserDefaults> shared_;
    ui::MulticastDelegate<AutolaunchManagerDelegate> observers_;
};

class InterimUpdateManager final : public UpdateManagerProtocol {
public:
    bool hasUpdater() override { return false; }
    bool canCheckForUpdates() override { return false; }
    void checkForUpdates(bool) override {}
};

class InterimCameraHandler final : public recording::CameraHandlerRouterProtocol {
public:
    int cameraCount() override { return 0; }
    void selectCamera(int) override {}
    void setMirroring(bool) override {}
    void refreshCameraList() override {}
};

// Until the networking assembly lands: the shared network session takes no request, so nothing is
// sent anywhere; each client reports the request as not performed.
class InterimNetworkSession final : public networking::LONetworkSessionProtocol {
public:
    bool enqueueRequest(const networking::LORequestPtr&, networking::NetworkError* error) override {
        if (error) {
            error->domain = networking::kLOServiceErrorDomain;
            error->code = networking::kLOServiceErrorCannotBuildRequest;
        }
        return false;
    }
    void cancelAllRequests() override {}
    void cancelAllRequestsWithTag(const std::string&) override {}
    std::vector<networking::LOHTTPCookie> httpCookies() const override { return {}; }
    void removeSessionCookies() override {}
};

// Until the token client lands: a token request is not performed either.
class InterimTokenService final : public services::TokenServiceProtocol {
public:
    void fetchToken(const std::string&, const std::optional<std::string>&,
                    services::ServiceCompletion<std::shared_ptr<const networking::LOServiceTokenProtocol>> completion)
        override {
        completion(services::ServiceFailure(services::NetworkSessionError::unableToPerformRequest));
    }
};

class InterimServicesAssembly final : public Assembly {
public:
    void assemble(Container& c) override {
        using S = ObjectScope;
        c.registerFactory<logging::LogDispatcherProtocol>([](Resolver&) { return std::make_shared<InterimLogDispatcher>(); })
            .inObjectScope(S::container);
        c.registerFactory<InterimCrashReporter>([](Resolver&) { return std::make_shared<InterimCrashReporter>(); })
            .inObjectScope(S::container)
            .implements<logging::CrashReporterProtocol>()
            .implements<logging::AnalyticsServiceHostProtocol>();
        c.registerFactory<logging::ErrorLoggerProtocol>([](Resolver&) { return std::make_shared<InterimErrorLogger>(); })
            .inObjectScope(S::container);
        c.registerFactory<SystemInfoProviderProtocol>([](Resolver&) { return std::make_shared<InterimSystemInfoProvider>(); })
            .inObjectScope(S::container);
        c.registerFactory<bridge::LOLorimoNimboApplicationProtocol>([](Resolver&) { return std::make_shared<InterimEngine>(); })
            .inObjectScope(S::container);
        c.registerFactory<account::LoginManagerProtocol>([](Resolver&) { return std::make_shared<InterimLoginManager>(); })
            .inObjectScope(S::container);
        c.registerFactory<LoginRouterProtocol>([](Resolver&) { return std::make_shared<InterimLoginRouter>(); });
        c.registerFactory<AutolaunchManagerProtocol>([](Resolver& r) {
             return std::make_shared<InterimAutolaunchManager>(
                 r.resolve<bridge::LOLorimoNimboApplicationProtocol>()->getVirtualCameraController());
         }).inObjectScope(S::container);
        c.registerFactory<UpdateManagerProtocol>([](Resolver&) { return std::make_shared<InterimUpdateManager>(); })
            .inObjectScope(S::container);
        c.registerFactory<recording::CameraHandlerRouterProtocol>([](Resolver&) { return std::make_shared<InterimCameraHandler>(); });
        // The shell's own services, here until the globals, services and login assemblies join
        // the list.
        c.registerFactory<URLSchemeRegistrarProtocol>([](Resolver&) { return std::make_shared<XdgURLSchemeRegistrar>(); })
            .inObjectScope(S::container);
        c.registerFactory<URLEventDispatcherProtocol>([](Resolver& r) {
             return std::make_shared<URLEventDispatcher>(r.resolve<logging::ErrorLoggerProtocol>(),
                                                         r.resolve<URLSchemeRegistrarProtocol>());
         }).inObjectScope(S::container);
        c.registerFactory<DocumentController>([](Resolver&) { return std::make_shared<DocumentController>(); })
            .inObjectScope(S::container);
        c.registerFactory<RecentFileService>([](Resolver& r) {
             auto service = std::make_shared<RecentFileService>(r.resolve<UserDefaultsProtocol>(), r.resolve<DocumentController>());
             service->documentController()->delegate = service;
             service->syncWithDocumentController();
             return service;
         })
            .inObjectScope(S::container)
            .implements<RecentFileServiceProtocol>();
        c.registerFactory<URLOpenerProtocol>([](Resolver&) {
             return std::make_shared<URLOpener>(services::ServiceHost::init(URLOpener::kDefaultServiceHost),
                                                std::make_shared<DesktopURLOpener>(),
                                                std::map<QString, QString>{{"utm_source", "zazoruvu"}});
         }).inObjectScope(S::container);
        c.registerFactory<TimeFormatterProtocol>([](Resolver&) { return std::make_shared<TimeFormatter>(); })
            .inObjectScope(S::container);
        c.registerFactory<StringRangeSearch>([](Resolver&) { return std::make_shared<StringRangeSearch>(); })
            .inObjectScope(S::container);
        c.registerFactory<networking::LONetworkSessionProtocol>([](Resolver&) { return std::make_shared<InterimNetworkSession>(); })
            .inObjectScope(S::container);
        c.registerFactory<services::TokenServiceProtocol>([](Resolver&) { return std::make_shared<InterimTokenService>(); })
            .inObjectScope(S::container);
        // The shell's own platform services.
        c.registerFactory<UserDefaultsProtocol>([](Resolver&) { return UserDefaults::standard(); }).inObjectScope(S::container);
        c.registerFactory<WindowProviderProtocol>([](Resolver&) { return std::make_shared<ApplicationWindowProvider>(); })
            .inObjectScope(S::container);
        c.registerFactory<ShellAlertPresenterProtocol>([](Resolver&) { return std::make_shared<ShellAlertPresenter>(); })
            .inObjectScope(S::container);
        c.registerFactory<ui::AlertFactoryProtocol>([](Resolver&) { return std::make_shared<ui::AlertFactory>(); });
    }
};

}  // namespace

std::unique_ptr<Assembly> makeInterimServicesAssembly() { return std::make_unique<InterimServicesAssembly>(); }

}  // namespace lorimo::shell
