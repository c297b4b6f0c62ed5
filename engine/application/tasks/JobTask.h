#pragma once
// A task that delivers the result of a job of the job system. The job runs on a worker thread; its
// completion, on the main thread, delivers the moved result. Cancelling or destroying the task
// cancels a job that has not completed (destroying does not tell the owner).

#include <memory>
#include <utility>

#include "engine/application/tasks/Task.h"
#include "engine/runtime/Job.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo::async {

namespace detail {
void LogJobTaskError();
}  // namespace detail

template <class JobType>
class JobTask final : public Task<typename JobType::Result> {
public:
    using Result = typename JobType::Result;

    // `queue` is a job queue of the job system (IJobSystem::GetDefaultQueue).
    JobTask(JobQueue* queue, JobType input) {
        IJobSystem* jobs = GetJobSystem();
        if (!jobs || !queue) {
            detail::LogJobTaskError();
            return;
        }
        handle_ = jobs->AddJob(queue, MakeJob<JobType>(std::move(input), [this](int32_t, Result result) {
                                   // The job system detached the handle before calling this.
                                   this->Deliver(std::move(result));
                               }));
    }
    ~JobTask() override { handle_.Reset(); }

protected:
    void OnCancel() override { handle_.Reset(); }

private:
    JobHandle handle_;
};

}  // namespace lorimo::async
