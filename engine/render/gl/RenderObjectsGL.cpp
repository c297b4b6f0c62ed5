#include "engine/render/gl/RenderObjectsGL.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GLProgram.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

struct GLTextureFormat {
    GLenum internal;
    GLenum transfer;
};

GLTextureFormat ToGLFormat(int32_t format) {
    switch (NormalizeTextureFormat(format)) {
        case kTextureFormatRG8: return {GL_RG8, GL_RG};
        case kTextureFormatRGBA8Alt:
        case kTextureFormatRGBA8: return {GL_RGBA8, GL_RGBA};
        // Stored as RGBA (red in .r for the shaders); BGRA is only the order of the CPU's bytes.
        case kTextureFormatBGRA8: return {GL_RGBA8, GL_BGRA};
        default: return {GL_R8, GL_RED};
    }
}

bool DeviceCurrent() { return platform::GetGLDevice().EnsureCurrent(); }

}  // namespace

// ---- buffers ----

GPUBufferGL::GPUBufferGL(uint8_t kind, BackendFrameStats* stats) : GPUBuffer(kind), stats_(stats) {
    if (DeviceCurrent()) glGenBuffers(1, &name_);
}

GPUBufferGL::~GPUBufferGL() {
    if (name_ && DeviceCurrent()) glDeleteBuffers(1, &name_);
}

void GPUBufferGL::Allocate(int32_t size, bool dynamic) {
    if (!name_ || !DeviceCurrent()) return;
    // The copy-write target leaves the vertex array and uniform bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, std::max(0, size), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    size_ = std::max(0, size);
}

void GPUBufferGL::Update(int32_t offset, int32_t length, const void* data) {
    if (!name_ || !data || offset < 0 || length <= 0 || int64_t(offset) + length > size_) return;
    if (!DeviceCurrent()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, length, data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    ++stats_->bufferUpdates;
    stats_->bufferBytes += length;
}

// ---- textures ----

std::unique_ptr<GPUTextureGL> GPUTextureGL::Create(int32_t width, int32_t height, int32_t format, bool mipmapped,
                                                   BackendFrameStats* stats, const void* pixels) {
    if (width <= 0 || height <= 0) {
        LogFormat(LOG_ERROR, "RenderBackendGL::CreateTexture: invalid size %dx%d", width, height);
        return nullptr;
    }
    if (!DeviceCurrent()) return nullptr;
    format = NormalizeTextureFormat(format);
    const GLTextureFormat gl = ToGLFormat(format);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internal), width, height, 0, gl.transfer, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        LogFormat(LOG_ERROR, "RenderBackendGL::CreateTexture: texture of %dx%d not created", width, height);
        return nullptr;
    }
    std::unique_ptr<GPUTextureGL> texture(new GPUTextureGL(width, height, format, mipmapped, stats, name));
    if (pixels) texture->Update(0, 0, width, height, pixels);
    return texture;
}

GPUTextureGL::~GPUTextureGL() {
    if (name_ && DeviceCurrent()) glDeleteTextures(1, &name_);
}

std::unique_ptr<platform::GPUTexture> GPUTextureGL::ViewForPlatform() const {
    platform::GPUTextureFormat format = platform::GPUTextureFormat::R8;
    switch (NormalizeTextureFormat(format_)) {
        case kTextureFormatRG8: format = platform::GPUTextureFormat::RG8; break;
        case kTextureFormatRGBA8Alt:
        case kTextureFormatRGBA8: format = platform::GPUTextureFormat::RGBA8; break;
        case kTextureFormatBGRA8: format = platform::GPUTextureFormat::BGRA8; break;
        default: break;
    }
    return platform::GPUTexture::Wrap(format, width_, height_, name_);
}

void GPUTextureGL::Update(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) {
    if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ || y + height > height_) return;
    if (!DeviceCurrent()) return;
    const GLTextureFormat gl = ToGLFormat(format_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gl.transfer, GL_UNSIGNED_BYTE, pixels);
    if (mipmapped_) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (stats_) {
        ++stats_->textureUpdates;
        stats_->textureBytes += width * height * TextureFormatBytesPerPixel(format_);
    }
}

