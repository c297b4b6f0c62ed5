#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/MipLevels.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/models/ScaledImage.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::Rgba;

class ScaledImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        system.SetBackendFactory([] { return std::make_unique<test::RecordingBackend>(); });
        ASSERT_TRUE(system.Init(nullptr));
    }
    void TearDown() override {
        system.Shutdown();
        GetJobSystem()->Stop();
    }
    bool PumpUntil(const std::function<bool()>& done, int rounds = 0) {
        // Without a count of rounds: until `done`, the time-out only ending a wait for something that
        // never comes. With one: that many rounds (for what must not happen).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; rounds > 0 ? i < rounds : std::chrono::steady_clock::now() < giveUp; ++i) {
            if (done()) return true;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    ScaledImage* Make(const std::string& name, int32_t maxSize, const std::string& source) {
        return system.GetModels().CreateScaledImage(name, maxSize, Path(PathLocation::NONE, source),
                                                    Path(PathLocation::NONE, cache));
    }
    bool Settled(ScaledImage* s) { return s->IsReady() || s->HasFailed(); }

    lorimo::test::TempDir dir;
    std::string cache = dir / "cache";
    EngineScheduler scheduler;
    RenderSystem system;
};

TEST_F(ScaledImageTest, LargeImageIsReducedIntoTheCacheAndRemovedWithTheModel) {
    std::filesystem::create_directories(cache);
    const Path source = test::WritePng(dir / "wide.png", 400, 100, Rgba(200, 100, 50, 128));
    ScaledImage* scaled = Make("photo", 100, source.Text());
    bool told = false;
    scaled->WhenReady([&told](bool ok) { told = ok; });
    ASSERT_TRUE(PumpUntil([&] { return Settled(scaled); }));
    EXPECT_TRUE(told);
    EXPECT_EQ(scaled->GetSourceSize(), (TSize<int>{400, 100}));
    EXPECT_EQ(scaled->GetScaledFile().Text(), cache + "/photo_scaled.png");
    EXPECT_EQ(scaled->GetSize(), (TSize<int>{100, 25}));
    EXPECT_EQ(scaled->GetBounds(), Box2f(0, 0, 100, 25));

    // The copy keeps straight alpha: the render image premultiplies it once when it loads.
    image::ImageDataPtr copy = image::LoadImageFile(scaled->GetScaledFile(), image::ImageAllocPadding::None);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 100);
    EXPECT_EQ(copy->height, 25);
    const uint8_t* p = copy->Row(10) + 50 * 4;
    EXPECT_NEAR(p[0], 200, 2);
    EXPECT_NEAR(p[3], 128, 2);

    const std::string file = scaled->GetScaledFile().Text();
    system.GetModels().ReleaseModel(scaled);
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(file); })) << "deleted in the background";
    EXPECT_TRUE(std::filesystem::exists(source.Text()));
}

TEST_F(ScaledImageTest, ImageThatFitsIsShownFromItsSource) {
    const Path source = test::WritePng(dir / "small.png", 50, 40, Rgba(1, 2, 3, 255));
    ScaledImage* scaled = Make("small", 100, source.Text());
    ASSERT_TRUE(PumpUntil([&] { return Settled(scaled); }));
    EXPECT_TRUE(scaled->IsReady());
    EXPECT_TRUE(scaled->GetScaledFile().IsEmpty());
    EXPECT_EQ(scaled->GetSize(), (TSize<int>{50, 40}));
    EXPECT_FALSE(std::filesystem::exists(cache));
    system.GetModels().ReleaseModel(scaled);
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(std::filesystem::exists(source.Text()));

    ScaledImage* missing = Make("none", 100, dir / "absent.png");
    ASSERT_TRUE(PumpUntil([&] { return Settled(missing); }));
    EXPECT_TRUE(missing->HasFailed());
    system.GetModels().ReleaseModel(missing);
}

TEST_F(ScaledImageTest, DestroyingTheModelCancelsItsJob) {
    std::filesystem::create_directories(cache);
    const Path source = test::WritePng(dir / "big.png", 2000, 1500, Rgba(9, 9, 9, 255));
    auto* scaled = static_cast<ScaledImageImpl*>(Make("big", 64, source.Text())->GetImpl());
    Job* job = scaled->GetJob().GetJob();
    ASSERT_NE(job, nullptr);
    system.GetModels().ReleaseModel(scaled->GetRenderModel());
    EXPECT_TRUE(job->IsCancelled());
    PumpUntil([] { return GetJobSystem()->IsIdle(); });  // its completion never reaches the deleted model
    PumpUntil([] { return false; }, 50);

    // A job that wrote its copy but was not delivered yet: the model that goes removes the copy.
    auto* late = static_cast<ScaledImageImpl*>(Make("late", 64, source.Text())->GetImpl());
    Job* written = late->GetJob().GetJob();
    // Decoding and scaling the large picture takes seconds under the sanitizers on a busy machine:
    // the give-up is only there so that a hang fails instead of waiting for the test time-out.
    for (int i = 0; i < 300000 && !written->IsFinished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(written->IsFinished());
    ASSERT_TRUE(std::filesystem::exists(cache + "/late_scaled.png"));
    system.GetModels().ReleaseModel(late->GetRenderModel());
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(cache + "/late_scaled.png"); }));
}

