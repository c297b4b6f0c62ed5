#pragma once
// The virtual camera served to camera plug-ins (kind 1): the producer registers with the
// virtual-camera assistant, plug-ins connect and say which size they want, and every frame is
// rendered into one shared-memory surface per wanted size (two slots: 1280 by 720 and 1920 by
// 1080), which each consumer receives once when casting starts or consumers change. A consumer
// of another protocol version and a refusal by the assistant reach the host's listener. When
// casting stops, the preferred camera goes to the preferred-camera file.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/linux/vcam/AssistantProducer.h"
#include "engine/platform/linux/vcam/VirtualCameraController.h"

namespace lorimo::nimbo::internal {

class SharedSurfaceTexture;

struct SocketVirtualCameraSettings {
    AssistantAPI::ProducerSettings producer;
    std::string preferredCameraFile;  // empty: PreferredCameraFilePath()
};

class SocketVirtualCameraController final : public VirtualCameraController, public AssistantAPI::Producer::IDelegate {
public:
    explicit SocketVirtualCameraController(SocketVirtualCameraSettings settings = {});
    ~SocketVirtualCameraController() override;

    bool Init(int32_t* reserved) override;
    void Shutdown() override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() override { return enabled_; }
    int32_t GetError() override { return 0; }
    std::vector<ConsumerInfo> GetConsumerList() override;
    void SetEventListener(IVirtualCameraEventListener* listener) override;
    bool InitStreaming() override;
    void ShutdownStreaming() override;
    void WriteFrame(render::IRenderContext& context, const IntRect& contentRect, int64_t time) override;
    void RecreateGPUResources() override;
    std::optional<FrameSize2> GetPreferredSize() override;
    void SetPreferredCamera(const std::string& uid) override { preferredCameraId_ = uid; }

    // AssistantAPI::Producer::IDelegate (on the producer's thread)
    void OnClientRejected() override;
    void OnConsumersUpdated(const std::vector<AssistantAPI::ConsumerConnection>& consumers) override;

    // Waits for the pictures being read back and puts them into the surfaces.
    void FlushSurfaces();
    AssistantAPI::Producer& GetProducer() { return producer_; }

private:
    struct Slot {
        bool inUse = false;
        std::unique_ptr<SharedSurfaceTexture> surface;
        render::IRenderContext* scaling = nullptr;
    };
    void ReleaseSlot(Slot& slot);

    SocketVirtualCameraSettings settings_;
    AssistantAPI::Producer producer_;
    bool ipcInitialised_ = false;
    std::array<Slot, 2> slots_;
    std::mutex consumersMutex_;
    std::vector<AssistantAPI::ConsumerConnection> consumers_;
    std::recursive_mutex listenerMutex_;
    IVirtualCameraEventListener* listener_ = nullptr;
    bool enabled_ = false;
    std::atomic<bool> consumersChanged_{false};
    std::string preferredCameraId_;
};

}  // namespace lorimo::nimbo::internal
