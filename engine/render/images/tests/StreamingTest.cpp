#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::AsMemory;
using test::Rgba;
using test::TestServices;

StaticImage* Static(const UniqueImageResource& r) { return static_cast<StaticImage*>(r.get()); }

double g_now = 0;
double FakeClock() { return g_now; }

// Records uploads in order and advances the fake clock by `cost` milliseconds for each.
class UploadRecorder final : public IImageUploadCallback {
public:
    void OnUploadDone(Image& image, bool success) override {
        done.push_back(image.GetName() + (success ? "" : ":dropped"));
        g_now += cost;
    }
    std::vector<std::string> done;
    double cost = 0;
};

TEST(ImageStreamer, PriorityKeysPutTheCurrentFrameFirst) {
    TestServices services;
    services.frame = 100;
    Image* unmanaged = services.cache.CreateImage("u", false, false);
    Image* managed = services.cache.CreateImage("m", true, false);
    struct Case {
        Image* image;
        int32_t lastUse;
        uint32_t key;
    };
    const Case cases[] = {
        {unmanaged, 100, 0x20000000u},
        {managed, 100, 0x60000000u},
        {unmanaged, 101, 0xA0000001u},                       // a future frame: small distance
        {unmanaged, 99, 0xA0000000u | 0x1FFFFFFFu},          // one frame behind: the far end
        {managed, 40, 0xE0000000u | ((uint32_t(40 - 100)) & 0x1FFFFFFFu)},
    };
    for (const Case& c : cases) {
        c.image->SetLastUseFrame(c.lastUse);
        EXPECT_EQ(StreamingPriorityKey(*c.image, 100), c.key) << c.image->GetName() << " " << c.lastUse;
    }
}

TEST(ImageStreamer, UploadsAFewPerFrameInKeyOrderWithinTwoMilliseconds) {
    TestServices services(64 << 20, &FakeClock);
    services.frame = 50;
    UploadRecorder recorder;
    static const uint8_t pixels[16] = {};
    std::vector<std::string> expectedOrder;
    // Ten images used 0 ... 9 frames ago; the one used this frame is added last but goes first.
    for (int i = 9; i >= 0; --i) {
        Image* image = services.cache.CreateImage("i" + std::to_string(i), false, false);
        image->CreateTexture(2, 2, kTextureFormatRGBA8);
        image->SetLastUseFrame(50 - i);
        services.streamer.AddUpload(*image, pixels, &recorder);
    }
    // Among past frames the oldest sorts first (modular distance), after the current frame.
    const std::vector<std::string> order = {"i0", "i9", "i8", "i7", "i6", "i5", "i4", "i3", "i2", "i1"};

    services.streamer.ProcessUploads();
    EXPECT_EQ(recorder.done, std::vector<std::string>(order.begin(), order.begin() + 4));
    EXPECT_EQ(services.streamer.GetUploadCount(), 6u);

    // Uploads that take 1.5 ms each: the second one passes 2 ms and ends the frame's uploads.
    recorder.done.clear();
    recorder.cost = 1.5;
    services.streamer.ProcessUploads();
    EXPECT_EQ(recorder.done, std::vector<std::string>(order.begin() + 4, order.begin() + 6));
    // Even a single upload over budget is made: at least one a frame.
    recorder.done.clear();
    recorder.cost = 50;
    services.streamer.ProcessUploads();
    EXPECT_EQ(recorder.done, std::vector<std::string>{"i4"});
    EXPECT_TRUE(services.cache.FindImage("i0")->IsTextureValid());
    // Nodes belong to the scheduler until uploaded: drain the rest.
    recorder.cost = 0;
    while (services.streamer.GetUploadCount() > 0) services.streamer.ProcessUploads();
    EXPECT_EQ(recorder.done.size(), 4u);
}

