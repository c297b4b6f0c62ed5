#include "app/shell/ServicesAssembly.h"

#include <cstdio>
#include <cstdlib>

#include "app/services/DocumentStorageService.h"
#include "app/services/DownloadNimboDocumentService.h"
#include "app/services/PresentationContentService.h"
#include "frameworks/networking/LONetworkConstants.h"

namespace lorimo::shell {

void ServicesAssembly::assemble(Container& c) {
    using namespace lorimo::services;
    using networking::LONetworkSessionProtocol;
    c.registerFactory<ServiceHost>([](Resolver&) {
         std::shared_ptr<ServiceHost> host = ServiceHost::init(networking::kLOServiceBaseURL());
         if (!host) {
             std::fprintf(stderr, "ServicesAssembly: the service base URL \"%s\" is no URL\n",
                          networking::kLOServiceBaseURL().c_str());
             std::abort();
         }
         return host;
     })
        .inObjectScope(ObjectScope::container)
        .implements<ServiceHostProtocol>();
    c.registerFactory<PresentationContentServiceProtocol>([](Resolver& r) {
         return PresentationContentService::create(r.resolve<LONetworkSessionProtocol>(), r.resolve<ServiceHost>());
     }).inObjectScope(ObjectScope::container);
    c.registerFactory<DownloadNimboDocumentServiceProtocol>([](Resolver& r) {
         return std::make_shared<DownloadNimboDocumentService>(r.resolve<LONetworkSessionProtocol>());
     }).inObjectScope(ObjectScope::container);
    c.registerFactory<VellitService>([](Resolver& r) {
         return VellitService::create(kSupportedLDOMVersion, r.resolve<LONetworkSessionProtocol>());
     }).inObjectScope(ObjectScope::container);
    c.registerFactory<LorimoXMLDownloadServiceProtocol>([](Resolver& r) {
         return LorimoXMLDownloadService::create(LorimoXMLDownloadService::kStorageTokenEndpoint,
                                                 r.resolve<TokenServiceProtocol>(), r.resolve<VellitService>());
     }).inObjectScope(ObjectScope::container);
}

}  // namespace lorimo::shell
