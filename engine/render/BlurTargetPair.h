#pragma once
// Two offscreen render contexts of one size that run a separable two-pass filter: the first pass
// reads a source texture and draws into the second context, the second pass reads that and draws
// into the first, whose framebuffer texture then holds the filtered picture.

#include <functional>
#include <string>

#include "foundation/Size.h"

namespace lorimo::render {

class GPUTexture;
class IRenderContext;
class RenderSystem;

class BlurTargetPair {
public:
    // The texture to read, or null.
    using Source = std::function<GPUTexture*()>;

    explicit BlurTargetPair(RenderSystem& system) : system_(system) {}
    ~BlurTargetPair() { Destroy(); }
    BlurTargetPair(const BlurTargetPair&) = delete;
    BlurTargetPair& operator=(const BlurTargetPair&) = delete;

    // Contexts named `name` + " #0" and " #1"; either is null when its framebuffer cannot be made.
    void Create(const std::string& name, TSize<int> size);
    void Destroy();
    // The radius-6 Gaussian blur of the source into the first context.
    void GaussianBlur(const Source& source);
    // The blur of the source weighted by the mask into the first context.
    void MaskedBlur(const Source& mask, const Source& source);

    IRenderContext* GetFirst() const { return first_; }
    IRenderContext* GetSecond() const { return second_; }

private:
    RenderSystem& system_;
    IRenderContext* first_ = nullptr;
    IRenderContext* second_ = nullptr;
};

}  // namespace lorimo::render
