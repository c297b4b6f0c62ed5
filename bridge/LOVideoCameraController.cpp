#include "bridge/LOVideoCameraController.h"

#include "engine/application/VirtualCamera.h"

namespace lorimo::bridge {

void VideoCameraStatusListenerImpl::OnStatusChanged(int32_t status) {
    if (std::shared_ptr<LOVideoCameraStatusListener> wrapper = wrapper_.lock()) wrapper->onVideoCameraStatusChanged(status);
}

std::shared_ptr<LOVideoCameraController> LOVideoCameraController::create(nimbo::IVideoCameraController* controller) {
    std::shared_ptr<LOVideoCameraController> wrapper(new LOVideoCameraController(controller));
    wrapper->videoCameraStatusListenerImpl_ = std::make_unique<VideoCameraStatusListenerImpl>(
        std::weak_ptr<LOVideoCameraStatusListener>(std::static_pointer_cast<LOVideoCameraStatusListener>(wrapper)));
    return wrapper;
}

std::optional<std::vector<std::shared_ptr<LOVideoCameraInfo>>> LOVideoCameraController::getVideoCameras(LOError* error) {
    std::vector<std::shared_ptr<LOVideoCameraInfo>> cameras;
    if (!videoCameraController_) return cameras;
    nimbo::CameraList found;
    const int32_t status = videoCameraController_->ListCameras(found);
    if (status == 1 || status == 2) {
        if (error) *error = LOError{kLOVideoCameraErrorDomain, -int64_t(status)};
        return std::nullopt;
    }
    if (status != 0) return cameras;
    for (auto& [uid, name] : found) {
        // The application's own virtual camera is never the presenter's camera.
        if (uid == nimbo::kVirtualCameraDeviceUid) continue;
        cameras.push_back(std::make_shared<LOVideoCameraInfo>(VideoCameraInfo{uid, name}));
    }
    return cameras;
}

void LOVideoCameraController::startVideoCamera(std::shared_ptr<LOVideoCameraInfo> camera) {
    if (!videoCameraController_) return;
    const std::string uid = camera ? camera->nativeID() : std::string();
    currentVideoCameraInfo_ = std::move(camera);
    // Failures to open come back through the listener before this returns.
    videoCameraController_->StartCamera(uid, videoCameraStatusListenerImpl_.get());
}

void LOVideoCameraController::stopVideoCamera() {
    if (!videoCameraController_) return;
    currentVideoCameraInfo_.reset();
    videoCameraController_->StopCamera();
}

bool LOVideoCameraController::isVideoCameraMirrored() {
    return videoCameraController_ && videoCameraController_->IsMirrored();
}

void LOVideoCameraController::setVideoCameraMirrored(bool mirrored) {
    if (videoCameraController_) videoCameraController_->SetMirrored(mirrored);
}

void LOVideoCameraController::reset() {
    if (!videoCameraController_) return;
    videoCameraController_->StopCamera();
    videoCameraController_ = nullptr;
}

void LOVideoCameraController::onVideoCameraStatusChanged(int32_t status) {
    if (status >= 0 && status <= 2) {
        if (std::shared_ptr<LOVideoCameraControllerDelegate> target = delegate_.lock())
            target->videoCameraReceivedStatusEvent(*this, status);
    }
    currentVideoCameraInfo_.reset();
}

}  // namespace lorimo::bridge
