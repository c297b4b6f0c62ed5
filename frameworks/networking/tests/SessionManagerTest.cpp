// The session manager against a real server on 127.0.0.1: building URL requests, converting
// answers, cookies across redirects, downloads and time-outs.

#include <gtest/gtest.h>

#include <json/writer.h>

#include <filesystem>

#include "foundation/testing/LogCapture.h"
#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::networking {
namespace {

using test::Await;
using test::Expect;
using test::Outcome;
using test::ParseEcho;
using test::ServerRequest;
using test::TestCookieStorage;
using test::TestServer;

std::shared_ptr<LOHTTPSessionManager> MakeManager(std::shared_ptr<LOCookieStorageProtocol> storage = nullptr,
                                                  double timeout = 10) {
    return LOHTTPSessionManager::initWithCookieStorage(std::move(storage),
                                                       std::make_shared<test::TestCSRFTokenManager>(), 4, timeout,
                                                       "LorimoTest/1.0");
}

Outcome Send(LOHTTPSessionManager& manager, const LORequestPtr& request) {
    std::future<Outcome> future = Expect(*request);
    std::shared_ptr<HTTPClientTask> task = manager.sessionTaskWithRequest(request);
    if (!task) {
        ADD_FAILURE() << "no task";
        return {};
    }
    task->resume();
    return Await(future);
}

TEST(LOHTTPSessionManager, ConvertsTheAnswerIntoTheFormTheOutputAsksFor) {
    TestServer server;
    auto manager = MakeManager();
    const std::string bytes012("\x00\x01\x02", 3);
    const struct {
        const char* path;
        uint64_t format;
        bool succeeds;
        const char* text;  // the result as text (JSON written compactly), or the error's domain
        int64_t errorCode;
    } cases[] = {
        {"/json", LOResponseOutput::json, true, R"({"a":1})", 0},
        {"/text-json", LOResponseOutput::json, true, R"({"b":[1,2]})", 0},
        {"/json", LOResponseOutput::string, true, R"({"a":1})", 0},
        {"/not-json", LOResponseOutput::json, false, kJSONErrorDomain, kJSONErrorCorrupt},
        {"/html", LOResponseOutput::json, false, kResponseSerializationErrorDomain, kURLErrorCannotDecodeContentData},
        {"/invalid-utf8", LOResponseOutput::string, true, "(nil)", 0},
        {"/bytes", LOResponseOutput::data, true, "bytes 3", 0},
        {"/bytes", 9, true, "bytes 3", 0},  // an unknown format hands over the bytes
        {"/status?code=404", LOResponseOutput::string, false, kResponseSerializationErrorDomain,
         kURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " format " + std::to_string(c.format));
        const Outcome outcome = Send(*manager, ServerRequest(server, c.path, c.format));
        ASSERT_EQ(outcome.succeeded, c.succeeds);
        ASSERT_TRUE(outcome.response);
        if (!c.succeeds) {
            EXPECT_EQ(outcome.error.domain, c.text);
            EXPECT_EQ(outcome.error.code, c.errorCode);
            EXPECT_EQ(outcome.error.response, outcome.response);
            continue;
        }
        std::string text = "(nil)";
        if (const auto* json = std::get_if<Json::Value>(&outcome.result)) {
            Json::StreamWriterBuilder builder;
            builder["indentation"] = "";
            text = Json::writeString(builder, *json);
        } else if (const auto* string = std::get_if<std::string>(&outcome.result)) {
            text = *string;
        } else if (const auto* data = std::get_if<std::vector<uint8_t>>(&outcome.result)) {
            text = "bytes " + std::to_string(data->size());
            EXPECT_EQ(std::string(data->begin(), data->end()), bytes012);
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST(LOHTTPSessionManager, ARefusedAnswerReachesTheErrorBlockWithTheResponseAndItsBody) {
    TestServer server;
    auto manager = MakeManager();
    const Outcome outcome = Send(*manager, ServerRequest(server, "/status?code=503", LOResponseOutput::string));
    ASSERT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 503);
    EXPECT_EQ(outcome.error.response, outcome.response);
    ASSERT_TRUE(outcome.error.responseData);
    const auto* body = std::get_if<std::vector<uint8_t>>(&*outcome.error.responseData);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "status 503");
}

TEST(LOHTTPSessionManager, BuildsTheURLRequestFromTheRequest) {
    test::ServiceBaseScope service("https://svc.example");
    auto manager = MakeManager();

    // Parameters go into the query of a GET and into a form body otherwise.
    auto get = LORequest::requestGetJSONFromLorimoEndpoint("search?x=1");
    get->parameters["q"] = "a b";
    get->parameters["n"] = 2;
    get->parameters["list"].append(true);
    get->parameters["nested"]["k"] = Json::Value();
    get->headers = {{"User-Agent", "Caller/2"}, {"X-Extra", "1"}};
    std::optional<URLRequest> built = manager->urlRequestWithRequest(*get);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->url.absoluteString(), "https://svc.example/search?x=1&list%5b%5d=1&n=2&nested%5bk%5d&q=a%20b");
    EXPECT_EQ(built->HTTPMethod, "GET");
    EXPECT_EQ(built->valueForHTTPHeaderField("user-agent"), "Caller/2");  // the request's header wins
    EXPECT_EQ(built->valueForHTTPHeaderField("X-Extra"), "1");
    EXPECT_FALSE(built->HTTPBody);

    auto form = LORequest::init();
    form->baseURL = URL::URLWithString("https://svc.example/");
    form->endpoint = "form";
    form->method = LORequest::PATCH;
    form->parameters["a"] = "1&2";
    built = manager->urlRequestWithRequest(*form);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->HTTPMethod, "PATCH");
    EXPECT_EQ(built->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(std::string(built->HTTPBody->begin(), built->HTTPBody->end()), "a=1%262");
    EXPECT_EQ(built->valueForHTTPHeaderField("User-Agent"), "LorimoTest/1.0");

    // Requests that cannot be built.
    const auto unbuildable = [&](const std::function<void(LORequest&)>& change) {
        auto request = LORequest::requestGetJSONFromLorimoEndpoint("x");
        change(*request);
        return !manager->urlRequestWithRequest(*request);
    };
    EXPECT_TRUE(unbuildable([](LORequest& r) { r.method = 7; }));
    EXPECT_TRUE(unbuildable([](LORequest& r) { r.parameters = Json::Value("not an object"); }));
    EXPECT_TRUE(unbuildable([](LORequest& r) { r.headers = {{"X-Bad", "a\r\nInjected: 1"}}; }));
    EXPECT_TRUE(unbuildable([](LORequest& r) { r.headers = {{"Bad Name", "1"}}; }));
    EXPECT_TRUE(unbuildable([](LORequest& r) {
        r.input = LORequestInput::initWithHandler([](URLRequest&, NetworkError*) { return false; });
    }));
    EXPECT_TRUE(unbuildable([](LORequest& r) {
        r.baseURL.reset();
        r.endpoint = "file:///etc/passwd";
        r.sslPolicy = LORequest::unchanged;
    }));
    EXPECT_TRUE(unbuildable([](LORequest& r) {
        r.baseURL.reset();
        r.endpoint = "relative/only";
    }));
    EXPECT_FALSE(unbuildable([](LORequest&) {}));
}

TEST(LOHTTPSessionManager, CredentialsGoOnlyToTheHostsTheyBelongTo) {
    test::ServiceBaseScope service("https://svc.example");
    auto manager = MakeManager();
    const struct {
        const char* base;
        const char* endpoint;
        uint64_t policy;
        bool csrf;
        bool referer;
        bool authorization;
    } cases[] = {
        {"https://svc.example/", "api/save", LORequest::secure, true, true, true},
        // An absolute endpoint on another host gets none of the service's credentials.
        {"https://svc.example/", "https://evil.example/collect?token=secret", LORequest::secure, false, false, false},
        // Another host of the request's own gets its Authorization, never the service's token.
        {"https://upload.example/", "v1/put", LORequest::secure, false, false, true},
        // Nothing secret over plain http to another machine.
        {"http://svc.example/", "api/save", LORequest::insecure, false, false, false},
    };
    lorimo::test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + c.endpoint);
        auto request = LORequest::init();
        request->baseURL = URL::URLWithString(c.base);
        request->endpoint = c.endpoint;
        request->sslPolicy = c.policy;
        request->sendsCSRFToken = true;
        request->headers = {{"Referer", "https://svc.example/"}, {"Authorization", "Bearer t"}};
        const std::optional<URLRequest> built = manager->urlRequestWithRequest(*request);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->valueForHTTPHeaderField(kLOCSRFTokenHeaderField).has_value(), c.csrf);
        EXPECT_EQ(built->valueForHTTPHeaderField("Referer").has_value(), c.referer);
        EXPECT_EQ(built->valueForHTTPHeaderField("Authorization").has_value(), c.authorization);
    }
    // What was withheld is logged by host and path, never with the query.
    EXPECT_TRUE(log.Contains("Authorization withheld from https://evil.example/collect"));
    EXPECT_FALSE(log.Contains("secret"));
}

