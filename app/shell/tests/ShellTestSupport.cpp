#include "app/shell/tests/ShellTestSupport.h"

namespace lorimo::shell::testing {
namespace {

class FakesAssembly final : public Assembly {
public:
    explicit FakesAssembly(TestWorld& world) : w_(world) {}
    void assemble(Container& c) override {
        TestWorld& w = w_;
        c.registerFactory<logging::LogDispatcherProtocol>([&w](Resolver&) { return w.log; });
        c.registerFactory<ShellAlertPresenterProtocol>([&w](Resolver&) { return w.alerts; });
        c.registerFactory<ui::AlertFactoryProtocol>([&w](Resolver&) { return w.alertFactory; });
        c.registerFactory<account::LoginManagerProtocol>([&w](Resolver&) { return w.login; });
        c.registerFactory<URLEventDispatcherProtocol>([&w](Resolver&) { return w.links; });
        c.registerFactory<bridge::LOLorimoNimboApplicationProtocol>([&w](Resolver&) { return w.engine; });
        c.registerFactory<AutolaunchManagerProtocol>([&w](Resolver&) { return w.autolaunch; });
        c.registerFactory<RecentFileServiceProtocol>([&w](Resolver&) { return w.recents; });
        c.registerFactory<UpdateManagerProtocol>([&w](Resolver&) { return w.updates; });
        c.registerFactory<URLOpenerProtocol>([&w](Resolver&) { return w.opener; });
        c.registerFactory<recording::CameraHandlerRouterProtocol>([&w](Resolver&) { return w.cameras; });
        c.registerFactory<logging::CrashReporterProtocol>([&w](Resolver&) { return w.crashReporter; });
        c.registerFactory<logging::AnalyticsServiceHostProtocol>([&w](Resolver&) { return w.crashReporter; });
        c.registerFactory<SystemInfoProviderProtocol>([](Resolver&) { return std::make_shared<FakeSystemInfo>(); });
        c.registerFactory<UserDefaultsProtocol>([&w](Resolver&) { return UserDefaults::standard(w.dir.path()); })
            .inObjectScope(ObjectScope::container);
        c.registerFactory<WindowProviderProtocol>([](Resolver&) { return std::make_shared<ApplicationWindowProvider>(); });
        c.registerFactory<NimboEditorRouterProtocol>([&w](Resolver&) {
            w.editors.push_back(std::make_shared<FakeEditorModule>());
            return w.editors.back();
        });
        c.registerFactory<LorimoNimboViewerRouterProtocol>([&w](Resolver&) {
            w.viewers.push_back(std::make_shared<FakeViewerModule>());
            return w.viewers.back();
        });
        c.registerFactory<LoginRouterProtocol>([&w](Resolver&) {
            w.logins.push_back(std::make_shared<FakeLoginRouter>());
            return w.logins.back();
        });
        c.registerFactory<RemoteControllerRouterProtocol>([&w](Resolver&) {
            w.remotes.push_back(std::make_shared<FakeRemoteController>());
            return w.remotes.back();
        });
        if (w.cameraExtension) {
            c.registerFactory<recording::CameraExtensionControllerProtocol>([&w](Resolver&) { return w.cameraExtension; });
            c.registerFactory<recording::LorimoCameraSetupRouterProtocol>([&w](Resolver&) {
                w.setups.push_back(std::make_shared<FakeCameraSetup>());
                return w.setups.back();
            });
        }
    }

private:
    TestWorld& w_;
};

}  // namespace

TestWorld::TestWorld() {
    app();
    closeAllWindows();
    autolaunch->engine = engine;
    autolaunch->shared = UserDefaults::suite(UserDefaults::kSharedSuiteName, dir.path());
}

TestWorld::~TestWorld() {
    closeAllWindows();
    delegate.reset();
    setSharedDependencies(nullptr);
    drainEvents();
}

void TestWorld::launch(bool isDefaultLaunch, const std::vector<QString>& linksBefore, const QStringList& filesBefore) {
    std::vector<std::unique_ptr<Assembly>> list;
    list.push_back(std::make_unique<FakesAssembly>(*this));
    list.push_back(std::make_unique<MainAssembly>());
    delegate = std::make_shared<AppDelegate>(std::move(list));
    delegate->quitApplication = [this] { ++quits; };
    delegate->applicationWillFinishLaunching();
    for (const QString& link : linksBefore) delegate->urlEventDispatcher()->handleURLEvent(link);
    if (!filesBefore.isEmpty()) delegate->openFiles(filesBefore);
    delegate->applicationDidFinishLaunching(LaunchNotification{isDefaultLaunch});
    drainEvents();
}

std::vector<QWidget*> TestWorld::visibleWindows() const {
    std::vector<QWidget*> result;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) result.push_back(widget);
    return result;
}

}  // namespace lorimo::shell::testing
