#include "engine/platform/linux/camera/LinuxVideoCapture.h"

#include <pthread.h>

#include <algorithm>

#include "engine/platform/linux/camera/SyntheticCamera.h"
#include "engine/platform/linux/camera/V4L2Camera.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

// More checks than this in a row without a picture (after pictures had come) restart the stream.
constexpr int kStallChecks = 30;
constexpr int kSizeAttempts = 5;
constexpr int kPictureWaitMs = 100;

CameraDeviceList DefaultCameras() {
    const bool showTestPattern = GetJsonMember<bool>(GetEngineConfig(), kShowTestPatternCameraKey).value_or(false);
    return MakeDefaultCameraList(ListV4L2Cameras(), showTestPattern);
}

}  // namespace

CameraDeviceList MakeDefaultCameraList(CameraDeviceList v4l2Cameras, bool showTestPattern) {
    if (v4l2Cameras.empty() || showTestPattern) v4l2Cameras.push_back(GetSyntheticCamera());
    return v4l2Cameras;
}

LinuxVideoCapture::LinuxVideoCapture(DeviceLister lister)
    : lister_(lister ? std::move(lister) : DeviceLister(&DefaultCameras)) {}

LinuxVideoCapture::~LinuxVideoCapture() { StopSession(); }

uint32_t LinuxVideoCapture::ChoosePixelFormat(const std::vector<CameraFormat>& formats) {
    static const uint32_t preference[] = {
        kPixelFormat420BiplanarVideo,  kPixelFormat420BiplanarFull, kPixelFormat422PackedUYVY,
        kPixelFormat422PackedYUYVFull, kPixelFormat422PackedYUYV,   kPixelFormat420PlanarVideo,
        kPixelFormat420PlanarFull,
    };
    for (uint32_t wanted : preference)
        for (const CameraFormat& f : formats)
            if (f.pixelFormat == wanted) return wanted;
    return kPixelFormatBGRA;
}

bool LinuxVideoCapture::Init(ICameraStreamListener* streamListener) {
    StopSession();
    isCaptureOn_ = false;
    initialized_ = true;
    streamListener_ = streamListener;
    return true;
}

int32_t LinuxVideoCapture::GetVideoCameras(std::vector<VideoCameraInfo>& cameras) {
    if (!initialized_) return 0;
    for (const auto& device : lister_()) cameras.push_back({device->GetUid(), device->GetDisplayName()});
    return 0;
}

void LinuxVideoCapture::SetCaptureResolution(int32_t width, int32_t height) {
    wantedWidth_ = width;
    wantedHeight_ = height;
}

void LinuxVideoCapture::StartVideoCamera(const std::string& uid, IVideoCameraStatusListener* statusListener) {
    statusListener_ = statusListener;
    {
        std::lock_guard<std::mutex> guard(stallCheck_.lock);
        lastDelivered_ = FrameSize{};
    }
    std::vector<VideoCameraConfig> configs;
    if (initialized_) {
        for (const auto& device : lister_()) {
            if (device->GetUid() != uid) continue;
            for (const CameraFormat& f : device->GetFormats()) configs.push_back({f.width, f.height, f.maxFrameRate});
            break;
        }
    }
    if (configs.empty()) {
        LogFormat(LOG_ERROR, "LinuxVideoCapture::StartVideoCamera: No available configurations for device %s", uid.c_str());
        NotifyStatusChange(VideoCameraStatusInvalidConfig);
        return;
    }
    VideoCameraConfig target{wantedWidth_, wantedHeight_, 30.0};
    // Failures reach the status listener from StartCapture itself.
    StartCapture(uid, configs[FindBestCameraConfig(configs, target)]);
}

bool LinuxVideoCapture::StartCapture(const std::string& uid, const VideoCameraConfig& config) {
    StopSession();
    isCaptureOn_ = false;
    CameraDeviceList devices = lister_();
    if (devices.empty()) {
        LogFormat(LOG_WARN, "No video cameras found");
        NotifyStatusChange(VideoCameraStatusInvalidDevice);
        return false;
    }
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d->GetUid() == uid; });
    if (it == devices.end()) return false;

    std::string error;
    std::unique_ptr<CameraSession> session = (*it)->Open(error);
    if (!session) {
        LogFormat(LOG_ERROR, "Failed to init capture device: \"%s\"", error.c_str());
        NotifyStatusChange(VideoCameraStatusInvalidDevice);
        return false;
    }
    device_ = *it;
    session_ = std::move(session);

    // The layout is chosen among the formats that give the chosen size at the chosen rate: a
    // camera may offer its preferred layout at that size only at a lower rate.
    std::vector<CameraFormat> candidates;
    for (const CameraFormat& f : device_->GetFormats())
        if (f.width == config.width && f.height == config.height && f.maxFrameRate == config.framerate)
            candidates.push_back(f);
    if (candidates.empty()) candidates = device_->GetFormats();
    pixelFormat_ = ChoosePixelFormat(candidates);
    frameRate_ = config.framerate;

    {
        std::lock_guard<std::mutex> guard(stallCheck_.lock);
        stallCheck_.firstFrameArrived = false;
        stallCheck_.missedFrames = 0;
    }
    // A camera that cannot deliver a settled size is stopped, not left running unseen.
    if (!SetCaptureSize(config.width, config.height) || !session_->Start()) {
        StopSession();
        NotifyStatusChange(VideoCameraStatusInvalidConfig);
        return false;
    }
    StartStreaming();
    isCaptureOn_ = true;
    return true;
}

