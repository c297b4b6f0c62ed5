#pragma once
// Swap-based undo for object models.
//
// A model object (`UndoableObject`) holds typed properties. Setting a property builds a command
// and hands it to the object, which applies it and appends it to the current change list of the
// model's `History`. Each command exchanges the state it stores with the live state, so applying
// it again restores what it replaced: undo applies a committed step's commands in reverse order,
// redo applies them forward again. Creating and removing objects are commands too, so a removed
// object stays alive, owned by the history, until its removal can no longer be undone.
//
// Model classes derive from `UndoableObject` (constructor taking the `History*`), declare their
// properties as members constructed with `this`, and are made with `undoable::Create<T>(history,
// ...)`. A class that can stand in a list derives from `ListNode<Tag>` once per list kind.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/IntrusiveList.h"

namespace lorimo::undoable {

class History;
class Property;
class ListNodeBase;
class ListPropertyBase;
class RefPropertyBase;
class UndoableObject;
class Fragment;
struct Referable;

class Command {
public:
    virtual ~Command() = default;
    // `undo` is false when the command is first performed and on redo, true on undo.
    virtual void Apply(bool undo) = 0;
};

// Lifecycle of an object.
enum class ObjectStatus : int32_t {
    None = 0,
    Created = 1,    // constructed, not yet part of the live model
    Attaching = 2,  // OnAttached notifications are running
    Live = 3,
    Detaching = 4,  // OnDetached notifications are running
    Detached = 5,   // out of the live model, still referable by its removal step
    Discarded = 6,  // removed; owned by a status change in the history
    Destroyed = 7,  // its history is gone; it is being deleted
};

class PropertyOwner {
public:
    Property* FirstProperty() const { return firstProperty_; }

protected:
    PropertyOwner() = default;
    ~PropertyOwner() = default;

private:
    friend class Property;
    Property* firstProperty_ = nullptr;
    Property* lastProperty_ = nullptr;
};

// A container of properties that takes part in the model's lifecycle: an object or a fragment.
class LifecycledContainer : public PropertyOwner {
public:
    LifecycledContainer(const LifecycledContainer&) = delete;
    LifecycledContainer& operator=(const LifecycledContainer&) = delete;
    virtual ~LifecycledContainer() = default;

    // Applies and records the command, or drops it when the container may not change now.
    virtual void Execute(std::unique_ptr<Command> command) = 0;
    virtual void OnPropertyChanged(Property* property) = 0;
    virtual void OnInserted(Property* list, ListNodeBase* node) = 0;
    virtual void OnRemoved(Property* list, ListNodeBase* node) = 0;
    virtual void OnMoved(Property* list, ListNodeBase* node) = 0;
    virtual void OnAttached() = 0;
    virtual void OnDetached() = 0;

    bool IsNotifying() const { return notifying_; }
    ObjectStatus GetStatus() const { return *status_; }
    LifecycledContainer* FirstChild() const { return firstChild_; }
    LifecycledContainer* NextSibling() const { return nextSibling_; }

protected:
    explicit LifecycledContainer(ObjectStatus* status) : status_(status) {}

    // OnAttached on this container, then on its children, parent before children.
    void NotifyAttachedTree();
    // OnDetached with children before their parent, the last child first.
    void NotifyDetachedTree();

private:
    friend class Property;
    friend class Fragment;
struct Referable;
    bool notifying_ = false;
    LifecycledContainer* firstChild_ = nullptr;
    LifecycledContainer* lastChild_ = nullptr;
    LifecycledContainer* prevSibling_ = nullptr;
    LifecycledContainer* nextSibling_ = nullptr;
    ObjectStatus* status_;
};

class Property {
public:
    explicit Property(LifecycledContainer* owner);
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    virtual ~Property() = default;

    // Gives up what the property holds, through recorded commands, when its owner is removed.
    virtual void Release() = 0;

    LifecycledContainer* GetOwner() const { return owner_; }
    Property* NextProperty() const { return next_; }

    void NotifyChanged();
    enum ListEvent { kChanged = 0, kInserted = 1, kRemoved = 2, kMoved = 3 };
    void NotifyListEvent(int kind, ListNodeBase* node);

protected:
    LifecycledContainer* owner_;

private:
    Property* next_ = nullptr;
};

template <class T>
class ValueProperty : public Property {
public:
    class Change final : public Command {
    public:
        Change(ValueProperty* property, T value) : property_(property), value_(std::move(value)) {}
        void Apply(bool) override {
            using std::swap;
            swap(property_->value_, value_);
            property_->NotifyChanged();
        }

