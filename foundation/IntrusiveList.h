#pragma once
// Circular doubly linked lists whose links live inside the listed objects.
//
// A list head is a hook of the same type; an unlinked hook points at itself. Nothing here
// allocates. A listed object leaves its list when it is destroyed, because the hook's destructor
// unlinks it.

#include <cstddef>
#include <memory>
#include <mutex>

#include "foundation/Spinlock.h"

namespace lorimo {

struct IntrusiveListHook {
    IntrusiveListHook* next;
    IntrusiveListHook* prev;

    IntrusiveListHook() { Init(); }
    ~IntrusiveListHook() { Unlink(); }

    IntrusiveListHook(const IntrusiveListHook&) = delete;
    IntrusiveListHook& operator=(const IntrusiveListHook&) = delete;

    // Takes the source's place in its ring; the source ends up unlinked.
    IntrusiveListHook(IntrusiveListHook&& source) noexcept { TakePlaceOf(source); }

    IntrusiveListHook& operator=(IntrusiveListHook&& source) noexcept {
        if (&source == this) return *this;
        Unlink();
        TakePlaceOf(source);
        return *this;
    }

    void Init() {
        next = this;
        prev = this;
    }

    bool IsLinked() const { return next != this; }

    // Joins the neighbours and returns the former next; an unlinked hook returns itself.
    IntrusiveListHook* Unlink() {
        if (!IsLinked()) return this;
        IntrusiveListHook* formerNext = next;
        prev->next = next;
        next->prev = prev;
        Init();
        return formerNext;
    }

    // Moves `hook` out of its current ring and links it just before `position` (before a list
    // head: at the tail). Returns the hook's new prev.
    static IntrusiveListHook* InsertBefore(IntrusiveListHook* hook, IntrusiveListHook* position) {
        hook->Unlink();
        IntrusiveListHook* before = position->prev;
        LinkAfter(before, hook);
        LinkAfter(hook, position);
        return hook->prev;
    }

    // Sets only a->next and b->prev; a building block for splicing chains.
    static void LinkAfter(IntrusiveListHook* a, IntrusiveListHook* b) {
        a->next = b;
        b->prev = a;
    }

    // For a list head: unlinks every element from the tail forward, leaving each element and the
    // head self-linked.
    void UnlinkAll() {
        while (IsLinked()) prev->Unlink();
    }

private:
    void TakePlaceOf(IntrusiveListHook& source) {
        if (!source.IsLinked()) {
            Init();
            return;
        }
        next = source.next;
        prev = source.prev;
        prev->next = this;
        next->prev = this;
        source.Init();
    }
};

// A list head that, when destroyed, leaves its remaining elements unlinked rather than in a
// ring without a head.
struct IntrusiveListHead : IntrusiveListHook {
    IntrusiveListHead() = default;
    IntrusiveListHead(IntrusiveListHead&&) noexcept = default;
    IntrusiveListHead& operator=(IntrusiveListHead&&) noexcept = default;
    ~IntrusiveListHead() { UnlinkAll(); }
};

// The element that embeds `hook` at byte offset `hookOffset`.
template <class T>
T* ListElement(IntrusiveListHook* hook, size_t hookOffset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(hook) - hookOffset);
}

template <class T>
IntrusiveListHook* ListHook(T* element, size_t hookOffset) {
    return reinterpret_cast<IntrusiveListHook*>(reinterpret_cast<char*>(element) + hookOffset);
}

// Byte offset of a hook member, also for classes with virtual functions (which are not standard
// layout; the compiler supports offsetof on them as long as there are no virtual bases).
#define LORIMO_HOOK_OFFSET(Type, member)                                                            \
    ([]() -> size_t {                                                                               \
        _Pragma("GCC diagnostic push")                                                              \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(Type, member); \
        _Pragma("GCC diagnostic pop")                                                               \
    }())

// A list shared between threads: every operation runs with the list's spin lock held. The list
// does not own its elements in the usual sense: an element pushed in stays alive until whoever
// pops it deletes it, and the list deletes what remains when it is destroyed. T must be deleted
// through its (virtual) destructor, which must not take this list's lock.
template <class T>
class SpinlockedList {
public:
    explicit SpinlockedList(size_t hookOffset) : hookOffset_(hookOffset) {}
    SpinlockedList(const SpinlockedList&) = delete;
    SpinlockedList& operator=(const SpinlockedList&) = delete;

    ~SpinlockedList() {
        DeleteAll();
        // Whatever an element destructor left behind is unlinked without the lock.
        head_.UnlinkAll();
        head_.Unlink();
    }

    // Appends at the tail (moving the element from any other list), unless it already is the
    // last element of this list. The caller's pointer is cleared.
    void PushBack(std::unique_ptr<T>& element) {
        T* raw = element.release();
        if (!raw) return;
        IntrusiveListHook* hook = ListHook(raw, hookOffset_);
        std::lock_guard<Spinlock> guard(lock_);
        if (head_.prev == hook) return;
        IntrusiveListHook::InsertBefore(hook, &head_);
    }
    void PushBack(std::unique_ptr<T>&& element) { PushBack(element); }

    // The first element, unlinked, or null when the list is empty.
    std::unique_ptr<T> PopFront() {
        std::lock_guard<Spinlock> guard(lock_);
        if (!head_.IsLinked()) return nullptr;
        IntrusiveListHook* first = head_.next;
        first->Unlink();
        return std::unique_ptr<T>(ListElement<T>(first, hookOffset_));
    }

    bool IsEmpty() {
        std::lock_guard<Spinlock> guard(lock_);
        return !head_.IsLinked();
    }

    size_t Count() {
        std::lock_guard<Spinlock> guard(lock_);
        size_t n = 0;
        for (IntrusiveListHook* h = head_.next; h != &head_; h = h->next) ++n;
        return n;
    }

    void DeleteAll() {
        std::lock_guard<Spinlock> guard(lock_);
        while (head_.IsLinked()) {
            IntrusiveListHook* first = head_.next;
            T* element = ListElement<T>(first, hookOffset_);
            delete element;  // its hook's destructor unlinks it
        }
    }

    // The lock and head, for owners that walk the list themselves (hold the lock while walking).
    Spinlock& GetLock() { return lock_; }
    IntrusiveListHook& Head() { return head_; }
    size_t HookOffset() const { return hookOffset_; }

private:
    IntrusiveListHook head_;
    size_t hookOffset_;
    Spinlock lock_;
};

}  // namespace lorimo
