#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/RenderCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SupersampledRenderTarget.h"
#include "engine/render/testing/RecordingBackend.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;
using test::RecordingFramebuffer;

class RenderCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetBackendFactory(test::RecordingBackendFactory(backend));
        ASSERT_TRUE(system.Init(nullptr));
    }
    void TearDown() override { system.Shutdown(); }

    // One frame as the engine runs it: begin, captures, end.
    void Frame() {
        system.BeginFrame();
        system.ProcessCaptures();
        system.EndFrame();
    }

    struct Outcome {
        std::vector<std::pair<int32_t, bool>> done;
        int draws = 0;
    };
    CaptureTask Task(Outcome& outcome, std::vector<int32_t> results, int32_t width = 4, int32_t height = 2,
                     uint8_t* destination = nullptr) {
        CaptureTask task;
        task.width = width;
        task.height = height;
        task.destination = destination;
        task.draw = [&outcome, results](IRenderContext* context, float factor) {
            EXPECT_NE(context, nullptr);
            EXPECT_EQ(context->GetScale(), factor);
            context->Clear();
            const size_t call = size_t(outcome.draws++);
            return call < results.size() ? results[call] : int32_t(kCaptureDone);
        };
        task.done = [&outcome](int32_t id, bool ok) { outcome.done.emplace_back(id, ok); };
        return task;
    }

    RenderSystem system;
    RecordingBackend* backend = nullptr;
};

TEST_F(RenderCaptureTest, PixelsAreReadOnceTheGPUCompletedTheDrawingFrame) {
    Outcome outcome;
    std::vector<uint8_t> pixels(4 * 2 * 4, 0);
    const int32_t id = system.AddCaptureTask(Task(outcome, {1, 1, 1, 0}, 4, 2, pixels.data()));
    EXPECT_EQ(id, 1);
    for (int frame = 1; frame <= 4; ++frame) Frame();
    EXPECT_EQ(outcome.draws, 4) << "called again in each following frame until done";
    EXPECT_TRUE(outcome.done.empty()) << "the GPU has completed none of those frames";
    const int32_t drawFrame = system.GetFrameNumber();

    backend->completedFrame = drawFrame - 1;
    Frame();
    EXPECT_TRUE(outcome.done.empty());
    backend->completedFrame = drawFrame;
    Frame();
    ASSERT_EQ(outcome.done.size(), 1u);
    EXPECT_EQ(outcome.done[0], std::make_pair(id, true));
    EXPECT_EQ(pixels[0], 0xAB) << "read back from the output context";
    EXPECT_EQ(outcome.draws, 4);
}

TEST_F(RenderCaptureTest, TasksRunOneAfterTheOtherAndReuseALargerTarget) {
    backend->completeAtEnd = true;
    Outcome first, second, aborted;
    std::vector<uint8_t> small(2 * 2 * 4);
    const int32_t a = system.AddCaptureTask(Task(first, {}, 8, 8));
    const int32_t b = system.AddCaptureTask(Task(second, {}, 2, 2, small.data()));
    const int32_t c = system.AddCaptureTask(Task(aborted, {kCaptureAbort}));
    EXPECT_EQ(b, a + 1);
    Frame();
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(second.draws, 0) << "the worker is busy";
    SupersampledRenderTarget* target = system.GetCaptureQueue()->GetWorker()->GetTarget();
    Frame();
    ASSERT_EQ(first.done.size(), 1u);
    Frame();
    Frame();
    ASSERT_EQ(second.done.size(), 1u);
    EXPECT_EQ(system.GetCaptureQueue()->GetWorker()->GetTarget(), target) << "a smaller task reuses the target";
    auto* output = static_cast<RecordingFramebuffer*>(
        static_cast<RenderContext*>(target->GetOutputContext())->GetFramebuffer());
    EXPECT_EQ(output->reads.back(), (std::array<int32_t, 4>{0, 0, 2, 2})) << "only its own size";
    Frame();
    Frame();
    EXPECT_EQ(aborted.done, (std::vector<std::pair<int32_t, bool>>{{c, false}}));
}

