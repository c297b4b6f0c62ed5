#pragma once
// Jobs: units of background work. A job is created on the main thread with a typed input and a
// completion function, run on a worker thread by the job system, and completed back on the main
// thread, where the completion function receives the job's id and its typed result.
//
// A job type T is a plain value (the input) with a `Result` type, a `kName`, and
//   static Result Execute(T input)                                   or
//   static Result Execute(T input, const std::atomic<bool>& cancel)  (may stop early), or, with
//   static constexpr bool kSuspendable = true:
//   static CoroutineContext<Result> Execute(T& input, const std::atomic<bool>& cancel)
// and optionally `void DrawDebugUI(IJobDebugUI&) const`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Operation.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Spinlock.h"

namespace lorimo {

class Stream;
class JobHandle;
class JobQueue;
class IJobStageQueue;
class JobList;
JobList TakeAllJobs(class JobStageQueue& queue);

// What a job draws of its input in the debug interface; the debug interface implements it.
class IJobDebugUI {
public:
    virtual void TextColored(float r, float g, float b, float a, const char* text) = 0;
    virtual void ReadOnlyTextField(const char* label, const std::string& text) = 0;

protected:
    ~IJobDebugUI() = default;
};

class Job {
public:
    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    // Detaches the handle (nothing is cancelled); the hooks then leave their lists.
    virtual ~Job();

    virtual uint64_t GetInputSize() = 0;
    virtual void WriteInput(Stream& stream) = 0;
    virtual uint64_t GetOutputSize() = 0;
    virtual void WriteOutput(Stream& stream) = 0;
    // Stores a default result and sets the finished flag; returns the flag's previous value.
    virtual bool FinishWithoutRunning() = 0;
    virtual void Execute() {}
    virtual void ExecuteStep() {}
    virtual bool HasRun() = 0;
    // Main thread: hands the result to the completion function.
    virtual void Complete() = 0;
    virtual const char* GetName() const = 0;
    virtual void DrawDebugUI(IJobDebugUI& ui) = 0;

    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    JobQueue* GetQueue() const { return queue_; }
    void SetQueue(JobQueue* queue) { queue_ = queue; }
    bool IsFinished() const { return finished_.load(); }
    bool IsCancelled() const { return cancel_.load(); }
    // Returns whether cancellation had been requested before.
    bool RequestCancel() { return cancel_.exchange(true); }
    const std::atomic<bool>& CancelFlag() const { return cancel_; }

    IJobStageQueue* GetStageQueue() const { return stageQueue_.load(); }
    IJobStageQueue* ExchangeStageQueue(IJobStageQueue* queue) { return stageQueue_.exchange(queue); }

protected:
    bool MarkFinished() { return finished_.exchange(true); }
    void DetachHandle();

private:
    friend class JobHandle;

    std::atomic<IJobStageQueue*> stageQueue_{nullptr};
    int32_t id_ = -1;
    JobHandle* handle_ = nullptr;
    std::atomic<bool> finished_{false};

public:
    IntrusiveListHook queueHook;      // all jobs of its job queue
    IntrusiveListHook stageHook;      // the stage queue that holds it
    IntrusiveListHook completedHook;  // dispatched jobs of its priority

private:
    JobQueue* queue_ = nullptr;
    std::atomic<bool> cancel_{false};
};

// Move-only link from a creator to its job. Resetting or destroying a handle that still holds a
// job cancels the job; a delivered job has already left its handle.
class JobHandle {
public:
    JobHandle() = default;
    explicit JobHandle(Job* job);
    JobHandle(JobHandle&& other) noexcept;
    JobHandle& operator=(JobHandle&& other) noexcept;
    JobHandle(const JobHandle&) = delete;
    JobHandle& operator=(const JobHandle&) = delete;
    ~JobHandle() { Reset(); }

    void Reset();
    void Detach();
    int32_t GetJobId() const { return job_ ? job_->GetId() : 0; }
    void Prioritize();
    bool IsEmpty() const { return job_ == nullptr; }
    Job* GetJob() const { return job_; }

private:
    friend class Job;
    Job* job_ = nullptr;
};

class IJobStageQueue {
public:
    virtual ~IJobStageQueue() = default;
    virtual void Push(Job* job) = 0;
    virtual Job* Pop() = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() = 0;
    virtual void MoveToFront(Job* job) = 0;
};

// A FIFO of jobs through their stage hooks, guarded by its own spin lock.
class JobStageQueue final : public IJobStageQueue {
public:
    JobStageQueue() = default;
    ~JobStageQueue() override { Clear(); }

    void Push(Job* job) override;
    Job* Pop() override;
    void Clear() override;
    bool IsEmpty() override;
    void MoveToFront(Job* job) override;

private:
    friend JobList TakeAllJobs(JobStageQueue& queue);
    IntrusiveListHook head_;
    Spinlock lock_;
};

// Jobs taken out of a stage queue, still threaded through their stage hooks. Main thread only.
class JobList {
public:
    JobList() = default;
    JobList(JobList&& other) noexcept : head_(std::move(other.head_)) {}
    ~JobList() { head_.UnlinkAll(); }
    bool IsEmpty() const { return !head_.IsLinked(); }
    Job* PopFront();

private:
    friend JobList TakeAllJobs(JobStageQueue& queue);
    IntrusiveListHook head_;
};

JobList TakeAllJobs(JobStageQueue& queue);

class IJobCompletionHandler {
public:
    virtual bool HasCompletedJobs(int priority) = 0;
    virtual void ProcessCompletedJobs(int priority) = 0;

protected:
    ~IJobCompletionHandler() = default;
};

// Delivers one finished job of its priority on the main thread.
class CompleteOneJobOperation final : public Operation {
public:
    CompleteOneJobOperation(IJobCompletionHandler* handler, int priority) : handler_(handler), priority_(priority) {}
    // Cancelled when flagged, or when nothing is left to deliver at its priority.
    bool IsCancelled() const override {
        return Operation::IsCancelled() || !handler_->HasCompletedJobs(priority_);
    }
    void Run() override { handler_->ProcessCompletedJobs(priority_); }

