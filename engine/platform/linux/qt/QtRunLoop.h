#pragma once
// The engine's run loop inside a Qt event loop: time-outs on a single-shot timer, animation
// frames on the ticks of a frame timer (60 Hz, the role a display link plays elsewhere), both
// delivered on the Qt main thread. SetTimeout may be called from any thread.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

#include "engine/runtime/RunLoop.h"

namespace lorimo::platform {

// Ticks at 60 Hz on the monotonic clock while started; what a tick does is its owner's.
class FrameTimer final : public QObject {
public:
    static constexpr double kIntervalMs = 1000.0 / 60.0;

    explicit FrameTimer(QObject* parent = nullptr);
    ~FrameTimer() override;
    void Start();
    void Stop();
    bool IsRunning() const { return running_; }
    std::function<void()> onTick;

private:
    void ScheduleNext();
    QTimer timer_;
    bool running_ = false;
    double origin_ = 0;
    int64_t ticks_ = 0;
};

class QtRunLoop final : public QObject, public IRunLoop {
public:
    QtRunLoop();
    ~QtRunLoop() override;

    void SetDelegate(RunLoopDelegate* delegate) override { delegate_ = delegate; }
    void SetTimeout(uint32_t milliseconds) override;
    void RequestAnimationFrame() override;
    void CancelAnimationFrame() override;
    void CancelAllRequests() override;

    // The frame timer whose ticks deliver animation frames (the engine window's); null detaches.
    void SetFrameTimer(FrameTimer* timer);
    FrameTimer* GetFrameTimer() const { return frameTimer_; }
    bool IsFramePending() const { return framePending_; }

private:
    void OnTick();
    RunLoopDelegate* delegate_ = nullptr;
    QTimer timeout_;
    FrameTimer* frameTimer_ = nullptr;
    bool framePending_ = false;
};

}  // namespace lorimo::platform
