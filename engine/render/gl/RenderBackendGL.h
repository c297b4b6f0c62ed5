#pragma once
// The render backend on OpenGL 3.3 core, on the context of the process's graphics device. A Draw
// issues the list's commands as GL calls into one render pass; EndFrame fences the frame, and the
// frame counts as completed once GetCompletedFrame (main thread) sees the fence passed.
//
// Orientation: row 0 of every texture is the top row of its picture, for uploads, read-backs and
// render targets alike. Offscreen targets are drawn with clip-space y negated (the programs'
// "lorimo_flipY"), so viewports, scissors and read-back rectangles count rows from the top as the
// command lists do; window framebuffers are bottom-up and their rectangles are converted.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/backend/RenderBackend.h"
#include "engine/render/gl/DrawSurface.h"
#include "engine/render/gl/GLShaderLibrary.h"

namespace lorimo::render {

class IFramebufferGL;
class RenderPipelineStateGL;
class UniformBufferGL;

// Makes the OpenGL backend the render system's GPU backend (RenderSystem::Init uses it).
void InstallGLRenderBackend();
// Lets video render ports write platform-held frames into renderer textures (also done by
// InstallGLRenderBackend).
void InstallGLVideoFrameCopier();

class RenderBackendGL final : public RenderBackend {
public:
    // Null (logged) when the graphics device has no usable context or a built-in pipeline does
    // not build; the log line names the pipeline. `library` defaults to the built-in programs.
    static std::unique_ptr<RenderBackendGL> Create(const GLShaderLibrary* library = nullptr);
    ~RenderBackendGL() override;

    std::unique_ptr<GPUBuffer> CreateBuffer(uint8_t kind) override;
    std::unique_ptr<GPUTexture> CreateTexture(int32_t width, int32_t height, int32_t format, const void* pixels,
                                              bool mipmapped) override;
    std::unique_ptr<SamplerState> CreateSamplerState(const SamplerDescriptor& descriptor) override;
    std::unique_ptr<RenderPipelineState> CreateRenderPipelineState(const RenderPipelineDescriptor& descriptor) override;
    std::unique_ptr<IFramebuffer> CreateOffscreenFramebuffer(TSize<int> size,
                                                             const FramebufferDescriptor& descriptor) override;
    std::unique_ptr<IFramebuffer> CreateWindowFramebuffer(platform::Window* window, TSize<int> size,
                                                          const FramebufferDescriptor& descriptor) override;
    // A window framebuffer over any surface (a toolkit's GL widget, a test's framebuffer).
    std::unique_ptr<IFramebuffer> CreateSurfaceFramebuffer(std::unique_ptr<IDrawSurface> surface, TSize<int> size,
                                                           const FramebufferDescriptor& descriptor);
    std::unique_ptr<UniformBuffer> CreateUniformBuffer() override;
    void BeginFrame(int32_t frameNumber) override;
    void Draw(IFramebuffer& framebuffer, RenderCommandList& list) override;
    void CopyTextureRegion(GPUTexture& destination, GPUTexture& source, int32_t x, int32_t y, int32_t width,
                           int32_t height) override;
    const char* GetName() override { return ""; }
    const char* GetVersion() override { return ""; }
    int32_t GetBackendType() override { return kBackendTypeGPU; }
    int32_t GetCompletedFrame() override;
    void EndFrame() override;

    int32_t GetCurrentFrame() const { return currentFrame_; }
    // Program changes made by pipeline set-ups (redundant set-ups make none).
    int32_t GetProgramBindCount() const { return programBinds_; }
    int32_t GetUniformAlignment() const { return uniformAlignment_; }
    BackendFrameStats& MutableStats() { return stats_; }

private:
    struct PassState;
    RenderBackendGL() = default;
    bool Init(const GLShaderLibrary& library);

    bool BeginRenderPass(IFramebufferGL& framebuffer, const ClearParams& clear);
    void EndRenderPass();
    void SetupPipeline(RenderPipelineStateGL* pipeline, const PipelineSettings& settings);
    void ApplySettings(const PipelineSettings& settings);
    void ClearInPass(const ClearParams& clear);
    void SetRect(bool scissor, int32_t x, int32_t y, int32_t width, int32_t height);
    bool BindVertexInput(int32_t baseOffset);

    const GLShaderLibrary* library_ = nullptr;
    std::unique_ptr<RenderPipelineStateGL> clearFramebuffer_;
    std::unique_ptr<RenderPipelineStateGL> clearStencil_;
    std::unique_ptr<SamplerState> defaultSampler_;
    uint32_t scratchFramebuffers_[2] = {0, 0};

    IFramebufferGL* framebuffer_ = nullptr;  // of the running pass
    RenderPipelineStateGL* pipeline_ = nullptr;
    PipelineSettings settings_;
    int32_t viewport_[4] = {0, 0, 0, 0};
    int32_t scissor_[4] = {0, 0, 0, 0};
    uint32_t vertexBuffer_ = 0;
    int32_t vertexOffset_ = 0;
    uint32_t indexBuffer_ = 0;
    int32_t indexOffset_ = 0;
    uint8_t indexType_ = 0;
    uint32_t uniformBuffer_ = 0;
    int32_t uniformSize_ = 0;
    uint8_t fillMode_ = 0;
    int32_t programBinds_ = 0;
    int32_t uniformAlignment_ = 256;

    int32_t currentFrame_ = -1;
    std::shared_ptr<int32_t> completedFrame_ = std::make_shared<int32_t>(-1);
};

}  // namespace lorimo::render
