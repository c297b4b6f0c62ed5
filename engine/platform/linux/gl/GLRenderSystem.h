#pragma once
// The least render system the engine view, the debug interface and the stand-alone shell need on
// the graphics device: render contexts that draw into a window's surface (or, without a native
// window, into an offscreen texture), UI models drawn with a textured program, static images as
// textures, and frame timing. The full renderer replaces it through SetRenderSystem.

#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GPUTexture.h"
#include "engine/runtime/RenderServices.h"
#include "foundation/Color.h"

namespace lorimo::platform {

class GLRenderContext final : public IRenderContext {
public:
    GLRenderContext(Window* window, int32_t width, int32_t height);
    ~GLRenderContext() override;

    void GetSize(int32_t& width, int32_t& height) override;
    void Resize(int32_t width, int32_t height) override;
    float GetContentScale() override { return contentScale_; }
    void SetContentScale(float scale) override { contentScale_ = scale > 0 ? scale : 1.0f; }
    void DrawUIModel(const UIModel& model) override;
    void FinishFrame() override;
    void Submit() override;
    void Present() override;

    // Makes the target current for drawing (viewport set); false when it cannot be.
    bool Bind();
    void Clear(const Color& color);
    // The offscreen target (null for a window target).
    GPUTexture* GetTargetTexture() const { return target_.get(); }
    bool IsWindowTarget() const { return onWindow_; }

private:
    Window* window_;
    bool onWindow_;
    int32_t width_, height_;
    float contentScale_ = 1.0f;
    std::unique_ptr<GPUTexture> target_;
};

class GLRenderSystem final : public IRenderSystem, public IModelManager, public IImageResourceManager {
public:
    GLRenderSystem();
    ~GLRenderSystem();

    bool Init(void* renderData) override;
    bool InitHeadless(void* renderData) override;
    void Shutdown() override;
    void SuspendGraphics() override {}
    void ResumeGraphics() override {}
    IRenderContext* CreateRenderContext(Window* window, int32_t width, int32_t height,
                                        const RenderContextSettings& settings) override;
    void DestroyRenderContext(IRenderContext* context) override;
    void BeginFrame() override;
    void RunCaptureTasks() override {}
    void EndFrame() override;
    double GetLastFrameDuration() override { return lastFrameMs_; }
    IModelManager* GetModelManager() override { return this; }
    IImageResourceManager* GetImageResourceManager() override { return this; }

    UIModel* CreateUIModel() override;
    void ReleaseModel(UIModel* model) override;
    IImageResource* CreateStaticImage(const std::string& name, const uint8_t* pixels, int width, int height,
                                      int pixelFormat, int flags) override;
    void ReleaseImageResource(IImageResource* resource) override;

    bool IsInitialized() const { return initialized_; }
    // Draws a UI model into the bound target of `pixelWidth` x `pixelHeight` (top-down when
    // `topRowFirst`, as in textures; bottom-up for a window's framebuffer).
    void DrawUIModel(const UIModel& model, int32_t pixelWidth, int32_t pixelHeight, float scale, bool topRowFirst);

private:
    bool Start();

    bool initialized_ = false;
    uint32_t program_ = 0;
    int32_t projectionLocation_ = -1;
    uint32_t vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    std::unique_ptr<GPUTexture> white_;
    std::vector<std::unique_ptr<UIModel>> models_;
    std::vector<GLRenderContext*> contexts_;
    double frameStart_ = 0;
    double lastFrameMs_ = 0;
};

GLRenderSystem& GetGLRenderSystem();

}  // namespace lorimo::platform
