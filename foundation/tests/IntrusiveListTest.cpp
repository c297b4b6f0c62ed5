#include "foundation/IntrusiveList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace lorimo;

namespace {

struct Item {
    explicit Item(int v) : value(v) {}
    virtual ~Item() { ++destroyed; }
    int value;
    IntrusiveListHook hook;
    static inline int destroyed = 0;
};

struct Node {
    IntrusiveListHook hook;
};

// The ring seen from the head, checking every back link on the way.
std::vector<const IntrusiveListHook*> Walk(const IntrusiveListHook& head) {
    std::vector<const IntrusiveListHook*> out;
    const IntrusiveListHook* h = &head;
    do {
        EXPECT_EQ(h->next->prev, h);
        h = h->next;
        if (h != &head) out.push_back(h);
    } while (h != &head);
    return out;
}

}  // namespace

TEST(IntrusiveListHook, UnlinkAndInsert) {
    IntrusiveListHook head, other;
    Node a, b, c;
    EXPECT_FALSE(head.IsLinked());
    EXPECT_EQ(a.hook.Unlink(), &a.hook);
    EXPECT_FALSE(a.hook.IsLinked());

    EXPECT_EQ(IntrusiveListHook::InsertBefore(&a.hook, &head), &head);
    EXPECT_EQ(IntrusiveListHook::InsertBefore(&b.hook, &head), &a.hook);
    IntrusiveListHook::InsertBefore(&c.hook, &b.hook);
    EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&a.hook, &c.hook, &b.hook}));

    // Inserting a hook that is in another list moves it.
    IntrusiveListHook::InsertBefore(&c.hook, &other);
    EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&a.hook, &b.hook}));
    EXPECT_EQ(Walk(other), (std::vector<const IntrusiveListHook*>{&c.hook}));

    EXPECT_EQ(a.hook.Unlink(), &b.hook);
    EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&b.hook}));
    head.UnlinkAll();
    EXPECT_FALSE(b.hook.IsLinked());
    EXPECT_FALSE(head.IsLinked());
}

TEST(IntrusiveListHook, MovesHandOverThePosition) {
    IntrusiveListHook head;
    Node a, b;
    IntrusiveListHook::InsertBefore(&a.hook, &head);
    IntrusiveListHook::InsertBefore(&b.hook, &head);
    {
        IntrusiveListHook moved(std::move(a.hook));
        EXPECT_FALSE(a.hook.IsLinked());
        EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&moved, &b.hook}));
        moved = std::move(moved);
        EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&moved, &b.hook}));

        // Assignment leaves the target's own list first.
        IntrusiveListHook other;
        Node c;
        IntrusiveListHook::InsertBefore(&c.hook, &other);
        c.hook = std::move(b.hook);
        EXPECT_FALSE(other.IsLinked());
        EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&moved, &c.hook}));
        c.hook.Unlink();
    }
    // The moved hook's destructor took it out of the list.
    EXPECT_FALSE(head.IsLinked());
    IntrusiveListHook unlinked;
    IntrusiveListHook fromUnlinked(std::move(unlinked));
    EXPECT_FALSE(fromUnlinked.IsLinked());
}

TEST(IntrusiveListHook, DestroyedElementOrHeadLeavesConsistentState) {
    IntrusiveListHead head;
    Node a, c;
    IntrusiveListHook::InsertBefore(&a.hook, &head);
    {
        Node b;
        IntrusiveListHook::InsertBefore(&b.hook, &head);
        IntrusiveListHook::InsertBefore(&c.hook, &head);
    }
    EXPECT_EQ(Walk(head), (std::vector<const IntrusiveListHook*>{&a.hook, &c.hook}));
    {
        IntrusiveListHead inner;
        IntrusiveListHook::InsertBefore(&a.hook, &inner);
        IntrusiveListHook::InsertBefore(&c.hook, &inner);
    }
    EXPECT_FALSE(a.hook.IsLinked());
    EXPECT_FALSE(c.hook.IsLinked());
    EXPECT_FALSE(head.IsLinked());
}

TEST(SpinlockedList, PushPopCountAndDelete) {
    Item::destroyed = 0;
    {
        SpinlockedList<Item> list(LORIMO_HOOK_OFFSET(Item, hook));
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(list.PopFront(), nullptr);

        Item* last = nullptr;
        for (int i = 1; i <= 3; ++i) {
            auto item = std::make_unique<Item>(i);
            last = item.get();
            list.PushBack(item);
            EXPECT_EQ(item, nullptr);
        }
        EXPECT_EQ(list.Count(), 3u);
        // Pushing the last element again changes nothing.
        list.PushBack(std::unique_ptr<Item>(last));
        EXPECT_EQ(list.Count(), 3u);

        auto first = list.PopFront();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->value, 1);
        EXPECT_FALSE(first->hook.IsLinked());

        // Pushing an element of another list moves it here.
        SpinlockedList<Item> other(LORIMO_HOOK_OFFSET(Item, hook));
        other.PushBack(std::make_unique<Item>(9));
        auto nine = other.PopFront();
        Item* nineRaw = nine.get();
        other.PushBack(nine);
        list.PushBack(std::unique_ptr<Item>(nineRaw));
        EXPECT_TRUE(other.IsEmpty());
        EXPECT_EQ(list.Count(), 3u);

        first.reset();
        EXPECT_EQ(Item::destroyed, 1);
        // Deleting a listed element removes it from the list.
        delete list.PopFront().release();
        EXPECT_EQ(list.Count(), 2u);
        EXPECT_EQ(Item::destroyed, 2);
    }
    // The list deleted the remaining two.
    EXPECT_EQ(Item::destroyed, 4);
}

TEST(SpinlockedList, ConcurrentProducersAndConsumer) {
    SpinlockedList<Item> list(LORIMO_HOOK_OFFSET(Item, hook));
    constexpr int kPerThread = 2000;
    std::vector<std::thread> producers;
    std::atomic<long> sum{0};
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&] {
            for (int i = 1; i <= kPerThread; ++i) list.PushBack(std::make_unique<Item>(i));
        });
    int popped = 0;
    while (popped < 3 * kPerThread) {
        if (auto item = list.PopFront()) {
            sum += item->value;
            ++popped;
        }
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(sum.load(), 3L * kPerThread * (kPerThread + 1) / 2);
    EXPECT_TRUE(list.IsEmpty());
}
