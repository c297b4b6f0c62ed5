#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderWorkQueue.h"

namespace lorimo::render {
namespace {

double g_now = 0;
double FakeClock() { return g_now; }

struct Item final : IWorkItem {
    void Start(uint64_t argument) override {
        starts.push_back(argument);
        g_now += startCost;
    }
    bool Poll(uint64_t) override {
        ++polls;
        return finished;
    }
    std::vector<uint64_t> starts;
    int polls = 0;
    bool finished = false;
    double startCost = 0;
};

TEST(RenderWorkQueue, RepeatedRequestsStartAgainButStayListedOnce) {
    RenderWorkQueue queue(&FakeClock);
    Item item;
    queue.Add(&item, 2);
    queue.Process();
    queue.Add(&item, 2);
    queue.Add(&item, 3);
    queue.Process();
    EXPECT_EQ(item.starts, (std::vector<uint64_t>{2, 2, 3}));
    EXPECT_EQ(queue.GetActive().size(), 2u);

    // Finished work leaves at the next poll.
    item.finished = true;
    queue.Process();
    EXPECT_TRUE(queue.GetActive().empty());
}

TEST(RenderWorkQueue, WorkBeyondTheBudgetIsDroppedForTheFrame) {
    RenderWorkQueue queue(&FakeClock);
    Item slow, other;
    slow.startCost = 2;
    queue.Add(&slow, 0);
    queue.Add(&other, 0);
    queue.Add(&other, 1);
    queue.Process();
    EXPECT_EQ(slow.starts.size(), 1u);
    EXPECT_TRUE(other.starts.empty());
    EXPECT_EQ(queue.GetPendingCount(), 0u) << "asked for again in a later frame";

    // Within the budget everything starts.
    queue.Add(&other, 0);
    queue.Add(&other, 1);
    queue.Process();
    EXPECT_EQ(other.starts.size(), 2u);
}

TEST(RenderWorkQueue, RemovedItemsAreNeitherPolledNorStarted) {
    RenderWorkQueue queue(&FakeClock);
    Item gone, kept;
    queue.Add(&gone, 0);
    queue.Add(&kept, 0);
    queue.Process();
    queue.Add(&gone, 1);
    queue.Remove(&gone);
    queue.Process();
    EXPECT_EQ(gone.starts.size(), 1u);
    EXPECT_EQ(gone.polls, 0);
    EXPECT_EQ(kept.polls, 1);
    queue.Clear();
    EXPECT_TRUE(queue.GetActive().empty());
}

}  // namespace
}  // namespace lorimo::render