void GPUTextureGL::RebuildMipmaps() {
    if (!mipmapped_ || !DeviceCurrent()) return;
    glBindTexture(GL_TEXTURE_2D, name_);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int32_t GPUTextureGL::GetMemorySize() const {
    const int64_t bytes = int64_t(width_) * height_ * TextureFormatBytesPerPixel(format_);
    const bool levels = mipmapped_ && (width_ > 1 || height_ > 1);
    return int32_t(std::min<int64_t>(levels ? bytes * 4 / 3 : bytes, INT32_MAX));
}

// ---- samplers ----

SamplerStateGL::SamplerStateGL(const SamplerDescriptor& d) {
    if (!DeviceCurrent()) return;
    glGenSamplers(1, &name_);
    const GLint wrap = d.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_T, wrap);
    const GLint min = d.linearMin ? (d.linearMip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (d.linearMip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(name_, GL_TEXTURE_MAG_FILTER, d.linearMag ? GL_LINEAR : GL_NEAREST);
}

SamplerStateGL::~SamplerStateGL() {
    if (name_ && DeviceCurrent()) glDeleteSamplers(1, &name_);
}

// ---- pipelines ----

std::unique_ptr<RenderPipelineStateGL> RenderPipelineStateGL::Build(const GLShaderLibrary& library,
                                                                    const RenderPipelineDescriptor& descriptor,
                                                                    const char* vertexName, const char* fragmentName) {
    const char* label = descriptor.name ? descriptor.name : "";
    if (!DeviceCurrent()) {
        LogFormat(LOG_ERROR, "RenderPipelineStateGL: %s: no graphics device", label);
        return nullptr;
    }
    const GLShaderSource* vertex = library.Find(vertexName ? vertexName : "", ShaderStage::Vertex);
    const GLShaderSource* fragment = fragmentName ? library.Find(fragmentName, ShaderStage::Fragment) : nullptr;
    if (!vertex || (fragmentName && !fragment)) {
        LogFormat(LOG_ERROR, "RenderPipelineStateGL: %s: no program named \"%s\"", label,
                  !vertex ? (vertexName ? vertexName : "") : fragmentName);
        return nullptr;
    }
    std::string error;
    const GLuint program = platform::BuildGLProgram(vertex->text.c_str(), fragment ? fragment->text.c_str() : nullptr,
                                                    {vertexName, fragmentName, "program"}, &error);
    if (!program) {
        LogFormat(LOG_ERROR, "RenderPipelineStateGL: %s: %s", label, error);
        return nullptr;
    }

    std::unique_ptr<RenderPipelineStateGL> pipeline(new RenderPipelineStateGL);
    pipeline->descriptor_ = descriptor;
    pipeline->program_ = program;
    glUseProgram(program);
    const GLuint vertexBlock = glGetUniformBlockIndex(program, "VertexUniforms");
    if (vertexBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, vertexBlock, 0);
    const GLuint fragmentBlock = glGetUniformBlockIndex(program, "FragmentUniforms");
    if (fragmentBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, fragmentBlock, 1);
    for (int unit = 0; unit < 4; ++unit) {
        const std::string name = "u_texture" + std::to_string(unit);
        const GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0) glUniform1i(location, unit);
    }
    pipeline->flipLocation_ = glGetUniformLocation(program, "lorimo_flipY");
    if (pipeline->flipLocation_ >= 0) glUniform1f(pipeline->flipLocation_, 1.0f);
    pipeline->targetSizeLocation_ = glGetUniformLocation(program, "lorimo_targetSize");
    glUseProgram(0);

    // Attributes are packed in order into one interleaved vertex.
    int32_t offset = 0;
    const int32_t count = std::clamp(descriptor.attributeCount, 0, kMaxVertexAttributes);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t size = VertexAttributeSize(descriptor.attributes[i].format);
        if (size == 0) {
            LogMessage(LOG_ERROR, kLogChannel, "RenderPipelineStateGL: Unimplemented vertex attrib format");
            pipeline->offsets_.push_back(-1);
            continue;
        }
        pipeline->offsets_.push_back(offset);
        offset += size;
    }
    pipeline->stride_ = offset;
    glGenVertexArrays(1, &pipeline->vertexArray_);
    return pipeline;
}

