#pragma once
// The process's virtual camera output: one object, alive until the process exits, that forwards
// every call to the mechanism the host chose at start-up, kind 0 (the v4l2loopback node) or kind
// 1 (camera plug-ins fed over local sockets). Until a kind is chosen it has no camera: streaming
// cannot start and every list is empty.

#include <memory>

#include "engine/platform/linux/vcam/VirtualCameraController.h"

namespace lorimo::nimbo::internal {

class LinuxVirtualCameraController final : public VirtualCameraController {
public:
    static constexpr int32_t kKindLoopback = 0;
    static constexpr int32_t kKindSocket = 1;

    static LinuxVirtualCameraController& Get();

    // Kind 0 or 1 replaces the present implementation and returns the new one's Init result;
    // any other kind (or none) returns false and keeps the present one.
    bool Init(int32_t* kind) override;
    // Installs a made implementation as Init does (tests, and hosts that configure one).
    bool Init(std::unique_ptr<VirtualCameraController> implementation);
    VirtualCameraController* GetImplementation() const { return implementation_.get(); }

    void Shutdown() override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() override;
    int32_t GetError() override;
    std::vector<ConsumerInfo> GetConsumerList() override;
    void SetEventListener(IVirtualCameraEventListener* listener) override;
    bool InitStreaming() override;
    void ShutdownStreaming() override;
    void WriteFrame(render::IRenderContext& context, const IntRect& contentRect, int64_t time) override;
    void RecreateGPUResources() override;
    std::optional<FrameSize2> GetPreferredSize() override;
    void SetPreferredCamera(const std::string& uid) override;

private:
    std::unique_ptr<VirtualCameraController> implementation_;
};

}  // namespace lorimo::nimbo::internal
