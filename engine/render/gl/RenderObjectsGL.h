#pragma once
// The GL objects behind the render backend's resources. Internal to the OpenGL backend (tests
// may look inside them). Every object needs the graphics device's context; destructors make it
// current themselves.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GPUTexture.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/gl/DrawSurface.h"
#include "engine/render/gl/GLShaderLibrary.h"

namespace lorimo::render {

class RenderBackendGL;

class GPUBufferGL final : public GPUBuffer {
public:
    GPUBufferGL(uint8_t kind, BackendFrameStats* stats);
    ~GPUBufferGL() override;
    void Allocate(int32_t size, bool dynamic) override;
    void Update(int32_t offset, int32_t length, const void* data) override;
    uint32_t GetName() const { return name_; }

private:
    uint32_t name_ = 0;
    BackendFrameStats* stats_;
};

class GPUTextureGL final : public GPUTexture {
public:
    // Null (logged) for an invalid size or when GL refuses the texture.
    static std::unique_ptr<GPUTextureGL> Create(int32_t width, int32_t height, int32_t format, bool mipmapped,
                                                BackendFrameStats* stats, const void* pixels);
    ~GPUTextureGL() override;
    void* GetNativeHandle() override { return reinterpret_cast<void*>(uintptr_t(name_)); }
    void Update(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) override;
    int32_t GetMemorySize() const override;
    uint32_t GetName() const { return name_; }
    // A non-owning platform texture over this one, for the platform's copies (movie pictures,
    // recording); valid while this texture lives.
    std::unique_ptr<platform::GPUTexture> ViewForPlatform() const;
    void RebuildMipmaps();

private:
    GPUTextureGL(int32_t width, int32_t height, int32_t format, bool mipmapped, BackendFrameStats* stats,
                 uint32_t name)
        : GPUTexture(width, height, format, mipmapped), name_(name), stats_(stats) {}
    uint32_t name_;
    BackendFrameStats* stats_;
};

class SamplerStateGL final : public SamplerState {
public:
    explicit SamplerStateGL(const SamplerDescriptor& descriptor);
    ~SamplerStateGL() override;
    uint32_t GetName() const { return name_; }

private:
    uint32_t name_ = 0;
};

class RenderPipelineStateGL final : public RenderPipelineState {
public:
    // Compiles and links the named programs (no fragment program: a depth/stencil-only pipeline);
    // null, with a log line naming the pipeline, when one is missing or does not build.
    static std::unique_ptr<RenderPipelineStateGL> Build(const GLShaderLibrary& library,
                                                        const RenderPipelineDescriptor& descriptor,
                                                        const char* vertexName, const char* fragmentName);
    ~RenderPipelineStateGL() override;

    // Makes the program current with the given clip-space y factor and the target's pixel size
    // (the uniform "lorimo_targetSize" of programs that work in target pixels).
    void Use(float flipY, TSize<int> target);
    // Points the attributes at the buffer, vertex 0 at `offset` bytes.
    void BindVertexInput(uint32_t buffer, int32_t offset);
    int32_t GetStride() const { return stride_; }
    uint32_t GetProgram() const { return program_; }
    const char* GetLabel() const { return descriptor_.name; }

private:
    RenderPipelineStateGL() = default;

    RenderPipelineDescriptor descriptor_;
    uint32_t program_ = 0;
    uint32_t vertexArray_ = 0;
    int32_t flipLocation_ = -1;
    float flip_ = 1.0f;
    int32_t targetSizeLocation_ = -1;
    TSize<int> target_;
    int32_t stride_ = 0;
    std::vector<int32_t> offsets_;
    uint32_t boundBuffer_ = 0;
    int32_t boundOffset_ = -1;
};

// Uniform data of a command list: blocks of GL buffers shadowed on the CPU and uploaded when the
// list is drawn. A block is reused only once the frame it was last taken in has completed.
class UniformBufferGL final : public UniformBuffer {
public:
    static constexpr int32_t kInitialCapacity = 4096;

    explicit UniformBufferGL(RenderBackendGL& backend) : backend_(backend) {}
    ~UniformBufferGL() override;
    int32_t Push(const void* data, int32_t size) override;
    void Reset() override { current_ = -1; }
    // Uploads the current block; its GL buffer (0 when nothing was pushed) and its byte size.
    uint32_t Upload(int32_t& size);

