#pragma once
// The unit of drawing: a byte stream of render command records plus a clear request, recorded
// by a render context and run by RenderBackend::Draw in one render pass.
//
// Each record starts with a one-byte opcode and has a fixed size; multi-byte fields are native
// little-endian and pointers take 8 bytes. Resources named in records are raw pointers that must
// stay alive until the list has been drawn or reset.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/backend/RenderTypes.h"

namespace lorimo::render {

class GPUBuffer;
class GPUTexture;
class RenderBackend;
class RenderPipelineState;
class SamplerState;
class UniformBuffer;

enum class RenderCommandOp : uint8_t {
    SetViewport = 0,
    SetScissor = 1,
    SetTexture = 2,
    SetTextureAt = 3,
    SetSampler = 4,
    SetSamplerAt = 5,
    SetPipeline = 6,
    SetVertexUniforms = 7,
    SetFragmentUniforms = 8,
    SetVertexBuffer = 9,
    SetIndexBuffer = 10,
    SetFillMode = 11,
    Clear = 12,
    DrawArrays = 13,
    DrawIndexed = 14,
};
inline constexpr int kRenderCommandOpCount = 15;

// Size in bytes of a record; 0 for an unknown opcode.
int32_t GetRenderCommandSize(uint8_t op);

namespace cmd {

struct Rect {  // SetViewport, SetScissor
    uint8_t op;
    uint8_t pad[3];
    int32_t x, y, width, height;
    int32_t pad2;
};
struct Texture {  // SetTexture (slot 0)
    uint8_t op;
    uint8_t pad[7];
    GPUTexture* texture;
};
struct TextureAt {
    uint8_t op;
    uint8_t pad[7];
    GPUTexture* texture;
    int32_t slot;
    int32_t pad2;
};
struct Sampler {  // SetSampler (slot 0)
    uint8_t op;
    uint8_t pad[7];
    SamplerState* sampler;
};
struct SamplerAt {
    uint8_t op;
    uint8_t pad[7];
    SamplerState* sampler;
    int32_t slot;
    int32_t pad2;
};
struct Pipeline {
    uint8_t op;
    uint8_t pad[7];
    RenderPipelineState* pipeline;  // null unbinds
    PipelineSettings settings;
};
struct Uniforms {  // SetVertexUniforms, SetFragmentUniforms
    uint8_t op;
    uint8_t pad[7];
    int32_t offset;
    int32_t pad2;
};
struct VertexBuffer {
    uint8_t op;
    uint8_t pad[7];
    GPUBuffer* buffer;
    int32_t offset;  // byte offset of vertex 0
    int32_t pad2;
};
struct IndexBuffer {
    uint8_t op;
    uint8_t pad[7];
    GPUBuffer* buffer;
    int32_t offset;
    uint8_t indexType;
    uint8_t pad2[3];
};
struct FillMode {
    uint8_t op;
    uint8_t mode;  // 0 filled, 1 lines
    uint8_t pad[6];
};
struct Clear {
    uint8_t op;
    uint8_t pad[3];
    ClearParams params;
};
struct DrawArrays {
    uint8_t op;
    uint8_t primitive;
    uint8_t pad[2];
    int32_t first;
    int32_t count;
    int32_t pad2;
};
struct DrawIndexed {
    uint8_t op;
    uint8_t primitive;
    uint8_t pad[2];
    int32_t baseVertex;
    int32_t firstIndex;
    int32_t count;
};

static_assert(sizeof(Rect) == 24 && offsetof(Rect, x) == 4 && offsetof(Rect, height) == 16);
static_assert(sizeof(Texture) == 16 && offsetof(Texture, texture) == 8);
static_assert(sizeof(TextureAt) == 24 && offsetof(TextureAt, slot) == 16);
static_assert(sizeof(Sampler) == 16 && sizeof(SamplerAt) == 24);
static_assert(sizeof(Pipeline) == 48 && offsetof(Pipeline, settings) == 16);
static_assert(sizeof(Uniforms) == 16 && offsetof(Uniforms, offset) == 8);
static_assert(sizeof(VertexBuffer) == 24 && offsetof(VertexBuffer, offset) == 16);
static_assert(sizeof(IndexBuffer) == 24 && offsetof(IndexBuffer, indexType) == 20);
static_assert(sizeof(FillMode) == 8 && sizeof(Clear) == 24 && offsetof(Clear, params) == 4);
static_assert(sizeof(DrawArrays) == 16 && offsetof(DrawArrays, count) == 8);
static_assert(sizeof(DrawIndexed) == 16 && offsetof(DrawIndexed, count) == 12);

}  // namespace cmd

class RenderCommandList {
public:
    // The list's uniform buffer comes from the backend; storage starts empty, no clear requested.
    explicit RenderCommandList(RenderBackend& backend);
    ~RenderCommandList();
    RenderCommandList(const RenderCommandList&) = delete;
    RenderCommandList& operator=(const RenderCommandList&) = delete;

    UniformBuffer& GetUniformBuffer() { return *uniforms_; }

    // No command bytes and no clear request.
    bool IsEmpty() const { return end_ == begin_ && !clearRequested_; }
    // End of commands back to the start, clear request off, then the uniform buffer's Reset.
    void Reset();
    // End of commands = start + offset (clamped to what was written).
    void Truncate(int32_t offset);
    int32_t GetSize() const { return int32_t(end_ - begin_); }
    // From `offset`, walks records until `count` draw records were passed or the commands end;
    // answers the position reached.
    int32_t SkipDraws(int32_t offset, int32_t count) const;

    const uint8_t* Begin() const { return begin_; }
    const uint8_t* End() const { return end_; }

    bool IsClearRequested() const { return clearRequested_; }
    const ClearParams& GetClearParams() const { return clear_; }
    void RequestClear(const ClearParams& params) {
        clearRequested_ = true;
        clear_ = params;
    }

    // Recording: appends one record (its size given by its opcode).
    void Append(const void* record, size_t size);
    int32_t PushUniforms(const void* data, int32_t size);

    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetTexture(GPUTexture* texture);
    void SetTextureAt(GPUTexture* texture, int32_t slot);
    void SetSampler(SamplerState* sampler);
    void SetSamplerAt(SamplerState* sampler, int32_t slot);
    void SetPipeline(RenderPipelineState* pipeline, const PipelineSettings& settings);
    void SetVertexUniforms(int32_t offset);
    void SetFragmentUniforms(int32_t offset);
    void SetVertexBuffer(GPUBuffer* buffer, int32_t offset);
    void SetIndexBuffer(GPUBuffer* buffer, int32_t offset, IndexType type);
    void SetFillMode(uint8_t mode);
    void Clear(const ClearParams& params);
    void DrawArrays(PrimitiveType primitive, int32_t first, int32_t count);
    void DrawIndexed(PrimitiveType primitive, int32_t baseVertex, int32_t firstIndex, int32_t count);

private:
    std::unique_ptr<UniformBuffer> uniforms_;
    uint8_t* begin_ = nullptr;
    uint8_t* capacityEnd_ = nullptr;
    uint8_t* end_ = nullptr;
    bool clearRequested_ = false;
    ClearParams clear_;
};

}  // namespace lorimo::render
