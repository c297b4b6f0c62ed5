#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/camera/LinuxVideoCapture.h"
#include "engine/platform/linux/camera/SyntheticCamera.h"
#include "engine/platform/linux/camera/V4L2Camera.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::platform {
namespace {

using namespace std::chrono_literals;

TEST(FindBestCameraConfigTest, PrefersThirtyFramesThenNearestHeightThenNearestWidth) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<VideoCameraConfig> configs;
        VideoCameraConfig target;
        size_t expected;
    } cases[] = {
        {"30 fps over 60 at the same size", {{1920, 1080, 60}, {1920, 1080, 30}}, {1920, 1080, 30}, 1},
        {"30 fps over 60, listed first", {{1920, 1080, 30}, {1920, 1080, 60}}, {1920, 1080, 30}, 0},
        {"the rate comes before the size", {{1280, 720, 30}, {1920, 1080, 25}}, {1920, 1080, 30}, 0},
        {"nearest height", {{640, 480, 30}, {1280, 720, 30}, {1920, 1080, 30}}, {1000, 700, 30}, 1},
        {"exact size", {{640, 480, 30}, {1920, 1080, 30}, {1280, 720, 30}}, {1920, 1080, 30}, 1},
        {"nearest width at equal height", {{1440, 1080, 30}, {1920, 1080, 30}, {960, 1080, 30}}, {1920, 1080, 30}, 1},
        {"all equal: the last one", {{1280, 720, 30}, {1280, 720, 30}, {1280, 720, 30}}, {1920, 1080, 30}, 2},
        {"a NaN rate never wins", {{640, 480, 15}, {1920, 1080, nan}}, {1920, 1080, 30}, 0},
        {"empty list", {}, {1920, 1080, 30}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindBestCameraConfig(c.configs, c.target), c.expected) << c.name;
}

TEST(ChoosePixelFormatTest, PrefersLayoutsTheGPUConvertsAndFallsBackToBGRA) {
    struct Case {
        std::vector<uint32_t> offered;
        uint32_t expected;
    } cases[] = {
        {{kPixelFormat420BiplanarFull, kPixelFormat420BiplanarVideo}, kPixelFormat420BiplanarVideo},
        {{kPixelFormatBGRA}, kPixelFormatBGRA},
        {{kPixelFormat422PackedYUYV, kPixelFormat422PackedYUYVFull}, kPixelFormat422PackedYUYVFull},
        {{kPixelFormat420PlanarVideo, kPixelFormat422PackedUYVY}, kPixelFormat422PackedUYVY},
        {{kPixelFormatBGRA, kPixelFormat420PlanarFull}, kPixelFormat420PlanarFull},
        {{}, kPixelFormatBGRA},
    };
    for (const Case& c : cases) {
        std::vector<CameraFormat> formats;
        for (uint32_t f : c.offered) formats.push_back({f, 640, 480, 30});
        EXPECT_EQ(LinuxVideoCapture::ChoosePixelFormat(formats), c.expected);
    }
}

