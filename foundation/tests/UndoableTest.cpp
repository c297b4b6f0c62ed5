#include "foundation/Undoable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lorimo::undoable;

namespace {

struct InBoard {};

std::vector<std::string> g_events;
int g_alive = 0;

// A fragment with one value of its own.
struct Style : Fragment {
    explicit Style(LifecycledContainer* owner, std::string name) : Fragment(owner), width(this, 1), name(std::move(name)) {}
    ValueProperty<int> width;
    std::string name;
    void OnAttached() override { g_events.push_back("attach " + name); }
    void OnDetached() override { g_events.push_back("detach " + name); }
};

struct Item : UndoableObject, ListNode<InBoard> {
    Item(History* history, std::string name)
        : UndoableObject(history), ListNode<InBoard>(this), value(this), other(this), child(this), style(this, name + ".style"),
          name(std::move(name)) {
        ++g_alive;
    }
    ~Item() override { --g_alive; }

    ValueProperty<int> value;
    RefProperty<Item> other;
    OwningRefProperty<Item> child;
    Style style;
    std::string name;
    std::function<void(Property*)> onChanged;

    void OnPropertyChanged(Property* p) override {
        if (onChanged)
            onChanged(p);
    }
    void OnAttached() override { g_events.push_back("attach " + name); }
    void OnDetached() override { g_events.push_back("detach " + name); }
};

struct Board : UndoableObject {
    explicit Board(History* history, std::string name) : UndoableObject(history), items(this), name(std::move(name)) {}
    OwningListProperty<Item, InBoard> items;
    std::string name;
    void OnInserted(Property*, ListNodeBase* node) override { g_events.push_back(name + " inserted " + ItemName(node)); }
    void OnRemoved(Property*, ListNodeBase* node) override { g_events.push_back(name + " removed " + ItemName(node)); }
    void OnMoved(Property*, ListNodeBase* node) override { g_events.push_back(name + " moved " + ItemName(node)); }
    void OnPropertyChanged(Property*) override { g_events.push_back(name + " changed"); }
    static std::string ItemName(ListNodeBase* node) { return decltype(items)::ItemOf(node)->name; }
};

std::string Names(const std::vector<Item*>& items) {
    std::string text;
    for (Item* item : items)
        text += (text.empty() ? "" : ",") + item->name;
    return text;
}

struct Data : UserData {
    explicit Data(int v) : value(v) {}
    int value;
};

class UndoableTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_alive = 0;
    }
    void TearDown() override {
        history.reset();
        EXPECT_EQ(g_alive, 0) << "every object is freed with its history";
    }
    std::unique_ptr<History> history = std::make_unique<History>();
};

}  // namespace

TEST_F(UndoableTest, CreateRemoveUndoRedoRestoreListsReferencesAndLivenessTogether) {
    History& h = *history;
    Board* board = Create<Board>(h, "board");
    Item* a = Create<Item>(h, "a");
    Item* b = Create<Item>(h, "b");
    board->items.PushBack(a);
    board->items.PushBack(b);
    a->other.Set(b);
    a->value.Set(5);
    h.Commit();
    const int64_t afterCreate = h.GetStateId();

    b->Remove();
    h.Commit();
    EXPECT_TRUE(b->IsDiscarded());
    EXPECT_EQ(Names(board->items.Items()), "a");
    EXPECT_EQ(a->other.Get(), nullptr);

    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_TRUE(b->IsLive());
    EXPECT_EQ(Names(board->items.Items()), "a,b");
    EXPECT_EQ(a->other.Get(), b);
    EXPECT_EQ(h.GetStateId(), afterCreate);

    h.Undo();  // the creation step
    EXPECT_TRUE(a->IsDiscarded());
    EXPECT_TRUE(b->IsDiscarded());
    EXPECT_TRUE(board->IsDiscarded());
    EXPECT_EQ(g_alive, 2) << "discarded objects stay alive, owned by the redo stack";

    h.Redo();
    EXPECT_TRUE(a->IsLive());
    EXPECT_TRUE(b->IsLive());
    EXPECT_EQ(Names(board->items.Items()), "a,b");
    EXPECT_EQ(a->other.Get(), b);
    EXPECT_EQ(a->value.Get(), 5);
    h.Redo();
    EXPECT_TRUE(b->IsDiscarded());
    EXPECT_EQ(Names(board->items.Items()), "a");

    // Undo the removal again, then the creation; a new commit drops the redo stack and with it
    // the objects it owned.
    h.Undo();
    h.Undo();
    Item* c = Create<Item>(h, "c");
    h.Commit();
    EXPECT_EQ(g_alive, 1);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_TRUE(c->IsLive());
}