TEST(ImageStreamer, RegionUploadsReplaceOnlyTheirRectangle) {
    TestServices services(64 << 20, &FakeClock);
    Image* image = services.cache.CreateImage("atlas", false, false);
    image->CreateTexture(4, 4, kTextureFormatRGBA8);
    const std::vector<uint32_t> zero(16, 0), patch(4, Rgba(7, 7, 7, 7));
    image->Upload(zero.data());
    const int32_t rect[4] = {2, 1, 2, 2};
    const int32_t whole[4] = {0, 0, 0, 0};
    ImageUpload* upload = services.streamer.AddUpload(*image, whole, zero.data(), nullptr);
    services.streamer.SetUploadData(upload, rect, patch.data());
    services.streamer.ProcessUploads();
    auto* texture = AsMemory(image->GetTexture());
    EXPECT_EQ(texture->Pixel(2, 1), Rgba(7, 7, 7, 7));
    EXPECT_EQ(texture->Pixel(3, 2), Rgba(7, 7, 7, 7));
    EXPECT_EQ(texture->Pixel(1, 1), 0u);
    EXPECT_EQ(texture->Pixel(2, 3), 0u);
}

TEST(ImageStreamer, UploadsWithoutRoomAreDropped) {
    TestServices services(1 << 20, &FakeClock);
    services.cache.Init(607);  // two 8 x 8 managed textures fill the budget
    UploadRecorder recorder;
    static const uint8_t pixels[8 * 8 * 4] = {};
    services.frame = 10;
    Image* a = services.cache.CreateImage("a", true, false);
    Image* b = services.cache.CreateImage("b", true, false);
    Image* old = services.cache.CreateImage("old", true, false);
    a->CreateTexture(8, 8, kTextureFormatRGBA8);
    b->CreateTexture(8, 8, kTextureFormatRGBA8);
    old->SetLastUseFrame(3);
    services.streamer.AddUpload(*old, pixels, &recorder);
    services.streamer.ProcessUploads();
    EXPECT_EQ(recorder.done, std::vector<std::string>{"old:dropped"});
    EXPECT_EQ(services.streamer.GetUploadCount(), 0u);
}

TEST(ImageLoaderJob, DecodesPremultipliesAndHalvesUntilItFits) {
    lorimo::test::TempDir dir;
    lorimo::test::LogCapture log;
    const Path path = test::WritePng(dir / "wide.png", 10, 6, Rgba(255, 0, 0, 128));
    ImageLoaderJob input{path, 4, int32_t(image::ImageAllocPadding::None)};
    image::ImageDataPtr data = ImageLoaderJob::Execute(input);
    ASSERT_NE(data, nullptr);
    EXPECT_LE(data->allocWidth, 4);
    EXPECT_LE(data->allocHeight, 4);
    EXPECT_EQ(data->width, 3) << "10 -> 5 -> 3";
    EXPECT_EQ(data->height, 2) << "6 -> 3 -> 2";
    EXPECT_NEAR(data->Row(0)[0], 128, 1) << "premultiplied";

    input.maxTextureSize = 16;
    input.padding = int32_t(image::ImageAllocPadding::PowerOfTwo);
    data = ImageLoaderJob::Execute(input);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->allocWidth, 16);
    EXPECT_EQ(data->Row(0)[10 * 4], data->Row(0)[9 * 4]) << "the last column repeats into the padding";

    EXPECT_EQ(ImageLoaderJob::Execute(ImageLoaderJob{Path(PathLocation::NONE, dir / "none.png"), 16, 0}), nullptr);
    EXPECT_TRUE(log.Contains("WARN ImageLoaderJob::Execute: failed to load image '" + dir / "none.png" + "'"));
}

using test::RecordingJobSystem;

class StreamingLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetJobSystem(&jobs); }
    void TearDown() override { SetJobSystem(previous_); }
    RecordingJobSystem jobs;
    lorimo::test::TempDir dir;

private:
    IJobSystem* previous_ = nullptr;
};

