#pragma once

// A flag that several threads test and set: compareAndSet changes it only from the expected value
// and says whether it did, so exactly one of several threads racing to claim a job wins.

#include <atomic>

namespace lorimo::shell {

class AtomicBoolGuard {
public:
    AtomicBoolGuard() = default;
    AtomicBoolGuard(const AtomicBoolGuard&) = delete;
    AtomicBoolGuard& operator=(const AtomicBoolGuard&) = delete;

    void setValue(bool value) { value_.store(value, std::memory_order_seq_cst); }
    // Stores newValue when the flag holds expected; true when it did.
    bool compareAndSet(bool expected, bool newValue) {
        return value_.compare_exchange_strong(expected, newValue, std::memory_order_seq_cst);
    }
    bool value() const { return value_.load(std::memory_order_seq_cst); }

private:
    std::atomic<bool> value_{false};
};

}  // namespace lorimo::shell