class CookieDelegate final : public LOHTTPSessionManagerDelegate {
public:
    std::mutex mutex;
    std::vector<std::string> events;
    void httpSessionManagerWillUpdateCookiesFromResponse(LOHTTPSessionManager&, const HTTPURLResponse& r) override {
        std::lock_guard lock(mutex);
        events.push_back("will " + std::to_string(r.statusCode));
    }
    void httpSessionManagerDidUpdateCookiesFromResponse(LOHTTPSessionManager&, const HTTPURLResponse& r) override {
        std::lock_guard lock(mutex);
        events.push_back("did " + std::to_string(r.statusCode));
    }
};

TEST(LOHTTPSessionManager, CookiesSetOnARedirectAreStoredAndSentWithTheRedirectedRequest) {
    TestServer server;
    auto storage = std::make_shared<TestCookieStorage>();
    auto manager = MakeManager(storage);
    auto delegate = std::make_shared<CookieDelegate>();
    manager->setDelegate(delegate);
    ASSERT_TRUE(storage->store.SetFromHeader("early=0; Path=/", URL::URLWithString(server.URL("/"))->cookieURL(),
                                             TestCookieStorage::Now()));

    const auto redirected = [&](bool attachCookies) {
        auto request = ServerRequest(server, "/redirect?status=302&to=%2Fecho&c=hop%3D1%3B%20Path%3D%2F");
        request->attachCookies = attachCookies;
        return Send(*manager, request);
    };
    Outcome outcome = redirected(true);
    ASSERT_TRUE(outcome.succeeded) << outcome.error.localizedDescription;
    Json::Value echo = ParseEcho(outcome);
    EXPECT_EQ(echo["path"].asString(), "/echo");
    EXPECT_EQ(echo["cookie"].asString(), "early=0; hop=1");
    EXPECT_EQ(echo["user-agent"].asString(), "LorimoTest/1.0");
    {
        std::lock_guard lock(delegate->mutex);
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"will 302", "did 302", "will 200", "did 200"}));
    }

    // Without attached cookies nothing from the storage is sent, yet what the answers set is kept.
    storage->store.Clear();
    outcome = redirected(false);
    ASSERT_TRUE(outcome.succeeded);
    echo = ParseEcho(outcome);
    EXPECT_EQ(echo["cookie"].asString(), "");
    EXPECT_EQ(storage->Header(server.URL("/")), "hop=1");
}

