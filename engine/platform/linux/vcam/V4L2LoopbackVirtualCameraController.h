#pragma once
// The virtual camera as a v4l2loopback node (kind 0): video-call programs open the node as a
// camera and we write the composited frames into it, one at a time, converted to YUYV at 1920 by
// 1080. The node is the one with our card label that can take frames; its consumers are the
// processes holding it open, found by a periodic scan of /proc on a thread of its own (the host
// hears of every change there); the preferred camera goes to the preferred-camera file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/vcam/LoopbackOutput.h"
#include "engine/platform/linux/vcam/VirtualCameraController.h"
#include "engine/platform/linux/vcam/VirtualCameraDeviceFinder.h"

namespace lorimo::nimbo::internal {

class SharedSurfaceTexture;

struct V4L2LoopbackSettings {
    DeviceRoots roots;
    CapabilityProbe probe;  // empty: ask the nodes
    std::function<std::unique_ptr<ILoopbackOutput>()> makeOutput;  // empty: the real node
    int32_t consumerScanMs = 1000;  // 0: the list is rebuilt only when asked (tests)
    double frameRate = 30;
    std::string preferredCameraFile;  // empty: PreferredCameraFilePath()
};

class V4L2LoopbackVirtualCameraController final : public VirtualCameraController {
public:
    static constexpr int32_t kOutputWidth = 1920;
    static constexpr int32_t kOutputHeight = 1080;

    explicit V4L2LoopbackVirtualCameraController(V4L2LoopbackSettings settings = {});
    ~V4L2LoopbackVirtualCameraController() override;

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
    void SetPreferredCamera(const std::string& uid) override;

    // Rebuilds the consumer list now and tells the listener when it changed (the scan thread's work).
    void UpdateConsumerList();
    // Waits for the frame being read back and writes it to the node.
    void FlushPendingFrame();
    const std::string& GetNode() const { return node_; }

private:
    bool CreateGPUResources();
    void DeliverPendingFrame(bool wait);
    void StartConsumerScan();
    void StopConsumerScan();

    V4L2LoopbackSettings settings_;
    VirtualCameraDeviceFinder finder_;
    LoopbackFormat format_;
    std::string node_;
    bool streamingReady_ = false;
    bool enabled_ = false;
    std::unique_ptr<ILoopbackOutput> output_;
    std::unique_ptr<SharedSurfaceTexture> surface_;
    LoopbackFrameConverter converter_;
    std::vector<uint8_t> frame_;
    bool frameInFlight_ = false;
    // Set when casting starts: the first frame goes without asking the node.
    std::atomic<bool> readyForFrame_{false};

    std::mutex consumersMutex_;
    std::vector<ConsumerInfo> consumers_;
    bool consumersKnown_ = false;
    // Held while the listener is called, so that detaching it waits for a call in progress.
    std::recursive_mutex listenerMutex_;
    IVirtualCameraEventListener* listener_ = nullptr;

    std::mutex scanMutex_;
    std::condition_variable scanWake_;
    bool stopScan_ = false;
    std::thread scanThread_;
};

}  // namespace lorimo::nimbo::internal