RenderPipelineStateGL::~RenderPipelineStateGL() {
    if (!DeviceCurrent()) return;
    if (program_) glDeleteProgram(program_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
}

void RenderPipelineStateGL::Use(float flipY, TSize<int> target) {
    glUseProgram(program_);
    // Buffers may have been deleted and their names reused since the last pass.
    boundBuffer_ = 0;
    boundOffset_ = -1;
    if (flipLocation_ >= 0 && flipY != flip_) {
        glUniform1f(flipLocation_, flipY);
        flip_ = flipY;
    }
    if (targetSizeLocation_ >= 0 && target != target_) {
        glUniform2f(targetSizeLocation_, float(target.width), float(target.height));
        target_ = target;
    }
    glBindVertexArray(vertexArray_);
}

void RenderPipelineStateGL::BindVertexInput(uint32_t buffer, int32_t offset) {
    glBindVertexArray(vertexArray_);
    if (buffer == boundBuffer_ && offset == boundOffset_) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (offsets_[i] < 0 || !buffer) {
            glDisableVertexAttribArray(GLuint(i));
            continue;
        }
        const auto* at = reinterpret_cast<const void*>(intptr_t(offset) + offsets_[i]);
        switch (descriptor_.attributes[i].format) {
            case 0: glVertexAttribPointer(GLuint(i), 1, GL_FLOAT, GL_FALSE, stride_, at); break;
            case 1: glVertexAttribPointer(GLuint(i), 2, GL_FLOAT, GL_FALSE, stride_, at); break;
            case 2: glVertexAttribPointer(GLuint(i), 3, GL_FLOAT, GL_FALSE, stride_, at); break;
            default: glVertexAttribPointer(GLuint(i), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride_, at); break;
        }
        glEnableVertexAttribArray(GLuint(i));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    boundBuffer_ = buffer;
    boundOffset_ = offset;
}

// ---- uniform buffers ----

UniformBufferGL::~UniformBufferGL() {
    if (!DeviceCurrent()) return;
    for (Block& block : blocks_)
        if (block.buffer) glDeleteBuffers(1, &block.buffer);
}

int32_t UniformBufferGL::Push(const void* data, int32_t size) {
    size = std::max(0, size);
    if (current_ < 0) {
        const int32_t completed = backend_.GetCompletedFrame();
        auto reusable = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.frame < completed; });
        if (reusable == blocks_.end()) {
            Block block;
            block.capacity = kInitialCapacity;
            block.shadow.resize(size_t(kInitialCapacity));
            blocks_.push_back(std::move(block));
            reusable = blocks_.end() - 1;
        }
        current_ = int32_t(reusable - blocks_.begin());
        used_ = 0;
        reusable->frame = backend_.GetCurrentFrame();
    }
    Block& block = blocks_[size_t(current_)];
    // A new buffer of four times the capacity; grown again until the data fits, so nothing is
    // ever written past the end of the buffer.
    while (int64_t(used_) + size > int64_t(block.shadow.size())) {
        block.shadow.resize(block.shadow.size() * 4);
        block.capacity *= 2;
        block.grown = true;
    }
    if (size > 0 && data) std::memcpy(block.shadow.data() + used_, data, size_t(size));
    const int32_t offset = used_;
    const int32_t alignment = backend_.GetUniformAlignment();
    used_ = (used_ + size + alignment - 1) / alignment * alignment;
    return offset;
}

