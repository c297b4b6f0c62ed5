#include "engine/platform/linux/vcam/LinuxVirtualCameraController.h"

#include "engine/platform/linux/vcam/SocketVirtualCameraController.h"
#include "engine/platform/linux/vcam/V4L2LoopbackVirtualCameraController.h"

namespace lorimo::nimbo::internal {

LinuxVirtualCameraController& LinuxVirtualCameraController::Get() {
    static LinuxVirtualCameraController instance;
    return instance;
}

bool LinuxVirtualCameraController::Init(int32_t* kind) {
    if (!kind) return false;
    if (*kind == kKindLoopback) return Init(std::make_unique<V4L2LoopbackVirtualCameraController>());
    if (*kind == kKindSocket) return Init(std::make_unique<SocketVirtualCameraController>());
    return false;
}

bool LinuxVirtualCameraController::Init(std::unique_ptr<VirtualCameraController> implementation) {
    if (!implementation) return false;
    implementation_ = std::move(implementation);
    return implementation_->Init(nullptr);
}

void LinuxVirtualCameraController::Shutdown() {
    if (implementation_) implementation_->Shutdown();
}
void LinuxVirtualCameraController::SetEnabled(bool enabled) {
    if (implementation_) implementation_->SetEnabled(enabled);
}
bool LinuxVirtualCameraController::IsEnabled() { return implementation_ && implementation_->IsEnabled(); }
int32_t LinuxVirtualCameraController::GetError() { return implementation_ ? implementation_->GetError() : 0; }
std::vector<ConsumerInfo> LinuxVirtualCameraController::GetConsumerList() {
    return implementation_ ? implementation_->GetConsumerList() : std::vector<ConsumerInfo>{};
}
void LinuxVirtualCameraController::SetEventListener(IVirtualCameraEventListener* listener) {
    if (implementation_) implementation_->SetEventListener(listener);
}
bool LinuxVirtualCameraController::InitStreaming() { return implementation_ && implementation_->InitStreaming(); }
void LinuxVirtualCameraController::ShutdownStreaming() {
    if (implementation_) implementation_->ShutdownStreaming();
}
void LinuxVirtualCameraController::WriteFrame(render::IRenderContext& context, const IntRect& contentRect,
                                              int64_t time) {
    if (implementation_) implementation_->WriteFrame(context, contentRect, time);
}
void LinuxVirtualCameraController::RecreateGPUResources() {
    if (implementation_) implementation_->RecreateGPUResources();
}
std::optional<FrameSize2> LinuxVirtualCameraController::GetPreferredSize() {
    return implementation_ ? implementation_->GetPreferredSize() : std::nullopt;
}
void LinuxVirtualCameraController::SetPreferredCamera(const std::string& uid) {
    if (implementation_) implementation_->SetPreferredCamera(uid);
}

}  // namespace lorimo::nimbo::internal
