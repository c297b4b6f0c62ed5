#pragma once
// The backend of headless work and suspended graphics: accepts every call, creates inert objects
// and draws nothing.

#include <memory>

#include "engine/render/backend/RenderBackend.h"
#include "foundation/LinearPageAllocator.h"

namespace lorimo::render {

class NullGPUBuffer final : public GPUBuffer {
public:
    using GPUBuffer::GPUBuffer;
    void Allocate(int32_t size, bool) override { size_ = size; }
    void Update(int32_t, int32_t, const void*) override {}
};

class NullGPUTexture final : public GPUTexture {
public:
    using GPUTexture::GPUTexture;
    void* GetNativeHandle() override { return nullptr; }
    void Update(int32_t, int32_t, int32_t, int32_t, const void*) override {}
    int32_t GetMemorySize() const override { return 0; }
};

// Uniform data kept on the CPU in 1 MiB pages; nothing reads it back.
class UniformBufferCPU final : public UniformBuffer {
public:
    static constexpr uint64_t kPageSize = 1048576;
    UniformBufferCPU() : arena_(kPageSize) {}
    // A record of the size (8 bytes) and the data; -1 (logged) when it cannot fit in a page.
    int32_t Push(const void* data, int32_t size) override;
    void Reset() override { arena_.Reset(); }
    uint64_t GetUsedSize() const { return arena_.GetUsedSize(); }

private:
    LinearPageAllocator arena_;
};

class NullFramebuffer final : public IFramebuffer {
public:
    NullFramebuffer(TSize<int> size, const FramebufferDescriptor& descriptor)
        : size_(size), descriptor_(descriptor), color_(size.width, size.height, kTextureFormatRGBA8, false) {}
    TSize<int> GetSize() override { return size_; }
    bool IsMultisampled() override { return descriptor_.sampleCount > 1; }
    void Present(int32_t) override {}
    bool Resize(TSize<int>) override { return false; }
    GPUTexture* GetColorTexture() override { return &color_; }
    void CopyToTexture(GPUTexture&, int32_t, int32_t, int32_t, int32_t) override {}
    void ReadPixels(int32_t, int32_t, int32_t, int32_t, void*) override {}
    int32_t GetMemorySize() override { return 0; }

private:
    TSize<int> size_;
    FramebufferDescriptor descriptor_;
    NullGPUTexture color_;
};

class NullRenderBackend : public RenderBackend {
public:
    NullRenderBackend() {
        capabilities_.maxTextureSize = 4096;
        capabilities_.multisampling = 1;
    }

    std::unique_ptr<GPUBuffer> CreateBuffer(uint8_t kind) override { return std::make_unique<NullGPUBuffer>(kind); }
    std::unique_ptr<GPUTexture> CreateTexture(int32_t width, int32_t height, int32_t format, const void*,
                                              bool mipmapped) override {
        return std::make_unique<NullGPUTexture>(width, height, NormalizeTextureFormat(format), mipmapped);
    }
    std::unique_ptr<SamplerState> CreateSamplerState(const SamplerDescriptor&) override {
        return std::make_unique<SamplerState>();
    }
    std::unique_ptr<RenderPipelineState> CreateRenderPipelineState(const RenderPipelineDescriptor&) override {
        return std::make_unique<RenderPipelineState>();
    }
    std::unique_ptr<IFramebuffer> CreateOffscreenFramebuffer(TSize<int> size,
                                                             const FramebufferDescriptor& descriptor) override {
        return std::make_unique<NullFramebuffer>(size, descriptor);
    }
    std::unique_ptr<IFramebuffer> CreateWindowFramebuffer(platform::Window*, TSize<int> size,
                                                          const FramebufferDescriptor& descriptor) override {
        return std::make_unique<NullFramebuffer>(size, descriptor);
    }
    std::unique_ptr<UniformBuffer> CreateUniformBuffer() override { return std::make_unique<UniformBufferCPU>(); }
    void BeginFrame(int32_t) override {}
    void Draw(IFramebuffer& framebuffer, RenderCommandList& list) override;
    void CopyTextureRegion(GPUTexture&, GPUTexture&, int32_t, int32_t, int32_t, int32_t) override {}
    const char* GetName() override { return ""; }
    const char* GetVersion() override { return ""; }
    int32_t GetBackendType() override { return kBackendTypeNull; }
    int32_t GetCompletedFrame() override { return completedFrame_; }
    void EndFrame() override { ++completedFrame_; }

private:
    int32_t completedFrame_ = 0;
};

}  // namespace lorimo::render
