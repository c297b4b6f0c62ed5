#pragma once
// The engine's coroutines: `CoroutineContext<T>` is what a coroutine returns. A coroutine starts
// running at once in its caller. `co_await CoroutineYield{}` suspends it until whoever drives the
// chain (a worker stepping a suspendable job, or WaitForCoroutine) resumes it; `co_await` of
// another CoroutineContext waits for that one. The frames of a chain that are waiting are kept on
// a stack in the chain's root promise, innermost on top, so resuming the chain resumes the
// innermost frame first and, when it finishes, the one that awaited it.

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

namespace lorimo {

template <class T>
class CoroutineContext;

struct CoroutineYield {};

namespace detail {

class CoroutineContextPromiseBase {
public:
    CoroutineContextPromiseBase() = default;
    CoroutineContextPromiseBase(const CoroutineContextPromiseBase&) = delete;
    CoroutineContextPromiseBase& operator=(const CoroutineContextPromiseBase&) = delete;

    // The root promise of this promise's chain (with path compression).
    CoroutineContextPromiseBase* FindRoot() {
        CoroutineContextPromiseBase* r = this;
        while (r->root_ != r) r = r->root_;
        for (CoroutineContextPromiseBase* p = this; p != r;) {
            CoroutineContextPromiseBase* next = p->root_;
            p->root_ = r;
            p = next;
        }
        return r;
    }

    bool IsSynchronous() { return FindRoot()->synchronous_; }
    void SetSynchronous() { FindRoot()->synchronous_ = true; }

    // Resumes the innermost pending frame of this (root) chain, and the frames below it as each
    // one above finishes, until one suspends again or the chain has nothing left.
    void ResumeChain() {
        CoroutineContextPromiseBase* root = FindRoot();
        for (;;) {
            while (!root->stack_.empty() && root->stack_.back().done()) root->stack_.pop_back();
            if (root->stack_.empty()) return;
            std::coroutine_handle<> top = root->stack_.back();
            top.resume();
            if (!top.done()) return;
        }
    }

    // Moves the pending frames of `awaited`'s chain onto this chain's stack.
    void LinkChain(CoroutineContextPromiseBase& awaited) {
        CoroutineContextPromiseBase* root = FindRoot();
        CoroutineContextPromiseBase* other = awaited.FindRoot();
        if (other == root) return;
        for (std::coroutine_handle<> h : other->stack_) root->stack_.push_back(h);
        other->stack_.clear();
        other->root_ = root;
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    // An exception ends the coroutine at its boundary; its value stays as it stood.
    void unhandled_exception() noexcept {}

    struct YieldAwaiter {
        CoroutineContextPromiseBase* promise;
        bool await_ready() { return promise->IsSynchronous(); }
        void await_suspend(std::coroutine_handle<>) {}
        void await_resume() {}
    };
    YieldAwaiter await_transform(CoroutineYield) { return YieldAwaiter{this}; }

    template <class U>
    struct ContextAwaiter {
        CoroutineContext<U>& awaited;
        CoroutineContextPromiseBase* awaiting;
        bool await_ready() {
            if (awaited.IsDone()) return true;
            if (!awaiting->IsSynchronous()) return false;
            awaited.promise().SetSynchronous();
            while (!awaited.IsDone()) awaited.promise().ResumeChain();
            return true;
        }
        void await_suspend(std::coroutine_handle<>) { awaiting->LinkChain(awaited.promise()); }
        U await_resume() { return std::move(awaited.promise().value); }
    };
    template <class U>
    ContextAwaiter<U> await_transform(CoroutineContext<U>& awaited) {
        return ContextAwaiter<U>{awaited, this};
    }
    template <class U>
    ContextAwaiter<U> await_transform(CoroutineContext<U>&& awaited) {
        return ContextAwaiter<U>{awaited, this};
    }

protected:
    void PushOwnFrame(std::coroutine_handle<> h) { stack_.push_back(h); }

private:
    CoroutineContextPromiseBase* root_ = this;
    std::vector<std::coroutine_handle<>> stack_;
    bool synchronous_ = false;
};

template <class T>
class CoroutineContextPromise : public CoroutineContextPromiseBase {
public:
    CoroutineContext<T> get_return_object();
    void return_value(T v) { value = std::move(v); }

    T value{};
};

}  // namespace detail

template <class T>
class CoroutineContext {
public:
    using promise_type = detail::CoroutineContextPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    CoroutineContext() = default;
    explicit CoroutineContext(Handle h) : handle_(h) {}
    CoroutineContext(CoroutineContext&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    CoroutineContext& operator=(CoroutineContext&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    CoroutineContext(const CoroutineContext&) = delete;
    CoroutineContext& operator=(const CoroutineContext&) = delete;
    // Destroys the frame, finished or not (an unfinished one with the frames it owns).
    ~CoroutineContext() { Destroy(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsDone() const { return !handle_ || handle_.done(); }
    promise_type& promise() { return handle_.promise(); }
    // One step of the chain: resumes the innermost waiting frame until something suspends again.
    void Resume() {
        if (handle_ && !handle_.done()) handle_.promise().ResumeChain();
    }
    T TakeValue() { return std::move(handle_.promise().value); }
    void Destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

private:
    Handle handle_;
};

template <class T>
CoroutineContext<T> detail::CoroutineContextPromise<T>::get_return_object() {
    auto h = std::coroutine_handle<CoroutineContextPromise<T>>::from_promise(*this);
    PushOwnFrame(h);
    return CoroutineContext<T>(h);
}

// Runs the coroutine to its end on this thread (yields no longer suspend) and takes its value.
template <class T>
T WaitForCoroutine(CoroutineContext<T>& coroutine) {
    if (!coroutine.IsValid()) return T{};
    coroutine.promise().SetSynchronous();
    while (!coroutine.IsDone()) coroutine.Resume();
    return coroutine.TakeValue();
}

}  // namespace lorimo
