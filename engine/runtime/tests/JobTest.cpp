#include "engine/runtime/Job.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Coroutine.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo {
namespace {

struct PlainJob {
    using Result = int;
    static constexpr const char* kName = "PlainJob";
    int value = 0;
    static int Execute(PlainJob in) { return in.value * 2; }
};

struct StepJob {
    using Result = std::string;
    static constexpr const char* kName = "StepJob";
    static constexpr bool kSuspendable = true;
    int steps = 0;
    static CoroutineContext<std::string> Execute(StepJob& in, const std::atomic<bool>&) {
        std::string out;
        for (int i = 0; i < in.steps; ++i) {
            out += std::to_string(i);
            co_await CoroutineYield{};
        }
        co_return out;
    }
};

struct Ui final : IJobDebugUI {
    void TextColored(float r, float, float, float a, const char* text) override {
        lines += "text(" + std::to_string(r).substr(0, 3) + "," + std::to_string(a).substr(0, 3) + "):" + text;
    }
    void ReadOnlyTextField(const char* label, const std::string& text) override {
        lines += std::string(label) + "=" + text;
    }
    std::string lines;
};

TEST(Job, PlainJobRunsCompletesAndDescribesItself) {
    int got = -1, gotId = -2;
    auto job = MakeJob(PlainJob{21}, [&](int32_t id, int r) {
        gotId = id;
        got = r;
    });
    EXPECT_EQ(job->GetId(), -1);  // never added
    EXPECT_FALSE(job->HasRun());
    EXPECT_STREQ(job->GetName(), "PlainJob");
    EXPECT_EQ(job->GetInputSize(), 0u);
    EXPECT_EQ(job->GetOutputSize(), 0u);
    Ui ui;
    job->DrawDebugUI(ui);
    EXPECT_EQ(ui.lines, "text(0.5,1.0):[no ui for the job's input-type]");
    job->Execute();
    EXPECT_TRUE(job->IsFinished());
    EXPECT_TRUE(job->HasRun());
    job->Complete();
    EXPECT_EQ(got, 42);
    EXPECT_EQ(gotId, -1);

    auto finishEarly = MakeJob(PlainJob{5}, nullptr);
    EXPECT_FALSE(finishEarly->FinishWithoutRunning());
    EXPECT_TRUE(finishEarly->FinishWithoutRunning());
    // No completion function: completing is quiet, not an exception.
    EXPECT_NO_THROW(finishEarly->Complete());
}

TEST(Job, SuspendableJobStepsUntilItsCoroutineFinishes) {
    std::string got;
    auto job = MakeJob(StepJob{2}, [&](int32_t, std::string r) { got = r; });
    EXPECT_FALSE(job->HasRun());
    job->ExecuteStep();  // runs to the first yield
    EXPECT_TRUE(job->HasRun());
    EXPECT_FALSE(job->IsFinished());
    job->ExecuteStep();
    EXPECT_FALSE(job->IsFinished());
    job->ExecuteStep();  // the outermost coroutine ends in this step
    EXPECT_TRUE(job->IsFinished());
    EXPECT_TRUE(job->HasRun());
    job->Complete();
    EXPECT_EQ(got, "01");

    auto whole = MakeJob(StepJob{3}, [&](int32_t, std::string r) { got = r; });
    whole->Execute();
    whole->Complete();
    EXPECT_EQ(got, "012");

    // Destroyed while suspended: the frame goes with the job (AddressSanitizer checks for leaks).
    auto dropped = MakeJob(StepJob{5}, nullptr);
    dropped->ExecuteStep();
}

TEST(JobHandle, MovesResetsAndDetaches) {
    EXPECT_EQ(JobHandle().GetJobId(), 0);
    auto job = MakeJob(PlainJob{1}, nullptr);
    job->SetId(7);
    {
        JobHandle a(job.get());
        EXPECT_EQ(a.GetJobId(), 7);
        JobHandle b(std::move(a));
        EXPECT_TRUE(a.IsEmpty());
        a.Reset();  // the moved-from handle cancels nothing
        EXPECT_FALSE(job->IsCancelled());
        b.Reset();  // the moved-to one does
        EXPECT_TRUE(job->IsCancelled());
    }
    auto other = MakeJob(PlainJob{1}, nullptr);
    {
        JobHandle h(other.get());
        h.Detach();
    }
    EXPECT_FALSE(other->IsCancelled());
    {
        // Completing detaches the handle, so dropping it afterwards cancels nothing.
        JobHandle h(other.get());
        other->Execute();
        other->Complete();
        EXPECT_TRUE(h.IsEmpty());
    }
    EXPECT_FALSE(other->IsCancelled());
    {
        // A job destroyed first leaves its handle empty.
        auto gone = MakeJob(PlainJob{1}, nullptr);
        JobHandle h(gone.get());
        gone.reset();
        EXPECT_TRUE(h.IsEmpty());
    }
    {
        // Move assignment cancels the job held before.
        auto first = MakeJob(PlainJob{1}, nullptr);
        auto second = MakeJob(PlainJob{1}, nullptr);
        JobHandle h1(first.get()), h2(second.get());
        h1 = std::move(h2);
        EXPECT_TRUE(first->IsCancelled());
        EXPECT_FALSE(second->IsCancelled());
        h1 = std::move(h1);
        EXPECT_EQ(h1.GetJob(), second.get());
        h1.Detach();
    }
}

TEST(JobStageQueue, PushPopMoveToFront) {
    JobStageQueue q, other;
    auto a = MakeJob(PlainJob{}, nullptr), b = MakeJob(PlainJob{}, nullptr), c = MakeJob(PlainJob{}, nullptr);
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_TRUE(q.IsEmpty());
    q.Push(a.get());
    q.Push(b.get());
    q.Push(b.get());  // already last: unchanged
    other.Push(c.get());
    EXPECT_EQ(b->GetStageQueue(), &q);
    q.MoveToFront(nullptr);
    q.MoveToFront(a.get());  // already first
    q.MoveToFront(c.get());  // held by another queue
    q.MoveToFront(b.get());
    EXPECT_EQ(q.Pop(), b.get());
    EXPECT_EQ(b->GetStageQueue(), nullptr);
    EXPECT_EQ(q.Pop(), a.get());
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(other.Pop(), c.get());

    q.Push(a.get());
    q.Push(b.get());
    JobList all = TakeAllJobs(q);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(all.PopFront(), a.get());
    EXPECT_EQ(all.PopFront(), b.get());
    EXPECT_EQ(all.PopFront(), nullptr);

    // A job destroyed while queued leaves the queue consistent.
    q.Push(a.get());
    q.Push(c.get());
    a.reset();
    EXPECT_EQ(q.Pop(), c.get());
    EXPECT_TRUE(q.IsEmpty());
}

// ---- coroutines ----

CoroutineContext<int> Leaf(int value, int yields, std::string* trace) {
    for (int i = 0; i < yields; ++i) {
        *trace += "L" + std::to_string(value);
        co_await CoroutineYield{};
    }
    co_return value;
}

CoroutineContext<int> Middle(std::string* trace) {
    int a = co_await Leaf(1, 2, trace);
    *trace += "M";
    int b = co_await Leaf(10, 0, trace);  // finished at once: no suspension
    int c = co_await Leaf(100, 1, trace);
    co_return a + b + c;
}

CoroutineContext<int> Root(std::string* trace) {
    int m = co_await Middle(trace);
    *trace += "R";
    co_await CoroutineYield{};
    co_return m * 2;
}

TEST(Coroutine, NestedChainsResumeInnermostFirst) {
    std::string trace;
    CoroutineContext<int> root = Root(&trace);
    EXPECT_EQ(trace, "L1");  // started at once, ran to the first yield
    int steps = 0;
    while (!root.IsDone()) {
        root.Resume();
        ++steps;
    }
    EXPECT_EQ(root.TakeValue(), 222);
    EXPECT_EQ(trace, "L1L1ML100R");
    EXPECT_EQ(steps, 4);  // one step per suspension: L1, L100, the yield in Root, then the end
}

TEST(Coroutine, WaitRunsToTheEndAndDroppingAFrameIsClean) {
    std::string trace;
    CoroutineContext<int> root = Root(&trace);
    EXPECT_EQ(WaitForCoroutine(root), 222);

    std::string trace2;
    {
        CoroutineContext<int> dropped = Root(&trace2);
        dropped.Resume();
    }  // destroyed mid-chain with its nested frames
    EXPECT_EQ(trace2, "L1L1");
}

CoroutineContext<int> Throws() {
    co_await CoroutineYield{};
    throw std::runtime_error("x");
}

TEST(Coroutine, AnExceptionEndsTheCoroutineWithItsValue) {
    CoroutineContext<int> c = Throws();
    EXPECT_NO_THROW(c.Resume());
    EXPECT_TRUE(c.IsDone());
    EXPECT_EQ(c.TakeValue(), 0);
}

}  // namespace
}  // namespace lorimo
