#include "engine/application/VideoCameraController.h"

#include <algorithm>

#include "engine/application/VirtualCamera.h"

namespace lorimo::nimbo {

NimboVideoCameraController::NimboVideoCameraController() : capture_(CreateVideoCapture()) {}

NimboVideoCameraController::~NimboVideoCameraController() = default;

int32_t NimboVideoCameraController::ListCameras(CameraList& cameras) {
    if (!capture_) return 0;
    std::vector<VideoCameraInfo> found;
    const int32_t result = capture_->GetVideoCameras(found);
    for (VideoCameraInfo& camera : found) {
        // The application's own virtual camera must never be offered as the presenter's camera.
        if (camera.uid == kVirtualCameraDeviceUid || camera.uid == kVirtualCameraPluginUid) continue;
        cameras.emplace_back(std::move(camera.uid), std::move(camera.displayName));
    }
    return result;
}

void NimboVideoCameraController::StartCamera(const std::string& uid, IVideoCameraStatusListener* listener) {
    if (capture_) capture_->StartVideoCamera(uid, listener);
    if (virtualCamera_) virtualCamera_->SetPreferredCamera(uid);
}

void NimboVideoCameraController::StopCamera() {
    if (capture_) capture_->StopVideoCamera();
}

void NimboVideoCameraController::SetVideoCapture(std::unique_ptr<ISyncVideoCapture> capture) {
    capture_ = std::move(capture);
}

bool NimboVideoCameraController::Init(ICameraStreamListener* streamListener) {
    // The platform's capture may have been installed only after this controller was made.
    if (!capture_) capture_ = CreateVideoCapture();
    return capture_ ? capture_->Init(streamListener) : false;
}

void NimboVideoCameraController::Stop() {
    if (capture_) capture_->StopCapture();
}

void NimboVideoCameraController::CheckCameraConnected() {
    if (capture_) capture_->CheckCameraConnected();
}

void NimboVideoCameraController::SetOutputSize(int32_t width, int32_t height) {
    if (capture_) capture_->SetCaptureResolution(width, height);
}

bool NimboVideoCameraController::IsCaptureOn() { return capture_ && capture_->IsCapturing(); }

}  // namespace lorimo::nimbo
