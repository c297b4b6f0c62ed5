#pragma once

// Subscribers of an observable object without the observable owning them: the subscriber keeps
// the Observer (the only strong reference), the observable keeps a WeakRef to it. When the
// subscriber drops its Observer the subscription ends; its entry stays in the list and is skipped.

#include <functional>
#include <memory>
#include <vector>

namespace lorimo::shell {

template <typename Observed>
class Observer {
public:
    explicit Observer(std::function<void(Observed&)> block) : block_(std::move(block)) {}
    void operator()(Observed& observed) const {
        if (block_) block_(observed);
    }

private:
    std::function<void(Observed&)> block_;
};

template <typename Object>
class WeakRef {
public:
    explicit WeakRef(const std::shared_ptr<Object>& object = nullptr) : ref_(object) {}
    // The object, or null once it is gone.
    std::shared_ptr<Object> ref() const { return ref_.lock(); }

private:
    std::weak_ptr<Object> ref_;
};

template <typename Observed>
using ObserverList = std::vector<WeakRef<Observer<Observed>>>;

// Appends a subscription to the list; the caller keeps the returned Observer.
template <typename Observed>
[[nodiscard]] std::shared_ptr<Observer<Observed>> subscribe(ObserverList<Observed>& observers,
                                                            std::function<void(Observed&)> block) {
    auto observer = std::make_shared<Observer<Observed>>(std::move(block));
    observers.emplace_back(observer);
    return observer;
}

// Calls every observer that still exists, in list order, over the list as it was when called.
template <typename Observed>
void notifyObservers(const ObserverList<Observed>& observers, Observed& observed) {
    const ObserverList<Observed> snapshot = observers;
    for (const auto& entry : snapshot)
        if (auto observer = entry.ref()) (*observer)(observed);
}

}  // namespace lorimo::shell
