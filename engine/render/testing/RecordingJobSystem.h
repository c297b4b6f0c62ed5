#pragma once
// A job system for renderer tests that keeps the jobs it is given and records what is asked of
// them (cancel, prioritise); the test runs and delivers each job on its own thread, as the main
// thread would.

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/JobSystem.h"

namespace lorimo::render::test {

// Keeps the jobs it is given and records what the streamer asks of them.
class RecordingJobSystem final : public IJobSystem {
public:
    bool Start(IEngineScheduler*, const JobSystemSettings&) override { return true; }
    void Stop() override {}
    void Update() override {}
    JobQueue* GetDefaultQueue(int) override { return &queue; }
    JobQueue* CreateJobQueue(int, const std::string&) override { return &queue; }
    void DestroyJobQueue(JobQueue*) override {}
    bool IsIdle() override { return true; }
    void Reserved() override {}
    bool CancelJob(Job* job) override {
        cancelled.push_back(job);
        return job->RequestCancel();
    }
    bool IsJobCancelled(const Job* job) override { return job->IsCancelled(); }
    void PrioritizeJob(Job* job) override { promoted.push_back(job); }
    JobHandle AddJob(JobQueue*, std::unique_ptr<Job> job) override {
        JobHandle handle(job.get());
        jobs.push_back(std::move(job));
        return handle;
    }
    bool HasCompletedJobs(int) override { return false; }
    void ProcessCompletedJobs(int) override {}
    // Runs the job here and delivers it, as the main thread would.
    void Finish(Job* job) {
        job->Execute();
        job->Complete();
    }

    // Runs and delivers, in the order added, every job that has not run and was not cancelled,
    // also those that the completions add; the number run.
    int RunPending() {
        int run = 0;
        for (size_t i = 0; i < jobs.size(); ++i) {
            Job* job = jobs[i].get();
            if (job->IsFinished() || job->IsCancelled()) continue;
            Finish(job);
            ++run;
        }
        return run;
    }

    // Jobs of a name, in the order they were added.
    std::vector<Job*> Named(const std::string& name) const {
        std::vector<Job*> found;
        for (const auto& job : jobs)
            if (name == job->GetName()) found.push_back(job.get());
        return found;
    }

    JobQueue queue{"ImageStreamer jobs", 0};
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<Job*> cancelled;
    std::vector<Job*> promoted;
};

// Installs a recording job system for its lifetime.
class ScopedRecordingJobSystem {
public:
    ScopedRecordingJobSystem() : previous_(SetJobSystem(&jobs)) {}
    ~ScopedRecordingJobSystem() { SetJobSystem(previous_); }
    ScopedRecordingJobSystem(const ScopedRecordingJobSystem&) = delete;
    ScopedRecordingJobSystem& operator=(const ScopedRecordingJobSystem&) = delete;

    RecordingJobSystem jobs;

private:
    IJobSystem* previous_;
};

}  // namespace lorimo::render::test