    IntrusiveListHook pendingHook;

private:
    IJobCompletionHandler* handler_;
    int priority_;
};

namespace detail {

template <class T>
concept SuspendableJobType = requires { requires T::kSuspendable == true; };

template <class T>
concept JobTypeTakesCancelFlag = requires(T input, const std::atomic<bool>& cancel) {
    T::Execute(std::move(input), cancel);
};

template <class T>
concept JobTypeHasDebugUI = requires(const T& input, IJobDebugUI& ui) { input.DrawDebugUI(ui); };

template <class T>
class JobImplBase : public Job {
public:
    using Result = typename T::Result;
    using Completion = std::function<void(int32_t jobId, Result result)>;

    JobImplBase(T input, Completion completion) : input_(std::move(input)), completion_(std::move(completion)) {}

    // Detaches the handle first, so that resetting it afterwards cancels nothing.
    void Complete() override {
        DetachHandle();
        // A job created without a completion simply has nobody to tell.
        if (completion_) completion_(GetId(), std::move(result_));
    }
    const char* GetName() const override { return T::kName; }
    void DrawDebugUI(IJobDebugUI& ui) override {
        if constexpr (JobTypeHasDebugUI<T>)
            input_.DrawDebugUI(ui);
        else
            ui.TextColored(0.5f, 0.5f, 0.5f, 1.0f, "[no ui for the job's input-type]");
    }

    T& Input() { return input_; }
    Result& GetResult() { return result_; }

protected:
    template <class, bool>
    friend class JobExecutorImpl;

    T input_;
    Result result_{};
    Completion completion_;
};

// Writes nothing: jobs on this platform are never serialised.
template <class T>
struct UnimplementedJobDataSerializer {
    static uint64_t InputSize(const T&) { return 0; }
    static void WriteInput(const T&, Stream&) {}
    static uint64_t OutputSize(const typename T::Result&) { return 0; }
    static void WriteOutput(const typename T::Result&, Stream&) {}
};

template <class T, bool Suspendable>
class JobExecutorImpl;

template <class T>
class JobExecutorImpl<T, false> {
public:
    void Execute(JobImplBase<T>& job) {
        T input = std::move(job.input_);
        if constexpr (JobTypeTakesCancelFlag<T>)
            job.result_ = T::Execute(std::move(input), job.CancelFlag());
        else
            job.result_ = T::Execute(std::move(input));
        job.MarkFinished();
    }
    void ExecuteStep(JobImplBase<T>& job) { Execute(job); }
    bool HasRun(JobImplBase<T>& job) const { return job.IsFinished(); }
};

template <class T>
class JobExecutorImpl<T, true> {
public:
    void ExecuteStep(JobImplBase<T>& job) {
        if (!coroutine_.IsValid())
            coroutine_ = T::Execute(job.input_, job.CancelFlag());
        else
            coroutine_.Resume();
        FinishIfDone(job);
    }
    void Execute(JobImplBase<T>& job) {
        if (!coroutine_.IsValid()) coroutine_ = T::Execute(job.input_, job.CancelFlag());
        while (!coroutine_.IsDone()) coroutine_.Resume();
        FinishIfDone(job);
    }
    bool HasRun(JobImplBase<T>& job) const { return coroutine_.IsValid() || job.IsFinished(); }

private:
    void FinishIfDone(JobImplBase<T>& job) {
        if (!coroutine_.IsValid() || !coroutine_.IsDone()) return;
        job.result_ = coroutine_.TakeValue();
        job.MarkFinished();
        coroutine_.Destroy();
    }

    CoroutineContext<typename T::Result> coroutine_;
};

template <class T>
inline constexpr bool kIsSuspendableJob = SuspendableJobType<T>;

template <class T, class Executor = JobExecutorImpl<T, kIsSuspendableJob<T>>,
          class Serializer = UnimplementedJobDataSerializer<T>>
class JobImpl final : public JobImplBase<T> {
public:
    using typename JobImplBase<T>::Completion;
    using JobImplBase<T>::JobImplBase;

    uint64_t GetInputSize() override { return Serializer::InputSize(this->input_); }
    void WriteInput(Stream& stream) override { Serializer::WriteInput(this->input_, stream); }
    uint64_t GetOutputSize() override { return Serializer::OutputSize(this->result_); }
    void WriteOutput(Stream& stream) override { Serializer::WriteOutput(this->result_, stream); }
    bool FinishWithoutRunning() override {
        this->result_ = typename T::Result{};
        return this->MarkFinished();
    }
    void Execute() override { executor_.Execute(*this); }
    void ExecuteStep() override { executor_.ExecuteStep(*this); }
    bool HasRun() override { return executor_.HasRun(*this); }

private:
    Executor executor_;
};

}  // namespace detail

// Builds a job of type T from its input and completion function.
template <class T>
std::unique_ptr<Job> MakeJob(T input, typename detail::JobImplBase<T>::Completion completion) {
    return std::make_unique<detail::JobImpl<T>>(std::move(input), std::move(completion));
}

}  // namespace lorimo
