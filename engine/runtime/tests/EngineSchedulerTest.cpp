#include "engine/runtime/EngineScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/tests/FakeRunLoop.h"

namespace lorimo {
namespace {

double g_now = 0;
double FakeClock() {
    return g_now;
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { g_now = 0; }

    // An operation that records its label and advances the fake clock by `cost` ms.
    void Post(OperationPriority p, std::string label, double cost = 0, double delay = -1) {
        auto op = MakeLambdaOperation([this, label, cost] {
            order.push_back(label);
            g_now += cost;
        });
        if (delay >= 0)
            scheduler.PostDelayedOperation(std::move(op), p, delay);
        else
            scheduler.PostOperation(std::move(op), p);
    }

    std::string Order() const {
        std::string s;
        for (const auto& l : order) s += (s.empty() ? "" : " ") + l;
        return s;
    }

    EngineScheduler scheduler{{0, 1000, 2000}, &FakeClock};
    std::vector<std::string> order;
};

struct PriorityCase {
    const char* name;
    std::vector<std::tuple<OperationPriority, std::string, double>> posts;  // priority, label, cost
    double advanceBefore;
    const char* expected;
};

TEST_F(SchedulerTest, PriorityOrderAndAgingTable) {
    const PriorityCase cases[] = {
        {"priority order, posting order within a priority",
         {{2, "c1", 0}, {1, "b1", 0}, {0, "a1", 0}, {0, "a2", 0}, {1, "b2", 0}},
         0,
         "a1 a2 b1 b2 c1"},
        {"priority 1 gets a turn after 1000 ms, priority 2 after 2000 ms",
         {{0, "a0", 600}, {0, "a1", 600}, {0, "a2", 600}, {0, "a3", 600}, {0, "a4", 600}, {1, "B", 0}, {2, "C", 0}},
         0,
         "a0 a1 B a2 a3 C a4"},
        {"both overdue: priority 2 first", {{0, "a", 0}, {1, "B", 0}, {2, "C", 0}}, 2500, "C B a"},
        {"only priority 1 overdue", {{0, "a", 0}, {1, "B", 0}, {2, "C", 0}}, 1500, "B a C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_now = 0;
        order.clear();
        scheduler.ResetLastRunTimes();
        for (const auto& [p, label, cost] : c.posts) Post(p, label, cost);
        g_now += c.advanceBefore;
        EXPECT_EQ(scheduler.RunPendingOperations(), static_cast<int>(c.posts.size()));
        EXPECT_EQ(Order(), c.expected);
        EXPECT_TRUE(scheduler.IsIdle());
    }
}

TEST_F(SchedulerTest, DelayedOperationsAndRunLoopTimeouts) {
    test::FakeRunLoop loop;
    scheduler.SetRunLoop(&loop);
    EXPECT_EQ(loop.delegate, &scheduler);

    Post(0, "d50", 0, 50);
    EXPECT_EQ(loop.Timeouts(), (std::vector<uint32_t>{50}));
    EXPECT_FALSE(scheduler.IsIdle());  // only a delayed entry waits

    Post(0, "d100", 0, 100);  // a later need does not replace the pending time-out
    Post(0, "d20", 0, 20);    // an earlier one does
    EXPECT_EQ(loop.Timeouts(), (std::vector<uint32_t>{50, 20}));

    g_now = 19.5;
    auto r = scheduler.RunOperations(10);
    EXPECT_EQ(r.count, 0);
    EXPECT_DOUBLE_EQ(r.nextDelayMs, 0.5);
    EXPECT_EQ(loop.Timeouts().back(), 0u);  // truncated to whole milliseconds

    g_now = 20;
    r = scheduler.RunOperations(10);
    EXPECT_EQ(Order(), "d20");
    EXPECT_DOUBLE_EQ(r.nextDelayMs, 30);
    EXPECT_EQ(loop.Timeouts().back(), 30u);

    g_now = 49.9;
    EXPECT_EQ(scheduler.RunOperations(10).count, 0);
    g_now = 50;
    EXPECT_EQ(scheduler.RunOperations(10).count, 1);
    EXPECT_EQ(Order(), "d20 d50");

    // The flush runs what is still an hour away.
    Post(2, "hour", 0, 3600 * 1000.0);
    EXPECT_EQ(scheduler.RunPendingOperations(), 2);
    EXPECT_EQ(Order(), "d20 d50 d100 hour");
    EXPECT_TRUE(scheduler.IsIdle());
}

TEST_F(SchedulerTest, BudgetRunsAtLeastOneAndAsksToBeCalledBackForTheRest) {
    test::FakeRunLoop loop;
    scheduler.SetRunLoop(&loop);
    for (int i = 0; i < 5; ++i) Post(0, "o" + std::to_string(i), 10);
    auto r = scheduler.RunOperations(25);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.nextDelayMs, 0);
    EXPECT_EQ(loop.Timeouts().back(), 0u);
    r = scheduler.RunOperations(0);
    EXPECT_EQ(r.count, 1);
    r = scheduler.RunOperations(100);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.nextDelayMs, EngineScheduler::kInfinity);
}

struct Counted final : Operation {
    explicit Counted(int* ran, int* destroyed, Callback cb = {}) : Operation(std::move(cb)), ran(ran), destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    void Run() override { ++*ran; }
    int* ran;
    int* destroyed;
};

TEST_F(SchedulerTest, CancelledOperationsNeverRunAndHandlesStaySafe) {
    int ran = 0, destroyed = 0, callbacks = 0;
    auto cb = [&](Operation*) { ++callbacks; };
    OperationHandle queued = scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed, cb), 0);
    OperationHandle delayed = scheduler.PostDelayedOperation(std::make_unique<Counted>(&ran, &destroyed, cb), 1, 500);
    OperationHandle kept = scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed, cb), 2);
    EXPECT_TRUE(queued.IsPending());
    EXPECT_TRUE(queued.Cancel());
    EXPECT_TRUE(delayed.Cancel());

    // The delayed one, not yet due, is dropped at the next scan.
    EXPECT_EQ(scheduler.RunOperations(100).count, 1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(scheduler.IsIdle());

    // Cancelling after the operation ran and was deleted touches nothing (AddressSanitizer would
    // report a use after free otherwise).
    EXPECT_FALSE(kept.IsPending());
    EXPECT_FALSE(kept.Cancel());
    EXPECT_FALSE(queued.Cancel());
    EXPECT_FALSE(OperationHandle().Cancel());
}