    private:
        ValueProperty* property_;
        T value_;
    };

    explicit ValueProperty(LifecycledContainer* owner, T initial = T()) : Property(owner), value_(std::move(initial)) {}

    const T& Get() const { return value_; }
    // Records a change even when the value equals the current one.
    void Set(T value) { owner_->Execute(std::make_unique<Change>(this, std::move(value))); }
    void Release() override {}

private:
    T value_;
};

// Ring node of a reference: linked into the ring of every reference to the same object.
struct RefNode {
    IntrusiveListHook refHook;
    Referable* target = nullptr;
};

// The part of an object that references point at.
struct Referable {
    IntrusiveListHook referrers;         // ring of every RefPropertyBase pointing here
    void* reserved = nullptr;
    RefPropertyBase* owningProperty = nullptr;  // the owning reference that owns this object, or null
};

struct ObjectNode {
    IntrusiveListHook objectHook;  // links the object into its history's object list
};

struct ListNodeOwner {
    ListNodeBase* firstNode = nullptr;
    ListNodeBase* lastNode = nullptr;
};

class RefPropertyBase : public Property, public RefNode {
public:
    class Change final : public Command {
    public:
        Change(RefPropertyBase* property, Referable* target) : property_(property), target_(target) {}
        void Apply(bool) override;

    private:
        RefPropertyBase* property_;
        Referable* target_;
    };

    RefPropertyBase(LifecycledContainer* owner, bool owning) : Property(owner), owning_(owning) {}
    ~RefPropertyBase() override;

    UndoableObject* GetObject() const;
    bool IsOwning() const { return owning_; }
    // Records a change unless the target is the current one.
    void Set(UndoableObject* target);
    // Points at the target at once, without a command and without notification.
    void Attach(UndoableObject* target);
    void Release() override;

protected:
    void Point(Referable* target);

private:
    bool owning_;
};

template <class T>
class RefProperty : public RefPropertyBase {
public:
    explicit RefProperty(LifecycledContainer* owner) : RefPropertyBase(owner, false) {}
    T* Get() const { return static_cast<T*>(GetObject()); }
};

// A reference that owns its target: releasing it removes the target from the model.
template <class T>
class OwningRefProperty : public RefPropertyBase {
public:
    explicit OwningRefProperty(LifecycledContainer* owner) : RefPropertyBase(owner, true) {}
    T* Get() const { return static_cast<T*>(GetObject()); }
    void Release() override;
};

// Links of one list membership of an object. The hook comes first, so a node can be found from it.
class ListNodeBase {
public:
    class Relink final : public Command {
    public:
        Relink(ListNodeBase* node, IntrusiveListHook* position, ListPropertyBase* list)
            : node_(node), position_(position), list_(list) {}
        void Apply(bool) override;

    private:
        ListNodeBase* node_;
        IntrusiveListHook* position_;  // the node's own hook: out of every list
        ListPropertyBase* list_;
    };

    explicit ListNodeBase(ListNodeOwner* owner);
    ListNodeBase(const ListNodeBase&) = delete;
    ListNodeBase& operator=(const ListNodeBase&) = delete;
    ~ListNodeBase();

    ListPropertyBase* GetList() const { return list_; }
    ListNodeBase* NextOwnedNode() const { return ownerNext_; }
    ListNodeOwner* GetOwner() const { return owner_; }
    // When in a list, records its removal from the list through the list's container.
    void Unlink();

    static ListNodeBase* FromHook(IntrusiveListHook* hook) { return reinterpret_cast<ListNodeBase*>(hook); }

    IntrusiveListHook hook;

private:
    friend class ListPropertyBase;
    friend class ReplaceAll;
    ListPropertyBase* list_ = nullptr;
    ListNodeBase* ownerNext_ = nullptr;
    ListNodeOwner* owner_;
};

template <class Tag>
class ListNode : public ListNodeBase {
public:
    explicit ListNode(ListNodeOwner* owner) : ListNodeBase(owner) {}
};

class ListPropertyBase : public Property {
public:
    explicit ListPropertyBase(LifecycledContainer* owner) : Property(owner), head_(nullptr) {}
    ~ListPropertyBase() override;

    bool IsEmpty() const { return !head_.hook.IsLinked(); }
    size_t Size() const;
    ListNodeBase* NodeAt(size_t index) const;
    ListNodeBase* FirstNode() const;
    ListNodeBase* NextNode(ListNodeBase* node) const;
    IntrusiveListHook* End() { return &head_.hook; }
    std::vector<ListNodeBase*> Nodes() const;

