// Requests over TLS to a loopback server whose certificate is signed by a certificate authority
// made for the test, which only this test trusts.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::networking {
namespace {

using test::Await;
using test::Expect;
using test::Outcome;
using test::ServerRequest;
using test::TestCertificates;
using test::TestServer;

Outcome Send(const std::shared_ptr<LOHTTPSessionManager>& manager, const LORequestPtr& request) {
    std::future<Outcome> future = Expect(*request);
    std::shared_ptr<HTTPClientTask> task = manager->sessionTaskWithRequest(request);
    if (!task) return {};
    task->resume();
    return Await(future);
}

TEST(TLS, TrustsTheTestAuthorityOnlyWhileTheTestSaysSo) {
    TestCertificates certificates;
    TestServer server(certificates.Certificate(), certificates.Key());
    ASSERT_TRUE(server.Origin().starts_with("https://"));

    Outcome outcome = Send(LOHTTPSessionManager::init(), ServerRequest(server, "/json"));
    ASSERT_TRUE(outcome.succeeded) << outcome.error.localizedDescription;
    EXPECT_EQ(std::get<Json::Value>(outcome.result)["a"].asInt(), 1);

    // Under the default policy an http base is sent as https.
    auto upgraded = ServerRequest(server, "/json");
    upgraded->baseURL = URL::URLWithString("http://127.0.0.1:" + std::to_string(server.Port()));
    upgraded->sslPolicy = LORequest::secure;
    EXPECT_TRUE(Send(LOHTTPSessionManager::init(), upgraded).succeeded);

    HTTPClientConfiguration::SetDefaultTrustedCertificatesFile({});
    outcome = Send(LOHTTPSessionManager::init(), ServerRequest(server, "/json"));
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error.code, kURLErrorServerCertificateUntrusted);
    EXPECT_FALSE(outcome.response);
}

TEST(TLS, RefusesServersThatOfferLessThanTLS12) {
    TestCertificates certificates;
    TestServer server(certificates.Certificate(), certificates.Key(), [](SSL_CTX* context) {
        SSL_CTX_set_security_level(context, 0);
        SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
    });
    const Outcome outcome = Send(LOHTTPSessionManager::init(), ServerRequest(server, "/json"));
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error.code, kURLErrorSecureConnectionFailed);
}

}  // namespace
}  // namespace lorimo::networking
