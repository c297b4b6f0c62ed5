#pragma once
// The video capture of the Linux platform: V4L2 cameras and the built-in test-pattern camera.
// Pictures are read on the capture thread "lorimo-camera" and handed to the stream listener there.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/platform/linux/camera/CameraDevice.h"
#include "engine/runtime/VideoCapture.h"

namespace lorimo::platform {

class LinuxVideoCapture final : public ISyncVideoCapture {
public:
    using DeviceLister = std::function<CameraDeviceList()>;
    // The lister gives the cameras in the order they are offered; by default the V4L2 cameras,
    // and the test-pattern camera when there is none or the setting asks for it.
    explicit LinuxVideoCapture(DeviceLister lister = nullptr);
    ~LinuxVideoCapture() override;

    int32_t GetVideoCameras(std::vector<VideoCameraInfo>& cameras) override;
    void StartVideoCamera(const std::string& uid, IVideoCameraStatusListener* statusListener) override;
    void StopVideoCamera() override;
    bool Init(ICameraStreamListener* streamListener) override;
    void StopCapture() override;
    void CheckCameraConnected() override;
    void SetCaptureResolution(int32_t width, int32_t height) override;
    bool IsCapturing() override { return isCaptureOn_; }

    // The pixel layout taken from a camera's formats: YCbCr layouts the GPU converts directly,
    // in a fixed order of preference, and BGRA when the camera offers none of them.
    static uint32_t ChoosePixelFormat(const std::vector<CameraFormat>& formats);

private:
    bool StartCapture(const std::string& uid, const VideoCameraConfig& config);
    bool SetCaptureSize(int32_t width, int32_t height);
    void StartStreaming();
    void StopStreaming();
    void StopSession();
    void RunCaptureThread();
    void OnCameraPicture(PixelBuffer* picture);
    void NotifyStatusChange(int32_t status);

    DeviceLister lister_;
    bool initialized_ = false;
    ICameraStreamListener* streamListener_ = nullptr;
    IVideoCameraStatusListener* statusListener_ = nullptr;
    int32_t wantedWidth_ = 1920;
    int32_t wantedHeight_ = 1080;
    FrameSize lastDelivered_;  // capture thread (reset while it does not run)

    std::shared_ptr<CameraDevice> device_;
    std::unique_ptr<CameraSession> session_;
    uint32_t pixelFormat_ = 0;
    double frameRate_ = 0;
    bool isCaptureOn_ = false;
    std::thread thread_;
    std::atomic<bool> streaming_{false};
    std::atomic<bool> deviceGone_{false};
    struct {
        bool firstFrameArrived = false;
        int missedFrames = 0;
        std::mutex lock;
    } stallCheck_;
};

// The engine configuration key (bool, default false) that lists the test-pattern camera after
// the V4L2 cameras even when there are some.
inline constexpr const char* kShowTestPatternCameraKey = "core.camera.show_test_pattern";

// The default list: the V4L2 cameras, then the test-pattern camera when no V4L2 camera is there
// or `showTestPattern` is set.
CameraDeviceList MakeDefaultCameraList(CameraDeviceList v4l2Cameras, bool showTestPattern);

// Makes LinuxVideoCapture what CreateVideoCapture gives.
void InstallLinuxVideoCapture();

}  // namespace lorimo::platform
