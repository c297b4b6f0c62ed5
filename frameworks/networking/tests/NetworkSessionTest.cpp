// The network session against a real server on 127.0.0.1: enqueueing with a logger, requests that
// cannot be built, cancelling all or by tag, and the observable service cookies.

#include <gtest/gtest.h>

#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::networking {
namespace {

using test::Await;
using test::Expect;
using test::Outcome;
using test::ServerRequest;
using test::TestCookieStorage;
using test::TestServer;

class RecordingLogger final : public LONetworkSessionLoggingProtocol {
public:
    std::mutex mutex;
    std::vector<std::string> events;

    void Add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    void Clear() {
        std::lock_guard lock(mutex);
        events.clear();
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    void networkSessionWillStartRequest(LONetworkSession&, const LORequestPtr& request) override {
        Add(std::string("start") + (request ? "" : " (no request)"));
    }
    void networkSessionRequestDidFinish(LONetworkSession&, const LORequestPtr&,
                                        const std::shared_ptr<const HTTPURLResponse>& response) override {
        Add("finish " + std::to_string(response ? response->statusCode : 0));
    }
    void networkSessionRequestDidFail(LONetworkSession&, const LORequestPtr&,
                                      const std::shared_ptr<const HTTPURLResponse>& response,
                                      const NetworkError& error) override {
        Add("fail " + std::to_string(error.code) + (response ? " with response" : ""));
    }
};

struct SessionFixture {
    std::shared_ptr<TestCookieStorage> storage = std::make_shared<TestCookieStorage>();
    std::shared_ptr<LOHTTPSessionManager> manager = LOHTTPSessionManager::initWithCookieStorage(
        storage, std::make_shared<test::TestCSRFTokenManager>(), 10, 10, "LorimoTest/1.0");
    std::shared_ptr<LONetworkSession> session = LONetworkSession::initWithHTTPSessionManager(manager, storage);
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    SessionFixture() { session->setLogging(logger); }
};

TEST(LONetworkSession, TheLoggerHearsOfEveryOutcomeBeforeTheRequestsOwnBlocks) {
    TestServer server;
    SessionFixture f;

    auto request = ServerRequest(server, "/json");
    std::future<Outcome> future = Expect(*request);
    const auto previous = request->onSuccess();
    request->setOnSuccess([&, previous](const std::shared_ptr<const HTTPURLResponse>& r, const ResponseObject& o) {
        f.logger->Add("own success");
        previous(r, o);
    });
    ASSERT_TRUE(f.session->enqueueRequest(request, nullptr));
    ASSERT_TRUE(Await(future).succeeded);
    EXPECT_EQ(f.logger->Events(), (std::vector<std::string>{"start", "finish 200", "own success"}));

    // A second enqueue of the same request wraps its blocks again: the logger hears of each
    // completion twice. The answers wait until both are enqueued.
    f.logger->Clear();
    auto twice = ServerRequest(server, "/slow", LOResponseOutput::string);
    std::future<Outcome> again = Expect(*twice);
    ASSERT_TRUE(f.session->enqueueRequest(twice, nullptr));
    ASSERT_TRUE(f.session->enqueueRequest(twice, nullptr));
    server.ReleaseSlow();
    ASSERT_TRUE(Await(again).succeeded);
    // Both tasks complete; the wrapped blocks run twice each.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);  // only if they never run
    while (f.logger->Events().size() < 6 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(f.logger->Events(),
              (std::vector<std::string>{"start", "start", "finish 200", "finish 200", "finish 200", "finish 200"}));

    f.logger->Clear();
    auto failing = ServerRequest(server, "/status?code=500");
    std::future<Outcome> failed = Expect(*failing);
    ASSERT_TRUE(f.session->enqueueRequest(failing, nullptr));
    EXPECT_FALSE(Await(failed).succeeded);
    EXPECT_EQ(f.logger->Events(), (std::vector<std::string>{"start", "fail -1011 with response"}));
}

TEST(LONetworkSession, ARequestThatCannotBeBuiltIsRefusedWithoutItsErrorBlock) {
    SessionFixture f;
    auto request = LORequest::requestGetJSONFromLorimoEndpoint("x");
    request->method = 7;
    bool errorBlockCalled = false;
    request->setOnError([&](const std::shared_ptr<const HTTPURLResponse>&, const NetworkError&) {
        errorBlockCalled = true;
    });

    NetworkError error;
    EXPECT_FALSE(f.session->enqueueRequest(request, &error));
    EXPECT_EQ(error.domain, "LOServiceErrorDomain");
    EXPECT_EQ(error.code, -4);
    EXPECT_EQ(error.request, request);
    EXPECT_FALSE(f.session->enqueueRequest(request, nullptr));
    EXPECT_FALSE(f.session->enqueueRequest(nullptr, &error));
    EXPECT_FALSE(error.request);
    EXPECT_FALSE(errorBlockCalled);
    EXPECT_EQ(f.logger->Events(), (std::vector<std::string>{"start", "fail -4", "start", "fail -4",
                                                            "start (no request)", "fail -4"}));
}

TEST(LONetworkSession, CancelsByTagOnlyTheTaggedRequests) {
    TestServer server;
    SessionFixture f;

    struct Slow {
        LORequestPtr request;
        std::future<Outcome> future;
    };
    std::vector<Slow> slow;
    for (const char* tag : {"upload", "upload", "other", ""}) {
        auto request = ServerRequest(server, "/slow", LOResponseOutput::string);
        if (tag[0]) request->tag = tag;
        std::future<Outcome> future = Expect(*request);
        ASSERT_TRUE(f.session->enqueueRequest(request, nullptr));
        slow.push_back({request, std::move(future)});
    }
    ASSERT_EQ(f.manager->tasks().size(), 4u);
    f.session->cancelAllRequestsWithTag("nothing");
    f.session->cancelAllRequestsWithTag("");
    f.session->cancelAllRequestsWithTag("upload");

    for (int i : {0, 1}) {
        const Outcome outcome = Await(slow[i].future);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.error.domain, kURLErrorDomain);
        EXPECT_EQ(outcome.error.code, kURLErrorCancelled);
    }
    EXPECT_EQ(slow[2].future.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    server.ReleaseSlow();
    for (int i : {2, 3}) {
        const Outcome outcome = Await(slow[i].future);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(std::get<std::string>(outcome.result), "late");
    }
}

TEST(LONetworkSession, CancellingAllEndsEveryRequestAndLaterOnesRunOnANewSession) {
    TestServer server;
    SessionFixture f;
    auto first = ServerRequest(server, "/slow");
    auto second = ServerRequest(server, "/slow");
    std::future<Outcome> firstOutcome = Expect(*first);
    std::future<Outcome> secondOutcome = Expect(*second);
    ASSERT_TRUE(f.session->enqueueRequest(first, nullptr));
    ASSERT_TRUE(f.session->enqueueRequest(second, nullptr));
    const std::shared_ptr<HTTPClientSession> before = f.manager->sessionManager();

    f.session->cancelAllRequests();
    EXPECT_EQ(Await(firstOutcome).error.code, kURLErrorCancelled);
    EXPECT_EQ(Await(secondOutcome).error.code, kURLErrorCancelled);
    EXPECT_NE(f.manager->sessionManager(), before);
    EXPECT_TRUE(f.manager->tasks().empty());

    auto later = ServerRequest(server, "/json");
    std::future<Outcome> laterOutcome = Expect(*later);
    ASSERT_TRUE(f.session->enqueueRequest(later, nullptr));
    EXPECT_TRUE(Await(laterOutcome).succeeded);
}

TEST(LONetworkSession, ExposesTheServiceCookiesAndAnnouncesEveryChange) {
    TestServer server;
    test::ServiceBaseScope service(server.Origin());
    SessionFixture f;
    std::atomic<int> prior{0};
    std::atomic<int> after{0};
    const uint64_t token = f.session->addHTTPCookiesObserver([&](bool isPrior) { ++(isPrior ? prior : after); });

    EXPECT_TRUE(f.session->httpCookies().empty());
    auto request = ServerRequest(server, "/set-cookie?c=sid%3Dabc&c=lang%3Den%3B%20Path%3D%2Fother",
                                 LOResponseOutput::string);
    std::future<Outcome> outcome = Expect(*request);
    ASSERT_TRUE(f.session->enqueueRequest(request, nullptr));
    ASSERT_TRUE(Await(outcome).succeeded);
    // The cookie update runs before the blocks: its announcements are complete here.
    EXPECT_EQ(prior.load(), 1);
    EXPECT_EQ(after.load(), 1);
    const std::vector<LOHTTPCookie> cookies = f.session->httpCookies();
    ASSERT_EQ(cookies.size(), 1u);  // "lang" belongs to another path
    EXPECT_EQ(cookies[0].name, "sid");

    f.session->removeSessionCookies();
    EXPECT_EQ(prior.load(), 2);
    EXPECT_EQ(after.load(), 2);
    EXPECT_TRUE(f.session->httpCookies().empty());
    f.session->removeHTTPCookiesObserver(token);
    f.session->removeSessionCookies();
    EXPECT_EQ(after.load(), 2);

    auto bare = LONetworkSession::initWithHTTPSessionManager(LOHTTPSessionManager::init(), nullptr);
    EXPECT_TRUE(bare->httpCookies().empty());
}

}  // namespace
}  // namespace lorimo::networking
