#include "foundation/Undoable.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Log.h"

namespace lorimo::undoable {

namespace {
RefPropertyBase* RefFromHook(IntrusiveListHook* hook) {
    // The hook is the first member of RefNode, which is standard layout.
    return static_cast<RefPropertyBase*>(reinterpret_cast<RefNode*>(hook));
}

UndoableObject* ObjectFromHook(IntrusiveListHook* hook) {
    return static_cast<UndoableObject*>(reinterpret_cast<ObjectNode*>(hook));
}

// Sets the notifying flag for the length of one notification and restores it afterwards.
class NotifyingScope {
public:
    explicit NotifyingScope(bool& flag) : flag_(flag), former_(flag) { flag_ = true; }
    ~NotifyingScope() { flag_ = former_; }

private:
    bool& flag_;
    bool former_;
};
}  // namespace

// ---- containers and properties ----

void LifecycledContainer::NotifyAttachedTree() {
    OnAttached();
    for (LifecycledContainer* child = firstChild_; child; child = child->nextSibling_)
        child->NotifyAttachedTree();
}

void LifecycledContainer::NotifyDetachedTree() {
    for (LifecycledContainer* child = lastChild_; child; child = child->prevSibling_)
        child->NotifyDetachedTree();
    OnDetached();
}

Property::Property(LifecycledContainer* owner) : owner_(owner) {
    if (owner->lastProperty_)
        owner->lastProperty_->next_ = this;
    else
        owner->firstProperty_ = this;
    owner->lastProperty_ = this;
}

void Property::NotifyChanged() {
    NotifyingScope scope(owner_->notifying_);
    owner_->OnPropertyChanged(this);
}

void Property::NotifyListEvent(int kind, ListNodeBase* node) {
    NotifyingScope scope(owner_->notifying_);
    switch (kind) {
    case kChanged:
        owner_->OnPropertyChanged(this);
        break;
    case kInserted:
        owner_->OnInserted(this, node);
        break;
    case kRemoved:
        owner_->OnRemoved(this, node);
        break;
    case kMoved:
        owner_->OnMoved(this, node);
        break;
    default:
        break;
    }
}

// ---- references ----

RefPropertyBase::~RefPropertyBase() {
    if (target && target->owningProperty == this)
        target->owningProperty = nullptr;
    // The ring hook unlinks itself.
}

UndoableObject* RefPropertyBase::GetObject() const {
    return target ? UndoableObject::FromReferable(target) : nullptr;
}

void RefPropertyBase::Set(UndoableObject* object) {
    Referable* wanted = object;
    if (wanted == target)
        return;
    owner_->Execute(std::make_unique<Change>(this, wanted));
}

void RefPropertyBase::Attach(UndoableObject* object) {
    Point(object);
}

void RefPropertyBase::Point(Referable* wanted) {
    if (owning_ && target && target->owningProperty == this)
        target->owningProperty = nullptr;
    if (wanted) {
        IntrusiveListHook::InsertBefore(&refHook, &wanted->referrers);
        target = wanted;
        if (owning_ && !wanted->owningProperty)
            wanted->owningProperty = this;
    } else {
        refHook.Unlink();
        target = nullptr;
    }
}

void RefPropertyBase::Change::Apply(bool) {
    Referable* former = property_->target;
    property_->Point(target_);
    target_ = former;
    property_->NotifyChanged();
}

void RefPropertyBase::Release() {
    if (target)
        Set(nullptr);
}

// ---- lists ----

ListNodeBase::ListNodeBase(ListNodeOwner* owner) : owner_(owner) {
    if (!owner)
        return;
    if (owner->lastNode)
        owner->lastNode->ownerNext_ = this;
    else
        owner->firstNode = this;
    owner->lastNode = this;
}

ListNodeBase::~ListNodeBase() {
    list_ = nullptr;
    // The hook unlinks itself from whatever list still holds it.
}

void ListNodeBase::Unlink() {
    if (!list_)
        return;
    list_->GetOwner()->Execute(std::make_unique<Relink>(this, &hook, nullptr));
}

void ListNodeBase::Relink::Apply(bool) {
    ListPropertyBase* former = node_->list_;
    if (list_ == former && position_ == &node_->hook)
        return;
    IntrusiveListHook* formerNext = node_->hook.next;  // the node itself when it was in no list
    node_->hook.Unlink();
    if (position_ != &node_->hook)
        IntrusiveListHook::InsertBefore(&node_->hook, position_);
    node_->list_ = list_;
    ListPropertyBase* now = list_;
    list_ = former;
    position_ = formerNext;

    if (former)
        former->NotifyChanged();
    if (now && now != former)
        now->NotifyChanged();
    if (former == now) {
        if (now)
            now->NotifyListEvent(Property::kMoved, node_);
    } else {
        if (former)
            former->NotifyListEvent(Property::kRemoved, node_);
        if (now)
            now->NotifyListEvent(Property::kInserted, node_);
    }
}

ListPropertyBase::~ListPropertyBase() {
    // Leave no node pointing at a list that is gone.
    while (head_.hook.IsLinked()) {
        ListNodeBase* node = ListNodeBase::FromHook(head_.hook.next);
        node->hook.Unlink();
        node->list_ = nullptr;
    }
}

size_t ListPropertyBase::Size() const {
    size_t count = 0;
    for (const IntrusiveListHook* h = head_.hook.next; h != &head_.hook; h = h->next)
        ++count;
    return count;
}

ListNodeBase* ListPropertyBase::FirstNode() const {
    return IsEmpty() ? nullptr : ListNodeBase::FromHook(head_.hook.next);
}

ListNodeBase* ListPropertyBase::NextNode(ListNodeBase* node) const {
    return node->hook.next == &head_.hook ? nullptr : ListNodeBase::FromHook(node->hook.next);
}

ListNodeBase* ListPropertyBase::NodeAt(size_t index) const {
    ListNodeBase* node = FirstNode();
    for (; node && index > 0; --index)
        node = NextNode(node);
    return node;
}

std::vector<ListNodeBase*> ListPropertyBase::Nodes() const {
    std::vector<ListNodeBase*> nodes;
    for (ListNodeBase* node = FirstNode(); node; node = NextNode(node))
        nodes.push_back(node);
    return nodes;
}

void ListPropertyBase::InsertNode(ListNodeBase* node, size_t index) {
    ListNodeBase* at = NodeAt(index);
    IntrusiveListHook* position = at ? &at->hook : &head_.hook;
    owner_->Execute(std::make_unique<ListNodeBase::Relink>(node, position, this));
}

void ReplaceAll::Apply(bool undo) {
    // Empty the list in either direction, so that it holds exactly the stored nodes afterwards.
    while (list_->head_.hook.IsLinked()) {
        ListNodeBase* node = ListNodeBase::FromHook(list_->head_.hook.next);
        node->hook.Unlink();
        node->list_ = nullptr;
    }
    if (undo) {
        for (ListNodeBase* node : nodes_) {
            IntrusiveListHook::InsertBefore(&node->hook, &list_->head_.hook);
            node->list_ = list_;
        }
    }
    list_->NotifyChanged();
}

// ---- fragments ----

Fragment::Fragment(LifecycledContainer* owner) : LifecycledContainer(owner->status_), Property(owner) {
    prevSibling_ = owner->lastChild_;
    if (owner->lastChild_)
        owner->lastChild_->nextSibling_ = this;
    else
        owner->firstChild_ = this;
    owner->lastChild_ = this;
}

Fragment::~Fragment() {
    LifecycledContainer* owner = Property::owner_;
    if (prevSibling_)
        prevSibling_->nextSibling_ = nextSibling_;
    else
        owner->firstChild_ = nextSibling_;
    if (nextSibling_)
        nextSibling_->prevSibling_ = prevSibling_;
    else
        owner->lastChild_ = prevSibling_;
}

void Fragment::Execute(std::unique_ptr<Command> command) {
    Property::owner_->Execute(std::move(command));
}

void Fragment::OnPropertyChanged(Property*) {
    NotifyChanged();
}

void Fragment::ReleaseProperties() {
    for (Property* p = FirstProperty(); p; p = p->NextProperty())
        p->Release();
}

// ---- objects ----

UndoableObject::UndoableObject(History* history) : LifecycledContainer(&status_), history_(history) {}

UndoableObject::~UndoableObject() {
    // References that still point here would dangle: point them at nothing.
    while (referrers.IsLinked()) {
        RefPropertyBase* ref = RefFromHook(referrers.next);
        ref->refHook.Unlink();
        ref->target = nullptr;
    }
    owningProperty = nullptr;
}

void UndoableObject::Execute(std::unique_ptr<Command> command) {
    const bool mayChange = status_ == Status::Created || status_ == Status::Live || status_ == Status::Detached;
    if (IsNotifying() || !history_ || !mayChange)
        return;  // dropped unapplied
    history_->RecordChange(std::move(command));
}

void UndoableObject::Remove() {
    if (!history_ || status_ != Status::Live)
        return;
    history_->RecordChange(std::make_unique<StatusChange>(this, StatusChange::Transition::Deactivate));
    ReleaseReferences();
    history_->RecordChange(std::make_unique<StatusChange>(this, StatusChange::Transition::Discard));
}

void UndoableObject::ReleaseReferences() {
    for (ListNodeBase* node = firstNode; node; node = node->NextOwnedNode())
        node->Unlink();

    // Each referring property is asked once. One whose container refuses the change (it is
    // notifying, or not in a state that may change) keeps its target: asking again would never end.
    std::unordered_set<RefPropertyBase*> asked;
    for (;;) {
        RefPropertyBase* next = nullptr;
        for (IntrusiveListHook* h = referrers.next; h != &referrers; h = h->next) {
            RefPropertyBase* ref = RefFromHook(h);
            if (!asked.count(ref)) {
                next = ref;
                break;
            }
        }
        if (!next)
            break;
        asked.insert(next);
        next->Set(nullptr);
    }
    if (referrers.IsLinked())
        LogMessage(LOG_WARN, kLogChannel, "UndoableObject::ReleaseReferences: a referring property refused to let go");

    for (Property* p = FirstProperty(); p; p = p->NextProperty())
        p->Release();
}

void UndoableObject::Destroy() {
    history_ = nullptr;
    status_ = Status::Destroyed;
    delete this;
}

UndoableObject::StatusChange::~StatusChange() {
    if (transition_ == Transition::Revive && object_)
        object_->Destroy();
}

void UndoableObject::StatusChange::Apply(bool) {
    if (!object_)
        return;
    switch (transition_) {
    case Transition::None:
        break;
    case Transition::Revive:
        object_->status_ = Status::Created;
        transition_ = Transition::Discard;
        break;
    case Transition::Activate:
        object_->status_ = Status::Attaching;
        object_->NotifyAttachedTree();
        object_->status_ = Status::Live;
        transition_ = Transition::Deactivate;
        break;
    case Transition::Deactivate:
        object_->status_ = Status::Detaching;
        object_->NotifyDetachedTree();
        object_->status_ = Status::Detached;
        transition_ = Transition::Activate;
        break;
    case Transition::Discard:
        object_->status_ = Status::Discarded;
        transition_ = Transition::Revive;
        break;
    }
}

// ---- history ----

void ChangeList::ApplyReversed() {
    undo = !undo;
    std::reverse(commands.begin(), commands.end());
    for (auto& command : commands)
        command->Apply(undo);
}

History::~History() {
    DestroyAll();
}

Command* History::RecordChange(std::unique_ptr<Command> command) {
    command->Apply(current_.undo);
    current_.commands.push_back(std::move(command));
    return current_.commands.back().get();
}

UserData* History::CommitStep(std::unique_ptr<UserData> userData) {
    if (current_.commands.empty())
        return nullptr;
    current_.userData = std::move(userData);
    current_.id = stateId_;
    stateId_ = idCounter_++;
    undo_.push_back(std::move(current_));
    current_ = ChangeList();
    DropRedo();
    while (undo_.size() > maxDepth_)
        undo_.pop_front();
    return undo_.empty() ? nullptr : undo_.back().userData.get();
}

UserData* History::Undo() {
    if (undo_.empty() || !current_.commands.empty())
        return nullptr;
    ChangeList step = std::move(undo_.back());
    undo_.pop_back();
    step.ApplyReversed();
    std::swap(step.id, stateId_);
    redo_.push_front(std::move(step));
    return redo_.front().userData.get();
}

UserData* History::Redo() {
    if (redo_.empty() || !current_.commands.empty())
        return nullptr;
    ChangeList step = std::move(redo_.front());
    redo_.pop_front();
    step.ApplyReversed();
    std::swap(step.id, stateId_);
    undo_.push_back(std::move(step));
    return undo_.back().userData.get();
}

void History::DropRedo() {
    while (!redo_.empty())
        redo_.pop_back();
}

void History::SetMaxDepth(uint64_t depth) {
    maxDepth_ = depth;
    while (undo_.size() > maxDepth_)
        undo_.pop_front();
    while (redo_.size() > maxDepth_)
        redo_.pop_back();
}

void History::Rollback() {
    if (current_.commands.empty())
        return;
    const bool flag = current_.undo;
    current_.ApplyReversed();
    // Destroy the commands newest first, as a step would be.
    while (!current_.commands.empty())
        current_.commands.pop_back();
    current_.undo = flag;
}

void History::Clear() {
    Rollback();
    DropRedo();
    while (!undo_.empty())
        undo_.pop_back();
}

void History::RegisterObject(UndoableObject* object) {
    IntrusiveListHook::InsertBefore(&object->objectHook, &objects_);
}

UndoableObject* History::FirstObject() const {
    return objects_.IsLinked() ? ObjectFromHook(objects_.next) : nullptr;
}

void History::DestroyAll() {
    Clear();
    while (objects_.IsLinked())
        ObjectFromHook(objects_.next)->Destroy();
}

}  // namespace lorimo::undoable
