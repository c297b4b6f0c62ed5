#pragma once
// What drawing code and the renderer's image side need of the render system: the current backend,
// the frame number and frame start time, the render image cache and the image streamer, the buffer
// manager and the mesh buffer pool, the pipeline and sampler tables. The render system installs
// itself with SetRenderServices while initialised; tests install their own. Main thread.

#include <cstdint>

namespace lorimo::render {

class RenderBackend;
class RenderImageCache;
class ImageStreamer;
class BufferManager;
class MeshBufferPool;
class RenderPipelineState;
class SamplerState;
class RenderSystem;

class IRenderServices {
public:
    virtual RenderBackend* GetRenderBackend() = 0;
    virtual int32_t GetFrameNumber() = 0;
    // Start of the current frame on the monotonic clock, in milliseconds.
    virtual double GetFrameStartTimeMs() = 0;
    virtual RenderImageCache* GetRenderImageCache() = 0;
    virtual ImageStreamer* GetStreamingImageLoader() = 0;
    // Services that only a full render system has; null elsewhere.
    virtual BufferManager* GetBufferManager() { return nullptr; }
    virtual MeshBufferPool* GetMeshBufferPool() { return nullptr; }
    // The built-in pipeline of an id (RenderPipelines.h); null when it was not built.
    virtual RenderPipelineState* GetRenderPipeline(int32_t) { return nullptr; }
    // Entry clamp * 2 + linear of the sampler table.
    virtual SamplerState* GetSampler(int32_t, int32_t) { return nullptr; }
    virtual RenderSystem* GetRenderSystem() { return nullptr; }

protected:
    ~IRenderServices() = default;
};

IRenderServices* GetRenderServices();
void SetRenderServices(IRenderServices* services);

// Conveniences over the installed services: null, 0 and 0.0 when none is installed.
RenderBackend* GetRenderBackend();
int32_t GetFrameNumber();
double GetFrameStartTimeMs();
RenderImageCache* GetRenderImageCache();
ImageStreamer* GetStreamingImageLoader();
MeshBufferPool* GetMeshBufferPool();

}  // namespace lorimo::render
