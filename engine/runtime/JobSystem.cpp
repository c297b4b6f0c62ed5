#include "engine/runtime/JobSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

constexpr double kMaxWait[kJobPriorityCount] = {0, 100, 2000};

std::atomic<IJobSystem*> g_installedJobSystem{nullptr};

Job* QueueElement(IntrusiveListHook* hook) {
    return ListElement<Job>(hook, LORIMO_HOOK_OFFSET(Job, queueHook));
}
CompleteOneJobOperation* PendingOperationElement(IntrusiveListHook* hook) {
    return ListElement<CompleteOneJobOperation>(hook, LORIMO_HOOK_OFFSET(CompleteOneJobOperation, pendingHook));
}

bool ValidPriority(int priority) {
    return priority >= 0 && priority < kJobPriorityCount;
}

// Takes the next job that is not cancelled from the stages, the one after the cursor first and
// wrapping around; cancelled jobs met on the way are collected. The cursor moves only when a job
// is found.
Job* PopFromRotation(std::vector<IJobStageQueue*>& stages, int32_t& cursor, std::vector<Job*>& cancelled) {
    const int n = static_cast<int>(stages.size());
    if (n == 0) return nullptr;
    for (;;) {
        const int start = (cursor < 0 || cursor >= n) ? 0 : (cursor + 1) % n;
        bool sawWork = false;
        for (int k = 0; k < n; ++k) {
            const int i = (start + k) % n;
            if (stages[i]->IsEmpty()) continue;
            sawWork = true;
            while (Job* job = stages[i]->Pop()) {
                if (job->IsCancelled()) {
                    cancelled.push_back(job);
                    continue;
                }
                cursor = i;
                return job;
            }
            break;  // this stage emptied without a job: start over from the cursor
        }
        if (!sawWork) return nullptr;
    }
}

template <class Stages>
void AddStage(Stages& stages, int priority, IJobStageQueue* stage) {
    if (std::find(stages.begin(), stages.end(), stage) != stages.end()) {
        Log(LOG_WARN, kLogChannel, "JobPriorityLevelScheduler::AddJobQueue: queue already registered");
        return;
    }
    (void)priority;
    stages.push_back(stage);
}

template <class Stages>
void RemoveStage(Stages& stages, IJobStageQueue* stage) {
    auto it = std::find(stages.begin(), stages.end(), stage);
    if (it == stages.end()) {
        Log(LOG_WARN, kLogChannel, "JobPriorityLevelScheduler::RemoveJobQueue: unknown queue");
        return;
    }
    *it = stages.back();
    stages.pop_back();
}

}  // namespace

IJobSystem* GetJobSystem() {
    if (IJobSystem* installed = g_installedJobSystem.load()) return installed;
    static NativeJobSystem system;
    return &system;
}

IJobSystem* SetJobSystem(IJobSystem* system) {
    IJobSystem* previous = g_installedJobSystem.exchange(system);
    return previous;
}

// ---- JobScheduler ----

JobScheduler::JobScheduler() {
    for (int i = 0; i < kJobPriorityCount; ++i) levels_[i].maxWait = kMaxWait[i];
}

void JobScheduler::AddJobQueue(int priority, IJobStageQueue* stage) {
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::AddJobQueue: invalid priority: %s", priority);
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    AddStage(levels_[priority].queues, priority, stage);
}

void JobScheduler::RemoveJobQueue(int priority, IJobStageQueue* stage) {
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::RemoveJobQueue: invalid priority: %s", priority);
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    RemoveStage(levels_[priority].queues, stage);
}

bool JobScheduler::HasWork(const Level& level) {
    if (!level.suspended.empty()) return true;
    for (IJobStageQueue* stage : level.queues) {
        if (!stage->IsEmpty()) return true;
    }
    return false;
}

int JobScheduler::SelectPriorityLevel(double now) {
    for (int i = kJobPriorityCount - 1; i >= 1; --i) {
        if (now - levels_[i].lastPopTime >= levels_[i].maxWait && HasWork(levels_[i])) return i;
    }
    for (int i = 0; i < kJobPriorityCount; ++i) {
        if (HasWork(levels_[i])) return i;
    }
    return -1;
}

