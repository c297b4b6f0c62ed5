#pragma once
// The engine's run loop on Linux: poll over a timerfd for one-shot time-outs, a second timerfd
// that paces animation frames at 60 Hz, and an eventfd through which other threads wake it.
// A program without another event loop calls Run (or RunOnce); an application with its own loop
// watches the three descriptors and calls Dispatch when one is readable.

#include <atomic>
#include <cstdint>

#include "engine/runtime/RunLoop.h"

namespace lorimo::platform {

class LinuxRunLoop final : public IRunLoop {
public:
    static constexpr int64_t kFrameIntervalNs = 1000000000LL / 60;

    LinuxRunLoop();
    ~LinuxRunLoop();
    LinuxRunLoop(const LinuxRunLoop&) = delete;
    LinuxRunLoop& operator=(const LinuxRunLoop&) = delete;

    // False when the descriptors could not be created (then nothing ever fires).
    bool IsValid() const { return timeoutFd_ >= 0 && frameFd_ >= 0 && wakeFd_ >= 0; }

    void SetDelegate(RunLoopDelegate* delegate) override { delegate_ = delegate; }
    // Any thread; the newest request replaces the pending one; 0 fires at once.
    void SetTimeout(uint32_t milliseconds) override;
    void RequestAnimationFrame() override;
    void CancelAnimationFrame() override;
    void CancelAllRequests() override;

    // Any thread: makes a waiting RunOnce return.
    void Wake();
    // Any thread: makes Run return after the current turn.
    void Quit();

    // Waits up to maxWaitMs (-1: without limit) for a time-out, a frame or a wake-up and
    // delivers what is ready. Returns the number of delegate calls.
    int RunOnce(int maxWaitMs);
    void Run();
    // Delivers whatever is ready without waiting.
    int Dispatch() { return RunOnce(0); }

    int GetTimeoutFd() const { return timeoutFd_; }
    int GetFrameFd() const { return frameFd_; }
    int GetWakeFd() const { return wakeFd_; }

private:
    void ArmFrameTimer();
    void DisarmFrameTimer();

    int timeoutFd_ = -1;
    int frameFd_ = -1;
    int wakeFd_ = -1;
    RunLoopDelegate* delegate_ = nullptr;
    bool frameRequested_ = false;
    bool frameTimerArmed_ = false;
    int64_t lastFrameNs_ = 0;
    std::atomic<bool> quit_{false};
};

}  // namespace lorimo::platform
