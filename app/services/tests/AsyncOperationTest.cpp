// The operation base and its time-out, and the hand-over to the main thread.

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/services/AsyncOperation.h"
#include "app/services/MainThread.h"
#include "app/services/TimeoutableAsyncOperation.h"
#include "app/services/tests/TestApp.h"

namespace lorimo::services {
namespace {

// Records the hooks and every flag notification, in order.
class RecordingOperation : public AsyncOperation {
public:
    std::vector<std::string> events;
    std::atomic<int> executed{0}, cancelled{0}, finished{0};
    bool finishInsideExecute = false;

    RecordingOperation() {
        addObserver([this](const char* key, bool prior) {
            events.push_back(std::string(prior ? "will " : "did ") + key);
        });
    }

protected:
    void execute() override {
        ++executed;
        events.push_back("execute");
        if (finishInsideExecute) finish();
    }
    void didCancel() override {
        ++cancelled;
        events.push_back("didCancel");
    }
    void didFinish() override {
        ++finished;
        events.push_back("didFinish");
    }
};

const std::vector<std::string> kFinishEvents = {"will isExecuting", "did isExecuting", "will isFinished",
                                                "did isFinished", "didFinish"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(AsyncOperation, FinishAnnouncesBothFlagsThenRunsDidFinish) {
    auto operation = std::make_shared<RecordingOperation>();
    EXPECT_TRUE(operation->isAsynchronous());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_FALSE(operation->isFinished());

    operation->start();
    EXPECT_EQ(operation->events, std::vector<std::string>{"execute"});
    EXPECT_FALSE(operation->isFinished());
    operation->finish();
    EXPECT_EQ(operation->events, Then({"execute"}, kFinishEvents));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());

    // Finished once: a second finish, a cancel or a start afterwards does nothing.
    operation->finish();
    operation->cancel();
    operation->start();
    EXPECT_EQ(operation->events, Then({"execute"}, kFinishEvents));
    EXPECT_FALSE(operation->isCancelled());
}

TEST(AsyncOperation, ACancelledOperationNeverExecutesAndIsCancelledOnce) {
    auto operation = std::make_shared<RecordingOperation>();
    operation->cancel();
    operation->cancel();
    operation->start();
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->executed, 0);
    EXPECT_EQ(operation->events, Then({"didCancel"}, kFinishEvents));

    // Cancelled while the work runs: didCancel comes before the finish.
    auto running = std::make_shared<RecordingOperation>();
    running->start();
    running->cancel();
    EXPECT_EQ(running->events, Then({"execute", "didCancel"}, kFinishEvents));
}

TEST(AsyncOperation, FinishInsideExecuteReturns) {
    auto operation = std::make_shared<RecordingOperation>();
    operation->finishInsideExecute = true;
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->events, Then({"execute"}, kFinishEvents));
}

TEST(AsyncOperation, CancelAndFinishOnTwoThreadsFinishOnce) {
    for (int round = 0; round < 200; ++round) {
        auto operation = std::make_shared<RecordingOperation>();
        operation->removeObserver(1);  // the recording vector is not for two threads
        operation->start();
        std::atomic<bool> go{false};
        std::thread canceller([&] {
            while (!go) std::this_thread::yield();
            operation->cancel();
        });
        go = true;
        operation->finish();
        canceller.join();
        EXPECT_EQ(operation->finished, 1);
        EXPECT_LE(operation->cancelled, 1);
        EXPECT_TRUE(operation->isFinished());
    }
}

class RecordingTimeoutOperation : public TimeoutableAsyncOperation {
public:
    using TimeoutableAsyncOperation::TimeoutableAsyncOperation;
    std::atomic<int> cancelled{0}, finished{0};
    bool finishAtOnce = false;

protected:
    void execute() override {
        TimeoutableAsyncOperation::execute();
        if (finishAtOnce) finish();
    }
    void didCancel() override {
        TimeoutableAsyncOperation::didCancel();
        ++cancelled;
    }
    void didFinish() override {
        TimeoutableAsyncOperation::didFinish();
        ++finished;
    }
};

TEST(TimeoutableAsyncOperation, FinishingInTimeLeavesNoTimer) {
    test::App();
    auto operation = std::make_shared<RecordingTimeoutOperation>(0.001);
    operation->finishAtOnce = true;
    operation->start();
    EXPECT_FALSE(operation->hasTimer());
    // Well past the time-out, nothing cancels it.
    QThread::msleep(20);
    test::ProcessPostedEvents();
    EXPECT_FALSE(operation->isCancelled());
    EXPECT_EQ(operation->finished, 1);
}

TEST(TimeoutableAsyncOperation, NotFinishingIsCancelledOnce) {
    auto operation = std::make_shared<RecordingTimeoutOperation>(0.001);
    EXPECT_EQ(operation->timeoutInterval(), 0.001);
    test::App();
    operation->start();
    EXPECT_TRUE(operation->hasTimer());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return operation->isFinished(); }));
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_FALSE(operation->hasTimer());
    test::ProcessPostedEvents();
    EXPECT_EQ(operation->cancelled, 1);
    EXPECT_EQ(operation->finished, 1);
}

TEST(TimeoutableAsyncOperation, AnOperationGoneBeforeItsTimeOutIsNotTouched) {
    test::App();
    auto operation = std::make_shared<RecordingTimeoutOperation>(0.001);
    operation->start();
    operation.reset();  // its timer goes with it
    QThread::msleep(20);
    test::ProcessPostedEvents();
}

TEST(PostToMainThread, RunsOnTheMainThreadAndDropsWorkOfAnOwnerThatIsGone) {
    test::App();
    auto owner = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{false};
    std::thread worker([&] {
        PostToMainThread(std::weak_ptr<const void>(owner), [&] {
            onMain = IsMainThread();
            ++ran;
        });
    });
    worker.join();
    EXPECT_EQ(ran, 0);  // posted, not run in place
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return ran == 1; }));
    EXPECT_TRUE(onMain);

    auto gone = std::make_shared<int>(0);
    PostToMainThread(std::weak_ptr<const void>(gone), [&] { ++ran; });
    gone.reset();
    test::ProcessPostedEvents();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace lorimo::services