TEST_F(UndoableTest, RemovingAnOwnerRemovesWhatItOwnsDepthFirst) {
    History& h = *history;
    Board* board = Create<Board>(h, "board");
    Item* parent = Create<Item>(h, "parent");
    Item* kid = Create<Item>(h, "kid");
    Item* watcher = Create<Item>(h, "watcher");
    board->items.PushBack(parent);
    parent->child.Set(kid);
    watcher->other.Set(kid);
    h.Commit();
    g_events.clear();

    board->Remove();
    h.Commit();
    EXPECT_TRUE(parent->IsDiscarded());
    EXPECT_TRUE(kid->IsDiscarded());
    EXPECT_EQ(watcher->other.Get(), nullptr);
    EXPECT_TRUE(board->items.IsEmpty());

    h.Undo();
    EXPECT_TRUE(board->IsLive());
    EXPECT_TRUE(parent->IsLive());
    EXPECT_TRUE(kid->IsLive());
    EXPECT_EQ(parent->child.Get(), kid);
    EXPECT_EQ(watcher->other.Get(), kid);
    EXPECT_EQ(Names(board->items.Items()), "parent");
    EXPECT_TRUE(kid->owningProperty == &parent->child);
}

TEST_F(UndoableTest, AttachAndDetachWalkFragmentsInOrder) {
    History& h = *history;
    Item* a = Create<Item>(h, "a");
    EXPECT_EQ(g_events, (std::vector<std::string>{"attach a", "attach a.style"}));
    h.Commit();
    g_events.clear();
    a->Remove();
    EXPECT_EQ(g_events, (std::vector<std::string>{"detach a.style", "detach a"}));

    // A change inside a fragment reaches the owner as a change of the fragment.
    h.Commit();
    h.Undo();
    EXPECT_TRUE(a->IsLive());
    std::vector<Property*> changed;
    a->onChanged = [&](Property* p) { changed.push_back(p); };
    a->style.width.Set(3);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], static_cast<Property*>(&a->style));
    h.Rollback();
    EXPECT_EQ(a->style.width.Get(), 1);
}

// A referring container that refuses to let go (it is inside its own notification) must not keep
// Remove asking forever; the object it still points at is freed safely later.
TEST_F(UndoableTest, RemoveEndsWhenAReferrerRefusesAndNothingDangles) {
    History& h = *history;
    Item* target = Create<Item>(h, "target");
    Item* holder = Create<Item>(h, "holder");
    Item* other = Create<Item>(h, "other");
    holder->other.Set(target);
    other->other.Set(target);
    h.Commit();

    holder->onChanged = [&](Property* p) {
        if (p == &holder->value)
            target->Remove();  // holder is notifying: its own reference cannot be cleared now
    };
    holder->value.Set(1);
    holder->onChanged = nullptr;
    h.Commit();
    EXPECT_TRUE(target->IsDiscarded());
    EXPECT_EQ(other->other.Get(), nullptr);
    EXPECT_EQ(holder->other.Get(), target);

    h.SetMaxDepth(0);  // drops the step that owns the removed object
    EXPECT_EQ(g_alive, 2);
    EXPECT_EQ(holder->other.Get(), nullptr);
}

