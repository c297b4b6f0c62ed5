// Shared tasks (one source, many waiters) and task groups (many children, one result), driven by a
// source the test completes by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application/tasks/SharedTask.h"
#include "engine/application/tasks/TaskGroup.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::async {
namespace {

// A task completed by the test; records its cancellation.
template <class... T>
class ManualTask final : public Task<T...> {
public:
    explicit ManualTask(std::vector<std::string>* events = nullptr, std::string name = "source")
        : events_(events), name_(std::move(name)) {}
    ~ManualTask() override {
        if (this->IsRunning()) this->Cancel();
    }
    template <class... V>
    void Complete(V&&... values) {
        this->Deliver(std::forward<V>(values)...);
    }

protected:
    void OnCancel() override {
        if (events_) events_->push_back(name_ + " cancelled");
    }

private:
    std::vector<std::string>* events_;
    std::string name_;
};

class RecordingOwner final : public TaskOwner {
public:
    explicit RecordingOwner(std::vector<std::string>& events, std::string name = "owner")
        : events_(events), name_(std::move(name)) {}
    void OnTaskFinished(ITask*) override { events_.push_back(name_ + " told"); }

private:
    std::vector<std::string>& events_;
    std::string name_;
};

using Shared = SharedTask<std::string>;

TEST(SharedTaskTest, EveryWaiterGetsACopyAfterTheOwnerHeard) {
    std::vector<std::string> events;
    auto source = std::make_unique<ManualTask<std::string>>(&events);
    auto* raw = source.get();
    Shared shared(std::move(source), true);
    RecordingOwner owner(events);
    owner.AttachTask(&shared);
    auto first = shared.NewInstance();
    auto second = shared.NewInstance();
    first->SetContinuation([&](std::string v) { events.push_back("first " + v); });
    second->SetContinuation([&](std::string v) { events.push_back("second " + v); });
    EXPECT_TRUE(first->IsRunning());

    raw->Complete(std::string("value"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "owner told");
    EXPECT_TRUE(events[1] == "first value" || events[1] == "second value");
    EXPECT_FALSE(shared.IsRunning());
    EXPECT_FALSE(first->IsRunning());
    EXPECT_FALSE(shared.NewInstance()->IsRunning()) << "a finished share hands out finished waiters";
}

TEST(SharedTaskTest, TheLastWaiterToLeaveCancelsOnlyWhenAskedTo) {
    for (const bool cancelWhenUnused : {true, false}) {
        SCOPED_TRACE(cancelWhenUnused);
        std::vector<std::string> events;
        auto source = std::make_unique<ManualTask<std::string>>(&events);
        auto* raw = source.get();
        Shared shared(std::move(source), cancelWhenUnused);
        RecordingOwner owner(events);
        owner.AttachTask(&shared);
        auto cancelled = shared.NewInstance();
        auto destroyed = shared.NewInstance();
        cancelled->SetContinuation([&](std::string) { events.push_back("cancelled waiter delivered"); });
        cancelled->Cancel();
        EXPECT_TRUE(events.empty()) << "one waiter still listens";
        destroyed.reset();
        if (cancelWhenUnused) {
            EXPECT_EQ(events, (std::vector<std::string>{"owner told", "source cancelled"}));
            EXPECT_FALSE(shared.IsRunning());
        } else {
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(raw->IsRunning());
            raw->Complete(std::string("late"));
            EXPECT_EQ(events, std::vector<std::string>{"owner told"});
        }
    }
}

TEST(SharedTaskTest, DestroyingTheShareStopsItsWaitersWithoutDelivering) {
    std::vector<std::string> events;
    auto shared = std::make_unique<Shared>(std::make_unique<ManualTask<std::string>>(&events), true);
    auto waiter = shared->NewInstance();
    RecordingOwner waiterOwner(events, "waiter owner");
    waiterOwner.AttachTask(waiter.get());
    waiter->SetContinuation([&](std::string) { events.push_back("delivered"); });
    shared.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"waiter owner told", "source cancelled"}));
    EXPECT_FALSE(waiter->IsRunning());
    waiter.reset();
}

TEST(SharedTaskTest, AContinuationMayDestroyOtherWaitersAndTheShare) {
    std::vector<std::string> events;
    auto source = std::make_unique<ManualTask<std::string>>(&events);
    auto* raw = source.get();
    auto shared = std::make_unique<Shared>(std::move(source), true);
    std::vector<std::unique_ptr<Task<std::string>>> waiters;
    for (int i = 0; i < 3; ++i) waiters.push_back(shared->NewInstance());
    for (int i = 0; i < 3; ++i) {
        waiters[i]->SetContinuation([&, i](std::string) {
            events.push_back("waiter " + std::to_string(i));
            // The first to deliver drops the others and the share itself.
            for (int j = 0; j < 3; ++j)
                if (j != i) waiters[j].reset();
            shared.reset();
        });
    }
    raw->Complete(std::string("v"));
    EXPECT_EQ(events.size(), 1u);
}

TEST(TaskGroupTest, DeliversOnceEveryChildDeliveredInAnyOrder) {
    std::vector<ManualTask<std::unique_ptr<int>>*> raw;
    TaskGroup<std::vector<int>, std::unique_ptr<int>>::Children children;
    for (int i = 0; i < 3; ++i) {
        auto child = std::make_unique<ManualTask<std::unique_ptr<int>>>();
        raw.push_back(child.get());
        children.push_back(std::move(child));
    }
    auto group = TaskGroup<std::vector<int>, std::unique_ptr<int>>::Create(
        std::move(children),
        [](std::vector<int>& result, size_t index, std::unique_ptr<int> value) { result[index] = *value; },
        std::vector<int>(3, -1));
    ASSERT_NE(group, nullptr);
    std::vector<int> delivered;
    group->SetContinuation([&](std::vector<int> r) { delivered = std::move(r); });
    raw[2]->Complete(std::make_unique<int>(30));
    raw[0]->Complete(std::make_unique<int>(10));
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(group->IsRunning());
    raw[1]->Complete(std::make_unique<int>(20));
    EXPECT_EQ(delivered, (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(group->IsRunning());
}

TEST(TaskGroupTest, CancellingCancelsTheChildrenStillRunningAndEmptyGroupsAreRefused) {
    std::vector<std::string> events;
    TaskGroup<int, int>::Children children;
    auto first = std::make_unique<ManualTask<int>>(&events, "first");
    auto* firstRaw = first.get();
    children.push_back(std::move(first));
    children.push_back(std::make_unique<ManualTask<int>>(&events, "second"));
    auto group = TaskGroup<int, int>::Create(std::move(children), [](int& sum, size_t, int v) { sum += v; }, 0);
    group->SetContinuation([&](int) { events.push_back("group delivered"); });
    firstRaw->Complete(1);
    group->Cancel();
    EXPECT_EQ(events, std::vector<std::string>{"second cancelled"});

    test::LogCapture log;
    EXPECT_EQ((TaskGroup<int, int>::Create({}, [](int&, size_t, int) {}, 0)), nullptr);
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR TaskGroup::Create: an empty task-group is invalid"});
}

}  // namespace
}  // namespace lorimo::async
