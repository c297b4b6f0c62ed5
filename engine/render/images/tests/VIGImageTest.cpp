// VIG images on a headless render system: construction limits, level files and their callbacks,
// loading real files written by the test-side writer through the jobs and the image streamer,
// refusal of corrupt files, and playback against a fake clock (frame search, buffering ahead,
// catching up when behind, zero delays, a single frame, prefetch stamps), suspend and resume, and
// the debug page.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/image/testing/VIGWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/VIGImage.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "engine/runtime/DebugUI.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using image::AnimFrameInfo;
using image::kVIGNoDelta;
using image::testing::VIGTestFile;
using image::testing::VIGTestImage;

// An animation of `imageCount` w x h one-byte images over 8 colours; image k holds index k % 8.
VIGTestFile Animation(std::vector<AnimFrameInfo> frames, uint16_t imageCount, uint16_t w = 4, uint16_t h = 2) {
    VIGTestFile file;
    file.header = image::VIGHeader{2, w, h, imageCount, 0, false};
    file.paletteOffsets = {0};
    for (uint32_t k = 0; k < 8; ++k) file.colors.push_back(0xFF000000u | k * 30);
    for (uint16_t k = 0; k < imageCount; ++k) {
        VIGTestImage image;
        image.header = image::VIGImageHeader{0, 0, w, h, 0, 0xFFFFFFFFu, 0, 1};
        image.pixels.assign(size_t(w) * h, uint8_t(k % 8));
        file.images.push_back(image);
    }
    file.frames = std::move(frames);
    return file;
}

// Frames one after the other with the given durations (ms), frame k showing image k.
std::vector<AnimFrameInfo> Timeline(const std::vector<int32_t>& durations) {
    std::vector<AnimFrameInfo> frames;
    int32_t start = 0;
    for (size_t k = 0; k < durations.size(); ++k) {
        frames.push_back({start, durations[k], uint16_t(k), kVIGNoDelta});
        start += durations[k];
    }
    return frames;
}

class VIGImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetJobSystem(&jobs);
        ASSERT_TRUE(system.InitHeadless(nullptr));
        system.BeginFrame();
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
        SetJobSystem(previous_);
    }

    Path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Path(PathLocation::NONE, dir / name);
    }
    Path Write(const std::string& name, const VIGTestFile& file) { return Write(name, image::testing::WriteVIG(file)); }

    // Frames go by: uploads and requests at each frame's end, jobs delivered in between.
    void Pump(int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            jobs.RunPending();
            system.EndFrame();
            system.BeginFrame();
        }
        jobs.RunPending();
    }

    VIGImageImpl* Create(const std::string& name, int32_t levels = 1, int32_t w = 64, int32_t h = 32) {
        return system.GetImageResources()->CreateVIGImage(name, w, h, levels)->GetVIGImpl();
    }
    // A one-level image playing the file, loaded until frame 0 is shown.
    VIGImageImpl* Load(const std::string& name, const VIGTestFile& file) {
        VIGImageImpl* impl = Create(name);
        impl->SetLevelFile(0, Write(name + ".vig", file));
        Pump();
        EXPECT_EQ(impl->GetState(), ImageResourceState::Ready);
        return impl;
    }
    static Image* LevelImage(VIGImageImpl* impl, size_t index) { return impl->GetLevel(0).images[index].image; }

    test::RecordingJobSystem jobs;
    RenderSystem system;
    lorimo::test::TempDir dir;

private:
    IJobSystem* previous_ = nullptr;
};

