#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/RenderCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SupersampledRenderTarget.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "engine/render/models/ImageEffectBaker.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

// A resource whose size and state the test sets; it never has a texture, so its captures wait.
class ControlledImage final : public ImageResourceImpl {
public:
    explicit ControlledImage(TSize<int> size) : ImageResourceImpl(ImageResourceKind::Video), size_(size) {}
    void Suspend() override {}
    void Resume() override {}
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override { return size_; }

private:
    ImageResource handle_{this};
    TSize<int> size_;
};

struct Outcome {
    int calls = 0;
    int order = 0;  // place among the calls of the test
    std::vector<uint8_t> bytes;
};

// Bakes through a render system on the recording backend, whose read-backs fill every pixel
// with one byte.
class ImageEffectBakerTest : public test::MipImageFixture {
protected:
    // The baker goes first, while the resources its tasks name still exist.
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
        GetJobSystem()->Stop();
    }

    void Frame() {
        system.BeginFrame();
        system.ProcessCaptures();
        system.EndFrame();
        GetJobSystem()->Update();
        scheduler.RunPendingOperations();
    }
    bool FrameUntil(const std::function<bool()>& done, int rounds = 0) {
        // Without a count of rounds: until `done`, the time-out only ending a wait for something that
        // never comes. With one: that many rounds (for what must not happen).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; rounds > 0 ? i < rounds : std::chrono::steady_clock::now() < giveUp; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    ImageResource* Controlled(TSize<int> size = {8, 8}) {
        return system.GetImageResources()->Adopt(std::make_unique<ControlledImage>(size));
    }
    ImageResource* Still(const std::string& name, int32_t width, int32_t height) {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
        return system.GetImageResources()->CreateStaticImage(name, pixels.data(), width, height, kTextureFormatRGBA8, 0);
    }
    int32_t Bake(ImageResource* resource, Outcome& outcome, std::optional<int32_t> maxSize = std::nullopt,
                 int32_t effectCount = 0) {
        std::array<ImageEffect, 5> effects{};
        for (size_t i = 0; i < effects.size(); ++i) effects[i].mode = uint32_t(i + 1);
        return system.AddImageEffectTask(resource, effects.data(), effectCount, maxSize,
                                         [this, &outcome](std::vector<uint8_t> bytes) {
                                             ++outcome.calls;
                                             outcome.order = ++finished;
                                             outcome.bytes = std::move(bytes);
                                         });
    }
    ImageEffectBaker& Baker() { return *system.GetImageEffectBaker(); }
    std::vector<int32_t> QueuedIds() {
        std::vector<int32_t> ids;
        for (const ImageEffectBakeTask& t : Baker().GetQueue()) ids.push_back(t.id);
        return ids;
    }
    // Every read-back of the capture target's output so far: x, y, width, height.
    std::vector<std::array<int32_t, 4>> Reads() {
        RenderCapture* worker = system.GetCaptureQueue()->GetWorker();
        if (!worker || !worker->GetTarget()) return {};
        auto* output = static_cast<RenderContext*>(worker->GetTarget()->GetOutputContext());
        return static_cast<test::RecordingFramebuffer*>(output->GetFramebuffer())->reads;
    }

    int finished = 0;
};

TEST_F(ImageEffectBakerTest, OutputIsCutIntoTilesOfAtMost1024PixelsRowByRow) {
    struct Case {
        int32_t width, height;
        std::optional<int32_t> maxSize;
        std::vector<std::array<int32_t, 4>> reads;
    };
    const Case cases[] = {
        {3000, 1500, std::nullopt,
         {{0, 0, 1024, 1024}, {0, 0, 1024, 1024}, {0, 0, 952, 1024}, {0, 0, 1024, 476}, {0, 0, 1024, 476},
          {0, 0, 952, 476}}},
        {3000, 1500, 1000, {{0, 0, 1000, 500}}},
        {40, 30, 100, {{0, 0, 40, 30}}},
        {1, 900, 300, {{0, 0, 1, 300}}},  // the shorter side never falls below one pixel
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const size_t before = Reads().size();
        Outcome outcome;
        Bake(Still("tiles" + std::to_string(n++), c.width, c.height), outcome, c.maxSize);
        ASSERT_TRUE(FrameUntil([&] { return outcome.calls > 0; }));
        const auto reads = Reads();
        EXPECT_EQ(std::vector(reads.begin() + std::ptrdiff_t(before), reads.end()), c.reads);
        EXPECT_FALSE(outcome.bytes.empty());
        EXPECT_FALSE(Baker().IsBusy());
    }
}

