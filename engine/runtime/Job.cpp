#include "engine/runtime/Job.h"

#include <mutex>

#include "engine/runtime/JobSystem.h"

namespace lorimo {

namespace {
Job* StageElement(IntrusiveListHook* hook) {
    return ListElement<Job>(hook, LORIMO_HOOK_OFFSET(Job, stageHook));
}
}  // namespace

Job::~Job() {
    DetachHandle();
}

void Job::DetachHandle() {
    if (handle_) {
        handle_->job_ = nullptr;
        handle_ = nullptr;
    }
}

JobHandle::JobHandle(Job* job) : job_(job) {
    if (job_) job_->handle_ = this;
}

JobHandle::JobHandle(JobHandle&& other) noexcept : job_(std::exchange(other.job_, nullptr)) {
    if (job_) job_->handle_ = this;
}

JobHandle& JobHandle::operator=(JobHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        job_ = std::exchange(other.job_, nullptr);
        if (job_) job_->handle_ = this;
    }
    return *this;
}

void JobHandle::Reset() {
    if (!job_) return;
    Job* job = std::exchange(job_, nullptr);
    job->handle_ = nullptr;
    if (IJobSystem* system = GetJobSystem()) system->CancelJob(job);
}

void JobHandle::Detach() {
    if (!job_) return;
    job_->handle_ = nullptr;
    job_ = nullptr;
}

void JobHandle::Prioritize() {
    if (job_) GetJobSystem()->PrioritizeJob(job_);
}

void JobStageQueue::Push(Job* job) {
    if (!job) return;
    job->ExchangeStageQueue(this);
    std::lock_guard<Spinlock> guard(lock_);
    if (head_.prev == &job->stageHook) return;
    IntrusiveListHook::InsertBefore(&job->stageHook, &head_);
}

Job* JobStageQueue::Pop() {
    std::lock_guard<Spinlock> guard(lock_);
    if (!head_.IsLinked()) return nullptr;
    IntrusiveListHook* first = head_.next;
    first->Unlink();
    Job* job = StageElement(first);
    job->ExchangeStageQueue(nullptr);
    return job;
}

void JobStageQueue::Clear() {
    std::lock_guard<Spinlock> guard(lock_);
    head_.UnlinkAll();
}

bool JobStageQueue::IsEmpty() {
    std::lock_guard<Spinlock> guard(lock_);
    return !head_.IsLinked();
}

void JobStageQueue::MoveToFront(Job* job) {
    if (!job) return;
    std::lock_guard<Spinlock> guard(lock_);
    if (job->GetStageQueue() != this || head_.next == &job->stageHook) return;
    IntrusiveListHook::InsertBefore(&job->stageHook, head_.next);
}

JobList TakeAllJobs(JobStageQueue& queue) {
    JobList list;
    std::lock_guard<Spinlock> guard(queue.lock_);
    list.head_ = std::move(queue.head_);
    return list;
}

Job* JobList::PopFront() {
    if (!head_.IsLinked()) return nullptr;
    IntrusiveListHook* first = head_.next;
    first->Unlink();
    return StageElement(first);
}

}  // namespace lorimo
