// Requests over TLS to a loopback server whose certificate is signed by a certificate authority
// made for the test, which only this test trusts.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <cstdlib>

#include "frameworks/networking/tests/NetworkingTestSupport.h"

namespace lorimo::networking {
namespace {

using test::Await;
using test::Expect;
using test::Outcome;
using test::ServerRequest;
using test::TestServer;

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl tool; trusted by sessions made while the object lives.
class TestCertificates {
public:
    TestCertificates() {
        const std::string d = dir_.path();
        const std::string openssl = LORIMO_OPENSSL_PROGRAM;
        const std::string quiet = " >/dev/null 2>&1";
        lorimo::test::TempDir::Write(d + "/server.ext",
                            "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
        const std::string commands[] = {
            openssl + " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2" +
                " -subj /CN=Lorimo-Test-CA -addext basicConstraints=critical,CA:TRUE" +
                " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " + d + "/ca.key -out " + d + "/ca.pem",
            openssl + " req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout " +
                d + "/server.key -out " + d + "/server.csr",
            openssl + " x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key" +
                " -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem",
        };
        for (const std::string& command : commands) {
            if (std::system((command + quiet).c_str()) != 0) {
                ADD_FAILURE() << "openssl failed: " << command;
                return;
            }
        }
        HTTPClientConfiguration::SetDefaultTrustedCertificatesFile(CA());
    }
    ~TestCertificates() { HTTPClientConfiguration::SetDefaultTrustedCertificatesFile({}); }

    std::string CA() const { return dir_ / "ca.pem"; }
    std::string Certificate() const { return dir_ / "server.pem"; }
    std::string Key() const { return dir_ / "server.key"; }

private:
    lorimo::test::TempDir dir_;
};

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