    // Records moving or inserting the node before the node now at `index` (at the end when the
    // index is past the last node).
    void InsertNode(ListNodeBase* node, size_t index);

private:
    friend class ListNodeBase;
    friend class ReplaceAll;
    ListNodeBase head_;  // sentinel; its list and owner stay null
};

// Empties a list (first application) or appends the stored nodes back (on undo).
class ReplaceAll final : public Command {
public:
    ReplaceAll(ListPropertyBase* list, std::vector<ListNodeBase*> nodes) : list_(list), nodes_(std::move(nodes)) {}
    void Apply(bool undo) override;

private:
    ListPropertyBase* list_;
    std::vector<ListNodeBase*> nodes_;
};

// A list of objects of type T, which stand in it through their ListNode<Tag> base.
template <class T, class Tag = void>
class ListProperty : public ListPropertyBase {
public:
    explicit ListProperty(LifecycledContainer* owner) : ListPropertyBase(owner) {}

    static ListNodeBase* NodeOf(T* item) { return static_cast<ListNode<Tag>*>(item); }
    static T* ItemOf(ListNodeBase* node) { return node ? static_cast<T*>(static_cast<ListNode<Tag>*>(node)) : nullptr; }

    T* At(size_t index) const { return ItemOf(NodeAt(index)); }
    std::vector<T*> Items() const {
        std::vector<T*> items;
        for (ListNodeBase* node = FirstNode(); node; node = NextNode(node))
            items.push_back(ItemOf(node));
        return items;
    }
    bool Contains(T* item) const { return NodeOf(item)->GetList() == this; }

    void Insert(T* item, size_t index) { InsertNode(NodeOf(item), index); }
    void PushBack(T* item) { InsertNode(NodeOf(item), SIZE_MAX); }
    void Remove(T* item) {
        if (Contains(item))
            NodeOf(item)->Unlink();
    }
    // Records emptying the list (the elements are not removed from the model).
    void Clear() {
        if (!IsEmpty())
            owner_->Execute(std::make_unique<ReplaceAll>(this, Nodes()));
    }

    void Release() override {
        if (IsEmpty())
            return;
        std::vector<T*> owned;
        if (owning_)
            owned = Items();
        owner_->Execute(std::make_unique<ReplaceAll>(this, Nodes()));
        for (T* item : owned)
            item->Remove();
    }

protected:
    bool owning_ = false;
};

// A list that owns its elements: releasing it removes them from the model.
template <class T, class Tag = void>
class OwningListProperty : public ListProperty<T, Tag> {
public:
    explicit OwningListProperty(LifecycledContainer* owner) : ListProperty<T, Tag>(owner) { this->owning_ = true; }
};

// A child container of an object (or of another fragment) that is also one of its properties.
class Fragment : public LifecycledContainer, public Property {
public:
    explicit Fragment(LifecycledContainer* owner);
    ~Fragment() override;

    void Execute(std::unique_ptr<Command> command) override;
    // Reports the change to the owner as a change of this fragment.
    void OnPropertyChanged(Property* property) override;
    void OnInserted(Property*, ListNodeBase*) override {}
    void OnRemoved(Property*, ListNodeBase*) override {}
    void OnMoved(Property*, ListNodeBase*) override {}
    void OnAttached() override {}
    void OnDetached() override {}
    // Releases every property of the fragment.
    virtual void ReleaseProperties();
    void Release() override { ReleaseProperties(); }
};

class UndoableObject : public LifecycledContainer, public ObjectNode, public ListNodeOwner, public Referable {
public:
    using Status = ObjectStatus;

    class StatusChange final : public Command {
    public:
        enum class Transition : int32_t { None = 0, Revive = 1, Activate = 2, Deactivate = 3, Discard = 4 };

        StatusChange(UndoableObject* object, Transition transition) : object_(object), transition_(transition) {}
        // While it holds Revive, the change owns its object and deletes it.
        ~StatusChange() override;
        void Apply(bool) override;
        void Set(UndoableObject* object, Transition transition) {
            object_ = object;
            transition_ = transition;
        }
        Transition GetTransition() const { return transition_; }

    private:
        UndoableObject* object_;
        Transition transition_;
    };

    explicit UndoableObject(History* history);
    explicit UndoableObject(History& history) : UndoableObject(&history) {}
    ~UndoableObject() override;

