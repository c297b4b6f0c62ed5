#pragma once
// A backend for renderer tests that records what reaches it: every drawn command list (its bytes
// and its clear), framebuffers that count presents and read-backs, buffers that keep their bytes.
// The completed frame is what the test sets; pipelines, framebuffers and textures of one size can
// be made to fail.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/backend/RenderCommandList.h"

namespace lorimo::render::test {

class RecordingBuffer final : public GPUBuffer {
public:
    using GPUBuffer::GPUBuffer;
    void Allocate(int32_t size, bool) override {
        size_ = size;
        bytes.assign(size_t(size), 0);
    }
    void Update(int32_t offset, int32_t length, const void* data) override {
        if (offset >= 0 && length > 0 && int64_t(offset) + length <= size_)
            std::memcpy(bytes.data() + offset, data, size_t(length));
    }
    std::vector<uint8_t> bytes;
};

class RecordingFramebuffer final : public IFramebuffer {
public:
    RecordingFramebuffer(TSize<int> size, const FramebufferDescriptor& descriptor, bool window)
        : size(size), descriptor(descriptor), window(window), color(size.width, size.height, kTextureFormatRGBA8, false) {}
    TSize<int> GetSize() override { return size; }
    bool IsMultisampled() override { return descriptor.sampleCount > 1; }
    void Present(int32_t swapInterval) override { presents.push_back(swapInterval); }
    bool Resize(TSize<int>) override { return false; }
    GPUTexture* GetColorTexture() override { return window ? nullptr : &color; }
    void CopyToTexture(GPUTexture&, int32_t, int32_t, int32_t, int32_t) override {}
    // Fills the rectangle with `fill` and remembers it.
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) override {
        reads.push_back({x, y, width, height});
        std::memset(destination, fill, size_t(width) * size_t(height) * 4);
    }
    int32_t GetMemorySize() override { return size.width * size.height * 4; }

    TSize<int> size;
    FramebufferDescriptor descriptor;
    bool window;
    NullGPUTexture color;
    std::vector<int32_t> presents;
    std::vector<std::array<int32_t, 4>> reads;
    uint8_t fill = 0xAB;
};

class RecordingBackend final : public NullRenderBackend {
public:
    struct DrawRecord {
        IFramebuffer* framebuffer;
        std::vector<uint8_t> commands;
        bool cleared;
        ClearParams clear;
    };
    class Pipeline final : public RenderPipelineState {
    public:
        explicit Pipeline(std::string label) : label(std::move(label)) {}
        std::string label;
    };

    std::unique_ptr<GPUBuffer> CreateBuffer(uint8_t kind) override {
        ++buffersMade;
        return std::make_unique<RecordingBuffer>(kind);
    }
    std::unique_ptr<RenderPipelineState> CreateRenderPipelineState(const RenderPipelineDescriptor& d) override {
        if (failPipeline == d.name) return nullptr;
        descriptors.push_back(d);
        return std::make_unique<Pipeline>(d.name);
    }
    std::unique_ptr<IFramebuffer> CreateOffscreenFramebuffer(TSize<int> size,
                                                             const FramebufferDescriptor& descriptor) override {
        if (failFramebuffers) return nullptr;
        ++framebuffersCreated;
        return std::make_unique<RecordingFramebuffer>(size, descriptor, false);
    }
    std::unique_ptr<GPUTexture> CreateTexture(int32_t width, int32_t height, int32_t format, const void* pixels,
                                              bool mipmapped) override {
        if (width == refusedTextureSize.width && height == refusedTextureSize.height) return nullptr;
        return NullRenderBackend::CreateTexture(width, height, format, pixels, mipmapped);
    }
    std::unique_ptr<IFramebuffer> CreateWindowFramebuffer(platform::Window*, TSize<int> size,
                                                          const FramebufferDescriptor& descriptor) override {
        if (failFramebuffers) return nullptr;
        ++framebuffersCreated;
        return std::make_unique<RecordingFramebuffer>(size, descriptor, true);
    }
    void BeginFrame(int32_t frameNumber) override { currentFrame = frameNumber; }
    void Draw(IFramebuffer& framebuffer, RenderCommandList& list) override {
        if (list.IsEmpty()) return;
        draws.push_back({&framebuffer, std::vector<uint8_t>(list.Begin(), list.End()), list.IsClearRequested(),
                         list.GetClearParams()});
        list.Reset();
    }
    int32_t GetCompletedFrame() override { return completedFrame; }
    void EndFrame() override {
        ++framesEnded;
        if (completeAtEnd) completedFrame = currentFrame;
    }
    int32_t GetBackendType() override { return kBackendTypeGPU; }
    void SetMultisampling(bool on) { capabilities_.multisampling = on ? 1 : 0; }

    std::vector<DrawRecord> draws;
    std::vector<RenderPipelineDescriptor> descriptors;
    std::string failPipeline;
    bool failFramebuffers = false;
    // Framebuffers made so far: a new one cannot be told from a freed one by its address, which
    // the allocator may hand out again.
    int framebuffersCreated = 0;
    TSize<int> refusedTextureSize{-1, -1};  // textures of this size are refused
    bool completeAtEnd = false;
    int32_t completedFrame = 0;
    int32_t currentFrame = 0;
    int32_t framesEnded = 0;
    int32_t buffersMade = 0;
};

// The opcodes of a recorded command list, in order.
inline std::vector<RenderCommandOp> Ops(const std::vector<uint8_t>& commands) {
    std::vector<RenderCommandOp> ops;
    for (size_t i = 0; i < commands.size();) {
        const int32_t size = GetRenderCommandSize(commands[i]);
        if (size <= 0) break;
        ops.push_back(RenderCommandOp(commands[i]));
        i += size_t(size);
    }
    return ops;
}

// The records of one opcode, copied out.
template <class Record>
std::vector<Record> Records(const std::vector<uint8_t>& commands, RenderCommandOp op) {
    std::vector<Record> records;
    for (size_t i = 0; i < commands.size();) {
        const int32_t size = GetRenderCommandSize(commands[i]);
        if (size <= 0) break;
        if (commands[i] == uint8_t(op)) {
            Record r;
            std::memcpy(static_cast<void*>(&r), &commands[i], sizeof r);
            records.push_back(r);
        }
        i += size_t(size);
    }
    return records;
}

// A factory for RenderSystem::SetBackendFactory: each backend it makes records, and `latest`
// points at the newest one (a render system makes a new backend on every start and resume).
inline std::function<std::unique_ptr<RenderBackend>()> RecordingBackendFactory(RecordingBackend*& latest) {
    return [&latest]() -> std::unique_ptr<RenderBackend> {
        auto made = std::make_unique<RecordingBackend>();
        latest = made.get();
        return made;
    };
}

}  // namespace lorimo::render::test