TEST_F(VIGImageTest, ConstructionRefusesSizesAndLevelCountsOutOfRange) {
    lorimo::test::LogCapture log;
    const struct {
        int32_t width, height, levels;
        ImageResourceState state;
        const char* message;
    } cases[] = {
        {4096, 4096, 1, ImageResourceState::Loading, nullptr},
        {4096, 10, 12, ImageResourceState::Loading, nullptr},
        {4097, 10, 1, ImageResourceState::Failed, "ERROR VIGImage: c2 has invalid size of 4097 x 10"},
        {10, 4097, 1, ImageResourceState::Failed, "ERROR VIGImage: c3 has invalid size of 10 x 4097"},
        {10, 10, 0, ImageResourceState::Failed, "ERROR VIGImage: c4 has invalid LOD count (0)"},
        {10, 10, 13, ImageResourceState::Failed, "ERROR VIGImage: c5 has invalid LOD count (13)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "c" + std::to_string(n++);
        VIGImageImpl* impl = Create(name, c.levels, c.width, c.height);
        EXPECT_EQ(impl->GetKind(), ImageResourceKind::VIG);
        EXPECT_EQ(impl->GetState(), c.state) << name;
        EXPECT_EQ(impl->GetSize(), (TSize<int>{c.width, c.height}));
        EXPECT_EQ(impl->GetLength(), -1.0);
        EXPECT_EQ(impl->GetLastDrawnFrame(), -1);
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
        if (c.state == ImageResourceState::Loading) {
            EXPECT_EQ(impl->GetLevelCount(), c.levels);
        }
    }
    // A failed image takes no files.
    VIGImageImpl* failed = Create("failed", 0);
    failed->GetHandle()->SetLevelFile(0, Path(PathLocation::NONE, dir / "x.vig"));
    EXPECT_TRUE(jobs.jobs.empty());
}

TEST_F(VIGImageTest, LevelFilesAreTakenOnceAndTheirCallbacksToldOnce) {
    VIGImage* image = system.GetImageResources()->CreateVIGImage("files", 64, 32, 2);
    const Path file = Write("a.vig", Animation(Timeline({100}), 1));
    std::vector<bool> told;
    const ObjectId id = image->WhenLevelFilesKnown([&](bool ok) { told.push_back(ok); });
    EXPECT_TRUE(id.IsValid());
    std::vector<bool> removed;
    image->RemoveLevelFilesCallback(image->WhenLevelFilesKnown([&](bool ok) { removed.push_back(ok); }));

    image->SetLevelFile(1, file);
    image->SetLevelFile(1, file);  // a second file for the level is ignored
    image->SetLevelFile(7, file);  // no such level
    EXPECT_EQ(jobs.jobs.size(), 1u);
    EXPECT_STREQ(jobs.jobs[0]->GetName(), "VIGInfoLoadJob");
    EXPECT_FALSE(image->HasAllLevelFiles());
    EXPECT_TRUE(told.empty());
    image->SetLevelFile(0, file);
    EXPECT_TRUE(image->HasAllLevelFiles());
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(removed.empty());
    bool atOnce = false;
    EXPECT_FALSE(image->WhenLevelFilesKnown([&](bool ok) { atOnce = ok; }).IsValid());
    EXPECT_TRUE(atOnce);

    VIGImage* failing = system.GetImageResources()->CreateVIGImage("failing", 64, 32, 3);
    std::vector<bool> failTold;
    failing->WhenLevelFilesKnown([&](bool ok) { failTold.push_back(ok); });
    failing->FailAllLevels();
    EXPECT_EQ(failTold, std::vector<bool>{false});
    EXPECT_TRUE(failing->HasFailedLevel());
    bool late = true;
    EXPECT_FALSE(failing->WhenLevelFilesKnown([&](bool ok) { late = ok; }).IsValid());
    EXPECT_FALSE(late) << "after the downloads failed the answer is false at once";
    failing->SetLevelFile(0, file);
    EXPECT_EQ(jobs.jobs.size(), 2u) << "a failed level takes no file";
}

TEST_F(VIGImageTest, LoadsLevelsFromFilesAndBecomesReadyWhenFrameZeroIsComposited) {
    const struct {
        const char* name;
        bool twoByte;
        bool compressed;
    } forms[] = {{"one-byte", false, false}, {"two-byte-compressed", true, true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const VIGTestFile file = image::testing::SampleVIG(2, form.compressed, form.compressed, form.twoByte);
        VIGImageImpl* impl = Create(form.name);
        std::vector<bool> loaded;
        impl->GetHandle()->WhenLoaded([&](bool ok) { loaded.push_back(ok); });
        impl->SetLevelFile(0, Write(std::string(form.name) + ".vig", file));
        jobs.RunPending();
        // The information is in: images exist, frame 0's are requested, nothing is set up yet.
        const VIGLevel& level = impl->GetLevel(0);
        ASSERT_EQ(level.images.size(), 3u);
        EXPECT_EQ(level.images[2].image->GetName(), std::string(form.name) + "|0|2");
        EXPECT_TRUE(level.images[0].image->IsManaged());
        EXPECT_EQ(level.frames, file.frames);
        EXPECT_TRUE(level.colors.empty()) << "the palette texture holds the colours";
        ASSERT_NE(level.paletteImage, nullptr);
        EXPECT_EQ(level.paletteImage->GetName(), "_palette_" + std::string(form.name) + "_0");
        EXPECT_EQ(level.paletteImage->GetSize(), (TSize<int>{16, 1}));
        EXPECT_TRUE(level.buffering);
        EXPECT_FALSE(impl->IsLevelLoaded(0));
        EXPECT_TRUE(level.images[0].image->IsLoading()) << "frame 0's reference image is requested";
        EXPECT_FALSE(level.images[1].image->IsLoading());

        Pump();
        EXPECT_EQ(loaded, std::vector<bool>{true});
        EXPECT_TRUE(impl->IsLevelLoaded(0));
        EXPECT_EQ(level.currentFrame, 0);
        EXPECT_EQ(impl->GetLevelSize(0), (TSize<int>{8, 6}));
        EXPECT_DOUBLE_EQ(impl->GetLength(), 0.3) << "end of the last frame";
        ASSERT_NE(impl->GetLevelRenderTarget(0), nullptr);
        EXPECT_EQ(impl->GetLevelRenderTarget(0)->GetSettings().name, "VIG " + std::string(form.name) + "-0");
        EXPECT_EQ(impl->GetLevelRenderTarget(0)->GetSize(), (TSize<int>{8, 6}));
        EXPECT_NE(impl->GetLevelTexture(0), nullptr);
        ASSERT_NE(level.firstFrameImage, nullptr);
        EXPECT_NE(impl->GetLevelFirstFrameTexture(0), nullptr);
        Image* reference = level.images[0].image;
        EXPECT_EQ(reference->GetSize(), (TSize<int>{8, 6}));
        EXPECT_EQ(level.images[0].header.indexFormat, form.twoByte ? image::kVIGTwoByteIndex : 1);
        EXPECT_TRUE(level.images[0].pixels.empty()) << "pixel bytes are dropped once uploaded";
    }
}

TEST_F(VIGImageTest, PaletteImagesHoldUpTo4096ColoursARow) {
    const struct {
        int32_t colors;
        TSize<int> size;
    } cases[] = {{100, {100, 1}}, {4096, {4096, 1}}, {5000, {4096, 2}}, {0, {1, 1}}};
    int n = 0;
    for (const auto& c : cases) {
        VIGTestFile file = Animation(Timeline({100}), 1);
        file.colors.assign(size_t(c.colors), 0xFF00FF00u);
        VIGImageImpl* impl = Create("p" + std::to_string(n));
        impl->SetLevelFile(0, Write("p" + std::to_string(n++) + ".vig", file));
        jobs.RunPending();
        ASSERT_NE(impl->GetLevel(0).paletteImage, nullptr) << c.colors;
        EXPECT_EQ(impl->GetLevel(0).paletteImage->GetSize(), c.size) << c.colors;
    }
}

// A palette the device cannot hold as a texture would leave the level loading for ever: the level
// fails and says why.
TEST(VIGImagePaletteTest, APaletteTextureThatCannotBeMadeFailsTheLevel) {
    test::RecordingJobSystem jobs;
    IJobSystem* previous = SetJobSystem(&jobs);
    lorimo::test::TempDir dir;
    RenderSystem system;
    system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> {
        auto backend = std::make_unique<test::RecordingBackend>();
        backend->refusedTextureSize = {4096, 2};  // the palette of 4097 to 8192 colours
        return backend;
    });
    ASSERT_TRUE(system.Init(nullptr));
    system.BeginFrame();
    for (const int32_t colors : {4096, 5000}) {
        SCOPED_TRACE(colors);
        VIGTestFile file = Animation(Timeline({100}), 1);
        file.colors.assign(size_t(colors), 0xFF00FF00u);
        const std::string name = "p" + std::to_string(colors);
        const Path path(PathLocation::NONE, dir / (name + ".vig"));
        const std::vector<uint8_t> bytes = image::testing::WriteVIG(file);
        std::ofstream(path.Text(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        VIGImageImpl* impl = system.GetImageResources()->CreateVIGImage(name, 64, 32, 1)->GetVIGImpl();
        std::vector<bool> loaded;
        impl->GetHandle()->WhenLoaded([&](bool ok) { loaded.push_back(ok); });
        lorimo::test::LogCapture log;
        impl->SetLevelFile(0, path);
        for (int i = 0; i < 6; ++i) {
            jobs.RunPending();
            system.EndFrame();
            system.BeginFrame();
        }
        if (colors == 4096) {
            EXPECT_EQ(impl->GetState(), ImageResourceState::Ready);
            continue;
        }
        EXPECT_EQ(impl->GetState(), ImageResourceState::Failed);
        EXPECT_EQ(impl->GetLevel(0).state, 2);
        EXPECT_EQ(loaded, std::vector<bool>{false});
        EXPECT_EQ(impl->GetLevel(0).paletteImage, nullptr);
        EXPECT_TRUE(log.Contains("ERROR VIGImage: " + name + " level 0 has no palette texture for 5000 colours (4096 x 2)"));
    }
    system.Shutdown();
    SetJobSystem(previous);
}

TEST_F(VIGImageTest, CorruptOrMissingFilesFailTheImage) {
    lorimo::test::LogCapture log;
    const size_t contexts = system.GetContexts().size();
    const VIGTestFile sound = Animation(Timeline({100, 100}), 2);

    std::vector<uint8_t> badMagic = image::testing::WriteVIG(sound);
    badMagic[0] ^= 0xFF;
    image::testing::VIGLayout layout;
    std::vector<uint8_t> badFrame = image::testing::WriteVIG(sound, &layout);
    image::testing::PatchU16(badFrame, layout.frameTable + 8, 9);  // frame 0 names image 9 of 2
    std::vector<uint8_t> truncated = image::testing::WriteVIG(sound);
    truncated.resize(truncated.size() / 2);
    VIGTestFile huge = sound;
    huge.header.width = 4097;  // the level's render target would be larger than any image may be
    const struct {
        const char* name;
        Path path;
    } cases[] = {
        {"magic", Write("magic.vig", badMagic)},
        {"frame", Write("frame.vig", badFrame)},
        {"truncated", Write("truncated.vig", truncated)},
        {"missing", Path(PathLocation::NONE, dir / "missing.vig")},
        {"huge", Write("huge.vig", huge)},
    };
    for (const auto& c : cases) {
        VIGImageImpl* impl = Create(c.name);
        std::vector<bool> loaded;
        impl->GetHandle()->WhenLoaded([&](bool ok) { loaded.push_back(ok); });
        impl->SetLevelFile(0, c.path);
        Pump();
        EXPECT_EQ(impl->GetState(), ImageResourceState::Failed) << c.name;
        EXPECT_EQ(impl->GetLevel(0).state, 2) << c.name;
        EXPECT_EQ(loaded, std::vector<bool>{false}) << c.name;
        EXPECT_TRUE(impl->GetLevel(0).images.empty()) << c.name;
    }
    EXPECT_TRUE(log.Contains("ERROR VIGInfoLoadJob::Execute: File " + dir / "missing.vig" + " doesn't exist"));
    EXPECT_TRUE(log.Contains("ERROR VIGImage: huge level 0 has invalid size of 4097 x 2"));
    EXPECT_EQ(system.GetContexts().size(), contexts) << "no render target was made";
}

TEST_F(VIGImageTest, ACorruptImageFailsOnlyItsLoaderAndKeepsTheLevelBuffering) {
    lorimo::test::LogCapture log;
    image::testing::VIGLayout layout;
    std::vector<uint8_t> negative = image::testing::WriteVIG(Animation(Timeline({100, 100}), 2), &layout);
    image::testing::PatchI32(negative, layout.imageRecords[1] + 20, -5);  // image 1's data size
    VIGTestFile wide = Animation(Timeline({100, 100}), 2);
    wide.images[1].header.width = 4097;  // an index texture wider than any image may be
    wide.images[1].header.height = 1;
    wide.images[1].pixels.assign(4097, 1);
    const struct {
        const char* name;
        Path path;
    } cases[] = {{"negative", Write("negative.vig", negative)}, {"wide", Write("wide.vig", wide)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VIGImageImpl* impl = Create(c.name);
        impl->SetLevelFile(0, c.path);
        Pump();
        ASSERT_EQ(impl->GetState(), ImageResourceState::Ready) << "frame 0 is sound";

        impl->UpdateTime(0.0);
        impl->PrefetchFrames(0);
        Pump();
        EXPECT_TRUE(log.Contains("ERROR ImageLoader::IssueLoadJob invalid image received for: " + c.path.Text() +
                                 " level: 0 index: 1"));
        const size_t jobCount = jobs.jobs.size();
        impl->PrefetchFrames(0);
        Pump();
        EXPECT_EQ(jobs.jobs.size(), jobCount) << "a failed image is not read again";
        impl->UpdateTime(0.15);
        EXPECT_FALSE(impl->IsLevelPlayable(0)) << "the frame needing it keeps the level buffering";
        EXPECT_EQ(impl->GetState(), ImageResourceState::Ready);
    }
}

TEST_F(VIGImageTest, FrameSearchThroughTheClockAtFrameBoundaries) {
    // Frames start at 0, 100 and 250 ms; the animation is 0.5 s long.
    VIGImageImpl* impl = Load("bounds", Animation(Timeline({100, 150, 250}), 3));
    impl->UpdateTime(0.0);
    impl->PrefetchFrames(0);
    Pump();
    const struct {
        double now;
        int32_t frame;
    } cases[] = {{0.0, 0}, {0.0009, 0}, {0.0999, 0}, {0.1, 1}, {0.2499, 1}, {0.25, 2}, {0.4999, 2}, {0.5, 0}, {0.65, 1}};
    for (const auto& c : cases) {
        impl->UpdateTime(c.now);
        ASSERT_TRUE(impl->IsLevelPlayable(0)) << c.now;
        impl->RenderLevel(0);
        EXPECT_EQ(impl->GetLevel(0).currentFrame, c.frame) << c.now;
    }
}

TEST_F(VIGImageTest, BuffersUntilTheNextHalfSecondIsResidentAndCatchesUpWhenBehind) {
    // Five frames of 100 ms, each its own image; only frame 0's image is resident after loading.
    VIGImageImpl* impl = Load("buffer", Animation(Timeline({100, 100, 100, 100, 100}), 5));
    impl->UpdateTime(10.0);
    EXPECT_TRUE(impl->IsLevelLoaded(0));
    EXPECT_FALSE(impl->IsLevelPlayable(0)) << "frames 1 to 4 fall within the next half second";
    impl->RenderLevel(0);
    EXPECT_EQ(impl->GetLevel(0).currentFrame, 0);

    const int32_t frameNumber = system.GetFrameNumber();
    impl->PrefetchFrames(0);
    for (size_t k = 1; k < 5; ++k)
        EXPECT_EQ(LevelImage(impl, k)->GetLastUseFrame(), frameNumber + 6) << "stamped ahead by the lead time";
    Pump();
    impl->UpdateTime(10.0);
    ASSERT_TRUE(impl->IsLevelPlayable(0));

    impl->UpdateTime(10.25);
    impl->RenderLevel(0);
    EXPECT_EQ(impl->GetLevel(0).currentFrame, 2);
    EXPECT_NEAR(impl->GetFrameEndTime(0, 10.25), 10.3, 1e-6);

    // The next frame's image is evicted: the level buffers and keeps showing frame 2.
    LevelImage(impl, 3)->ReleaseTexture();
    impl->UpdateTime(10.31);
    EXPECT_FALSE(impl->IsLevelPlayable(0));
    impl->RenderLevel(0);
    EXPECT_EQ(impl->GetLevel(0).currentFrame, 2);
    // Back after a long stall: the clock lands where wall-clock time says, not where it stopped.
    impl->PrefetchFrames(0);
    Pump();
    impl->UpdateTime(11.72);
    ASSERT_TRUE(impl->IsLevelPlayable(0));
    impl->RenderLevel(0);
    EXPECT_EQ(impl->GetLevel(0).currentFrame, 2) << "1.72 s into a 0.5 s loop is 0.22 s";
    EXPECT_NEAR(impl->GetClock().renderedTime, 0.25f, 1e-4);
}

TEST_F(VIGImageTest, ZeroDelaysAndSingleFramesShowOneFrameWithoutRedraws) {
    VIGImageImpl* zero = Load("zero", Animation({{0, 0, 0, kVIGNoDelta}, {0, 0, 1, kVIGNoDelta}}, 2));
    EXPECT_EQ(zero->GetLength(), 0.0);
    zero->UpdateTime(3.0);
    zero->PrefetchFrames(0);
    Pump();
    zero->UpdateTime(4.5);
    ASSERT_TRUE(zero->IsLevelPlayable(0));
    zero->RenderLevel(0);
    EXPECT_EQ(zero->GetLevel(0).currentFrame, 0);
    EXPECT_EQ(zero->GetFrameEndTime(0, 4.5), std::numeric_limits<double>::infinity());

    VIGImageImpl* still = Load("still", Animation(Timeline({40}), 1));
    EXPECT_EQ(still->GetLevel(0).frames[0].duration, 2147483647);
    still->UpdateTime(0.0);
    still->UpdateTime(5000.0);
    ASSERT_TRUE(still->IsLevelPlayable(0));
    still->RenderLevel(0);
    EXPECT_EQ(still->GetLevel(0).currentFrame, 0);
    const size_t jobCount = jobs.jobs.size();
    Pump();
    still->PrefetchFrames(0);
    EXPECT_EQ(LevelImage(still, 0)->GetLastUseFrame(), system.GetFrameNumber()) << "frame 0, for this frame";
    EXPECT_EQ(jobs.jobs.size(), jobCount) << "resident: nothing to read";
    EXPECT_GT(still->GetFrameEndTime(0, 5000.0), 5000.0 + 2e6);
}

TEST_F(VIGImageTest, PrefetchLeadFollowsTheRendererConfiguration) {
    const int32_t saved = GetRendererConfig().animImageBufferLeadTime;
    GetRendererConfig().animImageBufferLeadTime = 250;
    VIGImageImpl* impl = Load("lead", Animation(Timeline({100, 100, 100}), 3));
    GetRendererConfig().animImageBufferLeadTime = saved;
    EXPECT_EQ(impl->GetPrefetchLeadFrames(), 15);
    impl->UpdateTime(0.0);
    impl->PrefetchFrames(0);
    EXPECT_EQ(LevelImage(impl, 1)->GetLastUseFrame(), system.GetFrameNumber() + 15);
}

TEST_F(VIGImageTest, SuspendDropsEverythingAndResumeReadsTheLevelsAgain) {
    VIGImageImpl* impl = Load("suspend", Animation(Timeline({100, 100}), 2));
    impl->UpdateTime(7.0);
    impl->MarkDrawn();
    EXPECT_EQ(impl->GetLastDrawnFrame(), system.GetFrameNumber());
    const size_t contexts = system.GetContexts().size();

    system.SuspendGraphics();
    EXPECT_EQ(impl->GetState(), ImageResourceState::Loading);
    EXPECT_EQ(impl->GetLength(), -1.0);
    EXPECT_EQ(impl->GetLevel(0).state, 0);
    EXPECT_TRUE(impl->GetLevel(0).images.empty());
    EXPECT_EQ(impl->GetLevel(0).paletteImage, nullptr);
    EXPECT_EQ(impl->GetLevel(0).firstFrameImage, nullptr);
    EXPECT_EQ(impl->GetLevelRenderTarget(0), nullptr);
    EXPECT_EQ(system.GetContexts().size(), contexts - 1);
    EXPECT_EQ(system.GetRenderImageCache()->FindImage("suspend|0|0"), nullptr);

    system.ResumeGraphics();
    Pump();
    EXPECT_EQ(impl->GetState(), ImageResourceState::Ready);
    EXPECT_TRUE(impl->IsLevelLoaded(0));
    EXPECT_EQ(impl->GetClock().start, 7.0) << "the clock keeps its start";

    // Releasing an image in the middle of loading cancels its job.
    VIGImageImpl* loading = Create("released");
    loading->SetLevelFile(0, Write("released.vig", Animation(Timeline({100}), 1)));
    Job* info = jobs.jobs.back().get();
    system.GetImageResources()->ReleaseImageResource(loading->GetHandle());
    EXPECT_EQ(jobs.cancelled.back(), info);
}

TEST_F(VIGImageTest, MarkDrawnHurriesTheLastLevelsInfoJob) {
    VIGImageImpl* impl = Create("hurry", 3);
    const Path file = Write("h.vig", Animation(Timeline({100}), 1));
    impl->SetLevelFile(0, file);
    impl->SetLevelFile(2, file);
    impl->MarkDrawn();
    ASSERT_EQ(jobs.promoted.size(), 1u);
    EXPECT_EQ(jobs.promoted[0], jobs.jobs.back().get());
    jobs.RunPending();
    impl->MarkDrawn();
    EXPECT_EQ(jobs.promoted.size(), 1u) << "a delivered job is not hurried";
}

TEST_F(VIGImageTest, DebugPageDrawsWhileShown) {
    UIManager manager;
    manager.Init("");
    SetDebugUIManager(&manager);
    VIGImageImpl* impl = Load("debug", image::testing::SampleVIG(2, false, false, false));
    EXPECT_FALSE(impl->HasDebugUI());
    EXPECT_EQ(impl->GetDebugUIModel(), nullptr);
    impl->ShowDebugUI(true);
    ASSERT_TRUE(impl->HasDebugUI());
    impl->UpdateDebugUI(0, 0);
    impl->UpdateDebugUI(0, 0);  // a new window is drawn from its second frame
    ASSERT_NE(impl->GetDebugUIModel(), nullptr);
    EXPECT_FALSE(impl->GetDebugUIModel()->IsEmpty());
    impl->ShowDebugUI(false);
    EXPECT_FALSE(impl->HasDebugUI());
    impl->ShowDebugUI(true);  // destroyed with the image
    system.GetImageResources()->ReleaseImageResource(impl->GetHandle());
    SetDebugUIManager(nullptr);
    manager.Shutdown();
}

}  // namespace
}  // namespace lorimo::render
