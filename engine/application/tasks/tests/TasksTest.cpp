#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/tasks/DeferredTask.h"
#include "engine/application/tasks/JobTask.h"
#include "engine/application/tasks/TasksContainer.h"
#include "engine/application/tasks/TransformedTask.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

using async::ITask;
using async::Task;
using async::TasksContainer;
using nimbo::internal::NimboError;

double g_nowMs = 0;
double TestClock() { return g_nowMs; }

// Owner that writes what it hears into the test's event list.
class RecordingOwner final : public async::TaskOwner {
public:
    explicit RecordingOwner(std::vector<std::string>& events) : events_(events) {}
    void OnTaskFinished(ITask* task) override {
        (void)task;
        events_.push_back("owner told");
    }

private:
    std::vector<std::string>& events_;
};

// Writes into the event list when destroyed.
struct Tracker {
    std::vector<std::string>* events;
    std::string name;
    ~Tracker() { events->push_back(name + " destroyed"); }
};

class TasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nowMs = 1000;
        scheduler = std::make_unique<EngineScheduler>(std::array<double, 3>{0, 1000, 2000}, &TestClock);
        SetEngineScheduler(scheduler.get());
    }
    void TearDown() override {
        scheduler->Reset();
        SetEngineScheduler(nullptr);
    }
    // One scheduler turn: exactly one operation (a budget of 0 on a clock that stands still).
    int RunOneTurn() { return scheduler->RunOperations(0).count; }
    int RunAll() { return scheduler->RunPendingOperations(); }

    std::unique_ptr<EngineScheduler> scheduler;
    std::vector<std::string> events;
};

TEST_F(TasksTest, DeferredValuesArriveOnALaterTurnAfterTheOwnerWasTold) {
    RecordingOwner owner(events);
    std::unique_ptr<Task<NimboError, std::string>> task =
        StartDeferredValuesTask(1, nimbo::internal::kNimboInvalidDocument, std::string("why"));
    owner.AttachTask(task.get());
    task->SetContinuation([&](NimboError error, std::string text) {
        events.push_back("continuation " + std::to_string(error) + " " + text);
        EXPECT_FALSE(task->IsRunning());
    });
    EXPECT_TRUE(events.empty()) << "delivered inside the creating call";
    EXPECT_TRUE(task->IsRunning());

    EXPECT_EQ(RunAll(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"owner told", "continuation 14 why"}));
    EXPECT_FALSE(task->IsRunning());

    // Cancelling a delivered task calls nobody.
    task->Cancel();
    task.reset();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TasksTest, CancelledOrDestroyedBeforeDeliveryNeverContinuesAndTellsTheOwnerOnce) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        events.clear();
        RecordingOwner owner(events);
        auto task = MakeDeferredTask(1, [] { return std::make_tuple(nimbo::internal::kNimboSuccess); });
        owner.AttachTask(task.get());
        task->SetContinuation([&](NimboError) { events.push_back("continuation"); });
        if (destroy) {
            task.reset();
        } else {
            task->Cancel();
            EXPECT_FALSE(task->IsRunning());
            task->Cancel();
            task.reset();
        }
        EXPECT_EQ(events, std::vector<std::string>{"owner told"});
        EXPECT_EQ(RunAll(), 0) << "the scheduler must drop the cancelled operation";
        EXPECT_EQ(events, std::vector<std::string>{"owner told"});
    }
}

TEST_F(TasksTest, OnlyAPositiveDelayWaitsForTheClock) {
    struct Case {
        double delayMs;
        bool waits;
    };
    for (const Case& c : {Case{0, false}, Case{-5, false}, Case{50, true}}) {
        SCOPED_TRACE(c.delayMs);
        bool delivered = false;
        DeferredTask<int> task(1, c.delayMs, [] { return std::make_tuple(7); });
        task.SetContinuation([&](int v) { delivered = v == 7; });
        EXPECT_FALSE(delivered);
        scheduler->RunOperations(100);
        EXPECT_EQ(delivered, !c.waits);
        if (c.waits) {
            g_nowMs += 49;
            scheduler->RunOperations(100);
            EXPECT_FALSE(delivered);
            g_nowMs += 1;
            scheduler->RunOperations(100);
            EXPECT_TRUE(delivered);
        }
    }
}

TEST_F(TasksTest, TaskWithoutContinuationStillFinishes) {
    RecordingOwner owner(events);
    DeferredTask<> task(1, 0, [] { return std::tuple<>(); });
    owner.AttachTask(&task);
    RunAll();
    EXPECT_EQ(events, std::vector<std::string>{"owner told"});
    EXPECT_FALSE(task.IsRunning());
}

