// HTTP tasks against a real loopback server: which answers are tried again, how long each retry
// waits on the scheduler's clock, and that cancelling or destroying a task stops everything.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/assets/HTTPTasks.h"
#include "engine/assets/tests/AssetTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

using test::kDrop;
using test::kHold;

class HTTPTasksTest : public test::EngineSliceTest {};

struct RetryCase {
    const char* name;
    std::deque<int> script;
    int attempts;
    int finalCode;
};

TEST_F(HTTPTasksTest, ServerErrorsAreTriedAgainAfterDoublingWaits) {
    std::deque<int> nineBusy(9, 503);
    nineBusy.push_back(200);
    const std::vector<RetryCase> cases = {
        {"ok", {200}, 1, 200},
        {"not-found", {404}, 1, 404},
        {"busy-nine-times", nineBusy, 10, 200},
        {"busy-always", std::deque<int>(10, 503), 10, 503},
        {"version-not-supported", {505}, 1, 505},
        {"network-auth-then-ok", {511, 200}, 2, 200},
        {"dropped-then-ok", {kDrop, 200}, 2, 200},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script(c.name, c.script);
        int deliveries = 0;
        HTTPResponseCode code = HTTP_NO_RESPONSE;
        auto task = MakeHTTPDownloadTask(server.URL(c.name), P(std::string(c.name) + ".bin"));
        task->SetContinuation([&](HTTPResponse r) {
            ++deliveries;
            code = r.code;
        });
        std::vector<double> waits;
        for (;;) {
            const int retriesLeft = task->GetRetriesLeft();
            ASSERT_TRUE(PumpUntil([&] { return deliveries > 0 || task->GetRetriesLeft() < retriesLeft; }));
            if (deliveries > 0) break;
            // Waiting for the retry: nothing goes out one millisecond early, the attempt starts on time.
            const double wait = kHTTPDownloadFirstRetryDelayMs * (1 << waits.size());
            test::g_testNowMs += wait - 1;
            RunDue();
            EXPECT_EQ(service.GetPendingCount(), 0u);
            test::g_testNowMs += 1;
            RunDue();
            EXPECT_EQ(service.GetPendingCount(), 1u);
            waits.push_back(wait);
        }
        EXPECT_EQ(deliveries, 1);
        EXPECT_EQ(code, c.finalCode);
        EXPECT_EQ(server.Count(c.name), c.attempts);
        ASSERT_EQ(waits.size(), static_cast<size_t>(c.attempts - 1));
        double total = 0;
        for (double w : waits) total += w;
        if (c.attempts == 10) {
            EXPECT_EQ(total, 511000.0);
        }
        EXPECT_EQ(test::TempDir::Exists(dir / (std::string(c.name) + ".bin")), c.finalCode == 200);
    }
}

TEST_F(HTTPTasksTest, CancellingWhileWaitingSendsNothingMore) {
    server.Script("wait", {503, 200});
    bool delivered = false;
    auto task = MakeHTTPDownloadTask(server.URL("wait"), P("wait.bin"));
    task->SetContinuation([&](HTTPResponse) { delivered = true; });
    ASSERT_TRUE(PumpUntil([&] { return task->GetRetriesLeft() == kHTTPDownloadRetries - 1; }));
    task->Cancel();
    test::g_testNowMs += 1e9;
    RunDue();
    EXPECT_EQ(service.GetPendingCount(), 0u);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(server.Count("wait"), 1);
}

TEST_F(HTTPTasksTest, DestroyingATaskCancelsItsPendingRequest) {
    server.Script("held", {kHold});
    bool delivered = false;
    auto task = MakeHTTPDownloadTask(server.URL("held"), P("held.bin"));
    task->SetContinuation([&](HTTPResponse) { delivered = true; });
    ASSERT_TRUE(PumpUntil([&] { return server.Count("held") == 1; }));
    EXPECT_EQ(service.GetPendingCount(), 1u);
    task.reset();
    EXPECT_EQ(service.GetPendingCount(), 0u);
    server.Release();
    RunDue();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(test::TempDir::Exists(dir / "held.bin"));
}

TEST_F(HTTPTasksTest, ARefusedDownloadFailsOnALaterTurnInsteadOfHanging) {
    test::LogCapture log;
    std::vector<int> codes;
    auto task = MakeHTTPDownloadTask(server.URL("never"), Path());
    task->SetContinuation([&](HTTPResponse r) { codes.push_back(r.code); });
    EXPECT_TRUE(codes.empty()) << "delivered inside the creating call";
    RunDue();
    EXPECT_EQ(codes, std::vector<int>{HTTP_NO_RESPONSE});
    test::g_testNowMs += 1e9;
    RunDue();
    EXPECT_EQ(codes.size(), 1u) << "a refusal is final, not retried";
    EXPECT_EQ(server.Count("never"), 0);
    EXPECT_TRUE(log.Contains("File path is empty"));
}

TEST_F(HTTPTasksTest, APlainTaskSendsOnceWhateverTheAnswer) {
    server.Script("once", {503});
    int code = 0;
    auto task = MakeHTTPTask(server.URL("once"), P("once.bin"));
    task->SetContinuation([&](HTTPResponse r) { code = r.code; });
    ASSERT_TRUE(PumpUntil([&] { return code != 0; }));
    EXPECT_EQ(code, 503);
    EXPECT_EQ(server.Count("once"), 1);

    int sent = 0;
    HTTPTask request(HTTPRequest(server.URL("sent"), kHTTPMethodGet, {}, ""));
    std::string body;
    request.SetContinuation([&](HTTPResponse r) {
        sent = r.code;
        body = r.BodyText();
    });
    ASSERT_TRUE(PumpUntil([&] { return sent != 0; }));
    EXPECT_EQ(sent, 200);
    EXPECT_EQ(body, "body of sent");
}

}  // namespace
}  // namespace lorimo::nimbo::internal
