#pragma once
// Work posted to the main thread through the engine scheduler.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "foundation/IntrusiveList.h"

namespace lorimo {

// 0 is the most urgent; only 0, 1 and 2 are valid.
using OperationPriority = int32_t;
inline constexpr int32_t kOperationPriorityCount = 3;

class Operation {
public:
    using Callback = std::function<void(Operation*)>;

    explicit Operation(Callback callback = {}) : callback_(std::move(callback)) {}
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    // Members go in reverse order: the queue hook unlinks first, then the callback goes.
    virtual ~Operation() = default;

    virtual bool IsCancelled() const { return cancelled_; }
    virtual void Run() = 0;

    void Cancel() { cancelled_ = true; }
    void SetFunction(Callback callback) { callback_ = std::move(callback); }

private:
    friend class EngineScheduler;
    friend class OperationHandle;

    bool cancelled_ = false;
    Callback callback_;
    // Set when posted; lets a handle tell this operation from a later one at the same address.
    uint64_t serial_ = 0;

public:
    IntrusiveListHook queueHook;
};

template <class F>
class LambdaOperation final : public Operation {
public:
    explicit LambdaOperation(F f, Callback callback = {}) : Operation(std::move(callback)), f_(std::move(f)) {}
    void Run() override { f_(); }

private:
    F f_;
};

template <class F>
std::unique_ptr<Operation> MakeLambdaOperation(F&& f) {
    return std::make_unique<LambdaOperation<std::decay_t<F>>>(std::forward<F>(f));
}

class IEngineScheduler;

// What posting returns: a way to cancel the operation while it is pending. Unlike a raw pointer
// it stays safe after the operation ran and was deleted: cancelling then does nothing.
// Main thread only (like cancelling itself).
class OperationHandle {
public:
    OperationHandle() = default;
    OperationHandle(IEngineScheduler* scheduler, Operation* operation)
        : scheduler_(scheduler), operation_(operation), serial_(operation ? operation->serial_ : 0) {}

    // Cancels the operation when it is still queued or delayed; returns whether it was.
    bool Cancel() const;
    // True while the operation waits in the scheduler.
    bool IsPending() const;
    explicit operator bool() const { return operation_ != nullptr; }

private:
    IEngineScheduler* scheduler_ = nullptr;
    Operation* operation_ = nullptr;
    uint64_t serial_ = 0;
};

}  // namespace lorimo