    int32_t GetUsedLength() const { return used_; }
    size_t GetBlockCount() const { return blocks_.size(); }
    int32_t GetCurrentCapacity() const { return current_ >= 0 ? blocks_[size_t(current_)].capacity : 0; }
    int64_t GetCurrentBufferSize() const { return current_ >= 0 ? int64_t(blocks_[size_t(current_)].shadow.size()) : 0; }

private:
    struct Block {
        uint32_t buffer = 0;
        int32_t capacity = 0;
        int32_t frame = 0;
        std::vector<uint8_t> shadow;  // the buffer's contents; its size is the buffer's size
        bool grown = true;            // the GL buffer must be (re)allocated at the next upload
    };
    RenderBackendGL& backend_;
    std::vector<Block> blocks_;
    int32_t current_ = -1;
    int32_t used_ = 0;
};

// What the backend needs of its framebuffers.
class IFramebufferGL : public IFramebuffer {
public:
    // Makes the context current on the right surface and binds the framebuffer to draw into.
    virtual bool Bind() = 0;
    // After the pass: resolves multisampling and shows the result where it belongs.
    virtual void Finish() = 0;
    virtual TSize<int> GetTargetSize() = 0;
    // Row 0 is the top row (textures); window framebuffers are bottom-up.
    virtual bool IsTopDown() = 0;
    virtual bool HasDepth() = 0;
    virtual bool HasStencil() = 0;
    virtual int32_t GetSampleCount() = 0;
};

// A framebuffer object with colour (a texture or a multisample renderbuffer) and optional depth
// and stencil renderbuffers.
struct GLTargetObjects {
    uint32_t framebuffer = 0;
    uint32_t colorRenderbuffer = 0;
    uint32_t depthStencil = 0;  // one renderbuffer when both were asked for
    uint32_t stencil = 0;
    int64_t attachmentBytes = 0;
    bool hasDepth = false;
    bool hasStencil = false;
    // Colour: `colorTexture` when non-zero, else a renderbuffer of `samples`.
    bool Make(TSize<int> size, int32_t samples, uint32_t colorTexture, bool wantDepth, bool wantStencil);
    void Release();
};

class OffscreenFramebufferGL final : public IFramebufferGL {
public:
    static std::unique_ptr<OffscreenFramebufferGL> Create(TSize<int> size, const FramebufferDescriptor& descriptor);
    ~OffscreenFramebufferGL() override;

    TSize<int> GetSize() override { return {color_->GetWidth(), color_->GetHeight()}; }
    bool IsMultisampled() override { return samples_ > 1; }
    void Present(int32_t) override {}
    bool Resize(TSize<int>) override { return false; }
    GPUTexture* GetColorTexture() override { return color_.get(); }
    void CopyToTexture(GPUTexture& destination, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) override;
    int32_t GetMemorySize() override;

    bool Bind() override;
    void Finish() override;
    TSize<int> GetTargetSize() override { return GetSize(); }
    bool IsTopDown() override { return true; }
    bool HasDepth() override { return draw_.hasDepth; }
    bool HasStencil() override { return draw_.hasStencil; }
    int32_t GetSampleCount() override { return samples_; }

private:
    OffscreenFramebufferGL() = default;

    std::unique_ptr<GPUTextureGL> color_;
    int32_t samples_ = 1;
    GLTargetObjects draw_;     // what passes draw into
    GLTargetObjects resolve_;  // the colour texture alone, when draw_ is multisampled
    uint32_t copyFramebuffer_ = 0;
};

// Draws into its own framebuffer (multisampled when asked) and shows the result on the surface's
// framebuffer at the end of each pass, so what was drawn stays for the next pass of the frame.
class WindowFramebufferGL final : public IFramebufferGL {
public:
    static std::unique_ptr<WindowFramebufferGL> Create(std::unique_ptr<IDrawSurface> surface, TSize<int> size,
                                                       const FramebufferDescriptor& descriptor);
    ~WindowFramebufferGL() override;

    // The surface's drawable size (the size it was made with while the surface knows none).
    TSize<int> GetSize() override;
    bool IsMultisampled() override { return samples_ > 1; }
    void Present(int32_t swapInterval) override { surface_->Present(swapInterval); }
    bool Resize(TSize<int>) override { return false; }
    GPUTexture* GetColorTexture() override { return nullptr; }
    void CopyToTexture(GPUTexture&, int32_t, int32_t, int32_t, int32_t) override {}
    void ReadPixels(int32_t, int32_t, int32_t, int32_t, void*) override {}
    int32_t GetMemorySize() override;

    bool Bind() override;
    void Finish() override;
    TSize<int> GetTargetSize() override { return size_; }
    bool IsTopDown() override { return false; }
    bool HasDepth() override { return draw_.hasDepth; }
    bool HasStencil() override { return draw_.hasStencil; }
    int32_t GetSampleCount() override { return samples_; }

private:
    WindowFramebufferGL() = default;

    std::unique_ptr<IDrawSurface> surface_;
    TSize<int> size_;
    int32_t samples_ = 1;
    bool wantDepth_ = false;
    bool wantStencil_ = false;
    GLTargetObjects draw_;
};

}  // namespace lorimo::render