// The size is asked for; a camera that settles on another size is asked for that one, so the
// pictures come at the wanted size when the camera has it and at the camera's own size otherwise.
bool LinuxVideoCapture::SetCaptureSize(int32_t width, int32_t height) {
    for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
        session_->SetFormat(pixelFormat_, width, height, frameRate_);
        FrameSize active = session_->GetActiveSize();
        if (active.width == width && active.height == height) return true;
        width = active.width;
        height = active.height;
    }
    return false;
}

void LinuxVideoCapture::StartStreaming() {
    deviceGone_.store(false);
    streaming_.store(true);
    thread_ = std::thread([this] { RunCaptureThread(); });
    pthread_setname_np(thread_.native_handle(), "lorimo-camera");
}

void LinuxVideoCapture::StopStreaming() {
    streaming_.store(false);
    if (thread_.joinable()) thread_.join();
    if (session_) session_->Stop();
}

void LinuxVideoCapture::StopSession() {
    StopStreaming();
    session_.reset();
    device_.reset();
}

void LinuxVideoCapture::RunCaptureThread() {
    while (streaming_.load()) {
        CameraPicture next = session_->NextPicture(kPictureWaitMs);
        if (next.picture) {
            OnCameraPicture(next.picture);
            next.picture->Release();
            std::lock_guard<std::mutex> guard(stallCheck_.lock);
            stallCheck_.firstFrameArrived = true;
            stallCheck_.missedFrames = 0;
        }
        if (next.deviceGone) {
            deviceGone_.store(true);
            break;
        }
    }
}

void LinuxVideoCapture::OnCameraPicture(PixelBuffer* picture) {
    FrameSize size{picture->GetWidth(), picture->GetHeight()};
    bool changed;
    {
        std::lock_guard<std::mutex> guard(stallCheck_.lock);
        changed = size.width != lastDelivered_.width || size.height != lastDelivered_.height;
        if (changed) lastDelivered_ = size;
    }
    if (!streamListener_) return;
    if (changed) {
        VideoFrameFormat format;
        format.pixelFormat = PixelFormat::BGRA8;
        format.storage = FrameStorage::PixelBuffer;
        format.tag = 0;
        format.size = size;
        format.frameRateNumerator = 0;
        format.frameRateDenominator = 1;
        streamListener_->OnVideoFormatChanged(format);
    }
    IMediaFrame* frame = CreatePixelBufferMediaFrame(picture);
    streamListener_->OnVideoFrame(frame);
    frame->Release();
}

void LinuxVideoCapture::CheckCameraConnected() {
    if (!isCaptureOn_) return;
    bool restart = false;
    {
        std::lock_guard<std::mutex> guard(stallCheck_.lock);
        if (stallCheck_.firstFrameArrived && stallCheck_.missedFrames++ > kStallChecks) {
            stallCheck_.missedFrames = 0;
            stallCheck_.firstFrameArrived = false;
            restart = true;
        }
    }
    // The restart runs outside the lock: the capture thread takes it after every picture.
    if (restart && !deviceGone_.load()) {
        StopStreaming();
        if (session_->Start()) StartStreaming();
    }
    if (deviceGone_.load() || !device_->IsConnected()) {
        NotifyStatusChange(VideoCameraStatusDisconnected);
        StopCapture();
    }
}

void LinuxVideoCapture::StopCapture() {
    if (!isCaptureOn_) return;
    isCaptureOn_ = false;
    StopSession();
}

void LinuxVideoCapture::StopVideoCamera() {
    StopCapture();
    if (streamListener_) streamListener_->OnStreamStopped();
    statusListener_ = nullptr;
}

void LinuxVideoCapture::NotifyStatusChange(int32_t status) {
    if (statusListener_) statusListener_->OnStatusChanged(status);
}

void InstallLinuxVideoCapture() {
    SetVideoCaptureFactory([] { return std::make_unique<LinuxVideoCapture>(); });
}

}  // namespace lorimo::platform
