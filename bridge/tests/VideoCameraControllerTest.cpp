#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/LOVideoCameraController.h"
#include "engine/application/VirtualCamera.h"
#include "engine/platform/linux/camera/LinuxVideoCapture.h"
#include "engine/platform/linux/camera/SyntheticCamera.h"

namespace lorimo::bridge {
namespace {

class Delegate final : public LOVideoCameraControllerDelegate {
public:
    void videoCameraReceivedStatusEvent(LOVideoCameraControllerProtocol&, int64_t status) override {
        statuses.push_back(status);
    }
    std::vector<int64_t> statuses;
};

class NoPictures final : public ICameraStreamListener {
public:
    int PortQuery() override { return 0; }
    void OnVideoFrame(IMediaFrame*) override {}
    void OnVideoFormatChanged(const VideoFrameFormat&) override {}
    void OnStreamStopped() override {}
};

// The engine's camera controller over the Linux capture with the test-pattern camera turned on.
class VideoCameraBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetVideoCapture(std::make_unique<platform::LinuxVideoCapture>(
            [] { return platform::MakeDefaultCameraList({}, true); }));
        ASSERT_TRUE(engine.Init(&pictures));
        camera = LOVideoCameraController::create(&engine);
        camera->setDelegate(delegate);
    }
    void TearDown() override {
        camera->reset();
        engine.Stop();
    }
    std::shared_ptr<LOVideoCameraInfo> TestPattern() {
        LOError error;
        auto cameras = camera->getVideoCameras(&error);
        if (!cameras) return nullptr;
        for (const auto& info : *cameras)
            if (info->deviceID() == platform::kSyntheticCameraUid) return info;
        return nullptr;
    }

    NoPictures pictures;
    nimbo::NimboVideoCameraController engine;
    std::shared_ptr<LOVideoCameraController> camera;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(VideoCameraBridgeTest, TheTestPatternCameraIsListedAndStarts) {
    std::shared_ptr<LOVideoCameraInfo> pattern = TestPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->nativeID(), platform::kSyntheticCameraUid);
    EXPECT_FALSE(pattern->displayName().empty());
    camera->startVideoCamera(pattern);
    EXPECT_TRUE(engine.IsCaptureOn());
    EXPECT_TRUE(delegate->statuses.empty());
    EXPECT_EQ(camera->currentVideoCameraInfo(), pattern);
    camera->stopVideoCamera();
    EXPECT_FALSE(engine.IsCaptureOn());
    EXPECT_EQ(camera->currentVideoCameraInfo(), nullptr);
}

TEST_F(VideoCameraBridgeTest, ACameraThatCannotBeOpenedIsReportedBeforeStartReturns) {
    // The capture says why (0: not opened, 1: not configured); either way once, at once.
    camera->startVideoCamera(std::make_shared<LOVideoCameraInfo>(VideoCameraInfo{"/dev/no-such-camera", "Gone"}));
    ASSERT_EQ(delegate->statuses.size(), 1u);
    EXPECT_TRUE(delegate->statuses[0] == 0 || delegate->statuses[0] == 1) << delegate->statuses[0];
    EXPECT_EQ(camera->currentVideoCameraInfo(), nullptr);
    EXPECT_FALSE(engine.IsCaptureOn());
    camera->startVideoCamera(nullptr);  // an empty id
    EXPECT_EQ(delegate->statuses.size(), 2u);
    EXPECT_EQ(camera->currentVideoCameraInfo(), nullptr);
}

TEST_F(VideoCameraBridgeTest, StatusEventsReachTheDelegateAndClearTheCurrentCamera) {
    const std::pair<int32_t, bool> statuses[] = {{0, true}, {1, true}, {2, true}, {7, false}, {-1, false}};
    for (const auto& [status, forwarded] : statuses) {
        SCOPED_TRACE(status);
        camera->startVideoCamera(TestPattern());
        ASSERT_NE(camera->currentVideoCameraInfo(), nullptr);
        delegate->statuses.clear();
        camera->onVideoCameraStatusChanged(status);
        EXPECT_EQ(delegate->statuses, forwarded ? std::vector<int64_t>{status} : std::vector<int64_t>{});
        EXPECT_EQ(camera->currentVideoCameraInfo(), nullptr);
    }
}

TEST_F(VideoCameraBridgeTest, MirroringAndReset) {
    for (bool mirrored : {false, true, false}) {
        camera->setVideoCameraMirrored(mirrored);
        EXPECT_EQ(camera->isVideoCameraMirrored(), mirrored);
        EXPECT_EQ(engine.IsMirrored(), mirrored);
    }
    std::shared_ptr<LOVideoCameraInfo> pattern = TestPattern();
    camera->startVideoCamera(pattern);
    camera->reset();
    EXPECT_FALSE(engine.IsCaptureOn()) << "reset stops the camera";
    EXPECT_EQ(camera->currentVideoCameraInfo(), pattern) << "and keeps the last camera";
    camera->stopVideoCamera();
    EXPECT_EQ(camera->currentVideoCameraInfo(), pattern);
    camera->setVideoCameraMirrored(true);
    EXPECT_FALSE(camera->isVideoCameraMirrored());
    LOError error{"untouched", 5};
    auto cameras = camera->getVideoCameras(&error);
    ASSERT_TRUE(cameras.has_value());
    EXPECT_TRUE(cameras->empty());
    EXPECT_EQ(error, (LOError{"untouched", 5}));
}

// Listing results the Linux capture never gives, through a controller that reports them.
TEST(VideoCameraBridgeListTest, ListingStatusesAndTheApplicationsOwnCamera) {
    class Listing final : public nimbo::IVideoCameraController {
    public:
        int32_t ListCameras(nimbo::CameraList& cameras) override {
            cameras = list;
            return status;
        }
        void StartCamera(const std::string&, IVideoCameraStatusListener*) override {}
        void StopCamera() override {}
        void SetMirrored(bool) override {}
        bool IsMirrored() override { return false; }
        void SetVideoCapture(std::unique_ptr<ISyncVideoCapture>) override {}
        int32_t status = 0;
        nimbo::CameraList list;
    } engine;
    engine.list = {{"/dev/video0", "Front"}, {nimbo::kVirtualCameraDeviceUid, "Lorimo Video"}, {"/dev/video4", "Desk"}};
    auto camera = LOVideoCameraController::create(&engine);
    struct Case {
        int32_t status;
        std::optional<int64_t> errorCode;  // null for a list
        size_t count;
    };
    const Case cases[] = {{0, std::nullopt, 2}, {1, -1, 0}, {2, -2, 0}, {3, std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        engine.status = c.status;
        LOError error;
        auto cameras = camera->getVideoCameras(&error);
        if (c.errorCode) {
            EXPECT_FALSE(cameras.has_value());
            EXPECT_EQ(error, (LOError{"LOVideoCameraErrorDomain", *c.errorCode}));
            continue;
        }
        ASSERT_TRUE(cameras.has_value());
        ASSERT_EQ(cameras->size(), c.count);
        EXPECT_EQ(error, LOError{});
        if (c.count == 2) {
            EXPECT_EQ((*cameras)[0]->deviceID(), "/dev/video0");
            EXPECT_EQ((*cameras)[1]->displayName(), "Desk");
        }
    }
    EXPECT_EQ(LOEngineConstants::virtualCameraIdentifier(), "com.lorimo.lorimovideo.virtualcamera");
}

}  // namespace
}  // namespace lorimo::bridge
