#include "engine/platform/linux/vcam/V4L2LoopbackVirtualCameraController.h"

#include <linux/videodev2.h>
#include <unistd.h>

#include "engine/platform/linux/vcam/PreferredCameraFile.h"
#include "engine/platform/linux/vcam/SharedSurfaceTexture.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

V4L2LoopbackVirtualCameraController::V4L2LoopbackVirtualCameraController(V4L2LoopbackSettings settings)
    : settings_(std::move(settings)), finder_(settings_.roots, settings_.probe) {
    format_.width = kOutputWidth;
    format_.height = kOutputHeight;
    format_.fourcc = V4L2_PIX_FMT_YUYV;
    format_.frameRate = settings_.frameRate;
    output_ = settings_.makeOutput ? settings_.makeOutput() : CreateV4L2LoopbackOutput();
    if (settings_.preferredCameraFile.empty()) settings_.preferredCameraFile = PreferredCameraFilePath();
}

V4L2LoopbackVirtualCameraController::~V4L2LoopbackVirtualCameraController() {
    StopConsumerScan();
    if (output_) output_->Close();
}

bool V4L2LoopbackVirtualCameraController::Init(int32_t*) {
    node_ = finder_.FindOutputNode();
    if (node_.empty()) {
        Log(LOG_ERROR, kLogChannel,
            "V4L2LoopbackVirtualCameraController::Init: could not find vcam, possibly not activated");
        return false;
    }
    UpdateConsumerList();
    StartConsumerScan();
    return true;
}

void V4L2LoopbackVirtualCameraController::Shutdown() {
    StopConsumerScan();
    SetEventListener(nullptr);
    {
        std::lock_guard<std::mutex> lock(consumersMutex_);
        consumers_.clear();
        consumersKnown_ = false;
    }
    node_.clear();
}

void V4L2LoopbackVirtualCameraController::StartConsumerScan() {
    if (settings_.consumerScanMs <= 0 || scanThread_.joinable()) return;
    stopScan_ = false;
    scanThread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(scanMutex_);
        while (!scanWake_.wait_for(lock, std::chrono::milliseconds(settings_.consumerScanMs), [this] { return stopScan_; })) {
            lock.unlock();
            UpdateConsumerList();
            lock.lock();
        }
    });
}

void V4L2LoopbackVirtualCameraController::StopConsumerScan() {
    if (!scanThread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(scanMutex_);
        stopScan_ = true;
    }
    scanWake_.notify_all();
    scanThread_.join();
}

void V4L2LoopbackVirtualCameraController::UpdateConsumerList() {
    const std::string node = node_;
    if (node.empty()) return;
    std::vector<ConsumerInfo> list;
    const int32_t self = int32_t(::getpid());
    for (int32_t pid : finder_.FindConsumers(node)) {
        // We hold the node ourselves while casting: the writer is not a consumer.
        if (pid == self) continue;
        std::string path = finder_.ExecutablePath(pid);
        if (path.empty()) continue;
        list.push_back(ConsumerInfo{std::move(path), pid, true});
    }
    {
        std::lock_guard<std::mutex> lock(consumersMutex_);
        if (consumersKnown_ && list == consumers_) return;
        consumers_ = list;
        consumersKnown_ = true;
    }
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    if (listener_) listener_->OnConsumerListUpdated(&list);
}

std::vector<ConsumerInfo> V4L2LoopbackVirtualCameraController::GetConsumerList() {
    std::lock_guard<std::mutex> lock(consumersMutex_);
    return consumers_;
}

void V4L2LoopbackVirtualCameraController::SetEventListener(IVirtualCameraEventListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    listener_ = listener;
}

bool V4L2LoopbackVirtualCameraController::CreateGPUResources() {
    surface_.reset();
    frameInFlight_ = false;
    std::string error;
    surface_ = SharedSurfaceTexture::Create(kOutputWidth, kOutputHeight, error);
    if (!surface_) {
        LogFormat(LOG_ERROR, "V4L2LoopbackVirtualCameraController::CreateGPUResources: failed to create output surface: %s",
                  error.c_str());
        return false;
    }
    frame_.assign(LoopbackFrameBytes(format_), 0);
    return true;
}

