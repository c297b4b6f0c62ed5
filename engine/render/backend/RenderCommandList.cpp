#include "engine/render/backend/RenderCommandList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/backend/RenderBackend.h"

namespace lorimo::render {
namespace {

constexpr int32_t kRecordSizes[kRenderCommandOpCount] = {24, 24, 16, 24, 16, 24, 48, 16, 16, 24, 24, 8, 24, 16, 16};

template <class Record>
Record Blank(RenderCommandOp op) {
    Record r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.op = uint8_t(op);
    return r;
}

}  // namespace

int32_t GetRenderCommandSize(uint8_t op) { return op < kRenderCommandOpCount ? kRecordSizes[op] : 0; }

RenderCommandList::RenderCommandList(RenderBackend& backend) : uniforms_(backend.CreateUniformBuffer()) {}

RenderCommandList::~RenderCommandList() { std::free(begin_); }

void RenderCommandList::Reset() {
    end_ = begin_;
    clearRequested_ = false;
    if (uniforms_) uniforms_->Reset();
}

void RenderCommandList::Truncate(int32_t offset) {
    const int32_t size = GetSize();
    end_ = begin_ + std::clamp(offset, 0, size);
}

int32_t RenderCommandList::SkipDraws(int32_t offset, int32_t count) const {
    const uint8_t* p = begin_ + std::clamp(offset, 0, GetSize());
    while (p < end_ && count > 0) {
        const uint8_t op = *p;
        const int32_t size = GetRenderCommandSize(op);
        if (size == 0) break;  // not a record: nothing after it can be trusted
        p += size;
        if (op == uint8_t(RenderCommandOp::DrawArrays) || op == uint8_t(RenderCommandOp::DrawIndexed)) --count;
    }
    return int32_t(std::min<const uint8_t*>(p, end_) - begin_);
}

void RenderCommandList::Append(const void* record, size_t size) {
    if (size_t(capacityEnd_ - end_) < size) {
        const size_t used = size_t(end_ - begin_);
        const size_t capacity = std::max<size_t>(1024, (size_t(capacityEnd_ - begin_) + size) * 2);
        auto* grown = static_cast<uint8_t*>(std::realloc(begin_, capacity));
        if (!grown) std::abort();
        begin_ = grown;
        end_ = grown + used;
        capacityEnd_ = grown + capacity;
    }
    std::memcpy(end_, record, size);
    end_ += size;
}

int32_t RenderCommandList::PushUniforms(const void* data, int32_t size) { return uniforms_->Push(data, size); }

void RenderCommandList::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto r = Blank<cmd::Rect>(RenderCommandOp::SetViewport);
    r.x = x, r.y = y, r.width = width, r.height = height;
    Append(&r, sizeof r);
}

void RenderCommandList::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto r = Blank<cmd::Rect>(RenderCommandOp::SetScissor);
    r.x = x, r.y = y, r.width = width, r.height = height;
    Append(&r, sizeof r);
}

void RenderCommandList::SetTexture(GPUTexture* texture) {
    auto r = Blank<cmd::Texture>(RenderCommandOp::SetTexture);
    r.texture = texture;
    Append(&r, sizeof r);
}

void RenderCommandList::SetTextureAt(GPUTexture* texture, int32_t slot) {
    auto r = Blank<cmd::TextureAt>(RenderCommandOp::SetTextureAt);
    r.texture = texture;
    r.slot = slot;
    Append(&r, sizeof r);
}

void RenderCommandList::SetSampler(SamplerState* sampler) {
    auto r = Blank<cmd::Sampler>(RenderCommandOp::SetSampler);
    r.sampler = sampler;
    Append(&r, sizeof r);
}

void RenderCommandList::SetSamplerAt(SamplerState* sampler, int32_t slot) {
    auto r = Blank<cmd::SamplerAt>(RenderCommandOp::SetSamplerAt);
    r.sampler = sampler;
    r.slot = slot;
    Append(&r, sizeof r);
}

void RenderCommandList::SetPipeline(RenderPipelineState* pipeline, const PipelineSettings& settings) {
    auto r = Blank<cmd::Pipeline>(RenderCommandOp::SetPipeline);
    r.pipeline = pipeline;
    r.settings = settings;
    Append(&r, sizeof r);
}

void RenderCommandList::SetVertexUniforms(int32_t offset) {
    auto r = Blank<cmd::Uniforms>(RenderCommandOp::SetVertexUniforms);
    r.offset = offset;
    Append(&r, sizeof r);
}

void RenderCommandList::SetFragmentUniforms(int32_t offset) {
    auto r = Blank<cmd::Uniforms>(RenderCommandOp::SetFragmentUniforms);
    r.offset = offset;
    Append(&r, sizeof r);
}

void RenderCommandList::SetVertexBuffer(GPUBuffer* buffer, int32_t offset) {
    auto r = Blank<cmd::VertexBuffer>(RenderCommandOp::SetVertexBuffer);
    r.buffer = buffer;
    r.offset = offset;
    Append(&r, sizeof r);
}

void RenderCommandList::SetIndexBuffer(GPUBuffer* buffer, int32_t offset, IndexType type) {
    auto r = Blank<cmd::IndexBuffer>(RenderCommandOp::SetIndexBuffer);
    r.buffer = buffer;
    r.offset = offset;
    r.indexType = uint8_t(type);
    Append(&r, sizeof r);
}

void RenderCommandList::SetFillMode(uint8_t mode) {
    auto r = Blank<cmd::FillMode>(RenderCommandOp::SetFillMode);
    r.mode = mode;
    Append(&r, sizeof r);
}

void RenderCommandList::Clear(const ClearParams& params) {
    auto r = Blank<cmd::Clear>(RenderCommandOp::Clear);
    r.params = params;
    Append(&r, sizeof r);
}

void RenderCommandList::DrawArrays(PrimitiveType primitive, int32_t first, int32_t count) {
    auto r = Blank<cmd::DrawArrays>(RenderCommandOp::DrawArrays);
    r.primitive = uint8_t(primitive);
    r.first = first;
    r.count = count;
    Append(&r, sizeof r);
}

void RenderCommandList::DrawIndexed(PrimitiveType primitive, int32_t baseVertex, int32_t firstIndex, int32_t count) {
    auto r = Blank<cmd::DrawIndexed>(RenderCommandOp::DrawIndexed);
    r.primitive = uint8_t(primitive);
    r.baseVertex = baseVertex;
    r.firstIndex = firstIndex;
    r.count = count;
    Append(&r, sizeof r);
}

}  // namespace lorimo::render