TEST_F(ImageEffectBakerTest, TaskIdsCountUpAndCancellingAQueuedTaskMovesTheLastIntoItsPlace) {
    EXPECT_EQ(system.GetImageEffectBaker(), nullptr);
    system.CancelImageEffectTask(1);  // no baker yet: nothing happens
    EXPECT_EQ(system.GetImageEffectBaker(), nullptr);

    std::array<Outcome, 5> outcomes;
    std::array<ImageResource*, 5> resources{};
    for (size_t i = 0; i < resources.size(); ++i) {
        resources[i] = Controlled();
        EXPECT_EQ(Bake(resources[i], outcomes[i]), int32_t(i + 1));
    }
    ASSERT_NE(Baker().GetCurrentTask(), nullptr);
    EXPECT_EQ(Baker().GetCurrentTask()->id, 1) << "waits for its resource";
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{2, 3, 4, 5}));

    Baker().CancelTask(3);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{2, 5, 4}));
    Baker().CancelTask(42);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{2, 5, 4}));

    // Cancelling the waiting task drops its load callback and starts the next.
    EXPECT_FALSE(resources[0]->GetImpl()->GetLoadCallbacks().IsEmpty());
    system.CancelImageEffectTask(1);
    EXPECT_TRUE(resources[0]->GetImpl()->GetLoadCallbacks().IsEmpty());
    EXPECT_EQ(Baker().GetCurrentTask()->id, 2);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{5, 4}));

    // Every resource fails: the remaining tasks finish in queue order (2, 5, 4) with empty bytes;
    // task 4's resource failed before the task started, so it finishes as soon as it starts.
    for (ImageResource* resource : resources) resource->GetImpl()->SetState(ImageResourceState::Failed);
    EXPECT_EQ(outcomes[0].calls, 0);
    EXPECT_EQ(outcomes[2].calls, 0);
    for (size_t i : {1, 3, 4}) {
        EXPECT_EQ(outcomes[i].calls, 1) << i;
        EXPECT_TRUE(outcomes[i].bytes.empty()) << i;
    }
    EXPECT_EQ(outcomes[1].order, 1);
    EXPECT_EQ(outcomes[4].order, 2);
    EXPECT_EQ(outcomes[3].order, 3);
    EXPECT_FALSE(Baker().IsBusy());
    EXPECT_TRUE(Baker().GetQueue().empty());
}

TEST_F(ImageEffectBakerTest, CancellingTheRunningTaskCancelsItsCapturesAndStartsTheNext) {
    Outcome first, second;
    ImageResource* waiting = Controlled({2000, 10});  // two tiles that never draw
    waiting->GetImpl()->SetState(ImageResourceState::Ready);
    const int32_t id = Bake(waiting, first);
    Bake(Still("next", 4, 4), second);
    EXPECT_EQ(Baker().GetCaptureIds().size(), 2u);
    Frame();
    Frame();
    EXPECT_EQ(system.GetCaptureQueue()->GetWorker()->GetState(), 1) << "the first tile keeps asking to draw";
    EXPECT_EQ(system.GetCaptureQueue()->GetPendingCount(), 1u);

    system.CancelImageEffectTask(id);
    ASSERT_NE(Baker().GetCurrentTask(), nullptr);
    EXPECT_EQ(Baker().GetCurrentTask()->id, id + 1);
    EXPECT_EQ(system.GetCaptureQueue()->GetPendingCount(), 1u) << "only the next task's capture";
    EXPECT_EQ(system.GetCaptureQueue()->GetWorker()->GetState(), 0);
    ASSERT_TRUE(FrameUntil([&] { return second.calls > 0; }));
    EXPECT_FALSE(second.bytes.empty());
    EXPECT_EQ(first.calls, 0);
}

