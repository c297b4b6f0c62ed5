#pragma once
// A task that delivers what a producer returns, run by the engine scheduler on a later turn (after
// a delay when one above 0 is given). StartDeferredValuesTask reports a result known at once (often
// an error) through the same path, so that a continuation never runs inside the call that created
// the task. A task whose producer is empty never calls it: it logs an error and finishes without
// delivering, as if cancelled.

#include <memory>
#include <tuple>
#include <utility>

#include "engine/application/tasks/Task.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/Operation.h"
#include "engine/storage/model/NimboError.h"

namespace lorimo {

namespace detail {
// Logs why a deferred task could not be started or run.
void LogDeferredTaskError(const char* message);
}  // namespace detail

template <class... T>
class DeferredTask final : public async::Task<T...> {
public:
    using Producer = std::function<std::tuple<T...>()>;

    // `delayMs` above 0 posts the work for that many milliseconds from now; 0 or less for the
    // next turn.
    DeferredTask(OperationPriority priority, double delayMs, Producer producer) {
        IEngineScheduler* scheduler = GetEngineScheduler();
        if (!scheduler) {
            // Nothing can run it: the task stays running until it is cancelled or destroyed.
            detail::LogDeferredTaskError("DeferredTask: no engine scheduler; the task will not run");
            return;
        }
        auto operation = MakeLambdaOperation([this, producer = std::move(producer)]() mutable { Run(producer); });
        pending_ = delayMs > 0 ? scheduler->PostDelayedOperation(std::move(operation), priority, delayMs)
                               : scheduler->PostOperation(std::move(operation), priority);
    }

    ~DeferredTask() override {
        if (this->IsRunning()) this->Cancel();
    }

protected:
    void OnCancel() override {
        pending_.Cancel();
        pending_ = OperationHandle();
    }

private:
    void Run(Producer& producer) {
        pending_ = OperationHandle();
        if (!producer) {
            detail::LogDeferredTaskError("DeferredTask: the producer is empty; the task finishes without a result");
            this->NotifyFinished();
            this->SetFinished();
            return;
        }
        std::tuple<T...> values = producer();
        std::apply([this](auto&&... v) { this->Deliver(std::move(v)...); }, std::move(values));
    }

    OperationHandle pending_;
};

// A deferred task (no delay) whose producer returns copies of the values.
template <class... T>
std::unique_ptr<async::Task<std::decay_t<T>...>> StartDeferredValuesTask(OperationPriority priority, T&&... values) {
    using Result = std::tuple<std::decay_t<T>...>;
    return std::make_unique<DeferredTask<std::decay_t<T>...>>(
        priority, 0.0, [values = Result(std::forward<T>(values)...)]() { return values; });
}

// The deferred task of NimboError that the engine application's producers use (priority 1).
std::unique_ptr<async::Task<nimbo::internal::NimboError>> MakeDeferredTask(
    OperationPriority priority, std::function<std::tuple<nimbo::internal::NimboError>()> producer);

}  // namespace lorimo
