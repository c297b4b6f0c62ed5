#include "engine/runtime/EngineScheduler.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {
std::atomic<IEngineScheduler*> g_engineScheduler{nullptr};

uint32_t WholeMilliseconds(double ms) {
    if (!(ms > 0)) return 0;
    if (ms >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(ms);
}
}  // namespace

IEngineScheduler* GetEngineScheduler() {
    return g_engineScheduler.load();
}

void SetEngineScheduler(IEngineScheduler* scheduler) {
    g_engineScheduler.store(scheduler);
}

bool OperationHandle::Cancel() const {
    if (!scheduler_ || !operation_) return false;
    return scheduler_->FindPendingOperation(operation_, serial_, true);
}

bool OperationHandle::IsPending() const {
    if (!scheduler_ || !operation_) return false;
    return scheduler_->FindPendingOperation(operation_, serial_, false);
}

EngineScheduler::EngineScheduler(const std::array<double, kOperationPriorityCount>& minRunIntervals, Clock clock)
    : clock_(clock ? clock : &GetMonotonicTimeMs) {
    const double now = clock_();
    for (double interval : minRunIntervals) {
        queues_.push_back(std::make_unique<Queue>(interval));
        queues_.back()->lastRunTime = now;
    }
}

EngineScheduler::~EngineScheduler() {
    delayed_.clear();
    for (auto& queue : queues_) queue->list.DeleteAll();
}

OperationPriority EngineScheduler::CheckPriority(OperationPriority priority) {
    if (priority >= 0 && priority < kOperationPriorityCount) return priority;
    LogFormat(LOG_ERROR, "EngineScheduler::PostOperation: invalid priority %d, using 2", priority);
    return kOperationPriorityCount - 1;
}

OperationHandle EngineScheduler::Stamp(Operation* operation) {
    operation->serial_ = nextSerial_.fetch_add(1, std::memory_order_relaxed);
    return OperationHandle(this, operation);
}

void EngineScheduler::RequestWakeUp(double delayMs) {
    const uint32_t delay = WholeMilliseconds(delayMs);
    std::lock_guard<Spinlock> guard(wakeUpLock_);
    const double t = clock_() + delay;
    if (wakeUpTime_ > t) {
        wakeUpTime_ = t;
        if (platform::IRunLoop* loop = runLoop_.load()) loop->SetTimeout(delay);
    }
}

double EngineScheduler::GetWakeUpTime() {
    std::lock_guard<Spinlock> guard(wakeUpLock_);
    return wakeUpTime_;
}

OperationHandle EngineScheduler::PostOperation(std::unique_ptr<Operation> operation, OperationPriority priority) {
    if (!operation) return {};
    priority = CheckPriority(priority);
    // The handle is made before the operation becomes visible to the main thread, which may run
    // and delete it at once.
    OperationHandle handle = Stamp(operation.get());
    if (runLoop_.load()) RequestWakeUp(0);
    queues_[priority]->list.PushBack(operation);
    return handle;
}

OperationHandle EngineScheduler::PostOperationAt(std::unique_ptr<Operation> operation, OperationPriority priority,
                                                 double dueMs) {
    if (!operation) return {};
    priority = CheckPriority(priority);
    OperationHandle handle = Stamp(operation.get());
    const double t0 = clock_();
    if (runLoop_.load()) RequestWakeUp(std::max(0.0, dueMs - t0));
    delayed_.push_back(DelayedEntry{std::move(operation), priority, dueMs});
    return handle;
}

OperationHandle EngineScheduler::PostDelayedOperation(std::unique_ptr<Operation> operation,
                                                      OperationPriority priority, double delayMs) {
    return PostOperationAt(std::move(operation), priority, clock_() + delayMs);
}

bool EngineScheduler::IsIdle() {
    if (!delayed_.empty()) return false;
    for (auto& queue : queues_) {
        if (!queue->list.IsEmpty()) return false;
    }
    return true;
}

bool EngineScheduler::FindPendingOperation(const Operation* operation, uint64_t serial, bool cancel) {
    if (!operation) return false;
    for (auto& entry : delayed_) {
        if (entry.operation.get() == operation && entry.operation->serial_ == serial) {
            if (cancel) entry.operation->Cancel();
            return true;
        }
    }
    for (auto& queue : queues_) {
        std::lock_guard<Spinlock> guard(queue->list.GetLock());
        IntrusiveListHook& head = queue->list.Head();
        for (IntrusiveListHook* h = head.next; h != &head; h = h->next) {
            Operation* element = ListElement<Operation>(h, queue->list.HookOffset());
            if (element == operation && element->serial_ == serial) {
                if (cancel) element->Cancel();
                return true;
            }
        }
    }
    return false;
}