uint32_t UniformBufferGL::Upload(int32_t& size) {
    size = 0;
    if (current_ < 0 || used_ == 0) return 0;
    Block& block = blocks_[size_t(current_)];
    if (!block.buffer) glGenBuffers(1, &block.buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
    if (block.grown) {
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(block.shadow.size()), nullptr, GL_DYNAMIC_DRAW);
        block.grown = false;
    }
    const int32_t bytes = std::min<int32_t>(used_, int32_t(block.shadow.size()));
    glBufferSubData(GL_UNIFORM_BUFFER, 0, bytes, block.shadow.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    size = int32_t(block.shadow.size());
    return block.buffer;
}

// ---- framebuffers ----

bool GLTargetObjects::Make(TSize<int> size, int32_t samples, uint32_t colorTexture, bool wantDepth,
                           bool wantStencil) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const int64_t pixels = int64_t(size.width) * size.height * std::max(1, samples);
    if (colorTexture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    } else {
        glGenRenderbuffers(1, &colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, size.width,
                                         size.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer);
        attachmentBytes += pixels * 4;
    }
    auto storage = [&](GLenum format) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, format, size.width, size.height);
        return rb;
    };
    if (wantDepth && wantStencil) {
        depthStencil = storage(GL_DEPTH24_STENCIL8);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        attachmentBytes += pixels * 4;
    } else if (wantDepth) {
        depthStencil = storage(GL_DEPTH_COMPONENT16);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        attachmentBytes += pixels * 2;
    } else if (wantStencil) {
        stencil = storage(GL_STENCIL_INDEX8);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        attachmentBytes += pixels;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    hasDepth = wantDepth;
    hasStencil = wantStencil;
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void GLTargetObjects::Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    for (uint32_t* rb : {&colorRenderbuffer, &depthStencil, &stencil})
        if (*rb) glDeleteRenderbuffers(1, rb);
    *this = GLTargetObjects{};
}

std::unique_ptr<OffscreenFramebufferGL> OffscreenFramebufferGL::Create(TSize<int> size,
                                                                       const FramebufferDescriptor& descriptor) {
    std::unique_ptr<OffscreenFramebufferGL> fb(new OffscreenFramebufferGL);
    fb->color_ = GPUTextureGL::Create(size.width, size.height, kTextureFormatRGBA8, false, nullptr, nullptr);
    if (!fb->color_) return nullptr;
    platform::GLDevice& device = platform::GetGLDevice();
    fb->samples_ = std::max(1, device.GetSupportedSampleCount(descriptor.sampleCount));
    bool complete;
    if (fb->samples_ > 1) {
        complete = fb->draw_.Make(size, fb->samples_, 0, descriptor.depthBuffer, descriptor.stencilBuffer) &&
                   fb->resolve_.Make(size, 1, fb->color_->GetName(), false, false);
    } else {
        complete = fb->draw_.Make(size, 1, fb->color_->GetName(), descriptor.depthBuffer, descriptor.stencilBuffer);
    }
    glGenFramebuffers(1, &fb->copyFramebuffer_);
    if (!complete) {
        LogFormat(LOG_ERROR, "RenderBackendGL::CreateOffscreenFramebuffer: %dx%d framebuffer incomplete", size.width,
                  size.height);
        return nullptr;
    }
    return fb;
}

OffscreenFramebufferGL::~OffscreenFramebufferGL() {
    if (!DeviceCurrent()) return;
    draw_.Release();
    resolve_.Release();
    if (copyFramebuffer_) glDeleteFramebuffers(1, &copyFramebuffer_);
}

bool OffscreenFramebufferGL::Bind() {
    if (!DeviceCurrent()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, draw_.framebuffer);
    return true;
}

