#include "engine/render/gl/RenderBackendGL.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/gl/RenderObjectsGL.h"
#include "engine/runtime/DisplayInfo.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

GLenum ToGLPrimitive(uint8_t primitive) {
    switch (PrimitiveType(primitive)) {
        case PrimitiveType::Points: return GL_POINTS;
        case PrimitiveType::Lines: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLES;
    }
}

GLenum ToGLBlend(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::BlendColor: return GL_CONSTANT_COLOR;
    }
    return GL_ONE;
}

GLenum ToGLDepth(DepthCompare compare) {
    switch (compare) {
        case DepthCompare::Less: return GL_LESS;
        case DepthCompare::LessEqual: return GL_LEQUAL;
        case DepthCompare::Greater: return GL_GREATER;
        case DepthCompare::GreaterEqual: return GL_GEQUAL;
    }
    return GL_LESS;
}

GLenum ToGLCompare(CompareFunction f) {
    constexpr GLenum table[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
    return uint8_t(f) < 8 ? table[uint8_t(f)] : GL_ALWAYS;
}

GLenum ToGLStencilOp(StencilOperation op) {
    constexpr GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
    return uint8_t(op) < 8 ? table[uint8_t(op)] : GL_KEEP;
}

template <class Record>
Record ReadRecord(const uint8_t* p) {
    Record r;
    std::memcpy(static_cast<void*>(&r), p, sizeof r);
    return r;
}

// Dedicated video memory in MB from the driver, when it tells (NVIDIA's extension); 0 otherwise.
int32_t QueryVideoMemoryMB() {
    constexpr GLenum kDedicatedVideoMemoryNVX = 0x9047;  // kilobytes
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!name || std::strcmp(name, "GL_NVX_gpu_memory_info") != 0) continue;
        GLint kilobytes = 0;
        glGetIntegerv(kDedicatedVideoMemoryNVX, &kilobytes);
        while (glGetError() != GL_NO_ERROR) {
        }
        return kilobytes > 0 ? int32_t(kilobytes / 1024) : 0;
    }
    return 0;
}

}  // namespace

void InstallGLRenderBackend() {
    RenderSystem::SetGPUBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
    InstallGLVideoFrameCopier();
}

// ---- creation ----

std::unique_ptr<RenderBackendGL> RenderBackendGL::Create(const GLShaderLibrary* library) {
    platform::GLDevice& device = platform::GetGLDevice();
    if (!device.IsInitialized() || !device.EnsureCurrent()) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderBackendGL::Create: the graphics device has no usable context");
        return nullptr;
    }
    std::unique_ptr<RenderBackendGL> backend(new RenderBackendGL);
    if (!backend->Init(library ? *library : GetDefaultShaderLibrary())) return nullptr;
    return backend;
}

bool RenderBackendGL::Init(const GLShaderLibrary& library) {
    library_ = &library;
    platform::GLDevice& device = platform::GetGLDevice();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    capabilities_.maxTextureSize = std::min<int32_t>(16384, maxSize > 0 ? maxSize : 4096);
    capabilities_.multisampling = device.GetSupportedSampleCount(4) >= 2 ? 1 : 0;
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    uniformAlignment_ = std::max<int32_t>(256, alignment);
    if (platform::GetDisplayInfo().videoMemoryMB == 0) platform::GetDisplayInfo().videoMemoryMB = QueryVideoMemoryMB();

    // A built-in pipeline that does not build stops the start: drawing must not silently fail.
    RenderPipelineDescriptor clear;
    clear.name = "Clear framebuffer";
    clearFramebuffer_ = RenderPipelineStateGL::Build(library, clear, "clear_vs", "clear_fs");
    clear.name = "Clear stencil buffer";
    clearStencil_ = RenderPipelineStateGL::Build(library, clear, "clear_vs", nullptr);
    if (!clearFramebuffer_ || !clearStencil_) return false;

    defaultSampler_ = CreateSamplerState(SamplerDescriptor{1, 1, 1, 1});
    glGenFramebuffers(2, scratchFramebuffers_);
    return glGetError() == GL_NO_ERROR;
}

RenderBackendGL::~RenderBackendGL() {
    platform::GLDevice& device = platform::GetGLDevice();
    // Every batch completes (and its handler runs) while this backend still exists.
    device.CommitAndWait();
    clearFramebuffer_.reset();
    clearStencil_.reset();
    defaultSampler_.reset();
    if (scratchFramebuffers_[0] && device.EnsureCurrent()) glDeleteFramebuffers(2, scratchFramebuffers_);
}

std::unique_ptr<GPUBuffer> RenderBackendGL::CreateBuffer(uint8_t kind) {
    return std::make_unique<GPUBufferGL>(kind, &stats_);
}

