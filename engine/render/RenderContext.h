#pragma once
// A render context: one framebuffer (a window's surface or an offscreen texture), the command
// list that records drawing for it, a content scale, and immediate drawing operations. Contexts
// are made and destroyed by the render system only. Coordinates are logical units from the
// top-left corner; logical units times the scale give pixels. Nothing reaches the GPU before
// Submit. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/backend/RenderBackend.h"
#include "engine/runtime/RenderServices.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/Size.h"

namespace lorimo::render {

class IRenderImage;
class ImageResource;
class RenderCommandList;
class RenderSystem;
class Scene;
class Scene3D;
struct Projection;
struct Scene3DDrawResult;  // Scene3DRenderer.h
struct ImageEffect;

// flags[0] depth buffer, flags[1] stencil buffer, flags[2] antialiased (multisampled).
inline bool HasDepthBuffer(const RenderContextSettings& s) { return s.flags[0]; }
inline bool HasStencilBuffer(const RenderContextSettings& s) { return s.flags[1]; }
inline bool IsAntialiased(const RenderContextSettings& s) { return s.flags[2]; }
// From a name and a flag word: bit 0 asks for stencil and antialiasing, bit 1 for depth and stencil.
RenderContextSettings MakeRenderContextSettings(std::string name, uint32_t flags);

struct ChromaKeyParameters {
    float red = 0, green = 1, blue = 0;
    float spill = 0;
    float dampening = 0;
    float radius = 0;  // pixels
};

// Two flags and the smallest of the times.
struct RenderResult {
    bool first = false;
    bool second = false;
    double time = 0;
    RenderResult& Merge(const RenderResult& other);
};

class IRenderContext : public lorimo::IRenderContext {
public:
    using lorimo::IRenderContext::GetSize;
    using lorimo::IRenderContext::Resize;

    virtual GPUTexture* GetFramebufferTexture() = 0;
    virtual TSize<int> GetSize() = 0;
    virtual const RenderContextSettings& GetSettings() const = 0;
    virtual void Resize(TSize<int> size) = 0;
    virtual void SetAntialiasingMode(int32_t mode) = 0;
    virtual void* GetNativeTexture() = 0;
    // R, G, B, A bytes, rows top first.
    virtual void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) = 0;
    virtual float GetScale() = 0;
    virtual void SetScale(float scale) = 0;
    // Clears every attachment to transparent black.
    virtual void Clear() = 0;
    // Replaces the pixels of the rectangle with the colour.
    virtual void FillRect(const Color& color, float x, float y, float w, float h) = 0;
    // Draws the other context's colour texture over the whole target, replacing what is there.
    virtual void CopyFrom(IRenderContext& other) = 0;
    // `source` in texture coordinates; `orientation` in quarter turns.
    virtual void DrawImage(IRenderImage& image, const Cxform& cxform, const Box2f& source, int32_t orientation,
                           float x, float y, float w, float h) = 0;
    // Rotated by `angle` radians about the top-left corner.
    virtual void DrawImageRotated(IRenderImage& image, const Cxform& cxform, const Box2f& source, float x, float y,
                                  float w, float h, float angle) = 0;
    // Box-filtered minification.
    virtual void DrawImageDownscaled(IRenderImage& image, const Box2f& source, int32_t orientation, float x, float y,
                                     float w, float h) = 0;
    virtual void DrawImageNearest(IRenderImage& image, float x, float y, float w, float h) = 0;
    virtual void DrawImageRounded(IRenderImage& image, const Cxform& cxform, const Box2f& source,
                                  int32_t orientation, float x, float y, float w, float h, float radius) = 0;
    virtual void DrawSegmentedForeground(IRenderImage& image, IRenderImage& mask, float x, float y, float w, float h,
                                         float low, float high) = 0;
    virtual void DrawChromaKeyImage(IRenderImage& image, const ChromaKeyParameters& parameters, float x, float y,
                                    float w, float h) = 0;
    // The image resource stretched over the whole framebuffer: its `source` part (image pixels;
    // null: the whole image) drawn as the canvas draws that kind, mip images with up to
    // kMaxImageEffectCount effects. With `exactLevelOnly` a mip image draws nothing unless the
    // level its drawn size asks for is resident. False when the image (or that level) could not
    // be drawn; what was missing has then been asked for.
    virtual bool DrawImageResource(ImageResource& /*image*/, const ImageEffect* /*effects*/, int32_t /*count*/,
                                   const Box2f* /*source*/, bool /*exactLevelOnly*/) {
        return false;
    }
    virtual void DrawLine(float x0, float y0, float x1, float y1, const Color& color) = 0;
    // Records the queued lines.
    virtual void Finish() = 0;
    // Draws a 2D scene through the canvas renderer; flags bit 0 drops an incomplete frame's
    // canvas commands. first: resources pending, second: incomplete, time: next update.
    virtual RenderResult RenderScene(Scene& scene, const Projection& camera, int32_t flags) = 0;
    // Draws a 3D scene through the render system's 3D renderer; it needs depth and stencil
    // buffers. A context of no render system draws nothing and answers an empty result.
    virtual Scene3DDrawResult RenderScene3D(Scene3D& scene, const Projection& projection);