TEST_F(RenderCaptureTest, SkippingTheGPUWaitReadsBackInTheDrawingFrame) {
    Outcome outcome;
    CaptureTask task = Task(outcome, {});
    task.skipGpuWait = true;
    task.forceSupersampling = true;
    system.AddCaptureTask(std::move(task));
    Frame();
    ASSERT_EQ(outcome.done.size(), 1u);
    EXPECT_TRUE(outcome.done[0].second);
    SupersampledRenderTarget* target = system.GetCaptureQueue()->GetWorker()->GetTarget();
    EXPECT_EQ(target->GetSupersampleFactor(), 2);
    EXPECT_EQ(target->GetDrawingContext()->GetScale(), 2.0f);
}

TEST_F(RenderCaptureTest, CancelledTasksAreDroppedWithoutACallback) {
    Outcome running, pending;
    const int32_t a = system.AddCaptureTask(Task(running, {1, 1, 1}));
    const int32_t b = system.AddCaptureTask(Task(pending, {}));
    Frame();
    system.CancelCaptureTask(b);
    system.CancelCaptureTask(a);
    EXPECT_EQ(system.GetCaptureQueue()->GetWorker()->GetState(), 0);
    EXPECT_EQ(system.GetCaptureQueue()->GetPendingCount(), 0u);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(running.draws, 1);
    EXPECT_EQ(pending.draws, 0);
    EXPECT_TRUE(running.done.empty());
    EXPECT_TRUE(pending.done.empty());

    lorimo::test::LogCapture log;
    RenderCapture worker(system);
    Outcome x, y;
    worker.RunTask(7, Task(x, {1}));
    worker.RunTask(8, Task(y, {}));
    EXPECT_TRUE(log.Contains("ERROR RenderCapture::RunTask: a capture is already in progress"));
}

TEST_F(RenderCaptureTest, SupersampledTargetsDoubleTheirDrawingAndResolveIntoTheOutput) {
    const size_t before = system.GetContexts().size();
    {
        SupersampledRenderTarget target(system, 100, 50, true);
        ASSERT_NE(target.GetDrawingContext(), nullptr);
        EXPECT_EQ(target.GetDrawingContext()->GetSize(), (TSize<int>{200, 100}));
        EXPECT_EQ(target.GetOutputContext()->GetSize(), (TSize<int>{100, 50}));
        EXPECT_EQ(target.GetOutputContext()->GetSettings().name, "AART resolve");
        EXPECT_EQ(target.GetSupersampleFactor(), 2);
        target.GetDrawingContext()->Clear();
        target.Resolve();
        ASSERT_EQ(backend->draws.size(), 2u) << "the drawing, then the reduction into the output";
        EXPECT_EQ(test::Ops(backend->draws[1].commands).back(), RenderCommandOp::DrawIndexed);
    }
    EXPECT_EQ(system.GetContexts().size(), before) << "released with the target";

    backend->draws.clear();
    SupersampledRenderTarget multisampled(system, 100, 50, false);
    EXPECT_EQ(multisampled.GetOutputContext(), multisampled.GetDrawingContext());
    EXPECT_EQ(multisampled.GetSupersampleFactor(), 1);
    EXPECT_TRUE(IsAntialiased(multisampled.GetDrawingContext()->GetSettings()));
    multisampled.GetDrawingContext()->Clear();
    multisampled.Resolve();
    EXPECT_EQ(backend->draws.size(), 1u) << "only the drawing context is submitted";
    multisampled.GetDrawingContext()->Clear();
    multisampled.Discard();
    multisampled.Resolve();
    EXPECT_EQ(backend->draws.size(), 1u) << "discarded drawing never reaches the GPU";
}

}  // namespace
}  // namespace lorimo::render