std::unique_ptr<GPUTexture> RenderBackendGL::CreateTexture(int32_t width, int32_t height, int32_t format,
                                                           const void* pixels, bool mipmapped) {
    return GPUTextureGL::Create(width, height, format, mipmapped, &stats_, pixels);
}

std::unique_ptr<SamplerState> RenderBackendGL::CreateSamplerState(const SamplerDescriptor& descriptor) {
    return std::make_unique<SamplerStateGL>(descriptor);
}

std::unique_ptr<RenderPipelineState> RenderBackendGL::CreateRenderPipelineState(
    const RenderPipelineDescriptor& descriptor) {
    return RenderPipelineStateGL::Build(*library_, descriptor, GetVertexProgramName(descriptor.vertexProgram),
                                        GetFragmentProgramName(descriptor.fragmentProgram));
}

std::unique_ptr<IFramebuffer> RenderBackendGL::CreateOffscreenFramebuffer(TSize<int> size,
                                                                          const FramebufferDescriptor& descriptor) {
    return OffscreenFramebufferGL::Create(size, descriptor);
}

std::unique_ptr<IFramebuffer> RenderBackendGL::CreateWindowFramebuffer(platform::Window* window, TSize<int> size,
                                                                       const FramebufferDescriptor& descriptor) {
    if (!window) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderBackendGL::CreateWindowFramebuffer: no window");
        return nullptr;
    }
    return CreateSurfaceFramebuffer(MakeWindowDrawSurface(*window), size, descriptor);
}

std::unique_ptr<IFramebuffer> RenderBackendGL::CreateSurfaceFramebuffer(std::unique_ptr<IDrawSurface> surface,
                                                                        TSize<int> size,
                                                                        const FramebufferDescriptor& descriptor) {
    return WindowFramebufferGL::Create(std::move(surface), size, descriptor);
}

std::unique_ptr<UniformBuffer> RenderBackendGL::CreateUniformBuffer() {
    return std::make_unique<UniformBufferGL>(*this);
}

// ---- frames ----

void RenderBackendGL::BeginFrame(int32_t frameNumber) {
    stats_ = BackendFrameStats{};
    currentFrame_ = frameNumber;
}

void RenderBackendGL::EndFrame() {
    if (framebuffer_) EndRenderPass();
    platform::GLDevice& device = platform::GetGLDevice();
    device.AddCompletedHandler([completed = completedFrame_, frame = currentFrame_] { *completed = frame; });
    device.CommitAndSchedule();
}

int32_t RenderBackendGL::GetCompletedFrame() {
    platform::GetGLDevice().PollCompletions();
    return *completedFrame_;
}

// ---- passes ----