JobScheduler::PopResult JobScheduler::PopJob(double now) {
    PopResult result;
    std::lock_guard<std::mutex> guard(mutex_);
    for (;;) {
        const int levelIndex = SelectPriorityLevel(now);
        if (levelIndex < 0) return result;
        Level& level = levels_[levelIndex];
        // The most recently suspended job goes first.
        while (!level.suspended.empty()) {
            Job* job = level.suspended.back();
            level.suspended.pop_back();
            if (job->IsCancelled()) {
                result.cancelled.push_back(job);
                continue;
            }
            result.job = job;
            result.level = levelIndex;
            return result;
        }
        if (Job* job = PopFromRotation(level.queues, level.cursor, result.cancelled)) {
            level.lastPopTime = now;
            result.job = job;
            result.level = levelIndex;
            return result;
        }
    }
}

void JobScheduler::AddSuspendedJob(int level, Job* job) {
    if (!ValidPriority(level)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    levels_[level].suspended.push_back(job);
}

void JobScheduler::SetLastPopTime(int level, double now) {
    if (!ValidPriority(level)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    levels_[level].lastPopTime = now;
}

void JobScheduler::ResetLastPopTimes(double now) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (Level& level : levels_) level.lastPopTime = now;
}

void JobScheduler::Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (Level& level : levels_) {
        level.suspended.clear();
        level.queues.clear();
        level.cursor = -1;
    }
}

// ---- JobPriorityLevelScheduler ----

void JobPriorityLevelScheduler::AddJobQueue(int priority, IJobStageQueue* stage) {
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::AddJobQueue: invalid priority: %s", priority);
        return;
    }
    AddStage(levels_[priority].queues, priority, stage);
}

void JobPriorityLevelScheduler::RemoveJobQueue(int priority, IJobStageQueue* stage) {
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::RemoveJobQueue: invalid priority: %s", priority);
        return;
    }
    RemoveStage(levels_[priority].queues, stage);
}

JobPriorityLevelScheduler::Selection JobPriorityLevelScheduler::SelectNextJobForPriority(int priority) {
    Selection selection;
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::SelectNextJobForPriority: invalid priorityIndex: %s",
                  priority);
        return selection;
    }
    Level& level = levels_[priority];
    selection.job = PopFromRotation(level.queues, level.cursor, selection.cancelled);
    return selection;
}

void JobPriorityLevelScheduler::Reset() {
    for (Level& level : levels_) {
        level.queues.clear();
        level.cursor = -1;
    }
}

// ---- NativeJobSystem ----

NativeJobSystem::NativeJobSystem(Clock clock) : clock_(clock ? clock : &GetMonotonicTimeMs) {}

NativeJobSystem::~NativeJobSystem() {
    if (!workers_.empty()) {
        Log(LOG_ERROR, kLogChannel, "JobSystem::~JobSystem: destructor called without Stop() first!");
        std::abort();
    }
    // Queues and jobs left by a Start whose workers never ran are discarded quietly.
    for (int p = 0; p < kJobPriorityCount; ++p) {
        for (auto& queue : priorities_[p].queues) {
            while (queue->jobs.IsLinked()) delete QueueElement(queue->jobs.next);
        }
    }
}

int32_t NativeJobSystem::ChooseWorkerCount(int32_t requested, unsigned hardwareThreads) {
    int32_t n = requested;
    if (n < 1) n = static_cast<int32_t>(hardwareThreads / 4);
    if (n < 1) n = 1;
    return n;
}

std::thread NativeJobSystem::CreateThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

