#include "engine/runtime/JobSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

using namespace std::chrono_literals;

// A job whose body is given by the test; counts its destruction.
struct FnJob {
    using Result = int;
    static constexpr const char* kName = "FnJob";
    std::function<int(const std::atomic<bool>&)> body;
    static int Execute(FnJob in, const std::atomic<bool>& cancel) { return in.body ? in.body(cancel) : 0; }
};

class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> g(m_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class JobSystemTest : public ::testing::Test {
protected:
    void TearDown() override { system.Stop(); }

    void Start(int workers, bool suspendable = true) {
        JobSystemSettings s;
        s.numberOfWorkers = workers;
        s.allowSuspendableJobs = suspendable;
        ASSERT_TRUE(system.Start(&scheduler, s));
    }

    // Runs the main thread's side until `done` (the time-out only ends a wait for a hung job).
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            system.Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    JobHandle Add(JobQueue* q, std::function<int(const std::atomic<bool>&)> body, std::function<void(int32_t, int)> done) {
        return system.AddJob(q, MakeJob(FnJob{std::move(body)}, std::move(done)));
    }

    EngineScheduler scheduler;
    NativeJobSystem system;
};

TEST(JobSystemWorkers, CountFromSettingsAndHardware) {
    struct Case {
        int32_t requested;
        unsigned hardware;
        int32_t expected;
    } cases[] = {{0, 4, 1}, {0, 2, 1}, {0, 16, 4}, {-3, 16, 4}, {3, 1, 3}, {3, 64, 3}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(NativeJobSystem::ChooseWorkerCount(c.requested, c.hardware), c.expected)
            << c.requested << " " << c.hardware;
}

TEST_F(JobSystemTest, CompletionsRunOnTheMainThreadWithIdsFromOne) {
    test::LogCapture log;
    Start(3);
    EXPECT_TRUE(log.Contains("JobSystem::Start initializing 3 workers"));
    EXPECT_EQ(system.GetDefaultQueue(0)->GetName(), "Default 0 priority queue");
    EXPECT_EQ(system.GetDefaultQueue(2)->GetName(), "Default 2 priority queue");

    const auto mainId = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::vector<int> ids;
    int sum = 0, wrongThread = 0;
    std::vector<JobHandle> handles;
    for (int i = 0; i < 30; ++i) {
        handles.push_back(Add(
            system.GetDefaultQueue(i % 3),
            [&, i](const std::atomic<bool>&) {
                if (std::this_thread::get_id() != mainId) ++offMain;
                return i;
            },
            [&](int32_t id, int r) {
                if (std::this_thread::get_id() != mainId) ++wrongThread;
                ids.push_back(id);
                sum += r;
            }));
    }
    EXPECT_EQ(handles.front().GetJobId(), 1);
    EXPECT_EQ(handles.back().GetJobId(), 30);
    ASSERT_TRUE(PumpUntil([&] { return ids.size() == 30; }));
    EXPECT_EQ(sum, 29 * 30 / 2);
    EXPECT_EQ(offMain.load(), 30);
    EXPECT_EQ(wrongThread, 0);
    for (auto& h : handles) EXPECT_TRUE(h.IsEmpty());  // delivered jobs leave their handles
    EXPECT_TRUE(system.IsIdle());

    system.Stop();
    Start(1);
    EXPECT_EQ(Add(system.GetDefaultQueue(0), nullptr, nullptr).GetJobId(), 1);
}

TEST_F(JobSystemTest, CancelBeforeDuringAndAfterRunningNeverCallsTheCompletion) {
    Start(1);
    JobQueue* q = system.GetDefaultQueue(0);
    Gate blockerStarted, releaseBlocker, pollerStarted;
    int completions = 0;
    auto count = [&](int32_t, int) { ++completions; };

    // The one worker is held by the blocker, so `pending` is still waiting when cancelled.
    JobHandle blocker = Add(q, [&](const std::atomic<bool>&) {
        blockerStarted.Open();
        releaseBlocker.Wait();
        return 1;
    }, count);
    blockerStarted.Wait();
    std::atomic<bool> pendingRan{false};
    JobHandle pending = Add(q, [&](const std::atomic<bool>&) {
        pendingRan = true;
        return 2;
    }, count);
    pending.Reset();  // before running

    // Cancelled while running: the body sees its flag.
    JobHandle running = Add(system.GetDefaultQueue(1), [&](const std::atomic<bool>& cancel) {
        pollerStarted.Open();
        while (!cancel.load()) std::this_thread::sleep_for(1ms);
        return 3;
    }, count);
    releaseBlocker.Open();
    pollerStarted.Wait();
    running.Reset();  // during

    ASSERT_TRUE(PumpUntil([&] { return completions == 1 && system.IsIdle(); }));  // only the blocker
    EXPECT_FALSE(pendingRan.load());

    // After running: finished, then cancelled before Update dispatches it ...
    std::atomic<bool> ran{false};
    JobHandle finished = Add(q, [&](const std::atomic<bool>&) {
        ran = true;
        return 4;
    }, count);
    // Waiting for the job to reach its queue's finished stage, not for a while.
    auto waitFinished = [&] {
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (q->finished.IsEmpty() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        return !q->finished.IsEmpty();
    };
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(ran.load());
    finished.Reset();
    system.Update();  // it is dropped here
    EXPECT_FALSE(system.HasCompletedJobs(0));
    // ... and dispatched, then cancelled before its delivery operation runs.
    std::atomic<bool> ran2{false};
    JobHandle dispatched = Add(q, [&](const std::atomic<bool>&) {
        ran2 = true;
        return 5;
    }, count);
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(ran2.load());
    system.Update();
    EXPECT_TRUE(system.HasCompletedJobs(0));
    dispatched.Reset();
    ASSERT_TRUE(PumpUntil([&] { return system.IsIdle() && scheduler.IsIdle(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(system.HasCompletedJobs(0));
}

struct Tracked {
    using Result = int;
    static constexpr const char* kName = "Tracked";
    std::shared_ptr<int> alive;  // the job's input dies with the job
    static int Execute(Tracked) { return 0; }
};

TEST_F(JobSystemTest, StopDestroysPendingJobsWithoutCompletionAndDoesNotOutwaitARunningJob) {
    Start(1);
    Gate started;
    // A job that never looks at its cancel flag and runs for 300 ms.
    std::atomic<bool> ended{false};
    Add(system.GetDefaultQueue(0), [&](const std::atomic<bool>&) {
        started.Open();
        std::this_thread::sleep_for(300ms);
        ended = true;
        return 0;
    }, nullptr).Detach();
    started.Wait();
    auto token = std::make_shared<int>(0);
    int completions = 0;
    for (int i = 0; i < 5; ++i)
        system.AddJob(system.GetDefaultQueue(2), MakeJob(Tracked{token}, [&](int32_t, int) { ++completions; }))
            .Detach();
    EXPECT_EQ(token.use_count(), 6);

    system.Stop();
    // Stop waited for the running job's end and ran none of the pending ones.
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(token.use_count(), 1);  // every pending job destroyed
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(system.GetWorkerCount(), 0u);
    EXPECT_EQ(system.GetDefaultQueue(0), nullptr);
    // The delivery operations that were still posted are cancelled and never touch the system.
    scheduler.RunPendingOperations();
    system.Stop();  // a second Stop does nothing
}

TEST_F(JobSystemTest, QueuesOfOnePriorityDeliverInTurn) {
    Start(1);
    JobQueue* a = system.CreateJobQueue(1, "A");
    JobQueue* b = system.CreateJobQueue(1, "B");
    std::string order;
    std::atomic<int> done{0};
    auto add = [&](JobQueue* q, char tag) {
        Add(q, [&](const std::atomic<bool>&) { return ++done; }, [&order, tag](int32_t, int) { order += tag; })
            .Detach();
    };
    for (int i = 0; i < 3; ++i) add(a, 'a');
    add(b, 'b');
    add(b, 'b');
    // All five finish before the main thread looks, so delivery order is the rotation's alone. The
    // one worker runs a last job, of another priority, only once the fifth has finished.
    while (done.load() < 5) std::this_thread::sleep_for(1ms);
    std::atomic<bool> last{false};
    Add(system.GetDefaultQueue(2), [&](const std::atomic<bool>&) { return last = true, 0; }, nullptr).Detach();
    while (!last.load()) std::this_thread::sleep_for(1ms);
    system.Update();
    scheduler.RunPendingOperations();
    // The default queue of priority 1 comes first in rotation; it is empty, so A and B alternate.
    EXPECT_EQ(order, "ababa");
}

TEST_F(JobSystemTest, DestroyedQueueRefusesJobsAndGoesAwayWhenEmpty) {
    test::LogCapture log;
    Start(1);
    system.DestroyJobQueue(system.GetDefaultQueue(1));
    EXPECT_TRUE(log.Contains("NativeJobSystem::DestroyJobQueue: cannot destroy default job-queue"));
    system.DestroyJobQueue(nullptr);
    EXPECT_TRUE(log.Contains("NativeJobSystem::DestroyJobQueueInternal: invalid job queue"));

    JobQueue* q = system.CreateJobQueue(0, "Temp");
    int completions = 0;
    Gate release;
    Add(q, [&](const std::atomic<bool>&) {
        release.Wait();
        return 0;
    }, [&](int32_t, int) { ++completions; }).Detach();
    system.DestroyJobQueue(q);
    auto token = std::make_shared<int>(0);
    JobHandle refused = system.AddJob(q, MakeJob(Tracked{token}, nullptr));
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_EQ(token.use_count(), 1);  // the refused job was destroyed
    EXPECT_TRUE(log.Contains("JobSystem::AddJob: invalid job queue"));
    EXPECT_TRUE(system.AddJob(nullptr, MakeJob(Tracked{token}, nullptr)).IsEmpty());
    release.Open();
    ASSERT_TRUE(PumpUntil([&] { return system.IsIdle(); }));
    EXPECT_EQ(completions, 0);  // the close cancelled it
}

struct Steps {
    using Result = int;
    static constexpr const char* kName = "Steps";
    static constexpr bool kSuspendable = true;
    std::atomic<int>* steps;
    static CoroutineContext<int> Execute(Steps& in, const std::atomic<bool>&) {
        for (int i = 0; i < 4; ++i) {
            ++*in.steps;
            co_await CoroutineYield{};
        }
        co_return 99;
    }
};

TEST_F(JobSystemTest, SuspendableJobsAreSteppedByWorkers) {
    for (bool suspendable : {true, false}) {
        SCOPED_TRACE(suspendable);
        Start(2, suspendable);
        std::atomic<int> steps{0};
        int result = 0;
        system.AddJob(system.GetDefaultQueue(1), MakeJob(Steps{&steps}, [&](int32_t, int r) { result = r; }))
            .Detach();
        ASSERT_TRUE(PumpUntil([&] { return result == 99; }));
        EXPECT_EQ(steps.load(), 4);
        system.Stop();
    }
}

TEST_F(JobSystemTest, PrioritizeMovesAWaitingJobToTheFront) {
    Start(1);
    JobQueue* q = system.GetDefaultQueue(0);
    Gate started, release;
    std::string order;
    std::mutex m;
    Add(q, [&](const std::atomic<bool>&) {
        started.Open();
        release.Wait();
        return 0;
    }, nullptr).Detach();
    started.Wait();
    auto tag = [&](char c) {
        return [&, c](const std::atomic<bool>&) {
            std::lock_guard<std::mutex> g(m);
            order += c;
            return 0;
        };
    };
    JobHandle a = Add(q, tag('a'), nullptr), b = Add(q, tag('b'), nullptr), c = Add(q, tag('c'), nullptr);
    c.Prioritize();
    release.Open();
    ASSERT_TRUE(PumpUntil([&] { return system.IsIdle(); }));
    EXPECT_EQ(order, "cab");
}

// Thread creation that fails after the first worker.
class FailingThreads final : public NativeJobSystem {
protected:
    std::thread CreateThread(std::function<void()> body) override {
        if (++created > 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return NativeJobSystem::CreateThread(std::move(body));
    }

public:
    int created = 0;
};

TEST(JobSystemStart, WorkerCreationFailureIsAnErrorResult) {
    test::LogCapture log;
    EngineScheduler scheduler;
    FailingThreads system;
    JobSystemSettings s;
    s.numberOfWorkers = 3;
    EXPECT_FALSE(system.Start(&scheduler, s));
    EXPECT_TRUE(log.Contains("JobSystem::Start: could not start worker thread"));
    EXPECT_EQ(system.GetWorkerCount(), 0u);
    EXPECT_EQ(system.GetDefaultQueue(0), nullptr);
    // Nothing is left running, so destroying the system does not abort.
}

TEST(JobSystemDeathTest, DestroyingARunningSystemAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetLogSink([](LogLevel, const char*, const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
            EngineScheduler scheduler;
            NativeJobSystem system;
            JobSystemSettings s;
            s.numberOfWorkers = 1;
            system.Start(&scheduler, s);
        },
        "JobSystem::~JobSystem: destructor called without Stop\\(\\) first!");
}

// ---- the workers' scheduler, with explicit times ----

struct Dummy {
    using Result = int;
    static constexpr const char* kName = "Dummy";
    static int Execute(Dummy) { return 0; }
};

TEST(JobScheduler, AgingPrefersStarvedLevelsAndSuspendedJobsFirst) {
    JobScheduler s;
    JobStageQueue q0, q1, q2;
    s.AddJobQueue(0, &q0);
    s.AddJobQueue(1, &q1);
    s.AddJobQueue(2, &q2);
    std::vector<std::unique_ptr<Job>> jobs;
    auto push = [&](JobStageQueue& q) {
        jobs.push_back(MakeJob(Dummy{}, nullptr));
        q.Push(jobs.back().get());
        return jobs.back().get();
    };
    s.ResetLastPopTimes(0);
    for (int i = 0; i < 10; ++i) push(q0);
    Job* one = push(q1);
    Job* two = push(q2);

    EXPECT_EQ(s.PopJob(50).level, 0);     // level 1 waited only 50 ms
    auto r = s.PopJob(100);               // 100 ms without level 1
    EXPECT_EQ(r.job, one);
    EXPECT_EQ(s.PopJob(1999).level, 0);
    EXPECT_EQ(s.PopJob(2000).job, two);

    Job* late1 = push(q1);
    Job* late2 = push(q2);
    EXPECT_EQ(s.PopJob(5000).job, late2);  // both overdue: level 2 first
    EXPECT_EQ(s.PopJob(5000).job, late1);

    // Suspended jobs of a level go before its queues, the most recent first; cancelled ones are
    // handed back.
    Job* sa = push(q1);
    q1.Pop();
    Job* sb = MakeJob(Dummy{}, nullptr).release();
    jobs.emplace_back(sb);
    Job* sc = MakeJob(Dummy{}, nullptr).release();
    jobs.emplace_back(sc);
    s.AddSuspendedJob(1, sa);
    s.AddSuspendedJob(1, sb);
    s.AddSuspendedJob(1, sc);
    sc->RequestCancel();
    r = s.PopJob(10000);
    EXPECT_EQ(r.job, sb);
    ASSERT_EQ(r.cancelled.size(), 1u);
    EXPECT_EQ(r.cancelled[0], sc);
    EXPECT_EQ(s.PopJob(10000).job, sa);
    while (q0.Pop()) {
    }
}

}  // namespace
}  // namespace lorimo
