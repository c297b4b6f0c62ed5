#include "engine/render/RenderCore.h"

#include "engine/render/backend/NullRenderBackend.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::render {

RenderCore::RenderCore(Clock clock) : clock_(clock ? clock : &GetMonotonicTimeMs) {}

RenderCore::~RenderCore() { Shutdown(); }

bool RenderCore::Init(BackendFactory factory, int32_t videoMemoryMB) {
    if (backend_) return true;
    std::unique_ptr<RenderBackend> backend = factory ? factory() : nullptr;
    if (!backend) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderCore::Init: no GPU render backend could be made");
        return false;
    }
    factory_ = std::move(factory);
    return Start(std::move(backend), videoMemoryMB);
}

bool RenderCore::InitHeadless(int32_t videoMemoryMB) {
    if (backend_) return true;
    factory_ = nullptr;
    return Start(std::make_unique<NullRenderBackend>(), videoMemoryMB);
}

bool RenderCore::Start(std::unique_ptr<RenderBackend> backend, int32_t videoMemoryMB) {
    backend_ = std::move(backend);
    videoMemoryMB_ = videoMemoryMB;
    SetRenderServices(this);
    imageCache_ = std::make_unique<RenderImageCache>();
    streamer_ = std::make_unique<ImageStreamer>(clock_);
    resources_ = std::make_unique<ImageResourceManager>();
    imageCache_->Init(ImageCacheBudget(videoMemoryMB));
    streamer_->Init();
    suspended_ = false;
    return true;
}

void RenderCore::Shutdown() {
    if (!backend_) return;
    resources_->ReleaseAll();
    imageCache_->Shutdown();
    streamer_->Shutdown();
    resources_.reset();
    imageCache_.reset();
    streamer_.reset();
    backend_.reset();
    if (GetRenderServices() == this) SetRenderServices(nullptr);
}

void RenderCore::BeginFrame() {
    ++frameNumber_;
    frameStartMs_ = clock_();
    if (backend_) backend_->BeginFrame(frameNumber_);
}

void RenderCore::EndFrame() {
    if (!backend_) return;
    streamer_->Update();
    backend_->EndFrame();
}

void RenderCore::SuspendGraphics() {
    if (!backend_ || suspended_) return;
    resources_->SuspendAll();
    imageCache_->Suspend();
    // Every texture of the old backend is gone before the backend is.
    backend_ = std::make_unique<NullRenderBackend>();
    suspended_ = true;
}

bool RenderCore::ResumeGraphics() {
    if (!backend_ || !suspended_) return backend_ != nullptr;
    std::unique_ptr<RenderBackend> backend;
    if (factory_) {
        backend = factory_();
        if (!backend) {
            LogMessage(LOG_ERROR, kLogChannel, "RenderCore::ResumeGraphics: no GPU render backend could be made");
            return false;
        }
    } else {
        // A headless start has no device to draw on: resuming keeps drawing nothing.
        backend = std::make_unique<NullRenderBackend>();
    }
    backend_ = std::move(backend);
    suspended_ = false;
    imageCache_->Resume(ImageCacheBudget(videoMemoryMB_));
    resources_->ResumeAll();
    return true;
}

}  // namespace lorimo::render