// A V4L2 picture whose rows are padded: the copy keeps the pixels and drops the padding.
TEST(CopyV4L2PictureTest, RestridesPlanesAndReadsRangeAndMatrix) {
    v4l2_pix_format f{};
    f.pixelformat = V4L2_PIX_FMT_NV12;
    f.width = 4;
    f.height = 2;
    f.bytesperline = 8;
    f.quantization = V4L2_QUANTIZATION_FULL_RANGE;
    f.ycbcr_enc = V4L2_YCBCR_ENC_709;
    const uint8_t nv12[] = {1, 2, 3, 4, 99, 99, 99, 99,  //
                            5, 6, 7, 8, 99, 99, 99, 99,  //
                            10, 20, 11, 21, 99, 99, 99, 99};
    PixelBuffer* p = CopyV4L2Picture(nv12, sizeof nv12, f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFormat(), kPixelFormat420BiplanarFull);
    EXPECT_EQ(p->GetMatrix(), YCbCrMatrix::ITU_R_709_2);
    const uint8_t* y = p->GetPlaneBytes(0);
    int32_t ys = p->GetPlane(0)->stride;
    EXPECT_EQ(std::vector<uint8_t>(y, y + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(y + ys, y + ys + 4), (std::vector<uint8_t>{5, 6, 7, 8}));
    const uint8_t* uv = p->GetPlaneBytes(1);
    EXPECT_EQ(std::vector<uint8_t>(uv, uv + 4), (std::vector<uint8_t>{10, 20, 11, 21}));
    p->Release();

    // One byte short of what the format says: refused, not read past the end.
    EXPECT_EQ(CopyV4L2Picture(nv12, sizeof nv12 - 1, f), nullptr);

    // Three planes of 4:2:0, video range by default, 601 by default.
    v4l2_pix_format i420{};
    i420.pixelformat = V4L2_PIX_FMT_YUV420;
    i420.width = 2;
    i420.height = 2;
    i420.bytesperline = 2;
    const uint8_t planes[] = {1, 2, 3, 4, 50, 60};
    p = CopyV4L2Picture(planes, sizeof planes, i420);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFormat(), kPixelFormat420PlanarVideo);
    EXPECT_EQ(p->GetMatrix(), YCbCrMatrix::ITU_R_601_4);
    EXPECT_EQ(p->GetPlaneBytes(1)[0], 50);
    EXPECT_EQ(p->GetPlaneBytes(2)[0], 60);
    p->Release();

    // Layouts by V4L2 format.
    struct Case {
        uint32_t fourcc;
        uint32_t quantization;
        uint32_t expected;
    } cases[] = {
        {V4L2_PIX_FMT_NV12, V4L2_QUANTIZATION_DEFAULT, kPixelFormat420BiplanarVideo},
        {V4L2_PIX_FMT_YUYV, V4L2_QUANTIZATION_DEFAULT, kPixelFormat422PackedYUYV},
        {V4L2_PIX_FMT_YUYV, V4L2_QUANTIZATION_FULL_RANGE, kPixelFormat422PackedYUYVFull},
        {V4L2_PIX_FMT_UYVY, V4L2_QUANTIZATION_DEFAULT, kPixelFormat422PackedUYVY},
        {V4L2_PIX_FMT_YUV420, V4L2_QUANTIZATION_FULL_RANGE, kPixelFormat420PlanarFull},
        {V4L2_PIX_FMT_BGR32, V4L2_QUANTIZATION_DEFAULT, kPixelFormatBGRA},
        {V4L2_PIX_FMT_MJPEG, V4L2_QUANTIZATION_DEFAULT, 0},
    };
    for (const Case& c : cases) {
        v4l2_pix_format g{};
        g.pixelformat = c.fourcc;
        g.quantization = c.quantization;
        EXPECT_EQ(PixelFormatForV4L2(g), c.expected) << std::hex << c.fourcc;
    }
}

// The test pattern: a bright bar that moves from picture to picture over a dark field.
TEST(SyntheticCameraTest, DrawsAMovingBar) {
    SyntheticCamera camera;
    std::string error;
    std::unique_ptr<CameraSession> session = camera.Open(error);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->SetFormat(kPixelFormat420BiplanarVideo, 640, 480, 30));
    ASSERT_TRUE(session->Start());
    int32_t barAt[2];
    for (int i = 0; i < 2; ++i) {
        CameraPicture next;
        while (!next.picture) next = session->NextPicture(100);
        ASSERT_EQ(next.picture->GetWidth(), 640);
        // Along a row below the frame counter: dark field, one bright run.
        const uint8_t* row = next.picture->GetPlaneBytes(0) + 400 * next.picture->GetPlane(0)->stride;
        barAt[i] = int32_t(std::find(row, row + 640, 235) - row);
        EXPECT_EQ(row[(barAt[i] + 320) % 640], 64);
        next.picture->Release();
    }
    EXPECT_LT(barAt[0], 640);
    EXPECT_GT(barAt[1], barAt[0]);
    session->Stop();
}

// Records what reaches the application: stream events in order, and statuses.
class RecordingListener final : public ICameraStreamListener, public IVideoCameraStatusListener {
public:
    int PortQuery() override { return 0; }
    void OnVideoFrame(IMediaFrame* frame) override {
        auto* picture = static_cast<PixelBuffer*>(frame->GetNativeHandle());
        Add("frame " + Size(picture->GetWidth(), picture->GetHeight()));
        std::lock_guard<std::mutex> guard(mutex);
        lastPixelFormat = picture->GetFormat();
    }
    void OnVideoFormatChanged(const VideoFrameFormat& format) override {
        EXPECT_EQ(format.pixelFormat, PixelFormat::BGRA8);
        EXPECT_EQ(format.storage, FrameStorage::PixelBuffer);
        EXPECT_EQ(format.frameRateDenominator, 1);
        Add("format " + Size(format.size.width, format.size.height));
    }
    void OnStreamStopped() override { Add("stopped"); }
    void OnStatusChanged(int32_t status) override { statuses.push_back(status); }

