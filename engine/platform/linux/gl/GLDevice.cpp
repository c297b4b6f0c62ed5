#include "engine/platform/linux/gl/GLDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLCopyShaders.h"
#include "engine/platform/linux/gl/GLProgram.h"
#include "engine/runtime/PixelBuffer.h"
#include "engine/runtime/Window.h"
#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

// EGL displays live for the whole process: terminating one unloads the driver, which both costs a
// reload at the next start and hides the driver's own allocations from leak checking.
EGLDisplay SurfacelessDisplay() {
    static EGLDisplay display = [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

EGLDisplay WindowSystemDisplay() {
    static EGLDisplay display = [] {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return EGL_NO_DISPLAY;
        Display* x = XOpenDisplay(nullptr);
        if (!x) return EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

EGLConfig WindowConfig(EGLDisplay display) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) return nullptr;
    return config;
}

// Matrices of (Y, Cb, Cr) after the offsets, rows of R, G and B.
constexpr float kFullRangeOffsets[4] = {0.0f, 0.5f, 0.5f, 0.0f};
constexpr float kVideoRangeOffsets[4] = {0.0625f, 0.5f, 0.5f, 0.0f};
constexpr float kFull601[12] = {1, 0, 1.402f, 0, 1, -0.34414f, -0.71414f, 0, 1, 1.772f, 0, 0};
constexpr float kFull709[12] = {1, 0, 1.5748f, 0, 1, -0.18732f, -0.46812f, 0, 1, 1.8556f, 0, 0};
constexpr float kVideo601[12] = {1.1643f, 0, 1.5958f, 0, 1.1643f, -0.39173f, -0.8129f, 0, 1.1643f, 2.017f, 0, 0};
constexpr float kVideo709[12] = {1.1643f, 0, 1.793f, 0, 1.1643f, -0.213f, -0.533f, 0, 1.1643f, 2.112f, 0, 0};

enum Distinct { kRGB, kAlpha, kPlanar, kBiplanar, kPacked, kDistinctCount };

constexpr const char* kLabels[int(CopyProgram::Count)] = {
    "Copy pipeline BGRA",
    "Copy pipeline RGBA",
    "Copy pipeline alpha to R8",
    "Copy pipeline 4:2:0 YpCbCr planar RGBA",
    "Copy pipeline 4:2:0 YpCbCr planar BGRA",
    "Copy pipeline 4:2:0 YpCbCr biplanar RGBA",
    "Copy pipeline 4:2:0 YpCbCr biplanar BGRA",
    "Copy pipeline 4:2:2 YpCbCr packed RGBA",
    "Copy pipeline 4:2:2 YpCbCr packed BGRA",
};

// The RGBA and BGRA variants draw alike: a BGRA texture holds red in its first channel on the GPU.
constexpr Distinct kDistinctOf[int(CopyProgram::Count)] = {kRGB,     kRGB,     kAlpha,  kPlanar, kPlanar,
                                                            kBiplanar, kBiplanar, kPacked, kPacked};

}  // namespace

struct GLDevice::Program {
    GLuint id = 0;
    GLint row0 = -1, row1 = -1, offsets = -1, matrix = -1, packedOrder = -1;
};

const char* CopyProgramLabel(CopyProgram program) {
    const int i = int(program);
    return i >= 0 && i < int(CopyProgram::Count) ? kLabels[i] : "";
}

// ---- fences ----

GPUFence::~GPUFence() {
    if (sync_ && eglGetCurrentContext() != EGL_NO_CONTEXT) glDeleteSync(static_cast<GLsync>(sync_));
}

GPUFence& GPUFence::operator=(GPUFence&& other) noexcept {
    if (this != &other) {
        if (sync_ && eglGetCurrentContext() != EGL_NO_CONTEXT) glDeleteSync(static_cast<GLsync>(sync_));
        sync_ = other.sync_;
        other.sync_ = nullptr;
    }
    return *this;
}

GPUFence GPUFence::Insert() {
    GPUFence fence;
    if (GetGLDevice().EnsureCurrent()) fence.sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return fence;
}

bool GPUFence::HasPassed() const { return !sync_ || Wait(0); }

bool GPUFence::Wait(uint64_t timeoutNs) const {
    // Nothing was fenced (no context when it was inserted, or a fence never made): waiting on it
    // says nothing about any commands.
    if (!sync_) {
        LogMessage(LOG_ERROR, kLogChannel, "GPUFence::Wait: there is no fence to wait on");
        return false;
    }
    // A wait that could not be made says nothing about the commands: not passed.
    if (!GetGLDevice().EnsureCurrent()) {
        LogMessage(LOG_ERROR, kLogChannel, "GPUFence::Wait: no current OpenGL context, the fence cannot be waited on");
        return false;
    }
    const GLenum r = glClientWaitSync(static_cast<GLsync>(sync_), GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
    if (r == GL_WAIT_FAILED) {
        LogFormat(LOG_ERROR, "GPUFence::Wait: the wait failed (OpenGL error 0x%x)", unsigned(glGetError()));
        return false;
    }
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
}

// ---- device ----

GLDevice& GetGLDevice() {
    static GLDevice device;
    return device;
}

GLDevice::GLDevice() = default;

GLDevice::~GLDevice() {
    // At process exit the context may be gone with its display's driver; the objects go with it.
}

void GLDevice::Setup(Window* window, const bool*) { wantWindowDisplay_ = window && window->GetNativeWindowId() != 0; }

bool GLDevice::CreateContext(bool onWindowDisplay) {
    EGLDisplay display = onWindowDisplay ? WindowSystemDisplay() : SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    EGLConfig config = nullptr;
    if (onWindowDisplay && !(config = WindowConfig(display))) return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        return false;
    }
    display_ = display;
    context_ = context;
    onWindowDisplay_ = onWindowDisplay;
    return true;
}

bool GLDevice::Init(bool) {
    if (context_) return true;
    const bool created = (wantWindowDisplay_ && CreateContext(true)) || CreateContext(false);
    if (!created) {
        LogMessage(LOG_ERROR, kLogChannel, "GLDevice::Init: failed to create the OpenGL context");
        return false;
    }
    current_ = true;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    deviceName_ = renderer ? renderer : "";
    if (!BuildPrograms()) {
        Shutdown();
        return false;
    }
    glGenSamplers(1, &nearestSampler_);
    glGenSamplers(1, &linearSampler_);
    for (GLuint sampler : {nearestSampler_, linearSampler_}) {
        const GLint filter = sampler == nearestSampler_ ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenFramebuffers(1, &framebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    traits_.isIntel = deviceName_.find("Intel") != std::string::npos;
    LogFormat(LOG_INFO, "GLDevice::Init: Initialized with device: %s", deviceName_.c_str());
    return true;
}

bool GLDevice::BuildPrograms() {
    const char* fragments[kDistinctCount] = {glsl::kCopyRGBFragment, glsl::kCopyAlphaToR8Fragment,
                                             glsl::kCopy420PlanarFragment, glsl::kCopy420BiplanarFragment,
                                             glsl::kCopy422PackedFragment};
    programs_ = std::make_unique<Program[]>(kDistinctCount);
    for (int i = 0; i < int(CopyProgram::Count); ++i) {
        Program& program = programs_[kDistinctOf[i]];
        if (program.id != 0) {
            programOf_[i] = program.id;
            continue;
        }
        // A copy that cannot be drawn must stop the start, not leave pictures silently missing.
        std::string error;
        const GLuint id = BuildGLProgram(glsl::kCopyVertex, fragments[kDistinctOf[i]],
                                         {kLabels[i], kLabels[i], kLabels[i]}, &error);
        if (!id) {
            LogFormat(LOG_ERROR, "GLDevice::Init: %s", error);
            return false;
        }
        program.id = id;
        program.row0 = glGetUniformLocation(id, "uRow0");
        program.row1 = glGetUniformLocation(id, "uRow1");
        program.offsets = glGetUniformLocation(id, "uOffsets");
        program.matrix = glGetUniformLocation(id, "uMatrix");
        program.packedOrder = glGetUniformLocation(id, "uPackedOrder");
        glUseProgram(id);
        for (int unit = 0; unit < 3; ++unit) {
            const std::string name = "uTexture" + std::to_string(unit);
            GLint location = glGetUniformLocation(id, name.c_str());
            if (location >= 0) glUniform1i(location, unit);
        }
        glUseProgram(0);
        programOf_[i] = id;
    }
    return true;
}

void GLDevice::ReleaseGLObjects() {
    planeTextures_.clear();
    for (auto& [window, surface] : windowSurfaces_) eglDestroySurface(display_, surface);
    windowSurfaces_.clear();
    if (programs_) {
        for (int i = 0; i < kDistinctCount; ++i)
            if (programs_[i].id) glDeleteProgram(programs_[i].id);
        programs_.reset();
    }
    std::memset(programOf_, 0, sizeof programOf_);
    if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
    if (linearSampler_) glDeleteSamplers(1, &linearSampler_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
    nearestSampler_ = linearSampler_ = vertexArray_ = framebuffer_ = readFramebuffer_ = 0;
}

void GLDevice::Shutdown() {
    if (!context_) return;
    current_ = true;  // a set-aside device is shut down all the same
    if (EnsureCurrent()) {
        CommitAndWait();
        ReleaseGLObjects();
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
    display_ = nullptr;
    current_ = false;
    deviceName_.clear();
    traits_ = {};
    pendingHandlers_.clear();
    batches_.clear();
}

void GLDevice::ReleaseDevice() { current_ = false; }

bool GLDevice::RestoreDevice() {
    if (context_) current_ = true;
    return current_;
}

bool GLDevice::EnsureCurrent() {
    if (!context_ || !current_) return false;
    if (eglGetCurrentContext() == context_) return true;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        LogMessage(LOG_ERROR, kLogChannel, "GLDevice::EnsureCurrent: cannot make the context current");
        return false;
    }
    return true;
}

bool GLDevice::MakeWindowCurrent(Window& window) {
    if (!context_ || !current_ || !onWindowDisplay_) return false;
    const uint64_t id = window.GetNativeWindowId();
    if (id == 0) return false;
    EGLSurface surface = EGL_NO_SURFACE;
    auto found = windowSurfaces_.find(&window);
    if (found != windowSurfaces_.end()) {
        surface = found->second;
    } else {
        EGLConfig config = WindowConfig(display_);
        ::Window native = ::Window(id);
        surface = config ? eglCreatePlatformWindowSurface(display_, config, &native, nullptr) : EGL_NO_SURFACE;
        if (surface == EGL_NO_SURFACE) {
            LogFormat(LOG_ERROR, "GLDevice::MakeWindowCurrent: no surface for window 0x%x (EGL error 0x%x)",
                      uint32_t(id), uint32_t(eglGetError()));
            return false;
        }
        windowSurfaces_[&window] = surface;
    }
    if (!eglMakeCurrent(display_, surface, surface, context_)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool GLDevice::PresentWindow(Window& window) {
    auto found = windowSurfaces_.find(&window);
    if (found == windowSurfaces_.end() || !current_) return false;
    return eglSwapBuffers(display_, found->second) == EGL_TRUE;
}

bool GLDevice::GetWindowDrawableSize(Window& window, int32_t& width, int32_t& height) {
    width = height = 0;
    auto found = windowSurfaces_.find(&window);
    if (found == windowSurfaces_.end()) return false;
    EGLint w = 0, h = 0;
    eglQuerySurface(display_, found->second, EGL_WIDTH, &w);
    eglQuerySurface(display_, found->second, EGL_HEIGHT, &h);
    width = w;
    height = h;
    return true;
}

void GLDevice::ReleaseWindow(Window& window) {
    auto found = windowSurfaces_.find(&window);
    if (found == windowSurfaces_.end()) return;
    if (eglGetCurrentSurface(EGL_DRAW) == found->second)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    eglDestroySurface(display_, found->second);
    windowSurfaces_.erase(found);
}

void GLDevice::CommitAndSchedule() {
    if (!EnsureCurrent()) return;
    Batch batch;
    batch.fence = GPUFence::Insert();
    batch.handlers.swap(pendingHandlers_);
    glFlush();
    batches_.push_back(std::move(batch));
}

void GLDevice::CommitAndWait() {
    if (!EnsureCurrent()) return;
    CommitAndSchedule();
    glFinish();
    std::vector<Batch> done;
    done.swap(batches_);
    for (Batch& batch : done)
        for (auto& handler : batch.handlers) handler();
}

void GLDevice::AddCompletedHandler(std::function<void()> handler) { pendingHandlers_.push_back(std::move(handler)); }

int GLDevice::PollCompletions() {
    // A device set aside has no context to ask; its batches wait for it to come back.
    if (!EnsureCurrent()) return 0;
    int finished = 0;
    // Batches complete in order, so the first unfinished one ends the scan.
    while (!batches_.empty() && batches_.front().fence.HasPassed()) {
        Batch batch = std::move(batches_.front());
        batches_.erase(batches_.begin());
        for (auto& handler : batch.handlers) handler();
        ++finished;
    }
    return finished;
}

int32_t GLDevice::GetSupportedSampleCount(int32_t count) {
    if (count <= 1) return count;
    GLint maxSamples = 1;
    if (EnsureCurrent()) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    while (count > 1 && count > maxSamples) count /= 2;
    return count < 1 ? 1 : count;
}

uint32_t GLDevice::GetProgram(CopyProgram program) const {
    const int i = int(program);
    return i >= 0 && i < int(CopyProgram::Count) ? programOf_[i] : 0;
}

bool GLDevice::BindTextureFramebuffer(const GPUTexture& texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    return true;
}

void GLDevice::DrawCopy(GPUTexture& dst, CopyProgram which, const GPUTexture* const textures[3], bool linear,
                        CopyTransformRow row0, CopyTransformRow row1, const float* offsets, const float* matrix,
                        int packedOrder) {
    const Program& program = programs_[kDistinctOf[int(which)]];
    if (!BindTextureFramebuffer(dst)) {
        LogMessage(LOG_ERROR, kLogChannel, "GLDevice::CopyTexture: destination cannot be drawn into");
        return;
    }
    glViewport(0, 0, dst.GetWidth(), dst.GetHeight());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program.id);
    glUniform4f(program.row0, row0.x, row0.y, row0.z, 0);
    glUniform4f(program.row1, row1.x, row1.y, row1.z, 0);
    if (offsets && program.offsets >= 0) glUniform4fv(program.offsets, 1, offsets);
    if (matrix && program.matrix >= 0) glUniform4fv(program.matrix, 3, matrix);
    if (program.packedOrder >= 0) glUniform1i(program.packedOrder, packedOrder);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, textures[unit] ? textures[unit]->GetName() : 0);
        glBindSampler(GLuint(unit), textures[unit] ? (linear ? linearSampler_ : nearestSampler_) : 0);
    }
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(GLuint(unit), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLDevice::CopyTexture(GPUTexture& dst, const GPUTexture& src, CopyTransformRow row0, CopyTransformRow row1) {
    if (!EnsureCurrent()) return;
    const bool sameSize = dst.GetWidth() == src.GetWidth() && dst.GetHeight() == src.GetHeight();
    if (sameSize && dst.GetFormat() == src.GetFormat()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src.GetName(), 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst.GetName(), 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, src.GetWidth(), src.GetHeight(), 0, 0, dst.GetWidth(), dst.GetHeight(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    CopyProgram program;
    if (dst.GetFormat() == GPUTextureFormat::RGBA8) {
        program = CopyProgram::RGBA;
    } else if (dst.GetFormat() == GPUTextureFormat::BGRA8) {
        program = CopyProgram::BGRA;
    } else {
        LogMessage(LOG_ERROR, kLogChannel, "GLDevice::CopyTexture: unexpected pixel format");
        return;
    }
    const GPUTexture* textures[3] = {&src, nullptr, nullptr};
    DrawCopy(dst, program, textures, !sameSize, row0, row1, nullptr, nullptr, 0);
}

void GLDevice::CopyAlphaToR8(GPUTexture& dst, const GPUTexture& src, CopyTransformRow row0, CopyTransformRow row1) {
    if (!EnsureCurrent()) return;
    const bool sameSize = dst.GetWidth() == src.GetWidth() && dst.GetHeight() == src.GetHeight();
    const GPUTexture* textures[3] = {&src, nullptr, nullptr};
    DrawCopy(dst, CopyProgram::AlphaToR8, textures, !sameSize, row0, row1, nullptr, nullptr, 0);
}

GPUTexture* GLDevice::TextureFromPixelBuffer(const PixelBuffer& buffer, GPUTextureFormat format, int32_t planeIndex) {
    if (!EnsureCurrent()) return nullptr;
    const PixelBuffer::Plane* plane = buffer.GetPlane(planeIndex);
    if (!plane || BytesPerPixel(format) != plane->bytesPerElement) return nullptr;
    auto key = std::make_tuple(planeIndex, int32_t(format), plane->width, plane->height);
    std::unique_ptr<GPUTexture>& texture = planeTextures_[key];
    if (!texture) texture.reset(GPUTexture::Create(format, plane->width, plane->height));
    if (!texture) return nullptr;
    // GL orders this upload after earlier draws that sampled the same texture.
    texture->Upload(buffer.GetPlaneBytes(planeIndex), plane->stride);
    return texture.get();
}

bool GLDevice::CopyPixelBuffer(GPUTexture& dst, const PixelBuffer& buffer, CopyTransformRow row0,
                               CopyTransformRow row1) {
    if (!EnsureCurrent()) return false;
    const uint32_t format = buffer.GetFormat();
    if (format == kPixelFormatBGRA || format == kPixelFormatRGBA) {
        GPUTexture* texture = TextureFromPixelBuffer(
            buffer, format == kPixelFormatBGRA ? GPUTextureFormat::BGRA8 : GPUTextureFormat::RGBA8, 0);
        if (!texture) return false;
        CopyTexture(dst, *texture, row0, row1);
        return true;
    }
    bool fullRange = false;
    Distinct layout;
    int packedOrder = 0;
    switch (format) {
        case kPixelFormat420BiplanarFull: fullRange = true; [[fallthrough]];
        case kPixelFormat420BiplanarVideo: layout = kBiplanar; break;
        case kPixelFormat420PlanarFull: fullRange = true; [[fallthrough]];
        case kPixelFormat420PlanarVideo: layout = kPlanar; break;
        case kPixelFormat422PackedUYVY: layout = kPacked; break;
        case kPixelFormat422PackedYUYVFull: fullRange = true; [[fallthrough]];
        case kPixelFormat422PackedYUYV: layout = kPacked; packedOrder = 1; break;
        default: return false;
    }
    const GPUTexture* textures[3] = {nullptr, nullptr, nullptr};
    if (layout == kBiplanar) {
        textures[0] = TextureFromPixelBuffer(buffer, GPUTextureFormat::R8, 0);
        textures[1] = TextureFromPixelBuffer(buffer, GPUTextureFormat::RG8, 1);
        if (!textures[0] || !textures[1]) return false;
    } else if (layout == kPlanar) {
        for (int i = 0; i < 3; ++i)
            if (!(textures[i] = TextureFromPixelBuffer(buffer, GPUTextureFormat::R8, i))) return false;
    } else {
        textures[0] = TextureFromPixelBuffer(buffer, GPUTextureFormat::RGBA8, 0);
        if (!textures[0]) return false;
    }
    const bool bgra = dst.GetFormat() != GPUTextureFormat::RGBA8;
    CopyProgram program = layout == kBiplanar ? (bgra ? CopyProgram::YCbCr420BiplanarBGRA : CopyProgram::YCbCr420BiplanarRGBA)
                          : layout == kPlanar ? (bgra ? CopyProgram::YCbCr420PlanarBGRA : CopyProgram::YCbCr420PlanarRGBA)
                                              : (bgra ? CopyProgram::YCbCr422PackedBGRA : CopyProgram::YCbCr422PackedRGBA);
    const bool bt601 = buffer.GetMatrix() == YCbCrMatrix::ITU_R_601_4;
    const float* matrix = fullRange ? (bt601 ? kFull601 : kFull709) : (bt601 ? kVideo601 : kVideo709);
    DrawCopy(dst, program, textures, true, row0, row1, fullRange ? kFullRangeOffsets : kVideoRangeOffsets, matrix,
             packedOrder);
    return true;
}

// ---- conveniences ----

void CopyTextureToTexture(GPUTexture& dst, const GPUTexture& src) { GetGLDevice().CopyTexture(dst, src); }

bool DrawPixelBufferToTexture(GPUTexture& dst, CopyTransformRow row0, CopyTransformRow row1, PixelBuffer* buffer) {
    if (!buffer) return false;
    GLDevice& device = GetGLDevice();
    if (!device.CopyPixelBuffer(dst, *buffer, row0, row1)) return false;
    buffer->Retain();
    device.AddCompletedHandler([buffer] { buffer->Release(); });
    return true;
}

bool DownloadPixelBufferBGRA(GPUTextureBox& box, const PixelBuffer& buffer, int32_t width, int32_t height, void* out) {
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) return false;
    if (!box.texture || box.texture->GetWidth() != width || box.texture->GetHeight() != height) {
        delete box.texture;
        box.texture = GPUTexture::Create(GPUTextureFormat::BGRA8, width, height);
        if (!box.texture) return false;
    }
    if (!device.CopyPixelBuffer(*box.texture, buffer)) return false;
    return box.texture->Read(out);
}

bool ResampleRGBAToBGRA(GPUTexturePair& pair, void* out, int32_t outWidth, int32_t outHeight, const void* in,
                        int32_t inWidth, int32_t inHeight) {
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) return false;
    if (!pair.source || pair.source->GetWidth() != inWidth || pair.source->GetHeight() != inHeight) {
        delete pair.source;
        pair.source = GPUTexture::Create(GPUTextureFormat::RGBA8, inWidth, inHeight);
    }
    if (!pair.destination || pair.destination->GetWidth() != outWidth || pair.destination->GetHeight() != outHeight) {
        delete pair.destination;
        pair.destination = GPUTexture::Create(GPUTextureFormat::BGRA8, outWidth, outHeight);
    }
    if (!pair.source || !pair.destination) return false;
    pair.source->Upload(in);
    device.CopyTexture(*pair.destination, *pair.source);
    return pair.destination->Read(out);
}

}  // namespace lorimo::platform