TEST_F(UndoableTest, DepthLimitDropsTheOldestStepAndFreesWhatItOwned) {
    History& h = *history;
    h.SetMaxDepth(50);
    Item* doomed = Create<Item>(h, "doomed");
    h.Commit();
    doomed->Remove();
    h.Commit();  // step 2 owns the removed object
    Item* counter = Create<Item>(h, "counter");
    h.Commit();
    for (int i = 1; i <= 47; ++i) {
        counter->value.Set(i);
        h.Commit();
    }
    EXPECT_EQ(h.GetUndoDepth(), 50u);
    EXPECT_EQ(g_alive, 2);
    counter->value.Set(48);
    h.Commit();  // the 51st commit drops the creation step
    EXPECT_EQ(h.GetUndoDepth(), 50u);
    EXPECT_EQ(g_alive, 2);
    counter->value.Set(49);
    h.Commit();  // now the removal step goes, and the object with it
    EXPECT_EQ(h.GetUndoDepth(), 50u);
    EXPECT_EQ(g_alive, 1);

    // Exactly 50 steps remain: undoing all of them stops at the state after the removal.
    int undone = 0;
    while (h.CanUndo()) {
        h.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    while (h.CanRedo())
        h.Redo();
    EXPECT_EQ(counter->value.Get(), 49);
    while (h.CanUndo())
        h.Undo();
    EXPECT_TRUE(counter->IsDiscarded());
}

TEST_F(UndoableTest, ListMovesSendTheirNotifications) {
    History& h = *history;
    Board* left = Create<Board>(h, "left");
    Board* right = Create<Board>(h, "right");
    Item* a = Create<Item>(h, "a");
    Item* b = Create<Item>(h, "b");
    Item* c = Create<Item>(h, "c");
    left->items.PushBack(a);
    left->items.PushBack(b);
    left->items.PushBack(c);
    h.Commit();
    g_events.clear();

    left->items.Insert(c, 0);
    EXPECT_EQ(Names(left->items.Items()), "c,a,b");
    EXPECT_EQ(g_events, (std::vector<std::string>{"left changed", "left moved c"}));
    g_events.clear();
    right->items.PushBack(a);
    EXPECT_EQ(g_events, (std::vector<std::string>{"left changed", "right changed", "left removed a", "right inserted a"}));
    h.Commit();
    h.Undo();
    EXPECT_EQ(Names(left->items.Items()), "a,b,c");
    EXPECT_TRUE(right->items.IsEmpty());

    left->items.Clear();
    EXPECT_TRUE(left->items.IsEmpty());
    EXPECT_EQ(a->GetList(), nullptr);
    h.Commit();
    h.Undo();
    EXPECT_EQ(Names(left->items.Items()), "a,b,c");
    EXPECT_EQ(a->GetList(), &left->items);
    h.Redo();
    EXPECT_TRUE(left->items.IsEmpty());
}

TEST_F(UndoableTest, ChangesInsideOwnNotificationAreDroppedOthersRecorded) {
    History& h = *history;
    Item* a = Create<Item>(h, "a");
    Item* b = Create<Item>(h, "b");
    h.Commit();
    a->onChanged = [&](Property* p) {
        if (p == &a->value) {
            a->value.Set(100);  // dropped
            b->value.Set(7);    // recorded
        }
    };
    a->value.Set(1);
    a->onChanged = nullptr;
    EXPECT_EQ(a->value.Get(), 1);
    EXPECT_EQ(b->value.Get(), 7);
    h.Commit();
    h.Undo();
    EXPECT_EQ(a->value.Get(), 0);
    EXPECT_EQ(b->value.Get(), 0);

    // Setting a reference to its current target records nothing; a value records even when equal.
    a->other.Set(nullptr);
    EXPECT_FALSE(h.HasUncommittedChanges());
    a->value.Set(0);
    EXPECT_TRUE(h.HasUncommittedChanges());
    h.Rollback();

    // A discarded object takes no changes.
    b->Remove();
    h.Commit();
    b->value.Set(3);
    EXPECT_EQ(b->value.Get(), 0);
    EXPECT_FALSE(h.HasUncommittedChanges());
}

TEST_F(UndoableTest, StepsCarryUserDataAndStateIds) {
    History& h = *history;
    Item* a = Create<Item>(h, "a");
    h.Commit();
    const int64_t saved = h.GetStateId();

    auto data = std::make_unique<Data>(42);
    EXPECT_EQ(h.Commit(std::move(data)), nullptr) << "an empty commit keeps nothing";
    ASSERT_NE(data, nullptr) << "and leaves the user data with the caller";

    a->value.Set(1);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_EQ(a->value.Get(), 1);
    auto* committed = static_cast<Data*>(h.Commit(std::move(data)));
    ASSERT_NE(committed, nullptr);
    EXPECT_EQ(committed->value, 42);
    EXPECT_NE(h.GetStateId(), saved);

    EXPECT_EQ(h.Undo(), committed);
    EXPECT_EQ(h.GetStateId(), saved);
    EXPECT_EQ(h.Redo(), committed);
    EXPECT_NE(h.GetStateId(), saved);
    EXPECT_EQ(h.Redo(), nullptr);

    a->value.Set(2);
    h.Clear();
    EXPECT_EQ(a->value.Get(), 1);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_TRUE(a->IsLive());
    EXPECT_EQ(h.FirstObject(), a);
}
