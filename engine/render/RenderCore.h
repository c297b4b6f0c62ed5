#pragma once
// The part of the render system that owns the backend and the image side: it picks the backend
// (GPU through a factory, or the null backend when headless), keeps the frame number and frame
// start time, and runs the start, frame, suspend, resume and shutdown steps of the render image
// cache, the image streamer and the image resource manager. It installs itself as the render
// services while initialised. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/RenderImage.h"

namespace lorimo::render {

class RenderCore final : public IRenderServices {
public:
    using BackendFactory = std::function<std::unique_ptr<RenderBackend>()>;
    using Clock = double (*)();

    explicit RenderCore(Clock clock = nullptr);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // Starts on the GPU backend that `factory` makes; false (nothing started) when it makes none.
    bool Init(BackendFactory factory, int32_t videoMemoryMB);
    // Starts on the null backend; resuming graphics later keeps the null backend.
    bool InitHeadless(int32_t videoMemoryMB);
    void Shutdown();
    bool IsInitialized() const { return backend_ != nullptr; }
    bool IsHeadless() const { return !factory_; }

    void BeginFrame();
    // The streamer's uploads and requests, then the backend's end of frame.
    void EndFrame();

    // Drops every texture and swaps in the null backend.
    void SuspendGraphics();
    // A new GPU backend (the null backend after a headless start); false, staying suspended on
    // the null backend, when the factory makes none.
    bool ResumeGraphics();
    bool IsSuspended() const { return suspended_; }

    RenderBackend* GetRenderBackend() override { return backend_.get(); }
    int32_t GetFrameNumber() override { return frameNumber_; }
    double GetFrameStartTimeMs() override { return frameStartMs_; }
    RenderImageCache* GetRenderImageCache() override { return imageCache_.get(); }
    ImageStreamer* GetStreamingImageLoader() override { return streamer_.get(); }
    ImageResourceManager* GetImageResourceManager() { return resources_.get(); }

    static int64_t ImageCacheBudget(int32_t videoMemoryMB) { return int64_t(videoMemoryMB / 2) * 1048576; }

private:
    bool Start(std::unique_ptr<RenderBackend> backend, int32_t videoMemoryMB);

    Clock clock_;
    BackendFactory factory_;
    int32_t videoMemoryMB_ = 512;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<RenderImageCache> imageCache_;
    std::unique_ptr<ImageStreamer> streamer_;
    std::unique_ptr<ImageResourceManager> resources_;
    int32_t frameNumber_ = 0;
    double frameStartMs_ = 0;
    bool suspended_ = false;
};

}  // namespace lorimo::render