TEST_F(ImageEffectBakerTest, FailedLoadsFailedCapturesAndEmptyImagesGiveEmptyBytesAndTheNextTaskRuns) {
    struct Case {
        const char* name;
        std::function<ImageResource*()> make;
        std::function<void(ImageResource*)> during;  // run after the task has started
    };
    const Case cases[] = {
        {"load fails",
         [&] { return Controlled(); },
         [](ImageResource* r) { r->GetImpl()->SetState(ImageResourceState::Failed); }},
        {"already failed",
         [&] {
             ImageResource* r = Controlled();
             r->GetImpl()->SetState(ImageResourceState::Failed);
             return r;
         },
         [](ImageResource*) {}},
        // Its captures abort; the readback buffer holds no picture, so nothing is baked.
        {"capture fails",
         [&] { return Still("fails later", 1500, 20); },
         [](ImageResource* r) { r->GetImpl()->SetState(ImageResourceState::Failed); }},
        {"no pixels",
         [&] {
             ImageResource* r = Controlled({0, 0});
             r->GetImpl()->SetState(ImageResourceState::Ready);
             return r;
         },
         [](ImageResource*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome failing, next;
        ImageResource* resource = c.make();
        Bake(resource, failing);
        Bake(Still(std::string("after ") + c.name, 3, 2), next);
        c.during(resource);
        ASSERT_TRUE(FrameUntil([&] { return next.calls > 0; }));
        EXPECT_EQ(failing.calls, 1);
        EXPECT_TRUE(failing.bytes.empty());
        EXPECT_FALSE(next.bytes.empty());
        EXPECT_EQ(system.GetCaptureQueue()->GetPendingCount(), 0u) << "no capture of the failed task is left";
    }
}

TEST_F(ImageEffectBakerTest, ShutdownDropsTheBakerAndItsTasksWithoutCallingThem) {
    Outcome running, queued;
    ImageResource* waiting = Controlled({2000, 10});
    waiting->GetImpl()->SetState(ImageResourceState::Ready);
    Bake(waiting, running);
    ImageResource* unloaded = Controlled();
    Bake(unloaded, queued);
    Frame();
    system.Shutdown();
    EXPECT_EQ(system.GetImageEffectBaker(), nullptr);
    EXPECT_EQ(running.calls, 0);
    EXPECT_EQ(queued.calls, 0);

    // A render system started again makes a new baker, whose ids start at 1.
    ASSERT_TRUE(system.Init(nullptr));
    Outcome again;
    EXPECT_EQ(Bake(Still("again", 2, 2), again), 1);
    ASSERT_TRUE(FrameUntil([&] { return again.calls > 0; }));
    EXPECT_FALSE(again.bytes.empty());
}

TEST_F(ImageEffectBakerTest, MoreThanTwoEffectsWarnOnceAndTheFirstTwoAreKept) {
    lorimo::test::LogCapture log;
    const char* warning =
        "WARN ImageEffectBaker::AddTask: attempted to bake more than 2 (kMaxImageEffectCount) image effects";
    Outcome a, b, c;
    Bake(Controlled(), a, std::nullopt, 3);
    const ImageEffectBakeTask* task = Baker().GetCurrentTask();
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(task->effects.size(), 2u);
    EXPECT_EQ(task->effects[0].mode, 1u);
    EXPECT_EQ(task->effects[1].mode, 2u);
    EXPECT_EQ(task->maxSize, 2147483647);
    EXPECT_TRUE(log.Contains(warning));

    Bake(Controlled(), b, 64, 5);
    EXPECT_EQ(log.Count("ImageEffectBaker::AddTask"), 1u) << "once per process";
    EXPECT_EQ(Baker().GetQueue().back().effects.size(), 2u);
    EXPECT_EQ(Baker().GetQueue().back().maxSize, 64);
    Bake(Controlled(), c, std::nullopt, 1);
    EXPECT_EQ(Baker().GetQueue().back().effects.size(), 1u);
}

}  // namespace
}  // namespace lorimo::render
