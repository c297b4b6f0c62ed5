#pragma once
// A task that delivers an inner task's values reshaped by a transform. The transform receives the
// inner values by reference, so it may take ownership of move-only ones; what it leaves is
// destroyed after this task's continuation has returned. It returns one value when Out... is one
// type, a std::tuple of Out... otherwise (nothing or an empty tuple for no values).
//
// Cancelling cancels the inner task. Destroying the task destroys the inner one (which cancels it
// when still running) without telling this task's owner. An empty transform is never called: the
// task logs an error and finishes without delivering, as if cancelled.

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/application/tasks/Task.h"

namespace lorimo::async {

namespace detail {
void LogTransformedTaskError();
}  // namespace detail

template <class... Out>
class TransformedTask final : public Task<Out...> {
public:
    // `inner` is any task kind (deriving from Task<In...>).
    template <class Inner, class F>
    TransformedTask(std::unique_ptr<Inner> inner, F transform) {
        if (!inner) return;
        Connect(inner.get(), std::move(transform));
        inner_ = std::move(inner);
    }

protected:
    void OnCancel() override {
        if (inner_) inner_->Cancel();
    }

private:
    template <class... In, class F>
    void Connect(Task<In...>* inner, F transform) {
        const bool valid = IsCallable(transform);
        inner->SetContinuation([this, valid, transform = std::move(transform)](In... values) mutable {
            if (!valid) {
                detail::LogTransformedTaskError();
                this->NotifyFinished();
                this->SetFinished();
                return;
            }
            DeliverTransformed(transform, values...);
        });
    }

    template <class F>
    struct IsStdFunction : std::false_type {};
    template <class R, class... A>
    struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

    // Only a std::function or a function pointer can be empty.
    template <class F>
    static bool IsCallable(const F& f) {
        if constexpr (IsStdFunction<F>::value)
            return static_cast<bool>(f);
        else if constexpr (std::is_pointer_v<F>)
            return f != nullptr;
        else
            return true;
    }

    template <class F, class... In>
    void DeliverTransformed(F& transform, In&... values) {
        if constexpr (sizeof...(Out) == 1) {
            this->Deliver(transform(values...));
        } else if constexpr (sizeof...(Out) == 0) {
            transform(values...);
            this->Deliver();
        } else {
            std::tuple<Out...> out = transform(values...);
            std::apply([this](auto&&... v) { this->Deliver(std::move(v)...); }, std::move(out));
        }
    }

    std::unique_ptr<ITask> inner_;
};

// MakeTransformedTask<Out...>(std::move(inner), transform).
template <class... Out, class Inner, class F>
std::unique_ptr<Task<Out...>> MakeTransformedTask(std::unique_ptr<Inner> inner, F transform) {
    return std::make_unique<TransformedTask<Out...>>(std::move(inner), std::move(transform));
}

}  // namespace lorimo::async
