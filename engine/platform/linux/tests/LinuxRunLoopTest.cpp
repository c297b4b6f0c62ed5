#include "engine/platform/linux/LinuxRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/runtime/EngineScheduler.h"

namespace lorimo::platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Recorder final : RunLoopDelegate {
    void OnTimeout() override {
        ++timeouts;
        lastTimeout = Clock::now();
    }
    void OnAnimationFrame() override {
        ++frames;
        if (onFrame) onFrame();
    }
    int timeouts = 0;
    int frames = 0;
    Clock::time_point lastTimeout;
    std::function<void()> onFrame;
};

// Runs the loop for at least `d` (a busy machine may run it less often in that time, never more).
void RunFor(LinuxRunLoop& loop, std::chrono::milliseconds d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end) loop.RunOnce(5);
}

// Runs the loop until `done`; the time-out only ends a wait for something that never comes.
bool RunUntil(LinuxRunLoop& loop, const std::function<bool()>& done) {
    const auto giveUp = Clock::now() + 30s;
    while (!done() && Clock::now() < giveUp) loop.RunOnce(100);
    return done();
}

TEST(LinuxRunLoop, ANewerTimeoutReplacesThePendingOne) {
    LinuxRunLoop loop;
    ASSERT_TRUE(loop.IsValid());
    Recorder r;
    loop.SetDelegate(&r);
    const auto start = Clock::now();
    loop.SetTimeout(50);
    loop.SetTimeout(200);
    // The first time-out to fire is the newer one: the 50 ms one was replaced.
    ASSERT_TRUE(RunUntil(loop, [&] { return r.timeouts > 0; }));
    EXPECT_GE(r.lastTimeout - start, 195ms);
    RunFor(loop, 150ms);
    EXPECT_EQ(r.timeouts, 1);

    loop.SetTimeout(0);  // at once
    EXPECT_EQ(loop.RunOnce(1000), 1);
    EXPECT_EQ(r.timeouts, 2);

    loop.SetTimeout(20);
    loop.CancelAllRequests();
    RunFor(loop, 60ms);
    EXPECT_EQ(r.timeouts, 2);
}

TEST(LinuxRunLoop, TimeoutsSetFromOtherThreadsWakeAWaitingLoop) {
    LinuxRunLoop loop;
    Recorder r;
    loop.SetDelegate(&r);
    std::thread t([&] {
        std::this_thread::sleep_for(30ms);
        loop.SetTimeout(0);
    });
    // Without a wake-up this wait would never return.
    EXPECT_EQ(loop.RunOnce(-1), 1);
    t.join();

    std::thread q([&] {
        std::this_thread::sleep_for(20ms);
        loop.Quit();
    });
    loop.Run();  // returns once Quit is called
    q.join();
}

TEST(LinuxRunLoop, AnimationFramesComeAtSixtyHertzWhileRequested) {
    LinuxRunLoop loop;
    Recorder r;
    loop.SetDelegate(&r);
    // Each frame asks for the next one, ten times.
    r.onFrame = [&] {
        if (r.frames < 10) loop.RequestAnimationFrame();
    };
    loop.RequestAnimationFrame();
    loop.RequestAnimationFrame();  // two requests, one frame
    const auto start = Clock::now();
    RunUntil(loop, [&] { return r.frames >= 10; });
    const auto took = Clock::now() - start;
    EXPECT_EQ(r.frames, 10);
    EXPECT_GE(took, 140ms);  // nine intervals of 16.7 ms at least
    RunFor(loop, 80ms);
    EXPECT_EQ(r.frames, 10);  // the last frame did not ask again: the beat stopped

    loop.RequestAnimationFrame();
    loop.CancelAnimationFrame();
    RunFor(loop, 50ms);
    EXPECT_EQ(r.frames, 10);
}

TEST(LinuxRunLoop, DrivesTheEngineSchedulerFromOtherThreadsPosts) {
    LinuxRunLoop loop;
    EngineScheduler scheduler;
    scheduler.SetRunLoop(&loop);
    int ran = 0;
    std::thread poster([&] { scheduler.PostOperation(MakeLambdaOperation([&] { ++ran; }), 1); });
    poster.join();
    RunUntil(loop, [&] { return ran != 0; });
    EXPECT_EQ(ran, 1);

    scheduler.PostDelayedOperation(MakeLambdaOperation([&] { ++ran; }), 0, 40);
    const auto t0 = Clock::now();
    RunUntil(loop, [&] { return ran != 1; });
    EXPECT_EQ(ran, 2);
    EXPECT_GE(Clock::now() - t0, 39ms);
    scheduler.Reset();
}

}  // namespace
}  // namespace lorimo::platform
