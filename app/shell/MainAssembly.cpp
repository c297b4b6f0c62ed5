#include "app/shell/MainAssembly.h"

#include <cstdio>
#include <cstdlib>

#include "app/shell/AppDelegate.h"
#include "app/shell/MainRouter.h"
#include "app/shell/platform/UserDefaults.h"

namespace lorimo::shell {

void MainAssembly::assemble(Container& container) {
    container.registerFactory<MainRouter>([](Resolver& r) {
        auto router = std::make_shared<MainRouter>(r.resolve<WindowProviderProtocol>(), r.resolve<UserDefaultsProtocol>(),
                                                   r.resolve<URLEventDispatcherProtocol>(), r.resolve<URLOpenerProtocol>(),
                                                   r.resolve<logging::LogDispatcherProtocol>());
        router->buildModule();
        return router;
    });
    container.registerFactory<MainMenuProtocol>([](Resolver&) {
        AppDelegate* delegate = AppDelegate::shared();
        if (!delegate || !delegate->mainMenu) {
            std::fprintf(stderr, "MainAssembly: the main menu is resolved before the application delegate made it\n");
            std::abort();
        }
        return delegate->mainMenu;
    });
    container.registerFactory<MainPresenter>(
        [](Resolver& r) { return std::make_shared<MainPresenter>(r.resolve<logging::LogDispatcherProtocol>()); });
    container.registerFactory<MainEventController>([](Resolver& r) {
        return std::make_shared<MainEventController>(r.resolve<MainMenuProtocol>(), r.resolve<UpdateManagerProtocol>());
    });
    container.registerFactory<MainInteractor>([](Resolver& r) {
        auto interactor = std::make_shared<MainInteractor>(
            r.resolve<account::LoginManagerProtocol>(), r.resolve<RecentFileServiceProtocol>(),
            r.resolve<recording::CameraHandlerRouterProtocol>(), r.resolve<bridge::LOLorimoNimboApplicationProtocol>(),
            r.resolve<AutolaunchManagerProtocol>());
        interactor->observe();
        return interactor;
    });
}

}  // namespace lorimo::shell