TEST_F(StreamingLoaderTest, RequestsBecomeJobsInKeyOrderAndDestroyingCancels) {
    TestServices services;
    services.streamer.Init();
    services.frame = 20;
    Image* later = services.cache.CreateStreamingImage(Path(PathLocation::NONE, dir / "a.png"), true, false,
                                                       image::ImageAllocPadding::None, nullptr);
    Image* now = services.cache.CreateStreamingImage(Path(PathLocation::NONE, dir / "b.png"), true, false,
                                                     image::ImageAllocPadding::None, nullptr);
    later->RequestTexture(25);
    now->RequestTexture(20);
    now->RequestTexture(20);  // already busy: one request
    EXPECT_EQ(services.streamer.GetRequestCount(), 2u);
    EXPECT_TRUE(now->IsLoading());

    services.streamer.IssueRequests();
    ASSERT_EQ(jobs.jobs.size(), 2u);
    EXPECT_STREQ(jobs.jobs[0]->GetName(), "ImageLoaderJob");
    Job* nowJob = jobs.jobs[0].get();
    Job* laterJob = jobs.jobs[1].get();
    // Issued in key order; promoted last to first, so the first in order ends at the front.
    EXPECT_EQ(jobs.promoted, (std::vector<Job*>{laterJob, nowJob}));
    services.streamer.IssueRequests();
    EXPECT_EQ(jobs.jobs.size(), 2u) << "a loader with a job makes no second one";

    services.cache.DestroyImage(later);
    EXPECT_EQ(jobs.cancelled, std::vector<Job*>{laterJob});
    EXPECT_EQ(services.streamer.GetRequestCount(), 1u) << "its request left the scheduler";
    services.cache.DestroyImage(now);
    EXPECT_EQ(services.streamer.GetRequestCount(), 0u);
}

TEST_F(StreamingLoaderTest, RequestsWithoutRoomAreDroppedAndMadeAgainWhenDrawn) {
    TestServices services(1 << 20);
    services.streamer.Init();
    services.cache.Init(607);
    services.frame = 10;
    Image* a = services.cache.CreateImage("a", true, false);
    Image* b = services.cache.CreateImage("b", true, false);
    a->CreateTexture(8, 8, kTextureFormatRGBA8);
    b->CreateTexture(8, 8, kTextureFormatRGBA8);
    a->Upload(std::vector<uint8_t>(256).data());
    b->Upload(std::vector<uint8_t>(256).data());
    Image* streamed = services.cache.CreateStreamingImage(Path(PathLocation::NONE, dir / "s.png"), true, false,
                                                          image::ImageAllocPadding::None, nullptr);
    streamed->RequestTexture(3);  // older than everything resident
    services.streamer.IssueRequests();
    EXPECT_TRUE(jobs.jobs.empty());
    EXPECT_EQ(services.streamer.GetRequestCount(), 0u);
    EXPECT_FALSE(streamed->IsLoading());

    streamed->RequestTexture(10);
    services.streamer.IssueRequests();
    EXPECT_EQ(jobs.jobs.size(), 1u);
}

TEST_F(StreamingLoaderTest, StreamedStaticImageGoesReadyAndAMissingFileFailsOnce) {
    TestServices services;
    services.streamer.Init();
    lorimo::test::LogCapture log;
    ImageResourceManager manager;
    const Path path = test::WritePng(dir / "pic.png", 5, 3, Rgba(10, 20, 30, 255));
    std::vector<bool> told;
    UniqueImageResource resource = manager.LoadStaticImageAsync(
        path, [&](bool ok) { told.push_back(ok); }, true, false);
    EXPECT_EQ(resource->GetState(), ImageResourceState::Loading);
    services.streamer.Update();
    ASSERT_EQ(jobs.jobs.size(), 1u);
    jobs.Finish(jobs.jobs[0].get());
    EXPECT_TRUE(told.empty()) << "decoded, not uploaded yet";
    services.streamer.Update();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(resource->IsReady());
    auto* image = static_cast<StaticImage*>(resource.get());
    EXPECT_EQ(image->GetSize(), (TSize<int>{5, 3}));
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(AsMemory(image->GetTexture())->Pixel(4, 2), Rgba(10, 20, 30, 255));

    std::vector<bool> missingTold;
    UniqueImageResource missing = manager.LoadStaticImageAsync(
        Path(PathLocation::NONE, dir / "gone.png"), [&](bool ok) { missingTold.push_back(ok); }, true, false);
    services.streamer.Update();
    ASSERT_EQ(jobs.jobs.size(), 2u);
    jobs.Finish(jobs.jobs[1].get());
    EXPECT_EQ(missingTold, std::vector<bool>{false});
    EXPECT_TRUE(missing->HasFailed());
    EXPECT_EQ(log.Count("ImageLoaderJob::Execute: failed to load image"), 1u);
    static_cast<StaticImage*>(missing.get())->GetStaticImpl()->GetRenderImage()->RequestTexture();
    services.streamer.Update();
    EXPECT_EQ(jobs.jobs.size(), 2u) << "a failed decode is final for its loader";
    resource.reset();
    missing.reset();
    manager.ReleaseAll();
}

