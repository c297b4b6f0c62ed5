// Animated GIF image resources in a render system whose backend keeps texture contents: the
// structure read, the frame, palette and backup images, streaming to Ready, playback, graphics
// suspend and resume, failure, and release with work still pending.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/testing/GIFTestSupport.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::AsMemory;
using test::PatternFrame;
using test::TestGIF;
using test::TestPalette;

double g_nowMs = 0;
double FakeClockMs() { return g_nowMs; }

// Three frames: a full one, a smaller one with a local palette that restores what was under it,
// and one with a zero delay.
TestGIF ThreeFrames() {
    TestGIF gif;
    gif.width = 16, gif.height = 10, gif.background = 1;
    gif.globalPalette = TestPalette(4, 2);
    gif.frames = {PatternFrame(0, 0, 16, 10, 4, 0), PatternFrame(3, 2, 6, 5, 8, 1), PatternFrame(1, 1, 5, 4, 4, 2)};
    gif.frames[0].delay = 10;
    gif.frames[1].delay = 7;
    gif.frames[1].disposalMethod = 3;
    gif.frames[1].localPalette = TestPalette(8, 5);
    gif.frames[2].delay = 0;
    return gif;
}

class GIFImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nowMs = 1000;
        system = std::make_unique<RenderSystem>(&FakeClockMs);
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return std::make_unique<test::MemoryBackend>(); });
        ASSERT_TRUE(system->Init(nullptr));
        path = Path(PathLocation::NONE, dir / "anim.gif");
        ASSERT_TRUE(test::WriteTestGIF(gif, path.Text()));
    }
    void TearDown() override {
        if (system->IsInitialized()) system->Shutdown();
    }

    // One frame of the render system: drawing time for the image, then streaming, then the jobs.
    void Frame(GIFImageImpl* image = nullptr) {
        g_nowMs += 1000.0 / 60.0;
        system->BeginFrame();
        if (image && image->GetState() == ImageResourceState::Ready) image->Update(g_nowMs / 1000.0);
        system->EndFrame();
        jobs.jobs.RunPending();
    }
    bool FramesUntilReady(GIFImageImpl* image) {
        for (int i = 0; i < 20 && image->GetState() != ImageResourceState::Ready; ++i) Frame(image);
        return image->GetState() == ImageResourceState::Ready;
    }
    GIFImage* Create(const std::string& name) { return system->GetImageResources()->CreateGIFImage(name, path); }
    bool HasContext(const std::string& name) const {
        for (const auto& context : system->GetContexts())
            if (context->GetSettings().name == name) return true;
        return false;
    }

    test::ScopedRecordingJobSystem jobs;
    lorimo::test::TempDir dir;
    TestGIF gif = ThreeFrames();
    Path path;
    std::unique_ptr<RenderSystem> system;
};