    void Execute(std::unique_ptr<Command> command) override;
    void OnPropertyChanged(Property*) override {}
    void OnInserted(Property*, ListNodeBase*) override {}
    void OnRemoved(Property*, ListNodeBase*) override {}
    void OnMoved(Property*, ListNodeBase*) override {}
    void OnAttached() override {}
    void OnDetached() override {}

    // Removes a Live object from the model as one undoable set of commands.
    void Remove();
    // Unlinks the object's list nodes, clears references to it and releases its properties.
    void ReleaseReferences();
    // Clears the history pointer, marks the object Destroyed and deletes it.
    void Destroy();

    History* GetHistory() const { return history_; }
    Status GetObjectStatus() const { return status_; }
    bool IsNone() const { return status_ == Status::None; }
    bool IsCreated() const { return status_ == Status::Created; }
    bool IsAttaching() const { return status_ == Status::Attaching; }
    bool IsLive() const { return status_ == Status::Live; }
    bool IsDetaching() const { return status_ == Status::Detaching; }
    bool IsDetached() const { return status_ == Status::Detached; }
    bool IsDiscarded() const { return status_ == Status::Discarded; }
    bool IsDestroyed() const { return status_ == Status::Destroyed; }

    static UndoableObject* FromReferable(undoable::Referable* r) { return static_cast<UndoableObject*>(r); }

private:
    friend class History;
    History* history_;
    Status status_ = Status::Created;
};

// Owned data attached to an undo step by its committer.
class UserData {
public:
    virtual ~UserData() = default;
};

struct ChangeList {
    std::vector<std::unique_ptr<Command>> commands;
    int64_t id = -1;
    std::unique_ptr<UserData> userData;
    bool undo = false;

    void ApplyReversed();
};

class History {
public:
    History() = default;
    History(const History&) = delete;
    History& operator=(const History&) = delete;
    ~History();

    // Applies the command and appends it to the current change list; returns it.
    Command* RecordChange(std::unique_ptr<Command> command);
    // Closes the current change list as one undo step. An empty list does nothing and leaves the
    // user data with the caller. Returns the user data of the newest undo step, or null.
    template <class D>
    UserData* Commit(std::unique_ptr<D>&& userData) {
        if (current_.commands.empty())
            return nullptr;
        return CommitStep(std::unique_ptr<UserData>(std::move(userData)));
    }
    UserData* Commit() { return CommitStep(nullptr); }
    UserData* Undo();
    UserData* Redo();
    bool CanUndo() const { return !undo_.empty() && current_.commands.empty(); }
    bool CanRedo() const { return !redo_.empty() && current_.commands.empty(); }
    bool HasUncommittedChanges() const { return !current_.commands.empty(); }
    int64_t GetStateId() const { return stateId_; }
    void SetMaxDepth(uint64_t depth);
    uint64_t GetMaxDepth() const { return maxDepth_; }
    size_t GetUndoDepth() const { return undo_.size(); }
    size_t GetRedoDepth() const { return redo_.size(); }
    // Undoes and drops the uncommitted changes.
    void Rollback();
    // Rolls back and drops every undo and redo step; the state id stays.
    void Clear();

    void RegisterObject(UndoableObject* object);
    UndoableObject* FirstObject() const;
    // Teardown: clears the history, then destroys every object still registered.
    void DestroyAll();

private:
    UserData* CommitStep(std::unique_ptr<UserData> userData);
    void DropRedo();

    std::deque<ChangeList> undo_;  // newest last
    std::deque<ChangeList> redo_;  // most recently undone first
    ChangeList current_;
    int64_t stateId_ = 0;
    int64_t idCounter_ = 1;
    uint64_t maxDepth_ = UINT64_MAX;
    IntrusiveListHead objects_;
};

// Creates a model object as recorded commands: undoing the step discards it, redoing revives it.
// T's constructor takes the History* first.
template <class T, class... Args>
T* Create(History& history, Args&&... args) {
    using Transition = UndoableObject::StatusChange::Transition;
    auto* discard = static_cast<UndoableObject::StatusChange*>(
        history.RecordChange(std::make_unique<UndoableObject::StatusChange>(nullptr, Transition::None)));
    T* object = new T(&history, std::forward<Args>(args)...);
    history.RegisterObject(object);
    discard->Set(object, Transition::Discard);
    history.RecordChange(std::make_unique<UndoableObject::StatusChange>(object, Transition::Activate));
    return object;
}

template <class T>
void OwningRefProperty<T>::Release() {
    UndoableObject* former = GetObject();
    if (!former)
        return;
    Set(nullptr);
    former->Remove();
}

}  // namespace lorimo::undoable
