#pragma once
// Observable values: a Signal holds a current value and an ordered list of owned observers that
// it calls when the value changes. Observer ids come from the process-wide sequence number, so an
// id names one registration across every signal. Main thread only, like the sequence number.
//
// An observer may remove itself (or others) while being notified: notification walks the list by
// index and re-checks its length, and a removed observer lives until the notification is over (the
// entry swapped into the removed one's place may be skipped for that one notification).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/SequenceNumber.h"

namespace lorimo {

template <class T>
class Observer {
public:
    virtual void Notify(const T& value) = 0;
    virtual ~Observer() = default;
};

// An observer that calls a callable with the new value.
template <class T, class F>
class StaticObserver final : public Observer<T> {
public:
    explicit StaticObserver(F function) : function_(std::move(function)) {}
    void Notify(const T& value) override { function_(value); }

private:
    F function_;
};

template <class T>
class Signal {
public:
    Signal() : value_() {}
    explicit Signal(T value) : value_(std::move(value)) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // The observers go last registered first.
    virtual ~Signal() { Clear(); }

    const T& Get() const { return value_; }

    // Stores a value that differs from the current one and notifies every observer in
    // registration order; an equal value does nothing. Returns whether the value changed.
    bool Set(const T& value) {
        if (value_ == value) return false;
        value_ = value;
        Notify();
        return true;
    }

    // Calls every observer with the current value.
    void Notify() {
        ++notifying_;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Observer<T>* observer = entries_[i].second.get();
            observer->Notify(value_);
        }
        if (--notifying_ == 0) removedWhileNotifying_.clear();
    }

    // Keeps the observer under a fresh id and returns the id; with notifyNow it is told the
    // current value at once. A null observer is refused with id 0.
    int32_t AddObserver(std::unique_ptr<Observer<T>> observer, bool notifyNow = false) {
        if (!observer) return 0;
        const int32_t id = NextSequenceNumber();
        for (const auto& entry : entries_) {
            if (entry.first == id) return id;
        }
        entries_.emplace_back(id, std::move(observer));
        if (notifyNow) entries_.back().second->Notify(value_);
        return id;
    }

    // Wraps a callable taking the value in a StaticObserver.
    template <class F>
    int32_t Observe(F function, bool notifyNow = false) {
        return AddObserver(std::make_unique<StaticObserver<T, F>>(std::move(function)), notifyNow);
    }

    // Removes and destroys the observer of that id (its entry takes the last one's place); false
    // for an unknown id.
    bool RemoveObserver(int32_t id) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first != id) continue;
            std::unique_ptr<Observer<T>> removed = std::move(entries_[i].second);
            std::swap(entries_[i], entries_.back());
            entries_.pop_back();
            // An observer removed from inside a notification may be the one running: it is
            // destroyed once the notification is over.
            if (notifying_ > 0) removedWhileNotifying_.push_back(std::move(removed));
            return true;
        }
        return false;
    }

    size_t GetObserverCount() const { return entries_.size(); }

    // Destroys every observer, the last registered first.
    void Clear() {
        while (!entries_.empty()) {
            std::unique_ptr<Observer<T>> last = std::move(entries_.back().second);
            entries_.pop_back();
        }
    }

private:
    T value_;
    std::vector<std::pair<int32_t, std::unique_ptr<Observer<T>>>> entries_;
    std::vector<std::unique_ptr<Observer<T>>> removedWhileNotifying_;
    int notifying_ = 0;
};

// A signal that follows a source signal through a mapping: it starts at the mapping of the
// source's value and takes the mapping of every value the source announces (its own observers
// hear only of changes). The source must outlive it; it unregisters from the source when
// destroyed.
template <class To, class From>
class MappedSignal final : public Signal<To> {
public:
    using Mapping = std::function<To(const From&)>;

    MappedSignal(Signal<From>& source, Mapping mapping)
        : Signal<To>(mapping(source.Get())), source_(source), mapping_(std::move(mapping)) {
        observerId_ = source_.Observe([this](const From& value) { this->Set(mapping_(value)); });
    }
    ~MappedSignal() override { source_.RemoveObserver(observerId_); }

private:
    Signal<From>& source_;
    Mapping mapping_;
    int32_t observerId_ = 0;
};

}  // namespace lorimo