TEST_F(GIFImageTest, ReadsTheStructureStreamsFrameZeroAndBecomesReady) {
    GIFImage* handle = Create("anim");
    GIFImageImpl* image = handle->GetGIFImpl();
    EXPECT_EQ(handle->GetKind(), ImageResourceKind::GIF);
    EXPECT_EQ(handle->GetState(), ImageResourceState::Unloaded);
    EXPECT_EQ(handle->GetSize(), (TSize<int>{1, 1}));
    std::vector<bool> told;
    handle->WhenLoaded([&](bool ok) { told.push_back(ok); });

    handle->Load();
    ASSERT_EQ(jobs.jobs.Named("GIFInfoLoadJob").size(), 1u);
    handle->Load();
    EXPECT_EQ(jobs.jobs.Named("GIFInfoLoadJob").size(), 1u) << "a pending read is hurried, not repeated";
    EXPECT_EQ(jobs.jobs.promoted, jobs.jobs.Named("GIFInfoLoadJob"));

    jobs.jobs.RunPending();
    EXPECT_EQ(handle->GetState(), ImageResourceState::Loading);
    EXPECT_EQ(handle->GetSize(), (TSize<int>{16, 10}));
    const std::vector<GIFFrame>& frames = image->GetFrames();
    ASSERT_EQ(frames.size(), 3u);
    const float starts[3] = {0, 0.1f, 0.17f}, durations[3] = {0.1f, 0.07f, 0.1f};
    const int32_t rows[3] = {0, 1, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].image, system->GetRenderImageCache()->FindImage("anim-" + std::to_string(i)));
        EXPECT_TRUE(frames[i].image->IsManaged()) << "frames may be evicted";
        EXPECT_NEAR(frames[i].start, starts[i], 1e-6);
        EXPECT_NEAR(frames[i].duration, durations[i], 1e-6);
        EXPECT_EQ(frames[i].paletteRow, rows[i]);
        EXPECT_EQ(frames[i].left, gif.frames[i].left);
        EXPECT_EQ(frames[i].width, gif.frames[i].width);
    }
    EXPECT_NEAR(image->GetTotalDuration(), 0.27f, 1e-6);
    const float* background = image->GetBackgroundColor();
    EXPECT_FLOAT_EQ(background[0], gif.globalPalette[3] / 255.0f);
    EXPECT_FLOAT_EQ(background[2], gif.globalPalette[5] / 255.0f);
    EXPECT_FLOAT_EQ(background[3], 1.0f);

    // Palette rows: the global palette, then frame 1's local one; entries past a palette stay 0.
    ASSERT_EQ(image->GetPaletteImage(), system->GetRenderImageCache()->FindImage("anim-palette"));
    auto* palette = AsMemory(image->GetPaletteImage()->GetTexture());
    ASSERT_EQ(palette->GetWidth(), 256);
    ASSERT_EQ(palette->GetHeight(), 2);
    EXPECT_EQ(palette->Pixel(2, 0), test::Rgba(gif.globalPalette[6], gif.globalPalette[7], gif.globalPalette[8], 255));
    EXPECT_EQ(palette->Pixel(4, 0), 0u);
    EXPECT_EQ(palette->Pixel(7, 1), test::Rgba(gif.frames[1].localPalette[21], gif.frames[1].localPalette[22],
                                               gif.frames[1].localPalette[23], 255));
    EXPECT_EQ(palette->Pixel(8, 1), 0u);
    // Frame 1 restores what was under it, so there is a canvas-sized backup.
    ASSERT_NE(image->GetBackupImage(), nullptr);
    EXPECT_EQ(image->GetBackupImage()->GetName(), "anim-backup");
    EXPECT_EQ(image->GetBackupImage()->GetTexture()->GetWidth(), 16);
    EXPECT_TRUE(HasContext("GIF anim"));
    EXPECT_TRUE(told.empty());

    ASSERT_TRUE(FramesUntilReady(image));
    EXPECT_EQ(told, std::vector<bool>{true});
    auto* indices = AsMemory(frames[0].image->GetTexture());
    EXPECT_EQ(indices->GetFormat(), kTextureFormatR8);
    EXPECT_EQ(indices->bytes, gif.frames[0].indices) << "one byte a pixel, as decoded";
    EXPECT_NE(image->GetCanvasTexture(), nullptr);

    // Playing: the other frames are requested ahead, decoded, and the animation loops.
    std::set<int32_t> shown;
    for (int i = 0; i < 60; ++i) {
        Frame(image);
        shown.insert(image->GetPlayback().GetCurrentFrame());
    }
    EXPECT_EQ(shown, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(jobs.jobs.Named("GIFImageLoadJob").size(), 3u) << "each frame decoded once while resident";
    EXPECT_TRUE(image->IsBufferedUntil(1.0f));
}