TEST(LOHTTPSessionManager, ARedirectToAnotherHostTakesNoCredentialsAlong) {
    TestServer server;
    test::ServiceBaseScope service(server.Origin());
    auto storage = std::make_shared<TestCookieStorage>();
    auto manager = MakeManager(storage);
    storage->store.SetFromHeader("session=s; Path=/", URL::URLWithString(server.URL("/"))->cookieURL(),
                                 TestCookieStorage::Now());

    auto request = ServerRequest(server, "/echo");
    request->sendsCSRFToken = true;
    request->headers = {{"Authorization", "Bearer t"}, {"Referer", server.Origin() + "/"}};
    Json::Value echo = ParseEcho(Send(*manager, request));
    EXPECT_EQ(echo["x-csrftoken"].asString(), "csrf-secret");
    EXPECT_EQ(echo["authorization"].asString(), "Bearer t");
    EXPECT_EQ(echo["cookie"].asString(), "session=s");

    // "localhost" is the same server under another host name.
    request->endpoint = "/redirect?status=307&to=" + httplib::detail::encode_query_param(server.URL("/echo", "localhost"));
    echo = ParseEcho(Send(*manager, request));
    EXPECT_EQ(echo["path"].asString(), "/echo");
    EXPECT_EQ(echo["x-csrftoken"].asString(), "");
    EXPECT_EQ(echo["authorization"].asString(), "");
    EXPECT_EQ(echo["referer"].asString(), "");
    EXPECT_EQ(echo["cookie"].asString(), "");
}

