#pragma once
// An anti-aliased offscreen target of a requested size: one multisampled render context when the
// backend can multisample and the caller does not insist on supersampling, else a context of twice
// the size in each direction and a context of the requested size into which the large one is
// reduced after drawing (each output pixel samples the centre of a 2 x 2 block).

#include <cstdint>

namespace lorimo::render {

class IRenderContext;
class RenderSystem;

class SupersampledRenderTarget {
public:
    SupersampledRenderTarget(RenderSystem& system, int32_t width, int32_t height, bool forceSupersampling);
    ~SupersampledRenderTarget() { Release(); }
    SupersampledRenderTarget(const SupersampledRenderTarget&) = delete;
    SupersampledRenderTarget& operator=(const SupersampledRenderTarget&) = delete;

    // Destroys the contexts through the render system.
    void Release();
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    IRenderContext* GetDrawingContext() const { return drawing_; }
    IRenderContext* GetOutputContext() const { return resolve_ ? resolve_ : drawing_; }
    int32_t GetSupersampleFactor() const { return resolve_ ? 2 : 1; }
    // Submits the drawing and, when supersampled, reduces it into the output and submits that.
    void Resolve();
    // Drops what was recorded into the drawing context and not submitted.
    void Discard();

private:
    RenderSystem& system_;
    int32_t width_;
    int32_t height_;
    IRenderContext* drawing_ = nullptr;
    IRenderContext* resolve_ = nullptr;
};

}  // namespace lorimo::render