TEST_F(SchedulerTest, HandleOfADeletedOperationDoesNotMatchANewOneAtTheSameAddress) {
    int ran = 0, destroyed = 0;
    OperationHandle first = scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed), 0);
    scheduler.RunPendingOperations();
    // Whatever address the allocator picks, the serial tells the two apart.
    OperationHandle second = scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed), 0);
    EXPECT_FALSE(first.Cancel());
    EXPECT_TRUE(second.IsPending());
    EXPECT_EQ(scheduler.RunPendingOperations(), 1);
    EXPECT_EQ(ran, 2);
}

TEST_F(SchedulerTest, OperationPostedFromRunRunsInTheSamePass) {
    scheduler.PostOperation(MakeLambdaOperation([this] {
                                order.push_back("outer");
                                scheduler.PostOperation(MakeLambdaOperation([this] { order.push_back("inner"); }), 0);
                            }),
                            0);
    EXPECT_EQ(scheduler.RunOperations(100).count, 2);
    EXPECT_EQ(Order(), "outer inner");
}

TEST_F(SchedulerTest, AnimationFrames) {
    int first = 0, second = 0;
    scheduler.RequestAnimationFrame([&] { ++first; });  // no run loop: nothing
    EXPECT_FALSE(scheduler.HasAnimationFrameRequest());

    test::FakeRunLoop loop;
    scheduler.SetRunLoop(&loop);
    scheduler.RequestAnimationFrame([&] { ++first; });
    scheduler.RequestAnimationFrame([&] { ++second; });  // dropped
    EXPECT_EQ(loop.frameRequests, 1);

    // A time-out while a frame is pending runs nothing: the frame will.
    Post(0, "op");
    scheduler.OnTimeout();
    EXPECT_TRUE(order.empty());

    scheduler.OnAnimationFrame();
    scheduler.OnAnimationFrame();  // one request, one call
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    scheduler.OnTimeout();
    EXPECT_EQ(Order(), "op");

    scheduler.RequestAnimationFrame([&] { ++second; });
    scheduler.CancelAnimationFrame();
    scheduler.OnAnimationFrame();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(loop.frameCancels, 1);
}

TEST_F(SchedulerTest, ResetDeletesPendingOperationsAndLaterPostsWakeTheLoopAgain) {
    test::FakeRunLoop loop;
    scheduler.SetRunLoop(&loop);
    int ran = 0, destroyed = 0;
    scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed), 0);
    scheduler.PostDelayedOperation(std::make_unique<Counted>(&ran, &destroyed), 1, 10);
    scheduler.Reset();
    EXPECT_EQ(loop.cancelAll, 1);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(scheduler.IsIdle());

    const size_t before = loop.Timeouts().size();
    g_now = 5;  // the wake-up time from before the reset must not swallow this request
    scheduler.PostOperation(std::make_unique<Counted>(&ran, &destroyed), 0);
    EXPECT_EQ(loop.Timeouts().size(), before + 1);
    scheduler.RunPendingOperations();
}

TEST_F(SchedulerTest, PostsFromManyThreadsRunExactlyOnceOnTheMainThread) {
    test::FakeRunLoop loop;
    scheduler.SetRunLoop(&loop);
    constexpr int kThreads = 4, kEach = 500;
    std::atomic<int> ran{0};
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> wrongThread{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                scheduler.PostOperation(MakeLambdaOperation([&] {
                                            if (std::this_thread::get_id() != mainId) wrongThread = true;
                                            ++ran;
                                        }),
                                        (t + i) % 3);
            }
        });
    }
    while (ran.load() < kThreads * kEach) scheduler.RunOperations(5);
    for (auto& t : threads) t.join();
    scheduler.RunPendingOperations();
    EXPECT_EQ(ran.load(), kThreads * kEach);
    EXPECT_FALSE(wrongThread.load());
}

TEST(EngineSchedulerDefaults, UsesTheMonotonicClock) {
    EngineScheduler scheduler;
    EXPECT_GT(scheduler.Now(), 0);
    const double a = scheduler.Now();
    EXPECT_GE(scheduler.Now(), a);
}

}  // namespace
}  // namespace lorimo
