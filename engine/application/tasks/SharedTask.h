#pragma once
// One running task whose result several waiters receive. Each waiter is a task of its own that
// delivers a copy of the source's values. A waiter that is cancelled or destroyed leaves; with
// `cancelWhenUnused`, the last waiter to leave a running source cancels the shared task and the
// source with it. Cancelling or destroying the shared task cancels every waiter (they never
// deliver; their owners are told) and the source. Main thread only.

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/application/tasks/Task.h"

namespace lorimo::async {

template <class... T>
class SharedTask final : public ITask {
public:
    SharedTask(std::unique_ptr<Task<T...>> source, bool cancelWhenUnused)
        : source_(std::move(source)), cancelWhenUnused_(cancelWhenUnused) {
        if (!source_) {
            SetFinished();
            return;
        }
        source_->SetContinuation([this](T... values) { OnSourceDelivered(values...); });
    }

    ~SharedTask() override {
        *alive_ = false;
        DetachAll();
        // Destroying the source cancels it when it still runs.
        source_.reset();
    }

    // A new waiter, running while the source runs; a finished shared task gives a waiter that
    // never delivers (it is not running).
    std::unique_ptr<Task<T...>> NewInstance() {
        auto waiter = std::make_unique<Waiter>(IsRunning() ? this : nullptr);
        if (IsRunning())
            waiters_.push_back(waiter.get());
        else
            waiter->Stop();
        return waiter;
    }

    size_t GetWaiterCount() const { return waiters_.size(); }

protected:
    void OnCancel() override {
        DetachAll();
        if (source_) source_->Cancel();
    }

private:
    class Waiter final : public Task<T...> {
    public:
        explicit Waiter(SharedTask* shared) : shared_(shared) {}
        ~Waiter() override {
            // Leaves without telling its own owner.
            if (shared_) shared_->Leave(this);
        }
        void Stop() { this->SetFinished(); }

    protected:
        void OnCancel() override {
            if (shared_) shared_->Leave(this);
        }

    private:
        friend class SharedTask;
        SharedTask* shared_;
    };

    void Leave(Waiter* waiter) {
        waiter->shared_ = nullptr;
        waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
        if (cancelWhenUnused_ && waiters_.empty() && IsRunning() && source_ && source_->IsRunning()) Cancel();
    }

    // The waiters stop running without delivering and tell their owners, so that containers
    // holding them let them go.
    void DetachAll() {
        std::vector<Waiter*> waiters = std::move(waiters_);
        waiters_.clear();
        for (Waiter* waiter : waiters) waiter->shared_ = nullptr;
        for (Waiter* waiter : waiters) waiter->Cancel();
    }

    void OnSourceDelivered(T&... values) {
        NotifyFinished();
        SetFinished();
        // A continuation may destroy other waiters (they leave the list) or this shared task.
        const std::shared_ptr<bool> alive = alive_;
        const std::tuple<T...> result(values...);
        while (*alive && !waiters_.empty()) {
            Waiter* waiter = waiters_.front();
            waiters_.erase(waiters_.begin());
            waiter->shared_ = nullptr;
            std::apply([waiter](const auto&... v) { waiter->Deliver(v...); }, result);
        }
    }

    std::unique_ptr<Task<T...>> source_;
    bool cancelWhenUnused_;
    std::vector<Waiter*> waiters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lorimo::async