    // Waits until `count` frames have come; returns the events so far.
    std::vector<std::string> WaitForFrames(size_t count, std::chrono::milliseconds timeout = 20s) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, timeout, [&] { return frames >= count; });
        return events;
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        events.clear();
        frames = 0;
    }

    std::vector<int32_t> statuses;  // main thread
    uint32_t lastPixelFormat = 0;
    std::mutex mutex;

private:
    static std::string Size(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
        if (event.rfind("frame", 0) == 0) ++frames;
        cv.notify_all();
    }
    std::condition_variable cv;
    std::vector<std::string> events;
    size_t frames = 0;
};

class VideoCaptureTest : public ::testing::Test {
protected:
    std::shared_ptr<SyntheticCamera> camera = std::make_shared<SyntheticCamera>(std::vector<CameraFormat>{
        {kPixelFormat420BiplanarVideo, 320, 240, 60},
        {kPixelFormat420BiplanarVideo, 320, 240, 30},
        {kPixelFormat420BiplanarVideo, 160, 120, 30},
    });
    CameraDeviceList devices{camera};
    RecordingListener listener;  // outlives the capture, which may still deliver until destroyed
    LinuxVideoCapture capture{[this] { return devices; }};

    void Start(int32_t width, int32_t height) {
        capture.SetCaptureResolution(width, height);
        capture.StartVideoCamera(kSyntheticCameraUid, &listener);
    }
};

TEST_F(VideoCaptureTest, FormatChangePrecedesTheFirstFrameAndEverySizeChange) {
    ASSERT_TRUE(capture.Init(&listener));
    Start(320, 240);
    ASSERT_TRUE(capture.IsCapturing());
    EXPECT_EQ(camera->GetActiveFrameRate(), 30.0);
    EXPECT_EQ(camera->GetActivePixelFormat(), kPixelFormat420BiplanarVideo);
    auto events = listener.WaitForFrames(3);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "format 320x240");
    EXPECT_EQ(events[1], "frame 320x240");
    EXPECT_EQ(std::count(events.begin(), events.end(), "format 320x240"), 1);
    {
        std::lock_guard<std::mutex> guard(listener.mutex);
        EXPECT_EQ(listener.lastPixelFormat, kPixelFormat420BiplanarVideo);
    }

    // A new size: a new format first.
    capture.StopVideoCamera();
    EXPECT_FALSE(capture.IsCapturing());
    EXPECT_EQ(listener.Events().back(), "stopped");
    listener.Clear();
    Start(160, 120);
    events = listener.WaitForFrames(2);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "format 160x120");
    EXPECT_EQ(events[1], "frame 160x120");

    // The same size again after a restart still announces its format first.
    listener.Clear();
    Start(160, 120);
    events = listener.WaitForFrames(1);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "format 160x120");
    EXPECT_TRUE(listener.statuses.empty());
    capture.StopCapture();
}

