#pragma once
// A run loop that records what the engine asks of it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/runtime/RunLoop.h"

namespace lorimo::test {

class FakeRunLoop final : public platform::IRunLoop {
public:
    void SetDelegate(RunLoopDelegate* d) override { delegate = d; }
    void SetTimeout(uint32_t ms) override {
        std::lock_guard<std::mutex> guard(mutex);
        timeouts.push_back(ms);
    }
    void RequestAnimationFrame() override { ++frameRequests; }
    void CancelAnimationFrame() override { ++frameCancels; }
    void CancelAllRequests() override { ++cancelAll; }

    std::vector<uint32_t> Timeouts() {
        std::lock_guard<std::mutex> guard(mutex);
        return timeouts;
    }

    RunLoopDelegate* delegate = nullptr;
    std::mutex mutex;
    std::vector<uint32_t> timeouts;
    int frameRequests = 0;
    int frameCancels = 0;
    int cancelAll = 0;
};

}  // namespace lorimo::test
