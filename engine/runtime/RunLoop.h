#pragma once
// How the platform wakes the engine: one-shot time-outs and animation frames, both delivered on
// the main thread to the run loop's delegate (the engine scheduler).

#include <cstdint>

namespace lorimo {

class RunLoopDelegate {
public:
    virtual void OnTimeout() = 0;
    virtual void OnAnimationFrame() = 0;

protected:
    ~RunLoopDelegate() = default;
};

namespace platform {

class IRunLoop {
public:
    virtual void SetDelegate(RunLoopDelegate* delegate) = 0;
    // Safe from any thread. A newer request replaces the pending one.
    virtual void SetTimeout(uint32_t milliseconds) = 0;
    virtual void RequestAnimationFrame() = 0;
    virtual void CancelAnimationFrame() = 0;
    virtual void CancelAllRequests() = 0;

protected:
    ~IRunLoop() = default;
};

}  // namespace platform
}  // namespace lorimo
