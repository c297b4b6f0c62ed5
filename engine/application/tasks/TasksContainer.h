#pragma once
// Running tasks addressed by key. The container owns its tasks and is their owner: a task that
// delivers or is cancelled moves to a list of finished tasks, which one clearing operation
// (priority 2) destroys on a later scheduler turn, so a continuation may still use its task and
// whatever owns the container. Destroying the container (or Clear) cancels every running task
// without any OnTaskFinished. Main thread only.

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/application/tasks/Task.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/Operation.h"

namespace lorimo::async {

namespace detail {
void LogTasksContainerError(const char* message);
inline constexpr OperationPriority kClearFinishedTasksPriority = 2;
}  // namespace detail

template <class Key, class Hash = std::hash<Key>>
class TasksContainer final : public TaskOwner {
public:
    TasksContainer() = default;
    TasksContainer(const TasksContainer&) = delete;
    TasksContainer& operator=(const TasksContainer&) = delete;
    ~TasksContainer() override { Clear(); }

    // Stores the task under the key. With a task already stored there the new one is refused
    // (logged); it is then destroyed here, which cancels it. Returns whether it was stored.
    bool Add(const Key& key, std::unique_ptr<ITask> task) {
        if (!task) return false;
        if (tasks_.count(key) != 0) {
            detail::LogTasksContainerError("TasksContainer::Add: A task is already contained for the given key.");
            return false;
        }
        ITask* raw = task.get();
        tasks_.emplace(key, std::move(task));
        keys_.emplace(raw, key);
        AttachTask(raw);
        return true;
    }

    // Cancels the task stored under the key; it then reports through OnTaskFinished.
    void Cancel(const Key& key) {
        auto it = tasks_.find(key);
        if (it != tasks_.end()) it->second->Cancel();
    }

    bool Contains(const Key& key) const { return tasks_.count(key) != 0; }
    ITask* Find(const Key& key) const {
        auto it = tasks_.find(key);
        return it == tasks_.end() ? nullptr : it->second.get();
    }
    size_t GetRunningCount() const { return tasks_.size(); }
    size_t GetFinishedCount() const { return finished_.size(); }

    void OnTaskFinished(ITask* task) override {
        auto byTask = keys_.find(task);
        if (byTask == keys_.end()) {
            detail::LogTasksContainerError("TasksContainer::OnTaskFinished: unknown task.");
            return;
        }
        const Key key = std::move(byTask->second);
        keys_.erase(byTask);
        auto byKey = tasks_.find(key);
        if (byKey != tasks_.end()) {
            DetachTask(byKey->second.get());
            finished_.push_back(std::move(byKey->second));
            tasks_.erase(byKey);
        }
        ClearFinishedTasksAsync();
    }

    void ClearFinishedTasksAsync() {
        if (pendingClear_) return;
        IEngineScheduler* scheduler = GetEngineScheduler();
        if (!scheduler) return;  // destroyed by Clear or with the container
        pendingClear_ = true;
        clearOperation_ = scheduler->PostOperation(MakeLambdaOperation([this]() {
                                                       pendingClear_ = false;
                                                       clearOperation_ = OperationHandle();
                                                       DestroyFinished();
                                                   }),
                                                   detail::kClearFinishedTasksPriority);
    }

    // Cancels and destroys everything, telling no one.
    void Clear() {
        for (auto& entry : tasks_) DetachTask(entry.second.get());
        keys_.clear();
        // Moved out first: a task's destructor must not find itself in a map being emptied.
        auto tasks = std::move(tasks_);
        tasks_.clear();
        tasks.clear();
        DestroyFinished();
        if (pendingClear_) {
            clearOperation_.Cancel();
            clearOperation_ = OperationHandle();
            pendingClear_ = false;
        }
    }

private:
    void DestroyFinished() {
        std::vector<std::unique_ptr<ITask>> finished = std::move(finished_);
        finished_.clear();
        while (!finished.empty()) finished.pop_back();
    }

    std::unordered_map<Key, std::unique_ptr<ITask>, Hash> tasks_;
    std::unordered_map<ITask*, Key> keys_;
    std::vector<std::unique_ptr<ITask>> finished_;
    OperationHandle clearOperation_;
    bool pendingClear_ = false;
};

}  // namespace lorimo::async