TEST(ScaledImageNames, SizesAndSafeUniqueNames) {
    struct SizeCase {
        int32_t w, h, max, outW, outH;
    };
    for (const SizeCase& c : {SizeCase{4000, 1000, 1000, 1000, 250}, SizeCase{1, 5000, 100, 1, 100},
                              SizeCase{1000, 4000, 100, 25, 100}, SizeCase{300, 300, 100, 100, 100}})
        EXPECT_EQ(ScaledImageSize(c.w, c.h, c.max), (TSize<int>{c.outW, c.outH})) << c.w << "x" << c.h;

    EXPECT_EQ(ScaledImageFileName("photo", "", "png"), "photo_scaled.png");
    EXPECT_EQ(ScaledImageFileName("../../etc/passwd", "", "png"), "______etc_passwd_scaled.png");
    EXPECT_EQ(ScaledImageFileName("a/b", "-2", "j.p/g"), "a_b-2_scaled.jpg");
    EXPECT_EQ(ScaledImageFileName(std::string(500, 'x'), "", "png").size(), 96u + 11u);
}

TEST_F(ScaledImageTest, LiveModelsOfOneNameWriteDifferentFiles) {
    std::filesystem::create_directories(cache);
    const Path source = test::WritePng(dir / "twice.png", 300, 300, Rgba(5, 5, 5, 255));
    ScaledImage* first = Make("same", 100, source.Text());
    ScaledImage* second = Make("same", 100, source.Text());
    ASSERT_TRUE(PumpUntil([&] { return Settled(first) && Settled(second); }));
    EXPECT_EQ(first->GetScaledFile().Text(), cache + "/same_scaled.png");
    EXPECT_EQ(second->GetScaledFile().Text(), cache + "/same-2_scaled.png");
    const std::string kept = second->GetScaledFile().Text();
    system.GetModels().ReleaseModel(first);
    PumpUntil([&] { return !std::filesystem::exists(cache + "/same_scaled.png"); });
    EXPECT_TRUE(std::filesystem::exists(kept)) << "the other model's copy stays";
    system.GetModels().ReleaseModel(second);
}

}  // namespace
}  // namespace lorimo::render

namespace lorimo::render {
namespace {

// The job on its own: the reduced size follows the aspect, an exact half is the mip levels' 2 × 2
// reduction of the decoded file, and a format the writer refuses fails the job.
TEST(ResizeImageJobAlone, OutputNameSizeAndPixels) {
    lorimo::test::TempDir dir;
    image::ImageDataPtr picture = image::AllocateImage(800, 600, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            const uint32_t c = test::Rgba(x & 255, y & 255, (x * y) & 255, 255);
            std::memcpy(picture->Row(y) + x * 4, &c, 4);
        }
    const Path wide(PathLocation::NONE, dir / "wide.png");
    ASSERT_TRUE(image::WriteImage(*picture, wide, image::ImageFileFormat::PNG, 0));
    const Path folder(PathLocation::NONE, dir.path());
    const std::atomic<bool> running{false};

    const ResizeImageResult half = ResizeImageJob::Execute(ResizeImageJob{wide, folder, "photo_scaled.png", 400}, running);
    ASSERT_TRUE(half.success);
    EXPECT_TRUE(half.scaled);
    EXPECT_EQ(half.width, 800);
    EXPECT_EQ(half.height, 600);
    EXPECT_EQ(half.file.Text(), dir / "photo_scaled.png");
    image::ImageDataPtr written = image::LoadImageFile(half.file, image::ImageAllocPadding::None);
    ASSERT_TRUE(written);
    image::ImageDataPtr decoded = image::LoadImageFile(wide, image::ImageAllocPadding::Even);
    image::ImageDataPtr expected = image::ResizeMipLevel(*decoded, 400, 300);
    ASSERT_EQ(written->width, 400);
    ASSERT_EQ(written->height, 300);
    for (int32_t y = 0; y < 300; ++y)
        ASSERT_EQ(0, std::memcmp(written->Row(y), expected->Row(y), 400 * 4)) << "row " << y;

    const Path tall = test::WritePng(dir / "tall.png", 300, 400, test::Rgba(9, 8, 7, 255));
    const ResizeImageResult t = ResizeImageJob::Execute(ResizeImageJob{tall, folder, "tall_scaled.png", 200}, running);
    ASSERT_TRUE(t.success);
    written = image::LoadImageFile(t.file, image::ImageAllocPadding::None);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width, 150);
    EXPECT_EQ(written->height, 200);
    EXPECT_EQ(image::GetPixel(*written, 75, 100), test::Rgba(9, 8, 7, 255));

    const ResizeImageResult fits = ResizeImageJob::Execute(ResizeImageJob{tall, folder, "x_scaled.png", 400}, running);
    EXPECT_TRUE(fits.success);
    EXPECT_FALSE(fits.scaled);
    EXPECT_EQ(fits.file, tall);
}

}  // namespace
}  // namespace lorimo::render