TEST_F(TasksTest, EmptyProducerOrTransformFailsWithoutBeingCalled) {
    test::LogCapture log;
    RecordingOwner owner(events);
    DeferredTask<int> deferred(1, 0, nullptr);
    owner.AttachTask(&deferred);
    deferred.SetContinuation([&](int) { events.push_back("continuation"); });

    std::function<int(int)> emptyTransform;
    async::TransformedTask<int> transformed(StartDeferredValuesTask(1, 3), emptyTransform);
    owner.AttachTask(&transformed);
    transformed.SetContinuation([&](int) { events.push_back("continuation"); });

    RunAll();
    EXPECT_EQ(events, (std::vector<std::string>{"owner told", "owner told"}));
    EXPECT_FALSE(deferred.IsRunning());
    EXPECT_FALSE(transformed.IsRunning());
    EXPECT_TRUE(log.Contains("ERROR DeferredTask: the producer is empty"));
    EXPECT_TRUE(log.Contains("ERROR TransformedTask: the transform is empty"));
}

TEST_F(TasksTest, TransformReshapesValuesAndMayTakeMoveOnlyOnes) {
    // One value out: the transform takes the pointer.
    std::unique_ptr<Tracker> taken;
    auto inner = StartDeferredValuesTask(1, 5);
    auto pointerTask = std::make_unique<DeferredTask<int, std::unique_ptr<Tracker>>>(
        1, 0, [this] { return std::make_tuple(2, std::unique_ptr<Tracker>(new Tracker{&events, "kept"})); });
    auto taking = async::MakeTransformedTask<bool>(std::move(pointerTask), [&](int& code, std::unique_ptr<Tracker>& p) {
        taken = std::move(p);
        return code == 2;
    });
    bool result = false;
    taking->SetContinuation([&](bool ok) { result = ok; });

    // A pointer the transform leaves goes only after the outer continuation has returned.
    auto leftTask = std::make_unique<DeferredTask<int, std::unique_ptr<Tracker>>>(
        1, 0, [this] { return std::make_tuple(9, std::unique_ptr<Tracker>(new Tracker{&events, "left"})); });
    auto leaving = async::MakeTransformedTask<std::string, int>(
        std::move(leftTask), [](int& code, std::unique_ptr<Tracker>&) { return std::make_tuple(std::string("code"), code); });
    leaving->SetContinuation([&](std::string name, int code) { events.push_back(name + " " + std::to_string(code)); });

    // No values out.
    auto nothing = async::MakeTransformedTask<>(std::move(inner), [&](int& v) { events.push_back("saw " + std::to_string(v)); });
    bool nothingDone = false;
    nothing->SetContinuation([&] { nothingDone = true; });

    RunAll();
    EXPECT_TRUE(result);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->name, "kept");
    EXPECT_TRUE(nothingDone);
    EXPECT_EQ(events, (std::vector<std::string>{"saw 5", "code 9", "left destroyed"}));
    taken.reset();
}

TEST_F(TasksTest, CancellingATransformedTaskCancelsTheInnerOne) {
    RecordingOwner outerOwner(events);
    auto inner = std::make_unique<DeferredTask<int>>(1, 0, [] { return std::make_tuple(1); });
    DeferredTask<int>* innerRaw = inner.get();
    async::TransformedTask<int> outer(std::unique_ptr<Task<int>>(std::move(inner)), [](int& v) { return v + 1; });
    outerOwner.AttachTask(&outer);
    outer.SetContinuation([&](int) { events.push_back("continuation"); });
    outer.Cancel();
    EXPECT_FALSE(innerRaw->IsRunning());
    EXPECT_EQ(RunAll(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"owner told"});
}

// A job whose result is its input doubled.
struct DoubleJob {
    using Result = int;
    static constexpr const char* kName = "DoubleJob";
    int value = 0;
    std::shared_ptr<std::atomic<bool>> gate;
    static int Execute(DoubleJob in) {
        while (in.gate && !in.gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return in.value * 2;
    }
};

class JobTaskTest : public TasksTest {
protected:
    void SetUp() override {
        TasksTest::SetUp();
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(scheduler.get(), settings));
    }
    void TearDown() override {
        GetJobSystem()->Stop();
        TasksTest::TearDown();
    }
    // Waits for the worker thread; the assertions never depend on how long it takes.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            GetJobSystem()->Update();
            scheduler->RunPendingOperations();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(JobTaskTest, DeliversTheJobResultOnTheMainThread) {
    RecordingOwner owner(events);
    const std::thread::id mainThread = std::this_thread::get_id();
    async::JobTask<DoubleJob> task(GetJobSystem()->GetDefaultQueue(2), DoubleJob{21, nullptr});
    owner.AttachTask(&task);
    int result = 0;
    task.SetContinuation([&](int v) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        result = v;
    });
    ASSERT_TRUE(PumpUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(events, std::vector<std::string>{"owner told"});
    EXPECT_FALSE(task.IsRunning());
}

TEST_F(JobTaskTest, CancelledJobNeverContinues) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    RecordingOwner owner(events);
    bool continued = false;
    {
        async::JobTask<DoubleJob> task(GetJobSystem()->GetDefaultQueue(2), DoubleJob{1, gate});
        owner.AttachTask(&task);
        task.SetContinuation([&](int) { continued = true; });
        task.Cancel();
        EXPECT_EQ(events, std::vector<std::string>{"owner told"});
    }
    gate->store(true);
    // A second job on the same queue completing shows the cancelled one had its chance.
    int later = 0;
    async::JobTask<DoubleJob> next(GetJobSystem()->GetDefaultQueue(2), DoubleJob{4, nullptr});
    next.SetContinuation([&](int v) { later = v; });
    ASSERT_TRUE(PumpUntil([&] { return later != 0; }));
    EXPECT_FALSE(continued);
}