TEST(LOHTTPSessionManager, WithoutACookieStorageTheClientKeepsCookiesInTheSharedStore) {
    TestServer server;
    auto manager = MakeManager(nullptr);
    platform::SharedCookieStore()->Clear();
    ASSERT_TRUE(Send(*manager, ServerRequest(server, "/set-cookie?c=auto%3D7", LOResponseOutput::string)).succeeded);
    Json::Value echo = ParseEcho(Send(*manager, ServerRequest(server, "/echo")));
    EXPECT_EQ(echo["cookie"].asString(), "auto=7");

    auto without = ServerRequest(server, "/echo");
    without->attachCookies = false;
    echo = ParseEcho(Send(*manager, without));
    EXPECT_EQ(echo["cookie"].asString(), "");
    platform::SharedCookieStore()->Clear();
}

TEST(LOHTTPSessionManager, SendsBodiesWithEveryMethod) {
    TestServer server;
    auto manager = MakeManager();
    lorimo::test::TempDir dir;
    lorimo::test::TempDir::Write(dir / "body.txt", "from a file");
    const struct {
        uint64_t method;
        LORequestInputPtr input;
        const char* body;
    } cases[] = {
        {LORequest::POST, LORequestInput::inputWithString("text body"), "text body"},
        {LORequest::PUT, LORequestInput::inputWithFileAtPath(dir / "body.txt"), "from a file"},
        {LORequest::PATCH, LORequestInput::inputWithData({'d', 'a'}), "da"},
        {LORequest::DELETE, nullptr, ""},
        {LORequest::OPTIONS, nullptr, ""},
    };
    for (const auto& c : cases) {
        auto request = ServerRequest(server, "/echo");
        request->method = c.method;
        request->input = c.input;
        const Outcome outcome = Send(*manager, request);
        ASSERT_TRUE(outcome.succeeded) << LORequest::methodMap().at(c.method) << outcome.error.localizedDescription;
        const Json::Value echo = ParseEcho(outcome);
        EXPECT_EQ(echo["method"].asString(), LORequest::methodMap().at(c.method));
        EXPECT_EQ(echo["body"].asString(), c.body);
    }
    auto head = ServerRequest(server, "/json", LOResponseOutput::data);
    head->method = LORequest::HEAD;
    const Outcome outcome = Send(*manager, head);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_TRUE(std::get<std::vector<uint8_t>>(outcome.result).empty());
}