    // The runtime's names for the same operations.
    float GetContentScale() override { return GetScale(); }
    void SetContentScale(float scale) override { SetScale(scale); }
    void FinishFrame() override { Finish(); }
};

class RenderContext final : public IRenderContext {
public:
    explicit RenderContext(RenderSystem& system);
    ~RenderContext() override;

    bool Init(platform::Window* nativeTarget, TSize<int> size, RenderContextSettings settings);
    bool CreateGPUResources();
    void ReleaseGPUResources();
    void SetSampleCountOverride(int32_t count);
    int32_t GetSampleCount() const;
    int32_t GetMemoryUsage() const;
    void CopyToTexture(GPUTexture& texture, int32_t x, int32_t y);
    void CopyRegionToTexture(GPUTexture& texture, int32_t x, int32_t y, int32_t width, int32_t height);
    void ResetCommands();

    RenderCommandList* GetCommands() { return commands_.get(); }
    IFramebuffer* GetFramebuffer() { return framebuffer_.get(); }
    int32_t GetAntialiasingMode() const { return antialiasingMode_; }
    // The 4x4 column-major transform that puts the unit quad on the logical rectangle.
    void RectTransform(float x, float y, float w, float h, float out[16]) const;

    // lorimo::IRenderContext
    void GetSize(int32_t& width, int32_t& height) override;
    void Resize(int32_t width, int32_t height) override { Resize(TSize<int>{width, height}); }
    void DrawUIModel(const UIModel& model) override;
    void Submit() override;
    void Present() override;

    // IRenderContext
    GPUTexture* GetFramebufferTexture() override;
    TSize<int> GetSize() override { return size_; }
    const RenderContextSettings& GetSettings() const override { return settings_; }
    void Resize(TSize<int> size) override;
    void SetAntialiasingMode(int32_t mode) override;
    void* GetNativeTexture() override;
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) override;
    float GetScale() override { return scale_; }
    void SetScale(float scale) override { scale_ = scale; }
    void Clear() override;
    void FillRect(const Color& color, float x, float y, float w, float h) override;
    void CopyFrom(IRenderContext& other) override;
    void DrawImage(IRenderImage& image, const Cxform& cxform, const Box2f& source, int32_t orientation, float x,
                   float y, float w, float h) override;
    void DrawImageRotated(IRenderImage& image, const Cxform& cxform, const Box2f& source, float x, float y, float w,
                          float h, float angle) override;
    void DrawImageDownscaled(IRenderImage& image, const Box2f& source, int32_t orientation, float x, float y, float w,
                             float h) override;
    void DrawImageNearest(IRenderImage& image, float x, float y, float w, float h) override;
    void DrawImageRounded(IRenderImage& image, const Cxform& cxform, const Box2f& source, int32_t orientation,
                          float x, float y, float w, float h, float radius) override;
    void DrawSegmentedForeground(IRenderImage& image, IRenderImage& mask, float x, float y, float w, float h,
                                 float low, float high) override;
    void DrawChromaKeyImage(IRenderImage& image, const ChromaKeyParameters& parameters, float x, float y, float w,
                            float h) override;
    bool DrawImageResource(ImageResource& image, const ImageEffect* effects, int32_t count, const Box2f* source,
                           bool exactLevelOnly) override;
    void DrawLine(float x0, float y0, float x1, float y1, const Color& color) override;
    void Finish() override;
    RenderResult RenderScene(Scene& scene, const Projection& camera, int32_t flags) override;
    Scene3DDrawResult RenderScene3D(Scene3D& scene, const Projection& projection) override;

private:
    struct Line {
        float x0, y0, x1, y1;
        Color color;
    };
    bool SetupFramebuffer();
    // The texture's `source` part (texture coordinates) on the logical rectangle.
    void DrawTexture(GPUTexture& texture, const Cxform& cxform, const Box2f& source, int32_t orientation, float x,
                     float y, float w, float h);
    // Records one draw of the unit quad with `pipeline`, the vertex block built from `transform`
    // and the texture-coordinate transform of (source, orientation), and the fragment block.
    void DrawQuad(int32_t pipeline, const PipelineSettings& state, const float transform[16], const Box2f& source,
                  int32_t orientation, const void* fragment, int32_t fragmentSize);

    RenderSystem& system_;
    platform::Window* nativeTarget_ = nullptr;
    TSize<int> size_;
    RenderContextSettings settings_;
    std::unique_ptr<IFramebuffer> framebuffer_;
    std::unique_ptr<RenderCommandList> commands_;
    float scale_ = 1.0f;
    int32_t antialiasingMode_ = 2;
    std::vector<Line> pendingLines_;
    int32_t sampleCountOverride_ = 0;
};

// Vertex-stage block of every quad draw: transform, texture-coordinate 2x2 part as two columns,
// texture-coordinate translation.
struct QuadVertexUniforms {
    float transform[16];
    float texColumn0[4];
    float texColumn1[4];
    float texTranslation[2];
    float pad[2];
};
static_assert(sizeof(QuadVertexUniforms) == 112);

// The texture-coordinate transform of a source rectangle (texture units) turned by `orientation`
// quarter turns; orientations above 3 leave the identity.
void TextureTransform(const Box2f& source, int32_t orientation, QuadVertexUniforms& uniforms);

}  // namespace lorimo::render
