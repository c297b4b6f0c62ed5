#include "engine/platform/linux/qt/QtRunLoop.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"

namespace lorimo::platform {

FrameTimer::FrameTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (!running_) return;
        ScheduleNext();
        if (onTick) onTick();
    });
}

FrameTimer::~FrameTimer() { Stop(); }

void FrameTimer::Start() {
    if (running_) return;
    running_ = true;
    origin_ = GetMonotonicTimeMs();
    ticks_ = 0;
    ScheduleNext();
}

void FrameTimer::Stop() {
    running_ = false;
    timer_.stop();
}

void FrameTimer::ScheduleNext() {
    // Ticks sit on a fixed 60 Hz grid, so that late ticks do not drift the rhythm; a tick more
    // than one interval late skips ahead instead of bursting.
    const double now = GetMonotonicTimeMs();
    const int64_t due = int64_t(std::floor((now - origin_) / kIntervalMs)) + 1;
    ticks_ = due > ticks_ ? due : ticks_ + 1;
    const double wait = origin_ + double(ticks_) * kIntervalMs - now;
    timer_.start(int(std::max(0.0, std::ceil(wait))));
}

QtRunLoop::QtRunLoop() {
    timeout_.setSingleShot(true);
    QObject::connect(&timeout_, &QTimer::timeout, this, [this] {
        if (delegate_) delegate_->OnTimeout();
    });
}

QtRunLoop::~QtRunLoop() { SetFrameTimer(nullptr); }

void QtRunLoop::SetTimeout(uint32_t milliseconds) {
    // Timers belong to the main thread; other threads hand the request over.
    QMetaObject::invokeMethod(
        this, [this, milliseconds] { timeout_.start(int(std::min<uint32_t>(milliseconds, 1u << 30))); },
        Qt::AutoConnection);
}

void QtRunLoop::RequestAnimationFrame() {
    framePending_ = true;
    if (frameTimer_) frameTimer_->Start();
}

void QtRunLoop::CancelAnimationFrame() {
    framePending_ = false;
    if (frameTimer_) frameTimer_->Stop();
}

void QtRunLoop::CancelAllRequests() {
    CancelAnimationFrame();
    timeout_.stop();
}

void QtRunLoop::SetFrameTimer(FrameTimer* timer) {
    if (frameTimer_ == timer) return;
    if (frameTimer_) frameTimer_->onTick = nullptr;
    frameTimer_ = timer;
    if (frameTimer_) {
        frameTimer_->onTick = [this] { OnTick(); };
        if (framePending_) frameTimer_->Start();
    }
}

void QtRunLoop::OnTick() {
    if (framePending_) {
        framePending_ = false;
        if (delegate_) delegate_->OnAnimationFrame();
    }
    // Nobody asked for another frame (also during the one just run): the beat stops until the
    // next request, rather than waking the process 60 times a second for nothing.
    if (!framePending_ && frameTimer_) frameTimer_->Stop();
}

}  // namespace lorimo::platform