TEST_F(VideoCaptureTest, StalledStreamRestartsOnThe32ndCheckOnlyAfterPicturesCame) {
    ASSERT_TRUE(capture.Init(&listener));
    // Paused from the start: no picture ever came, so no check restarts anything.
    camera->SetPaused(true);
    Start(160, 120);
    ASSERT_TRUE(capture.IsCapturing());
    ASSERT_EQ(camera->GetStartCount(), 1);
    for (int i = 0; i < 100; ++i) capture.CheckCameraConnected();
    EXPECT_EQ(camera->GetStartCount(), 1);

    camera->SetPaused(false);
    listener.WaitForFrames(1);
    // A picture on its way lands before the count starts: the capture thread has handled it once
    // it asks the paused camera for the next.
    const int requests = camera->GetPausedRequestCount();
    camera->SetPaused(true);
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (camera->GetPausedRequestCount() == requests && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(camera->GetPausedRequestCount(), requests);
    for (int i = 0; i < 31; ++i) capture.CheckCameraConnected();
    EXPECT_EQ(camera->GetStartCount(), 1);
    capture.CheckCameraConnected();
    EXPECT_EQ(camera->GetStartCount(), 2);
    EXPECT_TRUE(capture.IsCapturing());

    // After the restart the count starts over once pictures come again.
    camera->SetPaused(false);
    listener.Clear();
    listener.WaitForFrames(1);
    EXPECT_TRUE(listener.statuses.empty());
}

TEST_F(VideoCaptureTest, UnpluggingTheCameraReportsDisconnectedAndStops) {
    ASSERT_TRUE(capture.Init(&listener));
    Start(160, 120);
    listener.WaitForFrames(1);
    camera->Unplug();
    capture.CheckCameraConnected();
    EXPECT_EQ(listener.statuses, std::vector<int32_t>{VideoCameraStatusDisconnected});
    EXPECT_FALSE(capture.IsCapturing());
    // Stopped: later checks report nothing more.
    capture.CheckCameraConnected();
    EXPECT_EQ(listener.statuses.size(), 1u);
}

TEST_F(VideoCaptureTest, FailuresReachTheStatusListener) {
    test::LogCapture log;
    ASSERT_TRUE(capture.Init(&listener));

    capture.StartVideoCamera("no-such-camera", &listener);
    EXPECT_TRUE(log.Contains("ERROR LinuxVideoCapture::StartVideoCamera: No available configurations for device no-such-camera"));
    EXPECT_EQ(listener.statuses, std::vector<int32_t>{VideoCameraStatusInvalidConfig});

    // Listed, but it cannot be opened.
    listener.statuses.clear();
    camera->Unplug();
    Start(160, 120);
    EXPECT_TRUE(log.Contains("ERROR Failed to init capture device: \"the test pattern camera is unplugged\""));
    EXPECT_EQ(listener.statuses, std::vector<int32_t>{VideoCameraStatusInvalidDevice});
    EXPECT_FALSE(capture.IsCapturing());
    camera->Plug();

    // The camera list empties between choosing a format and opening the camera.
    listener.statuses.clear();
    int calls = 0;
    LinuxVideoCapture vanishing([&] { return calls++ == 0 ? devices : CameraDeviceList{}; });
    vanishing.Init(&listener);
    vanishing.StartVideoCamera(kSyntheticCameraUid, &listener);
    EXPECT_TRUE(log.Contains("WARN No video cameras found"));
    EXPECT_EQ(listener.statuses, std::vector<int32_t>{VideoCameraStatusInvalidDevice});
    EXPECT_FALSE(vanishing.IsCapturing());
}

// A camera that never settles on a picture size is reported and left stopped, not streaming
// unseen behind a capture that says it is off.
TEST_F(VideoCaptureTest, CameraWhosePictureSizeCannotBeSetIsStopped) {
    ASSERT_TRUE(capture.Init(&listener));
    camera->SetSizeUnsettled(true);
    Start(160, 120);
    EXPECT_EQ(listener.statuses, std::vector<int32_t>{VideoCameraStatusInvalidConfig});
    EXPECT_FALSE(capture.IsCapturing());
    EXPECT_EQ(camera->GetStartCount(), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(listener.Events().empty());
}

TEST_F(VideoCaptureTest, CameraListNeedsInitAndKeepsExistingEntries) {
    std::vector<VideoCameraInfo> cameras{{"earlier", "Earlier"}};
    EXPECT_EQ(capture.GetVideoCameras(cameras), 0);
    EXPECT_EQ(cameras.size(), 1u);
    capture.Init(&listener);
    capture.GetVideoCameras(cameras);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[1].uid, kSyntheticCameraUid);
    EXPECT_EQ(cameras[1].displayName, "Lorimo Test Pattern");

    // The default list: real cameras (none on most test machines) and the test pattern last.
    LinuxVideoCapture system;
    system.Init(&listener);
    std::vector<VideoCameraInfo> all;
    system.GetVideoCameras(all);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().uid, kSyntheticCameraUid);
}

TEST(VideoCaptureFactoryTest, CreateVideoCaptureGivesTheInstalledCapture) {
    SetVideoCaptureFactory(nullptr);
    EXPECT_EQ(CreateVideoCapture(), nullptr);
    InstallLinuxVideoCapture();
    std::unique_ptr<ISyncVideoCapture> capture = CreateVideoCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->IsCapturing());
    SetVideoCaptureFactory(nullptr);
}

}  // namespace
}  // namespace lorimo::platform
