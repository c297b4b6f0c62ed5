#pragma once
// An id-keyed list of one-argument callbacks. Callbacks added or removed while the list is
// notifying take effect when the notification ends; a removal made during a notification also
// keeps the removed callback from being called later in it. Main thread only.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/ObjectId.h"

namespace lorimo::render {

template <class Arg>
class CallbackList {
public:
    using Callback = std::function<void(Arg)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // The id of the callback; an empty callback is not stored, but still gets an id.
    ObjectId Add(Callback callback) {
        if (!counter_.IsValid()) counter_ = ObjectId(NextObjectId().low, 1);
        const ObjectId id = counter_;
        counter_.high += 1;
        if (callback) (notifying_ ? pendingAdditions_ : entries_).push_back({id, std::move(callback)});
        return id;
    }

    // No id, or an id that is not in the list, does nothing.
    void Remove(ObjectId id) {
        if (!id.IsValid()) return;
        if (notifying_) {
            pendingRemovals_.push_back(id);
            return;
        }
        RemoveNow(id);
    }

    void Notify(Arg value) {
        if (notifying_) return;  // a nested notification would call entries twice
        notifying_ = true;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (IsPendingRemoval(entries_[i].first)) continue;
            // A copy: the callback may add to the pending lists, never to the entries.
            Callback callback = entries_[i].second;
            callback(value);
        }
        for (auto& entry : pendingAdditions_) entries_.push_back(std::move(entry));
        pendingAdditions_.clear();
        for (ObjectId id : pendingRemovals_) RemoveNow(id);
        pendingRemovals_.clear();
        notifying_ = false;
    }

    // Destroys every entry, last to first.
    void Clear() {
        while (!entries_.empty()) entries_.pop_back();
        pendingAdditions_.clear();
        pendingRemovals_.clear();
    }

    size_t Size() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    bool IsNotifying() const { return notifying_; }

private:
    bool IsPendingRemoval(ObjectId id) const {
        return std::find(pendingRemovals_.begin(), pendingRemovals_.end(), id) != pendingRemovals_.end();
    }
    void RemoveNow(ObjectId id) {
        auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == id; });
        if (found == entries_.end()) return;
        if (found != entries_.end() - 1) std::swap(*found, entries_.back());
        entries_.pop_back();
    }

    ObjectId counter_;
    std::vector<std::pair<ObjectId, Callback>> entries_;
    bool notifying_ = false;
    std::vector<std::pair<ObjectId, Callback>> pendingAdditions_;
    std::vector<ObjectId> pendingRemovals_;
};

}  // namespace lorimo::render