EngineScheduler::Queue* EngineScheduler::SelectQueue(double now) {
    // Lower priorities get a turn once they waited their minimum interval; queue 0 otherwise
    // always goes first.
    for (int i = kOperationPriorityCount - 1; i >= 1; --i) {
        Queue& queue = *queues_[i];
        if (now - queue.lastRunTime >= queue.minRunInterval && !queue.list.IsEmpty()) return &queue;
    }
    for (auto& queue : queues_) {
        if (!queue->list.IsEmpty()) return queue.get();
    }
    return nullptr;
}

bool EngineScheduler::RunNextOperation() {
    for (;;) {
        Queue* queue = SelectQueue(clock_());
        if (!queue) return false;
        std::unique_ptr<Operation> operation = queue->list.PopFront();
        if (!operation) continue;
        if (operation->IsCancelled()) continue;  // deleted unrun
        queue->lastRunTime = clock_();
        operation->Run();
        if (operation->callback_) operation->callback_(operation.get());
        return true;
    }
}

EngineScheduler::RunResult EngineScheduler::RunForBudget(double budgetMs) {
    const double start = clock_();
    double earliest = kInfinity;
    for (size_t i = 0; i < delayed_.size();) {
        DelayedEntry& entry = delayed_[i];
        bool remove = false;
        if (entry.dueTime <= start) {
            queues_[entry.priority]->list.PushBack(entry.operation);
            remove = true;
        } else if (entry.operation->IsCancelled()) {
            entry.operation.reset();
            remove = true;
        } else {
            earliest = std::min(earliest, entry.dueTime);
        }
        if (remove) {
            // The last entry takes this place and is examined next.
            if (i + 1 != delayed_.size()) delayed_[i] = std::move(delayed_.back());
            delayed_.pop_back();
        } else {
            ++i;
        }
    }

    RunResult result;
    while (RunNextOperation()) {
        ++result.count;
        if (clock_() - start >= budgetMs) break;
    }

    bool queued = false;
    for (auto& queue : queues_) queued = queued || !queue->list.IsEmpty();
    if (queued)
        result.nextDelayMs = 0;
    else if (earliest == kInfinity)
        result.nextDelayMs = kInfinity;
    else
        result.nextDelayMs = std::max(0.0, earliest - clock_());
    return result;
}

EngineScheduler::RunResult EngineScheduler::RunOperations(double budgetMs) {
    {
        std::lock_guard<Spinlock> guard(wakeUpLock_);
        wakeUpTime_ = kInfinity;
    }
    RunResult result = RunForBudget(budgetMs);
    if (std::isfinite(result.nextDelayMs) && runLoop_.load()) RequestWakeUp(result.nextDelayMs);
    return result;
}

int EngineScheduler::RunPendingOperations() {
    for (auto& entry : delayed_) queues_[entry.priority]->list.PushBack(entry.operation);
    delayed_.clear();
    int count = 0;
    while (RunNextOperation()) ++count;
    return count;
}

void EngineScheduler::OnTimeout() {
    if (!animationFrame_) RunOperations(100);
}

void EngineScheduler::OnAnimationFrame() {
    if (!animationFrame_) return;
    std::function<void()> callback = std::move(animationFrame_);
    animationFrame_ = nullptr;
    callback();
}

void EngineScheduler::RequestAnimationFrame(std::function<void()> callback) {
    platform::IRunLoop* loop = runLoop_.load();
    if (!loop || animationFrame_ || !callback) return;
    animationFrame_ = std::move(callback);
    loop->RequestAnimationFrame();
}

void EngineScheduler::CancelAnimationFrame() {
    animationFrame_ = nullptr;
    if (platform::IRunLoop* loop = runLoop_.load()) loop->CancelAnimationFrame();
}

void EngineScheduler::SetRunLoop(platform::IRunLoop* runLoop) {
    runLoop_.store(runLoop);
    if (runLoop) runLoop->SetDelegate(this);
}

void EngineScheduler::Reset() {
    animationFrame_ = nullptr;
    if (platform::IRunLoop* loop = runLoop_.load()) loop->CancelAllRequests();
    {
        // The run loop's time-out is gone, so no wake-up is pending any more; without this a later
        // post would find an old wake-up time and never ask for a new time-out.
        std::lock_guard<Spinlock> guard(wakeUpLock_);
        wakeUpTime_ = kInfinity;
    }
    while (!delayed_.empty()) delayed_.pop_back();
    for (auto& queue : queues_) {
        queue->list.DeleteAll();
        queue->lastRunTime = 0;
    }
}

void EngineScheduler::ResetLastRunTimes() {
    const double now = clock_();
    for (auto& queue : queues_) queue->lastRunTime = now;
}

}  // namespace lorimo