TEST_F(StreamingLoaderTest, DroppedOrFailedUploadsEndFailedAndAlaterSuccessMakesReady) {
    TestServices services(1 << 20);
    services.streamer.Init();
    ImageResourceManager manager;
    const Path path = test::WritePng(dir / "pic.png", 8, 8, Rgba(1, 2, 3, 255));
    UniqueImageResource resource = manager.LoadStaticImageAsync(path, nullptr, true, false);
    Image* image = Static(resource)->GetStaticImpl()->GetRenderImage();
    services.frame = 10;
    services.streamer.Update();
    ASSERT_EQ(jobs.jobs.size(), 1u);
    jobs.Finish(jobs.jobs[0].get());

    // The budget fills up with textures used more recently before the upload runs.
    services.cache.Init(607);
    for (const char* name : {"x", "y"}) {
        Image* other = services.cache.CreateImage(name, true, false);
        other->CreateTexture(8, 8, kTextureFormatRGBA8);
        other->SetLastUseFrame(10);
    }
    image->SetLastUseFrame(5);
    services.streamer.Update();
    EXPECT_TRUE(resource->HasFailed()) << "the upload was dropped for lack of room";
    EXPECT_FALSE(image->IsLoading());

    // Drawn again later, it fits and becomes Ready.
    services.frame = 11;
    image->RequestTexture();
    services.streamer.Update();
    ASSERT_EQ(jobs.jobs.size(), 2u);
    jobs.Finish(jobs.jobs[1].get());
    services.streamer.Update();
    EXPECT_TRUE(resource->IsReady());

    // A texture that cannot be made is not reported as loaded.
    UniqueImageResource broken = manager.LoadStaticImageAsync(test::WritePng(dir / "b.png", 2, 2, 0), nullptr, false, false);
    services.streamer.Update();
    ASSERT_EQ(jobs.jobs.size(), 3u);
    services.backend.failTextures = true;
    lorimo::test::LogCapture log;
    jobs.Finish(jobs.jobs[2].get());
    services.streamer.Update();
    EXPECT_TRUE(broken->HasFailed());
    EXPECT_TRUE(log.Contains("Failed to create texture for image"));
    services.backend.failTextures = false;
    resource.reset();
    broken.reset();
}

// The real job system end to end: decoded on a worker, delivered on the main thread.
TEST(StreamingEndToEnd, FileDecodesOnAWorkerAndUploads) {
    lorimo::test::TempDir dir;
    TestServices services;
    EngineScheduler scheduler;
    IJobSystem* system = GetJobSystem();
    JobSystemSettings settings;
    settings.numberOfWorkers = 1;
    ASSERT_TRUE(system->Start(&scheduler, settings));
    services.streamer.Init();
    ImageResourceManager manager;
    bool ready = false;
    UniqueImageResource resource = manager.LoadStaticImageAsync(
        test::WritePng(dir / "p.png", 4, 4, Rgba(1, 2, 3, 255)), [&](bool ok) { ready = ok; }, false, false);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // only for a hung load
    while (!ready && std::chrono::steady_clock::now() < giveUp) {
        services.streamer.Update();
        system->Update();
        scheduler.RunPendingOperations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ready);
    resource.reset();
    manager.ReleaseAll();
    services.streamer.Shutdown();
    system->Stop();
}

}  // namespace
}  // namespace lorimo::render
