#pragma once
// One task over a list of child tasks that deliver the same values: each delivery is folded into
// a result by a function given the child's index in the list, and the group delivers the result
// once every child has delivered, in whatever order they finish. Cancelling the group cancels the
// children still running; destroying it destroys them. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/application/tasks/Task.h"

namespace lorimo::async {

namespace detail {
void LogTaskGroupError();
}  // namespace detail

template <class R, class... T>
class TaskGroup final : public Task<R> {
public:
    using Accumulate = std::function<void(R& result, size_t index, T... values)>;
    using Children = std::vector<std::unique_ptr<Task<T...>>>;

    // Null, after an error line, for an empty list (a group of nothing would never deliver) or
    // a missing child or function.
    static std::unique_ptr<TaskGroup> Create(Children children, Accumulate accumulate, R initial) {
        bool valid = !children.empty() && static_cast<bool>(accumulate);
        for (const auto& child : children) valid = valid && child != nullptr;
        if (!valid) {
            detail::LogTaskGroupError();
            return nullptr;
        }
        return std::unique_ptr<TaskGroup>(new TaskGroup(std::move(children), std::move(accumulate), std::move(initial)));
    }

    ~TaskGroup() override { children_.clear(); }

protected:
    void OnCancel() override {
        for (auto& child : children_) child->Cancel();
    }

private:
    TaskGroup(Children children, Accumulate accumulate, R initial)
        : children_(std::move(children)), accumulate_(std::move(accumulate)), result_(std::move(initial)),
          remaining_(children_.size()) {
        for (size_t i = 0; i < children_.size(); ++i) {
            children_[i]->SetContinuation([this, i](T... values) {
                accumulate_(result_, i, std::move(values)...);
                if (--remaining_ == 0) this->Deliver(std::move(result_));
            });
        }
    }

    Children children_;
    Accumulate accumulate_;
    R result_;
    size_t remaining_;
};

}  // namespace lorimo::async
