// The document service clients as the application's container builds them.

#include <gtest/gtest.h>

#include "app/services/DocumentStorageService.h"
#include "app/services/DownloadNimboDocumentService.h"
#include "app/services/PresentationContentService.h"
#include "app/shell/AppAssemblies.h"
#include "app/shell/ServicesAssembly.h"
#include "frameworks/networking/LONetworkConstants.h"

namespace lorimo::shell {
namespace {

using namespace lorimo::services;

// Keeps what it is asked to send and sends nothing.
class RecordingSession final : public networking::LONetworkSessionProtocol {
public:
    std::vector<networking::LORequestPtr> requests;
    bool enqueueRequest(const networking::LORequestPtr& request, networking::NetworkError*) override {
        requests.push_back(request);
        return false;
    }
    void cancelAllRequests() override {}
    void cancelAllRequestsWithTag(const std::string&) override {}
    std::vector<networking::LOHTTPCookie> httpCookies() const override { return {}; }
    void removeSessionCookies() override {}
};

class RecordingTokenService final : public TokenServiceProtocol {
public:
    std::vector<std::string> endpoints;
    void fetchToken(const std::string& endpoint, const std::optional<std::string>&,
                    ServiceCompletion<std::shared_ptr<const networking::LOServiceTokenProtocol>> completion) override {
        endpoints.push_back(endpoint);
        completion(ServiceFailure(ServiceError::unauthorized));
    }
};

class Token final : public networking::LOServiceTokenProtocol {
public:
    networking::URL url() const override { return *networking::URL::URLWithString("https://doc7.example/d/1?r=2"); }
    uint64_t method() const override { return networking::LORequest::GET; }
    std::string header() const override { return "Bearer t"; }
};

TEST(ServicesAssembly, TheAssemblyListRegistersTheDocumentServiceClients) {
    Assembler assembler(appAssemblyList());
    Container& container = assembler.resolver();

    const auto host = container.resolve<ServiceHostProtocol>();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->url().absoluteString(), networking::kLOServiceBaseURL());
    EXPECT_EQ(container.resolve<ServiceHost>(), container.resolve<ServiceHost>());
    const auto content = container.resolve<PresentationContentServiceProtocol>();
    ASSERT_TRUE(content);
    EXPECT_EQ(content, container.resolve<PresentationContentServiceProtocol>());
    EXPECT_TRUE(container.resolve<DownloadNimboDocumentServiceProtocol>());

    // Until the networking and token clients land, nothing is sent: their stand-ins refuse.
    std::optional<ServiceFailure> failure;
    container.resolve<LorimoXMLDownloadServiceProtocol>()->downloadXML(
        "abc", {}, [&](std::optional<std::string> xml, uint32_t revision, std::optional<ServiceFailure> error) {
            EXPECT_FALSE(xml);
            EXPECT_EQ(revision, 0u);
            failure = error;
        });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isUnableToPerformRequest());
}

TEST(ServicesAssembly, TheStorageClientsUseTheSharedSessionTheLDOMVersionAndTheTokenEndpoint) {
    Assembler assembler(appAssemblyList());
    Container& container = assembler.resolver();
    auto session = std::make_shared<RecordingSession>();
    auto tokens = std::make_shared<RecordingTokenService>();
    container.registerFactory<networking::LONetworkSessionProtocol>([session](Resolver&) { return session; });
    container.registerFactory<TokenServiceProtocol>([tokens](Resolver&) { return tokens; });

    std::optional<ServiceFailure> failure;
    container.resolve<VellitService>()->download(
        Token(), [&](ServiceResult<LorimoDocumentResponse> result) { failure = std::get<ServiceFailure>(result); }, {});
    ASSERT_EQ(session->requests.size(), 1u);
    EXPECT_EQ(session->requests[0]->headers.at("X-LdomVersion"), "2.1");
    EXPECT_TRUE(failure && failure->isUnableToPerformRequest());

    container.resolve<LorimoXMLDownloadServiceProtocol>()->downloadXML("a/b", {}, [](auto, auto, auto) {});
    EXPECT_EQ(tokens->endpoints, std::vector<std::string>{"/api/v4/presentation/a%2Fb/token/read_presentation/"});
    EXPECT_EQ(std::static_pointer_cast<DownloadNimboDocumentService>(
                  container.resolve<DownloadNimboDocumentServiceProtocol>())
                  ->networkSession(),
              session);
}

}  // namespace
}  // namespace lorimo::shell