bool RenderBackendGL::BeginRenderPass(IFramebufferGL& framebuffer, const ClearParams& clear) {
    if (framebuffer_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderBackendGL::BeginRenderPass: already in a render pass");
        return false;
    }
    if (!framebuffer.Bind()) return false;
    framebuffer_ = &framebuffer;
    pipeline_ = nullptr;
    const TSize<int> size = framebuffer.GetTargetSize();
    glDisable(GL_SCISSOR_TEST);
    if (clear.flags) {
        GLbitfield bits = 0;
        if (clear.flags & kClearColor) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(clear.color[0], clear.color[1], clear.color[2], clear.color[3]);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if ((clear.flags & kClearDepth) && framebuffer.HasDepth()) {
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if ((clear.flags & kClearStencil) && framebuffer.HasStencil()) {
            glStencilMask(0xFF);
            glClearStencil(clear.stencil);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        if (bits) glClear(bits);
    }
    ApplySettings(PipelineSettings{});
    settings_ = PipelineSettings{};
    glEnable(GL_SCISSOR_TEST);
    SetRect(false, 0, 0, size.width, size.height);
    SetRect(true, 0, 0, size.width, size.height);
    for (GLuint unit = 0; unit < 4; ++unit) glBindSampler(unit, static_cast<SamplerStateGL*>(defaultSampler_.get())->GetName());
    fillMode_ = 0;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    vertexBuffer_ = indexBuffer_ = 0;
    vertexOffset_ = indexOffset_ = 0;
    indexType_ = 0;
    return true;
}

void RenderBackendGL::EndRenderPass() {
    if (!framebuffer_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderBackendGL::EndRenderPass: not in a render pass");
        return;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    if (fillMode_) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    framebuffer_->Finish();
    framebuffer_ = nullptr;
    pipeline_ = nullptr;
}

void RenderBackendGL::SetRect(bool scissor, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t* stored = scissor ? scissor_ : viewport_;
    stored[0] = x, stored[1] = y, stored[2] = width, stored[3] = height;
    // Rows count from the top; a bottom-up target takes them from the bottom.
    int32_t glY = y;
    if (framebuffer_ && !framebuffer_->IsTopDown()) glY = framebuffer_->GetTargetSize().height - y - height;
    if (scissor)
        glScissor(x, glY, std::max(0, width), std::max(0, height));
    else
        glViewport(x, glY, width, height);
}

void RenderBackendGL::ApplySettings(const PipelineSettings& s) {
    if (s.blendingEnabled) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(ToGLBlend(s.sourceFactor), ToGLBlend(s.destinationFactor));
        if (s.sourceFactor == BlendFactor::BlendColor || s.destinationFactor == BlendFactor::BlendColor)
            glBlendColor(s.blendColor[0], s.blendColor[1], s.blendColor[2], s.blendColor[3]);
    } else {
        glDisable(GL_BLEND);
    }
    glColorMask((s.colorWriteMask & kWriteRed) != 0, (s.colorWriteMask & kWriteGreen) != 0,
                (s.colorWriteMask & kWriteBlue) != 0, (s.colorWriteMask & kWriteAlpha) != 0);
    // GL writes no depth with the test off; a disabled test that writes compares Always instead.
    if (s.depth.testEnabled || s.depth.writeEnabled) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(s.depth.testEnabled ? ToGLDepth(s.depth.compare) : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(s.depth.writeEnabled ? GL_TRUE : GL_FALSE);
    if (s.stencil.enabled) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(ToGLCompare(s.stencil.compare), s.stencil.reference, s.stencil.readMask);
        glStencilOp(ToGLStencilOp(s.stencil.stencilFail), ToGLStencilOp(s.stencil.depthFail),
                    ToGLStencilOp(s.stencil.pass));
        glStencilMask(s.stencil.writeMask);
    } else {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
    }
}

void RenderBackendGL::SetupPipeline(RenderPipelineStateGL* pipeline, const PipelineSettings& settings) {
    if (!pipeline) {
        pipeline_ = nullptr;
        return;
    }
    if (!framebuffer_) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "RenderBackendGL::SetupPipeline called with non-null pipelineState outside renderpass");
        return;
    }
    ++stats_.pipelineSetups;
    if (pipeline == pipeline_ && PipelineSettingsEqual(settings, settings_)) return;
    if (pipeline != pipeline_) {
        pipeline->Use(framebuffer_->IsTopDown() ? -1.0f : 1.0f, framebuffer_->GetTargetSize());
        ++programBinds_;
    }
    if (!PipelineSettingsEqual(settings, settings_)) ApplySettings(settings);
    pipeline_ = pipeline;
    settings_ = settings;
}