bool V4L2LoopbackVirtualCameraController::InitStreaming() {
    if (node_.empty()) {
        Log(LOG_ERROR, kLogChannel, "V4L2LoopbackVirtualCameraController::InitStreaming: device not initialized");
        return false;
    }
    if (!output_) {
        Log(LOG_ERROR, kLogChannel, "V4L2LoopbackVirtualCameraController::InitStreaming: could not find vcam sink");
        return false;
    }
    if (!CreateGPUResources()) return false;
    streamingReady_ = true;
    return true;
}

void V4L2LoopbackVirtualCameraController::ShutdownStreaming() {
    SetEnabled(false);
    surface_.reset();
    frameInFlight_ = false;
    frame_.clear();
    streamingReady_ = false;
}

void V4L2LoopbackVirtualCameraController::RecreateGPUResources() {
    if (streamingReady_) CreateGPUResources();
}

void V4L2LoopbackVirtualCameraController::SetEnabled(bool enabled) {
    if (node_.empty() || !streamingReady_) {
        LogFormat(LOG_ERROR, "V4L2LoopbackVirtualCameraController::SetEnabled: device or sink not initialized: %s",
                  node_.empty() ? "no device" : node_.c_str());
        return;
    }
    if (enabled == enabled_) return;
    if (enabled) {
        std::string error;
        if (!output_->Open(node_, format_, error)) {
            // Casting stays off: a stream that did not start is not reported as running.
            LogFormat(LOG_ERROR, "V4L2LoopbackVirtualCameraController::SetEnabled: failed to start stream (%s): %s",
                      node_.c_str(), error.c_str());
            return;
        }
        readyForFrame_.store(true);
    } else {
        output_->Close();
        frameInFlight_ = false;
    }
    enabled_ = enabled;
}

void V4L2LoopbackVirtualCameraController::DeliverPendingFrame(bool wait) {
    if (!frameInFlight_ || !surface_) return;
    if (!surface_->Resolve(wait)) {
        if (wait || !surface_->IsReadPending()) frameInFlight_ = false;
        return;
    }
    frameInFlight_ = false;
    if (!enabled_ || !output_->IsOpen()) return;
    const ipc::SharedSurface& picture = surface_->GetSurface();
    if (!converter_.Convert(picture.GetPixels(), picture.GetStride(), format_, frame_.data(), frame_.size())) {
        Log(LOG_ERROR, kLogChannel, "V4L2LoopbackVirtualCameraController::WriteFrame: failed to convert frame");
        return;
    }
    std::string error;
    if (!output_->Write(frame_.data(), frame_.size(), error))
        LogFormat(LOG_ERROR, "V4L2LoopbackVirtualCameraController::WriteFrame: failed to write frame: %s", error.c_str());
}

void V4L2LoopbackVirtualCameraController::WriteFrame(render::IRenderContext& context, const IntRect&, int64_t) {
    DeliverPendingFrame(false);
    if (!enabled_ || !surface_) return;
    // One frame at a time: the node has to have room, or casting has just started.
    if (!readyForFrame_.exchange(false) && !output_->IsReadyForFrame()) return;
    if (surface_->CopyFrom(context)) frameInFlight_ = true;
}

void V4L2LoopbackVirtualCameraController::FlushPendingFrame() { DeliverPendingFrame(true); }

std::optional<FrameSize2> V4L2LoopbackVirtualCameraController::GetPreferredSize() {
    std::lock_guard<std::mutex> lock(consumersMutex_);
    if (consumers_.empty()) return std::nullopt;
    return FrameSize2{kOutputWidth, kOutputHeight};
}

void V4L2LoopbackVirtualCameraController::SetPreferredCamera(const std::string& uid) {
    if (!WritePreferredCamera(settings_.preferredCameraFile, uid))
        LogFormat(LOG_ERROR, "V4L2LoopbackVirtualCameraController::SetPreferredCamera: failed to write %s",
                  settings_.preferredCameraFile.c_str());
}

}  // namespace lorimo::nimbo::internal
