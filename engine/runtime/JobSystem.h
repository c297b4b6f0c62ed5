#pragma once
// The job system: jobs added to job queues of three priority levels run on worker threads; the
// finished ones are delivered on the main thread through operations posted to the engine
// scheduler, one job per operation.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/Job.h"
#include "foundation/IntrusiveList.h"

namespace lorimo {

inline constexpr int kJobPriorityCount = 3;

struct JobSystemSettings {
    bool allowSuspendableJobs = true;
    int32_t numberOfWorkers = 0;  // 0 or less: a quarter of the hardware threads, at least one
    // Carried for other platforms' job systems; not read here.
    std::string workerName;
    bool allowCors = false;
    std::map<std::string, int32_t> emscriptenModule;
    std::string workerUrlPrefix;
    std::map<std::string, std::string> fileToUrlMap;
};

class JobQueue {
public:
    JobQueue(std::string name, int priority) : name_(std::move(name)), priority_(priority) {}
    ~JobQueue() { jobs.UnlinkAll(); }

    const std::string& GetName() const { return name_; }
    int GetPriority() const { return priority_; }
    bool IsDefault() const { return isDefault_; }
    bool IsClosed() const { return closed_; }
    bool HasJobs() const { return jobs.IsLinked(); }

    IntrusiveListHook jobs;  // every job of the queue, through Job::queueHook (main thread)
    JobStageQueue pending;   // waiting for a worker
    JobStageQueue finished;  // run or cancelled, waiting for the main thread
    JobStageQueue completed; // dispatched, waiting for delivery

private:
    friend class NativeJobSystem;
    std::string name_;
    int priority_;
    bool isDefault_ = false;
    bool closed_ = false;
};

class IJobSystem {
public:
    virtual ~IJobSystem() = default;
    // False (with a log line) when the workers could not be started; nothing is left running.
    virtual bool Start(IEngineScheduler* scheduler, const JobSystemSettings& settings) = 0;
    virtual void Stop() = 0;
    virtual void Update() = 0;
    virtual JobQueue* GetDefaultQueue(int priority) = 0;
    virtual JobQueue* CreateJobQueue(int priority, const std::string& name) = 0;
    virtual void DestroyJobQueue(JobQueue* queue) = 0;
    virtual bool IsIdle() = 0;
    virtual void Reserved() = 0;
    virtual bool CancelJob(Job* job) = 0;
    virtual bool IsJobCancelled(const Job* job) = 0;
    virtual void PrioritizeJob(Job* job) = 0;
    virtual JobHandle AddJob(JobQueue* queue, std::unique_ptr<Job> job) = 0;
    virtual bool HasCompletedJobs(int priority) = 0;
    virtual void ProcessCompletedJobs(int priority) = 0;
};

IJobSystem* GetJobSystem();
IJobSystem* SetJobSystem(IJobSystem* system);

// The workers' side: picks the next job, preferring level 0 but serving levels 1 and 2 once they
// waited longer than their maxWait. All of it runs under one mutex.
class JobScheduler {
public:
    struct PopResult {
        Job* job = nullptr;
        int level = -1;
        std::vector<Job*> cancelled;
    };

    JobScheduler();
    void AddJobQueue(int priority, IJobStageQueue* stage);
    void RemoveJobQueue(int priority, IJobStageQueue* stage);
    PopResult PopJob(double now);
    void AddSuspendedJob(int level, Job* job);
    void SetLastPopTime(int level, double now);
    void ResetLastPopTimes(double now);
    void Reset();

private:
    struct Level {
        std::vector<Job*> suspended;
        std::vector<IJobStageQueue*> queues;
        int32_t cursor = -1;
        double lastPopTime = 0;
        double maxWait = 0;
    };
    int SelectPriorityLevel(double now);
    static bool HasWork(const Level& level);

    std::mutex mutex_;
    Level levels_[kJobPriorityCount];
};

// The main thread's side: which completed job of a level is delivered next (queues take turns).
class JobPriorityLevelScheduler {
public:
    struct Selection {
        Job* job = nullptr;
        std::vector<Job*> cancelled;
    };
    void AddJobQueue(int priority, IJobStageQueue* stage);
    void RemoveJobQueue(int priority, IJobStageQueue* stage);
    Selection SelectNextJobForPriority(int priority);
    void Reset();

private:
    struct Level {
        std::vector<IJobStageQueue*> queues;
        int32_t cursor = -1;
    };
    Level levels_[kJobPriorityCount];
};

class NativeJobSystem : public IJobSystem, public IJobCompletionHandler {
public:
    using Clock = double (*)();
    explicit NativeJobSystem(Clock clock = nullptr);
    // Aborts when destroyed while workers run (Stop was not called).
    ~NativeJobSystem() override;

    bool Start(IEngineScheduler* scheduler, const JobSystemSettings& settings) override;
    void Stop() override;
    void Update() override;
    JobQueue* GetDefaultQueue(int priority) override;
    JobQueue* CreateJobQueue(int priority, const std::string& name) override;
    void DestroyJobQueue(JobQueue* queue) override;
    bool IsIdle() override;
    void Reserved() override {}
    bool CancelJob(Job* job) override;
    bool IsJobCancelled(const Job* job) override;
    void PrioritizeJob(Job* job) override;
    JobHandle AddJob(JobQueue* queue, std::unique_ptr<Job> job) override;
    bool HasCompletedJobs(int priority) override;
    void ProcessCompletedJobs(int priority) override;

    size_t GetWorkerCount() const { return workers_.size(); }
    static int32_t ChooseWorkerCount(int32_t requested, unsigned hardwareThreads);

protected:
    // Starts one worker thread; may throw std::system_error like std::thread does.
    virtual std::thread CreateThread(std::function<void()> body);

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> running{true};
        std::atomic<Job*> current{nullptr};
        bool allowSuspendableJobs = true;
    };
    struct PriorityRecord {
        JobQueue* defaultQueue = nullptr;
        std::vector<std::unique_ptr<JobQueue>> queues;
        IntrusiveListHead completed;  // dispatched jobs, through Job::completedHook
    };

    void WorkerLoop(Worker* worker);
    bool RunOneJob(Worker* worker);
    void StopWorkers();
    void DestroyQueue(int priority, size_t index);

    Clock clock_;
    IEngineScheduler* scheduler_ = nullptr;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::mutex idleMutex_;
    std::condition_variable idleCondition_;
    uint64_t workSignal_ = 0;  // guarded by idleMutex_: bumped by AddJob so that no wake-up is lost
    int32_t jobIdCounter_ = 1;
    PriorityRecord priorities_[kJobPriorityCount];
    JobScheduler jobScheduler_;
    JobPriorityLevelScheduler levelScheduler_;
    IntrusiveListHead pendingOperations_;  // CompleteOneJobOperation::pendingHook
};

}  // namespace lorimo
