#include "engine/platform/linux/LinuxRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "foundation/Log.h"

namespace lorimo::platform {

namespace {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

timespec ToTimespec(int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return ts;
}

void Arm(int fd, int64_t firstNs, int64_t intervalNs) {
    itimerspec spec{};
    spec.it_value = ToTimespec(firstNs);
    spec.it_interval = ToTimespec(intervalNs);
    timerfd_settime(fd, 0, &spec, nullptr);
}

// Reads the counter so the descriptor stops being readable; false when nothing was pending.
bool Drain(int fd) {
    uint64_t count = 0;
    return read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

}  // namespace

LinuxRunLoop::LinuxRunLoop() {
    timeoutFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    frameFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!IsValid()) LogFormat(LOG_ERROR, "LinuxRunLoop::LinuxRunLoop: cannot create descriptors: %s", std::strerror(errno));
}

LinuxRunLoop::~LinuxRunLoop() {
    for (int fd : {timeoutFd_, frameFd_, wakeFd_}) {
        if (fd >= 0) close(fd);
    }
}

void LinuxRunLoop::SetTimeout(uint32_t milliseconds) {
    if (timeoutFd_ < 0) return;
    // An all-zero value would disarm the timer, so "at once" is one nanosecond.
    const int64_t ns = milliseconds == 0 ? 1 : static_cast<int64_t>(milliseconds) * 1000000LL;
    Arm(timeoutFd_, ns, 0);
}

void LinuxRunLoop::RequestAnimationFrame() {
    frameRequested_ = true;
    if (!frameTimerArmed_) ArmFrameTimer();
}

void LinuxRunLoop::ArmFrameTimer() {
    if (frameFd_ < 0) return;
    // The first frame comes one interval after the previous one (at once after a pause), then
    // the timer keeps the 60 Hz beat while frames are requested.
    int64_t first = lastFrameNs_ + kFrameIntervalNs - MonotonicNs();
    if (first < 1) first = 1;
    Arm(frameFd_, first, kFrameIntervalNs);
    frameTimerArmed_ = true;
}

void LinuxRunLoop::DisarmFrameTimer() {
    if (frameFd_ >= 0) Arm(frameFd_, 0, 0);
    frameTimerArmed_ = false;
}

void LinuxRunLoop::CancelAnimationFrame() {
    frameRequested_ = false;
    DisarmFrameTimer();
}

void LinuxRunLoop::CancelAllRequests() {
    CancelAnimationFrame();
    if (timeoutFd_ >= 0) Arm(timeoutFd_, 0, 0);
}

void LinuxRunLoop::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void LinuxRunLoop::Quit() {
    quit_.store(true);
    Wake();
}

int LinuxRunLoop::RunOnce(int maxWaitMs) {
    if (!IsValid()) return 0;
    pollfd fds[3] = {{timeoutFd_, POLLIN, 0}, {frameFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(fds, 3, maxWaitMs);
    if (ready <= 0) return 0;
    int calls = 0;
    if (fds[2].revents & POLLIN) Drain(wakeFd_);
    if ((fds[0].revents & POLLIN) && Drain(timeoutFd_) && delegate_) {
        delegate_->OnTimeout();
        ++calls;
    }
    if ((fds[1].revents & POLLIN) && Drain(frameFd_) && frameRequested_) {
        frameRequested_ = false;
        lastFrameNs_ = MonotonicNs();
        if (delegate_) {
            delegate_->OnAnimationFrame();
            ++calls;
        }
        // Nobody asked for another frame during the call: the beat stops.
        if (!frameRequested_) DisarmFrameTimer();
    }
    return calls;
}

void LinuxRunLoop::Run() {
    while (!quit_.load()) RunOnce(-1);
    quit_.store(false);
}

}  // namespace lorimo::platform
