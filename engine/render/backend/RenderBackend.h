#pragma once
// The renderer's only way to the GPU: one RenderBackend object and the resources it makes.
// Backends hand out every object as an owning pointer; every object must be released before the
// backend that made it is replaced. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/render/backend/RenderTypes.h"

namespace lorimo::platform {
class Window;
}

namespace lorimo::render {

class RenderCommandList;

enum class BufferKind : uint8_t { Vertex = 0, Index = 1 };

class GPUBuffer {
public:
    explicit GPUBuffer(uint8_t kind) : kind_(kind) {}
    virtual ~GPUBuffer() = default;
    GPUBuffer(const GPUBuffer&) = delete;
    GPUBuffer& operator=(const GPUBuffer&) = delete;

    // Replaces the storage.
    virtual void Allocate(int32_t size, bool dynamic) = 0;
    virtual void Update(int32_t offset, int32_t length, const void* data) = 0;

    uint8_t GetKind() const { return kind_; }
    int64_t GetSize() const { return size_; }

protected:
    uint8_t kind_;
    int64_t size_ = 0;
};

class GPUTexture {
public:
    GPUTexture(int32_t width, int32_t height, int32_t format, bool mipmapped)
        : width_(width), height_(height), format_(format), mipmapped_(mipmapped) {}
    virtual ~GPUTexture() = default;
    GPUTexture(const GPUTexture&) = delete;
    GPUTexture& operator=(const GPUTexture&) = delete;

    // The platform texture (the GL texture name for the GL backend); null for the null texture.
    virtual void* GetNativeHandle() = 0;
    // Replaces a region of mip level 0; rows tightly packed.
    virtual void Update(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) = 0;
    virtual int32_t GetMemorySize() const = 0;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetFormat() const { return format_; }
    bool IsMipmapped() const { return mipmapped_; }

protected:
    int32_t width_;
    int32_t height_;
    int32_t format_;
    bool mipmapped_;
};

class SamplerState {
public:
    SamplerState() = default;
    virtual ~SamplerState() = default;
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;
};

class RenderPipelineState {
public:
    RenderPipelineState() = default;
    virtual ~RenderPipelineState() = default;
    RenderPipelineState(const RenderPipelineState&) = delete;
    RenderPipelineState& operator=(const RenderPipelineState&) = delete;
};

class UniformBuffer {
public:
    UniformBuffer() = default;
    virtual ~UniformBuffer() = default;
    UniformBuffer(const UniformBuffer&) = delete;
    UniformBuffer& operator=(const UniformBuffer&) = delete;

    // Copies the data in and answers the offset to put into SetVertexUniforms and
    // SetFragmentUniforms records.
    virtual int32_t Push(const void* data, int32_t size) = 0;
    // Called by the list's Reset after every drawn list.
    virtual void Reset() = 0;
};

class IFramebuffer {
public:
    IFramebuffer() = default;
    virtual ~IFramebuffer() = default;
    IFramebuffer(const IFramebuffer&) = delete;
    IFramebuffer& operator=(const IFramebuffer&) = delete;

    virtual TSize<int> GetSize() = 0;
    virtual bool IsMultisampled() = 0;
    // Shows a window framebuffer's picture; a negative swap interval keeps the surface's own.
    virtual void Present(int32_t swapInterval) = 0;
    // Every implementation answers false; the owner then creates a new framebuffer.
    virtual bool Resize(TSize<int> size) = 0;
    // The texture holding the colour result (none for window framebuffers).
    virtual GPUTexture* GetColorTexture() = 0;
    // Copies the rectangle of the colour result to the destination's origin.
    virtual void CopyToTexture(GPUTexture& destination, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // R, G, B, A bytes, rows of width × 4 bytes, top row first.
    virtual void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) = 0;
    virtual int32_t GetMemorySize() = 0;
};

inline constexpr int32_t kBackendTypeNull = 0;
inline constexpr int32_t kBackendTypeGPU = 5;

class RenderBackend {
public:
    RenderBackend() = default;
    virtual ~RenderBackend() = default;
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    virtual std::unique_ptr<GPUBuffer> CreateBuffer(uint8_t kind) = 0;
    // Pixels may be null; rows tightly packed at the format's bytes per pixel. Null on failure.
    virtual std::unique_ptr<GPUTexture> CreateTexture(int32_t width, int32_t height, int32_t format,
                                                      const void* pixels, bool mipmapped) = 0;
    virtual std::unique_ptr<SamplerState> CreateSamplerState(const SamplerDescriptor& descriptor) = 0;
    // Null when the GPU backend cannot build the pipeline's programs (logged with its name).
    virtual std::unique_ptr<RenderPipelineState> CreateRenderPipelineState(
        const RenderPipelineDescriptor& descriptor) = 0;
    virtual std::unique_ptr<IFramebuffer> CreateOffscreenFramebuffer(TSize<int> size,
                                                                     const FramebufferDescriptor& descriptor) = 0;
    virtual std::unique_ptr<IFramebuffer> CreateWindowFramebuffer(platform::Window* window, TSize<int> size,
                                                                  const FramebufferDescriptor& descriptor) = 0;
    virtual std::unique_ptr<UniformBuffer> CreateUniformBuffer() = 0;
    virtual void BeginFrame(int32_t frameNumber) = 0;
    // Runs the whole list in one render pass and resets it; an empty list is left untouched.
    virtual void Draw(IFramebuffer& framebuffer, RenderCommandList& list) = 0;
    // The source rectangle (source pixels) stretched over the whole destination.
    virtual void CopyTextureRegion(GPUTexture& destination, GPUTexture& source, int32_t x, int32_t y,
                                   int32_t width, int32_t height) = 0;
    virtual const char* GetName() = 0;
    virtual const char* GetVersion() = 0;
    virtual int32_t GetBackendType() = 0;
    const BackendCapabilities* GetCapabilities() const { return &capabilities_; }
    // The last frame whose GPU work has completed; may lag the current frame.
    virtual int32_t GetCompletedFrame() = 0;
    virtual void EndFrame() = 0;

    const BackendFrameStats& GetFrameStats() const { return stats_; }

protected:
    BackendCapabilities capabilities_;
    BackendFrameStats stats_;
};

}  // namespace lorimo::render