void OffscreenFramebufferGL::Finish() {
    if (samples_ > 1) {
        const TSize<int> size = GetSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.framebuffer);
        glBlitFramebuffer(0, 0, size.width, size.height, 0, 0, size.width, size.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OffscreenFramebufferGL::CopyToTexture(GPUTexture& destination, int32_t x, int32_t y, int32_t width,
                                           int32_t height) {
    if (!DeviceCurrent()) return;
    auto& target = static_cast<GPUTextureGL&>(destination);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_ > 1 ? resolve_.framebuffer : draw_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetName(), 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.RebuildMipmaps();
}

void OffscreenFramebufferGL::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination) {
    if (!destination || width <= 0 || height <= 0 || !DeviceCurrent()) return;
    // Waits for everything issued so far, as reading back has to.
    platform::GetGLDevice().CommitAndWait();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_ > 1 ? resolve_.framebuffer : draw_.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The texture's rows are top first, as the rectangle's are.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int32_t OffscreenFramebufferGL::GetMemorySize() {
    const int64_t bytes = int64_t(color_->GetMemorySize()) + draw_.attachmentBytes + resolve_.attachmentBytes;
    return int32_t(std::min<int64_t>(bytes, INT32_MAX));
}

std::unique_ptr<WindowFramebufferGL> WindowFramebufferGL::Create(std::unique_ptr<IDrawSurface> surface,
                                                                 TSize<int> size,
                                                                 const FramebufferDescriptor& descriptor) {
    if (!surface || size.width <= 0 || size.height <= 0 || !surface->MakeCurrent()) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderBackendGL::CreateWindowFramebuffer: the surface cannot be drawn");
        return nullptr;
    }
    std::unique_ptr<WindowFramebufferGL> fb(new WindowFramebufferGL);
    fb->surface_ = std::move(surface);
    fb->size_ = size;
    fb->samples_ = std::max(1, platform::GetGLDevice().GetSupportedSampleCount(descriptor.sampleCount));
    fb->wantDepth_ = descriptor.depthBuffer;
    fb->wantStencil_ = descriptor.stencilBuffer;
    if (!fb->draw_.Make(size, fb->samples_, 0, descriptor.depthBuffer, descriptor.stencilBuffer)) {
        LogFormat(LOG_ERROR, "RenderBackendGL::CreateWindowFramebuffer: %dx%d framebuffer incomplete", size.width,
                  size.height);
        return nullptr;
    }
    return fb;
}

WindowFramebufferGL::~WindowFramebufferGL() {
    if (DeviceCurrent()) draw_.Release();
}

TSize<int> WindowFramebufferGL::GetSize() {
    const TSize<int> drawable = surface_->GetDrawableSize();
    return drawable.width > 0 && drawable.height > 0 ? drawable : size_;
}

bool WindowFramebufferGL::Bind() {
    if (!surface_->MakeCurrent()) return false;
    // The drawing follows the surface: a multisampled picture cannot be scaled by the resolve.
    const TSize<int> drawable = surface_->GetDrawableSize();
    if (drawable.width > 0 && drawable.height > 0 && drawable != size_) {
        GLTargetObjects resized;
        if (resized.Make(drawable, samples_, 0, wantDepth_, wantStencil_)) {
            draw_.Release();
            draw_ = resized;
            size_ = drawable;
        } else {
            resized.Release();
            LogFormat(LOG_ERROR, "RenderBackendGL: the window framebuffer cannot follow its surface to %dx%d",
                      drawable.width, drawable.height);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, draw_.framebuffer);
    return true;
}

void WindowFramebufferGL::Finish() {
    // Both are bottom-up; the blit also resolves multisampling and scales to the surface.
    const TSize<int> target = GetSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface_->GetFramebuffer());
    const bool sameSize = target == size_;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlitFramebuffer(0, 0, size_.width, size_.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                      sameSize || samples_ > 1 ? GL_NEAREST : GL_LINEAR);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        LogFormat(LOG_ERROR, "RenderBackendGL: the window framebuffer could not be shown on its surface (GL error 0x%x)",
                  uint32_t(error));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int32_t WindowFramebufferGL::GetMemorySize() {
    const TSize<int> size = GetSize();
    return int32_t(std::min<int64_t>(int64_t(size.width) * size.height * 4 + draw_.attachmentBytes, INT32_MAX));
}

// ---- native window surface ----

namespace {

class WindowDrawSurface final : public IDrawSurface {
public:
    explicit WindowDrawSurface(platform::Window& window) : window_(window) {}
    bool MakeCurrent() override { return platform::GetGLDevice().MakeWindowCurrent(window_); }
    uint32_t GetFramebuffer() override { return 0; }
    TSize<int> GetDrawableSize() override {
        int32_t w = 0, h = 0;
        platform::GetGLDevice().GetWindowDrawableSize(window_, w, h);
        return {w, h};
    }
    bool Present(int32_t swapInterval) override {
        platform::GLDevice& device = platform::GetGLDevice();
        if (swapInterval >= 0 && swapInterval != swapInterval_ && MakeCurrent()) {
            // Applies to the surface current on this thread.
            if (eglSwapInterval(device.GetEGLDisplay(), swapInterval) == EGL_TRUE) swapInterval_ = swapInterval;
        }
        return device.PresentWindow(window_);
    }

private:
    platform::Window& window_;
    int32_t swapInterval_ = -1;
};

}  // namespace

std::unique_ptr<IDrawSurface> MakeWindowDrawSurface(platform::Window& window) {
    return std::make_unique<WindowDrawSurface>(window);
}

}  // namespace lorimo::render
