#pragma once

// A list of observers held weakly: an observer that has been released drops out and is never called.
// The order in which observers are called is not defined.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lorimo::ui {

template <typename Delegate>
class MulticastDelegate {
public:
    void add(const std::shared_ptr<Delegate>& delegate) {
        prune();
        if (!contains(delegate.get())) delegates_.push_back(delegate);
    }
    void remove(const Delegate* delegate) {
        std::erase_if(delegates_, [&](const std::weak_ptr<Delegate>& d) {
            auto locked = d.lock();
            return !locked || locked.get() == delegate;
        });
    }
    // Calls every observer that still exists.
    void invoke(const std::function<void(Delegate&)>& call) {
        prune();
        const auto snapshot = delegates_;  // an observer may add or remove others while called
        for (const auto& weak : snapshot)
            if (auto delegate = weak.lock()) call(*delegate);
    }
    bool isEmpty() { prune(); return delegates_.empty(); }
    std::size_t count() { prune(); return delegates_.size(); }

private:
    bool contains(const Delegate* delegate) const {
        return std::any_of(delegates_.begin(), delegates_.end(),
                           [&](const std::weak_ptr<Delegate>& d) { return d.lock().get() == delegate; });
    }
    void prune() {
        std::erase_if(delegates_, [](const std::weak_ptr<Delegate>& d) { return d.expired(); });
    }
    std::vector<std::weak_ptr<Delegate>> delegates_;
};

}  // namespace lorimo::ui