TEST_F(TasksTest, ContainerDestroysFinishedTasksTogetherOnALaterTurn) {
    TasksContainer<int> container;
    for (int key : {1, 2}) {
        auto task = StartDeferredValuesTask(1, key);
        task->SetContinuation([&, key](int) {
            // The task is still alive while its continuation runs.
            EXPECT_EQ(container.GetFinishedCount(), size_t(key));
            events.push_back("continuation " + std::to_string(key));
        });
        ASSERT_TRUE(container.Add(key, std::move(task)));
    }
    EXPECT_EQ(container.GetRunningCount(), 2u);

    EXPECT_EQ(RunOneTurn(), 1);
    EXPECT_EQ(RunOneTurn(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"continuation 1", "continuation 2"}));
    EXPECT_EQ(container.GetRunningCount(), 0u);
    EXPECT_EQ(container.GetFinishedCount(), 2u);

    // One clearing operation takes both.
    EXPECT_EQ(RunOneTurn(), 1);
    EXPECT_EQ(container.GetFinishedCount(), 0u);
    EXPECT_TRUE(scheduler->IsIdle());
}

TEST_F(TasksTest, ContainerRefusesASecondTaskUnderAKeyInUse) {
    test::LogCapture log;
    TasksContainer<std::string> container;
    auto first = StartDeferredValuesTask(1, 1);
    first->SetContinuation([&](int) { events.push_back("first"); });
    ASSERT_TRUE(container.Add("k", std::move(first)));
    auto second = StartDeferredValuesTask(1, 2);
    second->SetContinuation([&](int) { events.push_back("second"); });
    EXPECT_FALSE(container.Add("k", std::move(second)));
    EXPECT_TRUE(log.Contains("ERROR TasksContainer::Add: A task is already contained for the given key."));
    RunAll();
    EXPECT_EQ(events, std::vector<std::string>{"first"});
}

TEST_F(TasksTest, ContainerCancelByKeyAndUnknownTasks) {
    test::LogCapture log;
    TasksContainer<int> container;
    auto task = StartDeferredValuesTask(1, 1);
    task->SetContinuation([&](int) { events.push_back("continuation"); });
    container.Add(1, std::move(task));
    container.Cancel(2);  // unknown key: ignored
    EXPECT_EQ(container.GetRunningCount(), 1u);
    container.Cancel(1);
    EXPECT_EQ(container.GetRunningCount(), 0u);
    EXPECT_EQ(container.GetFinishedCount(), 1u);

    DeferredTask<int> stranger(1, 0, [] { return std::make_tuple(0); });
    container.OnTaskFinished(&stranger);
    EXPECT_TRUE(log.Contains("ERROR TasksContainer::OnTaskFinished: unknown task."));

    RunAll();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(container.GetFinishedCount(), 0u);
}

TEST_F(TasksTest, DestroyingAContainerCancelsItsTasksQuietly) {
    test::LogCapture log;
    {
        TasksContainer<int> container;
        for (int key : {1, 2}) {
            auto task = std::make_unique<DeferredTask<int>>(1, 10, [] { return std::make_tuple(0); });
            task->SetContinuation([&](int) { events.push_back("continuation"); });
            container.Add(key, std::move(task));
        }
        // One finished task waits for its clearing operation when the container goes.
        auto done = StartDeferredValuesTask(1, 3);
        container.Add(3, std::move(done));
        RunOneTurn();
        EXPECT_EQ(container.GetFinishedCount(), 1u);
    }
    g_nowMs += 100;
    EXPECT_EQ(RunAll(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.empty()) << log.All().front();
}

}  // namespace
}  // namespace lorimo
