#pragma once
// One-shot tasks: work whose result arrives later (a function run on a later scheduler turn, a
// background job, another task's result reshaped) delivers one set of values exactly once to a
// continuation on the main thread, unless it is cancelled or destroyed first. Tasks are owned
// through std::unique_ptr; destroying one that has not delivered cancels its work. A TaskOwner
// (usually a TasksContainer) hears once when a task it owns finishes, before the continuation
// runs.
//
// Delivery, in every kind of task: the values are obtained, the task forgets its link to the
// finished work, the owner is told, the task stops running, then the continuation (when set) is
// called with the values. No task delivers during the turn in which it was created, so callers
// set the continuation right after receiving the task. Main thread only.

#include <functional>
#include <utility>

namespace lorimo::async {

class TaskOwner;

class ITask {
public:
    ITask() = default;
    ITask(const ITask&) = delete;
    ITask& operator=(const ITask&) = delete;
    virtual ~ITask() = default;

    // While running: tells the owner, stops the underlying work and stops running. The
    // continuation is never called afterwards. Does nothing once the task has finished.
    virtual void Cancel();
    virtual bool IsRunning() const { return running_; }

    // Tells the owner, when there is one, that this task finished.
    void NotifyFinished();
    TaskOwner* GetOwner() const { return owner_; }

protected:
    // Stops the work the task waits for.
    virtual void OnCancel() = 0;
    void SetFinished() { running_ = false; }

private:
    friend class TaskOwner;
    TaskOwner* owner_ = nullptr;
    bool running_ = true;
};

class TaskOwner {
public:
    virtual ~TaskOwner() = default;
    virtual void OnTaskFinished(ITask* task) = 0;

    void AttachTask(ITask* task) { task->owner_ = this; }
    void DetachTask(ITask* task) {
        if (task->owner_ == this) task->owner_ = nullptr;
    }
};

// A task that delivers the values T... (zero or more).
template <class... T>
class Task : public ITask {
public:
    using Continuation = std::function<void(T...)>;

    void SetContinuation(Continuation continuation) { continuation_ = std::move(continuation); }
    bool HasContinuation() const { return static_cast<bool>(continuation_); }

protected:
    // The last three steps of a delivery. The continuation is moved out first, so that it may
    // destroy this task (a holder resetting its pointer) without pulling itself from under it.
    template <class... V>
    void Deliver(V&&... values) {
        NotifyFinished();
        SetFinished();
        if (!continuation_) return;
        Continuation continuation = std::move(continuation_);
        continuation_ = nullptr;
        continuation(std::forward<V>(values)...);
    }

private:
    Continuation continuation_;
};

}  // namespace lorimo::async