bool NativeJobSystem::Start(IEngineScheduler* scheduler, const JobSystemSettings& settings) {
    scheduler_ = scheduler;
    for (int i = 0; i < kJobPriorityCount; ++i) {
        JobQueue* queue = CreateJobQueue(i, FormatString("Default %s priority queue", i));
        queue->isDefault_ = true;
        priorities_[i].defaultQueue = queue;
    }
    const int32_t n = ChooseWorkerCount(settings.numberOfWorkers, std::thread::hardware_concurrency());
    LogFormat(LOG_INFO, "JobSystem::Start initializing %s workers", n);
    for (int32_t i = 0; i < n; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->allowSuspendableJobs = settings.allowSuspendableJobs;
        jobScheduler_.ResetLastPopTimes(clock_());
        Worker* raw = worker.get();
        try {
            worker->thread = CreateThread([this, raw] { WorkerLoop(raw); });
        } catch (const std::exception& e) {
            LogFormat(LOG_ERROR, "JobSystem::Start: could not start worker thread %s: %s", i, e.what());
            Stop();
            // Stop only discards what it finds with workers; with none started, clean up here.
            if (workers_.empty()) {
                for (int p = 0; p < kJobPriorityCount; ++p) {
                    priorities_[p].defaultQueue = nullptr;
                    while (!priorities_[p].queues.empty()) DestroyQueue(p, priorities_[p].queues.size() - 1);
                }
                jobScheduler_.Reset();
                levelScheduler_.Reset();
                jobIdCounter_ = 1;
                scheduler_ = nullptr;
            }
            return false;
        }
        workers_.push_back(std::move(worker));
    }
    return true;
}

void NativeJobSystem::WorkerLoop(Worker* worker) {
    uint64_t seen = 0;
    while (worker->running.load()) {
        {
            std::lock_guard<std::mutex> guard(idleMutex_);
            seen = workSignal_;
        }
        if (RunOneJob(worker)) continue;
        std::unique_lock<std::mutex> lock(idleMutex_);
        idleCondition_.wait_for(lock, std::chrono::milliseconds(100),
                                [&] { return !worker->running.load() || workSignal_ != seen; });
    }
}

bool NativeJobSystem::RunOneJob(Worker* worker) {
    JobScheduler::PopResult r = jobScheduler_.PopJob(clock_());
    for (Job* cancelled : r.cancelled) cancelled->GetQueue()->finished.Push(cancelled);
    Job* job = r.job;
    if (!job) return false;
    worker->current.store(job);
    if (worker->allowSuspendableJobs)
        job->ExecuteStep();
    else
        job->Execute();
    worker->current.store(nullptr);
    jobScheduler_.SetLastPopTime(r.level, clock_());
    if (job->IsFinished() || job->IsCancelled())
        job->GetQueue()->finished.Push(job);
    else
        jobScheduler_.AddSuspendedJob(r.level, job);
    return true;
}

void NativeJobSystem::StopWorkers() {
    {
        std::lock_guard<std::mutex> guard(idleMutex_);
        for (auto& worker : workers_) {
            worker->running.store(false);
            // The running job finishes its current run; a job that polls its flag ends early.
            if (Job* job = worker->current.load()) job->RequestCancel();
        }
    }
    idleCondition_.notify_all();
    while (!workers_.empty()) {
        if (workers_.back()->thread.joinable()) workers_.back()->thread.join();
        workers_.pop_back();
    }
}

void NativeJobSystem::Stop() {
    if (workers_.empty()) return;
    StopWorkers();

    while (pendingOperations_.IsLinked()) {
        CompleteOneJobOperation* op = PendingOperationElement(pendingOperations_.next);
        op->Cancel();
        op->pendingHook.Unlink();
    }

    for (int p = 0; p < kJobPriorityCount; ++p) {
        for (auto& queue : priorities_[p].queues) {
            while (queue->jobs.IsLinked()) delete QueueElement(queue->jobs.next);
        }
    }

    for (int p = 0; p < kJobPriorityCount; ++p) {
        priorities_[p].defaultQueue = nullptr;
        while (!priorities_[p].queues.empty()) priorities_[p].queues.pop_back();
        priorities_[p].completed.UnlinkAll();
    }
    jobScheduler_.Reset();
    levelScheduler_.Reset();
    jobIdCounter_ = 1;
    scheduler_ = nullptr;
}

void NativeJobSystem::Update() {
    for (int p = 0; p < kJobPriorityCount; ++p) {
        for (auto& queue : priorities_[p].queues) {
            JobList finished = TakeAllJobs(queue->finished);
            while (Job* job = finished.PopFront()) {
                if (job->IsCancelled()) {
                    delete job;
                    continue;
                }
                queue->completed.Push(job);
                IntrusiveListHook::InsertBefore(&job->completedHook, &priorities_[p].completed);
                auto op = std::make_unique<CompleteOneJobOperation>(this, p);
                IntrusiveListHook::InsertBefore(&op->pendingHook, &pendingOperations_);
                if (scheduler_) {
                    scheduler_->PostOperation(std::move(op), p);
                } else {
                    // Without a scheduler nobody would run the operation; deliver right away.
                    op.reset();
                    ProcessCompletedJobs(p);
                }
            }
        }
    }
    for (int p = 0; p < kJobPriorityCount; ++p) {
        auto& queues = priorities_[p].queues;
        for (size_t i = 0; i < queues.size();) {
            if (queues[i]->closed_ && !queues[i]->HasJobs())
                DestroyQueue(p, i);  // the last queue moved here is examined next
            else
                ++i;
        }
    }
}