TEST_F(GIFImageTest, PlaysAgainAfterGraphicsSuspendAndResume) {
    GIFImage* idle = Create("idle");  // never asked for: resuming does not read it
    const Path other(PathLocation::NONE, dir / "other.gif");
    ASSERT_TRUE(test::WriteTestGIF(gif, other.Text()));
    GIFImage* queued = system->GetImageResources()->CreateGIFImage("queued", other);
    GIFImage* handle = Create("anim");
    GIFImageImpl* image = handle->GetGIFImpl();
    handle->Load();
    jobs.jobs.RunPending();
    ASSERT_TRUE(FramesUntilReady(image));
    for (int i = 0; i < 10; ++i) Frame(image);
    queued->Load();  // suspended with its read still queued: read again on resume

    system->SuspendGraphics();
    EXPECT_EQ(handle->GetState(), ImageResourceState::Loading);
    EXPECT_TRUE(handle->IsLoadingOrReady());
    EXPECT_TRUE(image->GetFrames().empty());
    for (const char* name : {"anim-0", "anim-1", "anim-2", "anim-backup"})
        EXPECT_EQ(system->GetRenderImageCache()->FindImage(name), nullptr) << name;
    EXPECT_EQ(system->GetRenderImageCache()->FindImage("anim-palette"), nullptr);
    EXPECT_FALSE(HasContext("GIF anim"));
    EXPECT_EQ(image->GetCanvasTexture(), nullptr);

    std::vector<bool> told;
    handle->WhenLoaded([&](bool ok) { told.push_back(ok); });
    system->ResumeGraphics();
    EXPECT_EQ(jobs.jobs.Named("GIFInfoLoadJob").size(), 4u) << "the structure of anim and queued is read again";
    jobs.jobs.RunPending();
    EXPECT_EQ(idle->GetState(), ImageResourceState::Unloaded);
    EXPECT_EQ(queued->GetState(), ImageResourceState::Loading);
    ASSERT_TRUE(FramesUntilReady(image));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(HasContext("GIF anim"));
    EXPECT_EQ(image->GetPlayback().GetCurrentFrame(), 0);
    std::set<int32_t> shown;
    for (int i = 0; i < 40; ++i) {
        Frame(image);
        shown.insert(image->GetPlayback().GetCurrentFrame());
    }
    EXPECT_EQ(shown, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(GIFImageTest, FailuresAndReleaseWithWorkPending) {
    lorimo::test::LogCapture log;
    GIFImage* missing = system->GetImageResources()->CreateGIFImage("gone", Path(PathLocation::NONE, dir / "gone.gif"));
    std::vector<bool> told;
    missing->WhenLoaded([&](bool ok) { told.push_back(ok); });
    missing->Load();
    jobs.jobs.RunPending();
    EXPECT_TRUE(missing->HasFailed());
    EXPECT_EQ(told, std::vector<bool>{false});
    missing->Load();
    EXPECT_EQ(jobs.jobs.Named("GIFInfoLoadJob").size(), 1u) << "a failed image is not read again";

    // A second image under a live name cannot make its frame images.
    GIFImage* first = Create("same");
    first->Load();
    jobs.jobs.RunPending();
    GIFImage* second = system->GetImageResources()->CreateGIFImage("same", Path(PathLocation::NONE, path.Text()));
    second->Load();
    jobs.jobs.RunPending();
    EXPECT_TRUE(second->HasFailed());
    EXPECT_TRUE(log.Contains("GIFImageImpl::OnInfoLoaded: the image name same-0 is taken"));
    EXPECT_EQ(first->GetState(), ImageResourceState::Loading) << "the first keeps its images";
    EXPECT_NE(system->GetRenderImageCache()->FindImage("same-0"), nullptr);
    system->GetImageResources()->ReleaseImageResource(second);
    system->GetImageResources()->ReleaseImageResource(first);
    EXPECT_EQ(system->GetRenderImageCache()->FindImage("same-0"), nullptr);

    // Released with its structure read still queued: the read is cancelled and never delivered.
    GIFImage* pending = Create("pending");
    pending->Load();
    Job* read = jobs.jobs.Named("GIFInfoLoadJob").back();
    system->GetImageResources()->ReleaseImageResource(pending);
    EXPECT_TRUE(read->IsCancelled());

    // Released while frames are being decoded: their jobs are cancelled.
    GIFImage* playing = Create("playing");
    playing->Load();
    jobs.jobs.RunPending();
    ASSERT_TRUE(FramesUntilReady(playing->GetGIFImpl()));
    system->BeginFrame();
    playing->GetGIFImpl()->Update(g_nowMs / 1000.0);
    system->EndFrame();  // issues the decodes of frames 1 and 2
    std::vector<Job*> decodes;
    for (Job* job : jobs.jobs.Named("GIFImageLoadJob"))
        if (!job->IsFinished()) decodes.push_back(job);
    ASSERT_FALSE(decodes.empty());
    system->GetImageResources()->ReleaseImageResource(playing);
    for (Job* job : decodes) EXPECT_TRUE(job->IsCancelled());
    EXPECT_EQ(system->GetStreamingImageLoader()->GetRequestCount(), 0u);
    EXPECT_FALSE(HasContext("GIF playing"));
}

// Two resources may show one file: each has its own palette image, so both become ready, and
// releasing one leaves the other playing.
TEST_F(GIFImageTest, TwoImagesOfOneFilePlayAndReleaseIndependently) {
    GIFImage* first = Create("first");
    GIFImage* second = Create("second");
    first->Load();
    second->Load();
    jobs.jobs.RunPending();
    ASSERT_TRUE(FramesUntilReady(first->GetGIFImpl()));
    ASSERT_TRUE(FramesUntilReady(second->GetGIFImpl()));
    Image* firstPalette = first->GetGIFImpl()->GetPaletteImage();
    Image* secondPalette = second->GetGIFImpl()->GetPaletteImage();
    ASSERT_NE(firstPalette, nullptr);
    ASSERT_NE(secondPalette, nullptr);
    EXPECT_NE(firstPalette, secondPalette);
    EXPECT_EQ(secondPalette, system->GetRenderImageCache()->FindImage("second-palette"));

    system->GetImageResources()->ReleaseImageResource(first);
    EXPECT_EQ(system->GetRenderImageCache()->FindImage("first-palette"), nullptr);
    GIFImageImpl* image = second->GetGIFImpl();
    ASSERT_EQ(image->GetPaletteImage(), system->GetRenderImageCache()->FindImage("second-palette"));
    ASSERT_NE(image->GetPaletteImage()->GetTexture(), nullptr);
    std::set<int32_t> shown;
    for (int i = 0; i < 60; ++i) {
        Frame(image);
        shown.insert(image->GetPlayback().GetCurrentFrame());
    }
    EXPECT_EQ(shown, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(second->GetState(), ImageResourceState::Ready);
}

TEST_F(GIFImageTest, AFrameThatCannotBeDecodedHoldsPlaybackAtIt) {
    GIFImage* handle = Create("anim");
    GIFImageImpl* image = handle->GetGIFImpl();
    handle->Load();
    jobs.jobs.RunPending();
    ASSERT_TRUE(FramesUntilReady(image));
    // The file loses its frames once its structure is known.
    std::filesystem::resize_file(path.Text(), 40);
    for (int i = 0; i < 40; ++i) Frame(image);
    EXPECT_EQ(image->GetPlayback().GetCurrentFrame(), 0);
    EXPECT_TRUE(image->GetPlayback().IsBuffering());
    auto* loader = static_cast<GIFImageLoader*>(image->GetFrames()[1].image->GetLoader());
    EXPECT_TRUE(loader->HasFailed());
    size_t decodes = jobs.jobs.Named("GIFImageLoadJob").size();
    for (int i = 0; i < 10; ++i) Frame(image);
    EXPECT_EQ(jobs.jobs.Named("GIFImageLoadJob").size(), decodes) << "failed frames are not requested again";
}

TEST_F(GIFImageTest, InformationWindowShowsInItsOwnContext) {
    UIManager ui;
    ui.Init("");
    GIFImage* handle = Create("anim");
    GIFImageImpl* image = handle->GetGIFImpl();
    handle->Load();
    jobs.jobs.RunPending();
    ASSERT_TRUE(FramesUntilReady(image));
    EXPECT_FALSE(image->HasDebugUI());
    EXPECT_EQ(image->GetDebugUITexture(), nullptr);
    image->SetDebugUIVisible(true);
    EXPECT_TRUE(image->HasDebugUI());
    Frame(image);
    ASSERT_NE(image->GetDebugUITexture(), nullptr);
    EXPECT_FALSE(image->GetDebugUITexture()->GetPrimitives().empty());
    image->SetDebugUIVisible(false);
    EXPECT_FALSE(image->HasDebugUI());
    system->GetImageResources()->ReleaseImageResource(handle);
    ui.Shutdown();
}

// The real job system: the structure read and the frame decodes run on workers, their results
// come back through the scheduler, and the animation plays through every frame.
TEST(GIFImageEndToEnd, PlaysWithJobsOnWorkers) {
    lorimo::test::TempDir dir;
    const Path path(PathLocation::NONE, dir / "anim.gif");
    const TestGIF gif = ThreeFrames();
    ASSERT_TRUE(test::WriteTestGIF(gif, path.Text()));
    EngineScheduler scheduler;
    IJobSystem* jobs = GetJobSystem();
    JobSystemSettings settings;
    settings.numberOfWorkers = 2;
    ASSERT_TRUE(jobs->Start(&scheduler, settings));
    g_nowMs = 1000;
    RenderSystem system(&FakeClockMs);
    system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return std::make_unique<test::MemoryBackend>(); });
    ASSERT_TRUE(system.Init(nullptr));
    GIFImage* handle = system.GetImageResources()->CreateGIFImage("anim", path);
    GIFImageImpl* image = handle->GetGIFImpl();
    handle->Load();
    std::set<int32_t> shown;
    // The animation's time is the fake clock's; the real time-out only ends a wait for workers
    // that never deliver.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        g_nowMs += 1000.0 / 60.0;
        system.BeginFrame();
        if (image->GetState() == ImageResourceState::Ready) {
            image->Update(g_nowMs / 1000.0);
            shown.insert(image->GetPlayback().GetCurrentFrame());
        }
        system.EndFrame();
        jobs->Update();
        scheduler.RunPendingOperations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(shown, (std::set<int32_t>{0, 1, 2}));
    system.Shutdown();
    jobs->Stop();
}

}  // namespace
}  // namespace lorimo::render
