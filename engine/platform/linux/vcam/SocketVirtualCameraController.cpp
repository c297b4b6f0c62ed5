#include "engine/platform/linux/vcam/SocketVirtualCameraController.h"

#include "engine/platform/linux/vcam/PreferredCameraFile.h"
#include "engine/platform/linux/vcam/SharedSurfaceTexture.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {
namespace {

// A render context's colour texture as an image to draw.
class ContextImage final : public render::IRenderImage {
public:
    explicit ContextImage(render::IRenderContext& context) : context_(context) {}
    render::GPUTexture* GetTexture() override { return context_.GetFramebufferTexture(); }
    TSize<int> GetSize() override { return context_.GetSize(); }

private:
    render::IRenderContext& context_;
};

}  // namespace

SocketVirtualCameraController::SocketVirtualCameraController(SocketVirtualCameraSettings settings)
    : settings_(std::move(settings)) {
    if (settings_.preferredCameraFile.empty()) settings_.preferredCameraFile = PreferredCameraFilePath();
}

SocketVirtualCameraController::~SocketVirtualCameraController() {
    producer_.Shutdown();
    for (Slot& slot : slots_) ReleaseSlot(slot);
}

bool SocketVirtualCameraController::Init(int32_t*) {
    ipcInitialised_ = producer_.Init(this, settings_.producer);
    if (!ipcInitialised_)
        Log(LOG_ERROR, kLogChannel, "SocketVirtualCameraController::Init: the producer's socket cannot be made");
    return ipcInitialised_;
}

void SocketVirtualCameraController::Shutdown() {
    SetEnabled(false);
    consumersChanged_ = false;
    producer_.Shutdown();
    ipcInitialised_ = false;
}

bool SocketVirtualCameraController::InitStreaming() {
    if (!ipcInitialised_)
        Log(LOG_ERROR, kLogChannel,
            "SocketVirtualCameraController::InitStreaming: virtual camera controller IPC not initialized");
    return ipcInitialised_;
}

void SocketVirtualCameraController::ReleaseSlot(Slot& slot) {
    slot.surface.reset();
    if (slot.scaling) render::GetRenderSystem().DestroyRenderContext(slot.scaling);
    slot.scaling = nullptr;
}

void SocketVirtualCameraController::ShutdownStreaming() {
    for (Slot& slot : slots_) ReleaseSlot(slot);
}

void SocketVirtualCameraController::RecreateGPUResources() {
    // The next frame makes them again and, as surfaces were made, sends them out.
    for (Slot& slot : slots_) ReleaseSlot(slot);
}

void SocketVirtualCameraController::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (!enabled) {
        if (!preferredCameraId_.empty() && !WritePreferredCamera(settings_.preferredCameraFile, preferredCameraId_))
            LogFormat(LOG_ERROR, "SocketVirtualCameraController::SetEnabled: failed to write %s",
                      settings_.preferredCameraFile.c_str());
        for (Slot& slot : slots_) ReleaseSlot(slot);
        producer_.StopCast();
    }
    enabled_ = enabled;
}

void SocketVirtualCameraController::WriteFrame(render::IRenderContext& context, const IntRect&, int64_t) {
    if (!enabled_) return;
    for (Slot& slot : slots_)
        if (slot.surface) slot.surface->Resolve(false);

    std::vector<AssistantAPI::ConsumerConnection> consumers;
    {
        std::lock_guard<std::mutex> lock(consumersMutex_);
        consumers = consumers_;
    }
    bool created = false;
    for (Slot& slot : slots_) slot.inUse = false;
    for (const AssistantAPI::ConsumerConnection& consumer : consumers) {
        // Two slots: a format code beyond them gets no surface (and does not index past them).
        if (!consumer.compatible || consumer.preferredFormat < 0 || consumer.preferredFormat >= int32_t(slots_.size()))
            continue;
        Slot& slot = slots_[size_t(consumer.preferredFormat)];
        slot.inUse = true;
        if (slot.surface) continue;
        const FrameSize2 size = AssistantAPI::GetFormatSize(consumer.preferredFormat);
        std::string error;
        slot.surface = SharedSurfaceTexture::Create(size.width, size.height, error);
        RenderContextSettings scaling;
        scaling.name = "VCam scaling";
        slot.scaling = slot.surface
                           ? render::GetRenderSystem().CreateRenderContext(TSize<int>(size.width, size.height), scaling)
                           : nullptr;
        if (!slot.surface || !slot.scaling) {
            LogFormat(LOG_ERROR, "SocketVirtualCameraController::WriteFrame: failed to create surface %d x %d: %s",
                      size.width, size.height, error.c_str());
            ReleaseSlot(slot);
            slot.inUse = false;
            continue;
        }
        created = true;
    }
    for (Slot& slot : slots_)
        if (!slot.inUse) ReleaseSlot(slot);

    const TSize<int> source = context.GetSize();
    for (Slot& slot : slots_) {
        if (!slot.inUse) continue;
        const int32_t w = slot.surface->GetWidth(), h = slot.surface->GetHeight();
        if (source.width == w && source.height == h) {
            slot.surface->CopyFrom(context);
            continue;
        }
        // Stretched over the whole surface: the whole picture, no aspect correction.
        ContextImage image(context);
        const Box2f whole(0, 0, 1, 1);
        slot.scaling->SetScale(1);
        slot.scaling->Clear();
        if (source.width > w || source.height > h)
            slot.scaling->DrawImageDownscaled(image, whole, 0, 0, 0, float(w), float(h));
        else
            slot.scaling->DrawImage(image, Cxform(), whole, 0, 0, 0, float(w), float(h));
        slot.scaling->Submit();
        slot.surface->CopyFrom(*slot.scaling);
    }

    const bool consumersChanged = consumersChanged_.exchange(false);
    if (created || consumersChanged) {
        std::vector<AssistantAPI::SurfaceRef> surfaces;
        for (Slot& slot : slots_)
            if (slot.inUse)
                surfaces.push_back({slot.surface->GetWidth(), slot.surface->GetHeight(), slot.surface->GetSurface().GetFd()});
        producer_.StartCast(surfaces);
    }
}

void SocketVirtualCameraController::FlushSurfaces() {
    for (Slot& slot : slots_)
        if (slot.surface) slot.surface->Resolve(true);
}

void SocketVirtualCameraController::OnConsumersUpdated(const std::vector<AssistantAPI::ConsumerConnection>& consumers) {
    consumersChanged_ = true;
    {
        std::lock_guard<std::mutex> lock(consumersMutex_);
        consumers_ = consumers;
    }
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    if (listener_) {
        const std::vector<ConsumerInfo> list = GetConsumerList();
        listener_->OnConsumerListUpdated(&list);
    }
}

void SocketVirtualCameraController::OnClientRejected() {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    if (listener_) listener_->OnProtocolMismatchDetected();
}

std::vector<ConsumerInfo> SocketVirtualCameraController::GetConsumerList() {
    std::lock_guard<std::mutex> lock(consumersMutex_);
    std::vector<ConsumerInfo> list;
    list.reserve(consumers_.size());
    for (const AssistantAPI::ConsumerConnection& c : consumers_) list.push_back(ConsumerInfo{c.path, c.processId, c.compatible});
    return list;
}

void SocketVirtualCameraController::SetEventListener(IVirtualCameraEventListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
    listener_ = listener;
}

std::optional<FrameSize2> SocketVirtualCameraController::GetPreferredSize() {
    if (slots_[1].inUse) return FrameSize2{1920, 1080};
    if (slots_[0].inUse) return FrameSize2{1280, 720};
    return std::nullopt;
}

}  // namespace lorimo::nimbo::internal