void NativeJobSystem::DestroyQueue(int priority, size_t index) {
    auto& queues = priorities_[priority].queues;
    JobQueue* queue = queues[index].get();
    jobScheduler_.RemoveJobQueue(priority, &queue->pending);
    levelScheduler_.RemoveJobQueue(priority, &queue->completed);
    if (index + 1 != queues.size()) queues[index] = std::move(queues.back());
    queues.pop_back();
}

JobQueue* NativeJobSystem::GetDefaultQueue(int priority) {
    return ValidPriority(priority) ? priorities_[priority].defaultQueue : nullptr;
}

JobQueue* NativeJobSystem::CreateJobQueue(int priority, const std::string& name) {
    if (!ValidPriority(priority)) {
        LogFormat(LOG_WARN, "JobPriorityLevelScheduler::AddJobQueue: invalid priority: %s", priority);
        return nullptr;
    }
    auto queue = std::make_unique<JobQueue>(name, priority);
    JobQueue* raw = queue.get();
    priorities_[priority].queues.push_back(std::move(queue));
    jobScheduler_.AddJobQueue(priority, &raw->pending);
    levelScheduler_.AddJobQueue(priority, &raw->completed);
    return raw;
}

void NativeJobSystem::DestroyJobQueue(JobQueue* queue) {
    if (!queue) {
        Log(LOG_WARN, kLogChannel, "NativeJobSystem::DestroyJobQueueInternal: invalid job queue");
        return;
    }
    if (queue->isDefault_) {
        Log(LOG_WARN, kLogChannel, "NativeJobSystem::DestroyJobQueue: cannot destroy default job-queue");
        return;
    }
    for (IntrusiveListHook* h = queue->jobs.next; h != &queue->jobs; h = h->next) QueueElement(h)->RequestCancel();
    queue->closed_ = true;
}

bool NativeJobSystem::IsIdle() {
    for (auto& record : priorities_) {
        for (auto& queue : record.queues) {
            if (queue->HasJobs()) return false;
        }
    }
    return true;
}

bool NativeJobSystem::CancelJob(Job* job) {
    return job ? job->RequestCancel() : false;
}

bool NativeJobSystem::IsJobCancelled(const Job* job) {
    return job ? job->IsCancelled() : false;
}

void NativeJobSystem::PrioritizeJob(Job* job) {
    if (!job) return;
    if (IJobStageQueue* stage = job->GetStageQueue()) stage->MoveToFront(job);
}

JobHandle NativeJobSystem::AddJob(JobQueue* queue, std::unique_ptr<Job> job) {
    if (!job) return {};
    job->SetId(jobIdCounter_++);
    job->SetQueue(queue);
    JobHandle handle(job.get());
    if (!queue || queue->closed_) {
        Log(LOG_WARN, kLogChannel, "JobSystem::AddJob: invalid job queue");
        handle.Detach();
        job->RequestCancel();
        return {};  // the caller's job is destroyed with `job`
    }
    IntrusiveListHook::InsertBefore(&job->queueHook, &queue->jobs);
    queue->pending.Push(job.release());
    {
        std::lock_guard<std::mutex> guard(idleMutex_);
        ++workSignal_;
    }
    idleCondition_.notify_one();
    return handle;
}

bool NativeJobSystem::HasCompletedJobs(int priority) {
    return ValidPriority(priority) && priorities_[priority].completed.IsLinked();
}

void NativeJobSystem::ProcessCompletedJobs(int priority) {
    JobPriorityLevelScheduler::Selection selection = levelScheduler_.SelectNextJobForPriority(priority);
    for (Job* cancelled : selection.cancelled) delete cancelled;
    if (Job* job = selection.job) {
        job->Complete();
        delete job;
    }
}

}  // namespace lorimo