void RenderBackendGL::ClearInPass(const ClearParams& clear) {
    GLbitfield bits = 0;
    if (clear.flags & kClearColor) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(clear.color[0], clear.color[1], clear.color[2], clear.color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((clear.flags & kClearDepth) && framebuffer_->HasDepth()) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clear.flags & kClearStencil) && framebuffer_->HasStencil()) {
        glStencilMask(0xFF);
        glClearStencil(clear.stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (!bits) return;
    // The whole target, as a restarted pass would clear it; then the pipeline's masks again.
    glDisable(GL_SCISSOR_TEST);
    glClear(bits);
    glEnable(GL_SCISSOR_TEST);
    ApplySettings(settings_);
}

bool RenderBackendGL::BindVertexInput(int32_t baseOffset) {
    if (!pipeline_) return false;
    pipeline_->BindVertexInput(vertexBuffer_, baseOffset);
    return true;
}

void RenderBackendGL::Draw(IFramebuffer& framebuffer, RenderCommandList& list) {
    if (list.IsEmpty()) return;
    auto& target = static_cast<IFramebufferGL&>(framebuffer);
    ClearParams clear;
    if (list.IsClearRequested()) clear = list.GetClearParams();
    if (!BeginRenderPass(target, clear)) {
        list.Reset();
        return;
    }
    auto& uniforms = static_cast<UniformBufferGL&>(list.GetUniformBuffer());
    uniformBuffer_ = uniforms.Upload(uniformSize_);

    for (const uint8_t* p = list.Begin(); p < list.End();) {
        const uint8_t op = *p;
        const int32_t size = GetRenderCommandSize(op);
        if (size == 0 || list.End() - p < size) {
            LogFormat(LOG_ERROR, "RenderBackendGL::Draw: unknown command %d", int32_t(op));
            break;
        }
        switch (RenderCommandOp(op)) {
            case RenderCommandOp::SetViewport:
            case RenderCommandOp::SetScissor: {
                const auto r = ReadRecord<cmd::Rect>(p);
                SetRect(op == uint8_t(RenderCommandOp::SetScissor), r.x, r.y, r.width, r.height);
                break;
            }
            case RenderCommandOp::SetTexture:
            case RenderCommandOp::SetTextureAt: {
                GPUTexture* texture;
                int32_t slot = 0;
                if (op == uint8_t(RenderCommandOp::SetTexture)) {
                    texture = ReadRecord<cmd::Texture>(p).texture;
                } else {
                    const auto r = ReadRecord<cmd::TextureAt>(p);
                    texture = r.texture;
                    slot = r.slot;
                }
                if (slot < 0 || slot >= 16) break;
                glActiveTexture(GLenum(GL_TEXTURE0 + slot));
                glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GPUTextureGL*>(texture)->GetName() : 0);
                glActiveTexture(GL_TEXTURE0);
                break;
            }
            case RenderCommandOp::SetSampler:
            case RenderCommandOp::SetSamplerAt: {
                SamplerState* sampler;
                int32_t slot = 0;
                if (op == uint8_t(RenderCommandOp::SetSampler)) {
                    sampler = ReadRecord<cmd::Sampler>(p).sampler;
                } else {
                    const auto r = ReadRecord<cmd::SamplerAt>(p);
                    sampler = r.sampler;
                    slot = r.slot;
                }
                if (slot < 0 || slot >= 16) break;
                glBindSampler(GLuint(slot), sampler ? static_cast<SamplerStateGL*>(sampler)->GetName() : 0);
                break;
            }
            case RenderCommandOp::SetPipeline: {
                const auto r = ReadRecord<cmd::Pipeline>(p);
                SetupPipeline(static_cast<RenderPipelineStateGL*>(r.pipeline), r.settings);
                break;
            }
            case RenderCommandOp::SetVertexUniforms:
            case RenderCommandOp::SetFragmentUniforms: {
                const auto r = ReadRecord<cmd::Uniforms>(p);
                if (!uniformBuffer_ || r.offset < 0 || r.offset >= uniformSize_) break;
                const GLuint binding = op == uint8_t(RenderCommandOp::SetVertexUniforms) ? 0 : 1;
                const int32_t range = std::min(uniformSize_ - r.offset, 65536);
                glBindBufferRange(GL_UNIFORM_BUFFER, binding, uniformBuffer_, r.offset, range);
                break;
            }
            case RenderCommandOp::SetVertexBuffer: {
                const auto r = ReadRecord<cmd::VertexBuffer>(p);
                vertexBuffer_ = r.buffer ? static_cast<GPUBufferGL*>(r.buffer)->GetName() : 0;
                vertexOffset_ = r.offset;
                break;
            }
            case RenderCommandOp::SetIndexBuffer: {
                const auto r = ReadRecord<cmd::IndexBuffer>(p);
                indexBuffer_ = r.buffer ? static_cast<GPUBufferGL*>(r.buffer)->GetName() : 0;
                indexOffset_ = r.offset;
                indexType_ = r.indexType;
                break;
            }
            case RenderCommandOp::SetFillMode: {
                fillMode_ = ReadRecord<cmd::FillMode>(p).mode;
                glPolygonMode(GL_FRONT_AND_BACK, fillMode_ ? GL_LINE : GL_FILL);
                break;
            }
            case RenderCommandOp::Clear: ClearInPass(ReadRecord<cmd::Clear>(p).params); break;
            case RenderCommandOp::DrawArrays: {
                const auto r = ReadRecord<cmd::DrawArrays>(p);
                if (!BindVertexInput(vertexOffset_)) break;
                glDrawArrays(ToGLPrimitive(r.primitive), r.first, r.count);
                ++stats_.drawCalls;
                if (r.primitive < kPrimitiveTypeCount) stats_.elements[r.primitive] += r.count;
                break;
            }
            case RenderCommandOp::DrawIndexed: {
                const auto r = ReadRecord<cmd::DrawIndexed>(p);
                if (!pipeline_ || !indexBuffer_) break;
                BindVertexInput(vertexOffset_ + r.baseVertex * pipeline_->GetStride());
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
                const int64_t indexBytes = int64_t(indexOffset_) + int64_t(r.firstIndex) * (2 << indexType_);
                glDrawElements(ToGLPrimitive(r.primitive), r.count, indexType_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(intptr_t(indexBytes)));
                ++stats_.drawCalls;
                if (r.primitive < kPrimitiveTypeCount) stats_.elements[r.primitive] += r.count;
                break;
            }
        }
        p += size;
    }
    EndRenderPass();
    list.Reset();
}

void RenderBackendGL::CopyTextureRegion(GPUTexture& destination, GPUTexture& source, int32_t x, int32_t y,
                                        int32_t width, int32_t height) {
    if (!platform::GetGLDevice().EnsureCurrent()) return;
    // Both textures keep the top row first, so the blit needs no flip.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFramebuffers_[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<GPUTextureGL&>(source).GetName(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffers_[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<GPUTextureGL&>(destination).GetName(), 0);
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = width == destination.GetWidth() && height == destination.GetHeight();
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, destination.GetWidth(), destination.GetHeight(),
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    static_cast<GPUTextureGL&>(destination).RebuildMipmaps();
}

}  // namespace lorimo::render
