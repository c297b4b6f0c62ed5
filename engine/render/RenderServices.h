#pragma once
// What the renderer's image side needs of the render system: the current backend, the frame
// number and frame start time, the render image cache and the image streamer. The render system
// (or RenderCore) installs itself with SetRenderServices; tests install their own. Main thread.

#include <cstdint>

namespace lorimo::render {

class RenderBackend;
class RenderImageCache;
class ImageStreamer;

class IRenderServices {
public:
    virtual RenderBackend* GetRenderBackend() = 0;
    virtual int32_t GetFrameNumber() = 0;
    // Start of the current frame on the monotonic clock, in milliseconds.
    virtual double GetFrameStartTimeMs() = 0;
    virtual RenderImageCache* GetRenderImageCache() = 0;
    virtual ImageStreamer* GetStreamingImageLoader() = 0;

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

}  // namespace lorimo::render
