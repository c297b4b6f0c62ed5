#pragma once
// A one-word busy-wait lock for short critical sections (a single list operation).

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lorimo {

class Spinlock {
public:
    // 1: free, 0: taken.
    using LockState = uint32_t;

    Spinlock() = default;
    Spinlock(const Spinlock&) = delete;
    Spinlock& operator=(const Spinlock&) = delete;

    void Lock() {
        while (state_.exchange(0, std::memory_order_acquire) == 0) {
            do {
                Pause();
            } while (state_.load(std::memory_order_relaxed) == 0);
        }
    }

    void Unlock() { state_.store(1, std::memory_order_release); }

    // Lockable names, so that std::lock_guard and std::scoped_lock work with it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::atomic<LockState> state_{1};
};

}  // namespace lorimo
