#include "engine/application/tasks/DeferredTask.h"
#include "engine/application/tasks/JobTask.h"
#include "engine/application/tasks/SharedTask.h"
#include "engine/application/tasks/Task.h"
#include "engine/application/tasks/TaskGroup.h"
#include "engine/application/tasks/TasksContainer.h"
#include "engine/application/tasks/TransformedTask.h"
#include "foundation/Log.h"

namespace lorimo {

namespace async {

void ITask::Cancel() {
    if (!running_) return;
    NotifyFinished();
    OnCancel();
    running_ = false;
}

void ITask::NotifyFinished() {
    if (owner_) owner_->OnTaskFinished(this);
}

namespace detail {

void LogTransformedTaskError() {
    Log(LOG_ERROR, kLogChannel, "TransformedTask: the transform is empty; the task finishes without a result");
}

void LogJobTaskError() { Log(LOG_ERROR, kLogChannel, "JobTask: no job system or queue; the job was not started"); }

void LogTasksContainerError(const char* message) { Log(LOG_ERROR, kLogChannel, message); }

void LogTaskGroupError() { Log(LOG_ERROR, kLogChannel, "TaskGroup::Create: an empty task-group is invalid"); }

}  // namespace detail
}  // namespace async

namespace detail {
void LogDeferredTaskError(const char* message) { Log(LOG_ERROR, kLogChannel, message); }
}  // namespace detail

std::unique_ptr<async::Task<nimbo::internal::NimboError>> MakeDeferredTask(
    OperationPriority priority, std::function<std::tuple<nimbo::internal::NimboError>()> producer) {
    return std::make_unique<DeferredTask<nimbo::internal::NimboError>>(priority, 0.0, std::move(producer));
}

}  // namespace lorimo