TEST(LOHTTPSessionManager, DownloadsToTheOutputFileAndPassesFailuresThrough) {
    TestServer server;
    auto manager = MakeManager();
    lorimo::test::TempDir dir;

    auto request = ServerRequest(server, "/download");
    request->output = LOResponseOutput::outputToFileAtPath(dir / "sub/file.bin");
    std::atomic<int64_t> progressed{0};
    request->setOnDownloadProgress([&](const Progress& p) { progressed = p.completedUnitCount; });
    Outcome outcome = Send(*manager, request);
    ASSERT_TRUE(outcome.succeeded) << outcome.error.localizedDescription;
    EXPECT_EQ(std::get<std::string>(outcome.result), dir / "sub/file.bin");
    EXPECT_EQ(lorimo::test::TempDir::Read(dir / "sub/file.bin"), test::DownloadBody());
    EXPECT_EQ(progressed.load(), 100000);

    // A page that says "not found" is no download: an error, and no file.
    auto missing = ServerRequest(server, "/status?code=404");
    missing->output = LOResponseOutput::outputToFileAtPath(dir / "missing.bin");
    outcome = Send(*manager, missing);
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.code, kURLErrorBadServerResponse);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 404);
    EXPECT_FALSE(lorimo::test::TempDir::Exists(dir / "missing.bin"));

    // A transport failure arrives unchanged, without the keys data tasks add.
    test::NetworkAvailabilityScope online(true);
    auto unreachable = LORequest::init();
    unreachable->baseURL = URL::URLWithString("http://127.0.0.1:1/file");
    unreachable->sslPolicy = LORequest::unchanged;
    unreachable->output = LOResponseOutput::outputToTemporaryFile();
    outcome = Send(*manager, unreachable);
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error.code, kURLErrorCannotConnectToHost);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.error.response);
    EXPECT_FALSE(outcome.error.responseData);
    EXPECT_EQ(lorimo::test::TempDir::EntryCount(dir.path()), 1u);  // only sub/
}

TEST(LOHTTPSessionManager, ARequestThatHearsNothingTimesOut) {
    TestServer server;
    auto manager = MakeManager(nullptr, 1);
    const Outcome outcome = Send(*manager, ServerRequest(server, "/slow", LOResponseOutput::string));
    ASSERT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error.code, kURLErrorTimedOut);
}

// A closed port on a working network is a closed port; with no network at all the same failure
// says so, which is what the service clients show the user.
TEST(LOHTTPSessionManager, AFailedConnectionIsNotConnectedOnlyWhenTheProbeFindsNoNetwork) {
    for (const bool online : {true, false}) {
        test::NetworkAvailabilityScope scope(online);
        auto request = LORequest::init();
        request->baseURL = URL::URLWithString("http://127.0.0.1:1/json");
        request->sslPolicy = LORequest::unchanged;
        const Outcome outcome = Send(*MakeManager(nullptr), request);
        ASSERT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
        EXPECT_EQ(outcome.error.code, online ? kURLErrorCannotConnectToHost : kURLErrorNotConnectedToInternet);
    }
}

TEST(SystemNetworkAvailabilityProbe, ANameServerLineCounts) {
    struct Case {
        const char* text;
        bool names;
    } cases[] = {
        {"nameserver 10.0.0.1\n", true},
        {"# generated\nsearch lan\n  nameserver   ::1\n", true},
        {"search lan\noptions ndots:1\n", false},
        {"nameserver\n", false},
        {"#nameserver 10.0.0.1\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemNetworkAvailabilityProbe::namesNameServer(c.text), c.names) << c.text;
    // A resolver file that cannot be read means no name server.
    EXPECT_FALSE(SystemNetworkAvailabilityProbe("/nonexistent/resolv.conf").isNetworkAvailable());
}

}  // namespace
}  // namespace lorimo::networking
