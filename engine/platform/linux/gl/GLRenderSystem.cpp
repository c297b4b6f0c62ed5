#include "engine/platform/linux/gl/GLRenderSystem.h"

#include <algorithm>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GLProgram.h"
#include "engine/runtime/Window.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

const char* const kUIVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vTexCoord;
out vec4 vColor;
void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kUIFragment = R"(#version 330 core
uniform sampler2D uTexture0;
in vec2 vTexCoord;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture0, vTexCoord); }
)";

class GLImageResource final : public IImageResource {
public:
    explicit GLImageResource(GPUTexture* texture) : texture_(texture) {}
    void* GetRenderImage() override { return texture_.get(); }

private:
    std::unique_ptr<GPUTexture> texture_;
};

}  // namespace

// ---- render context ----

GLRenderContext::GLRenderContext(Window* window, int32_t width, int32_t height)
    : window_(window), onWindow_(window && window->GetNativeWindowId() != 0), width_(width), height_(height) {
    if (!onWindow_) target_.reset(GPUTexture::Create(GPUTextureFormat::RGBA8, std::max(1, width), std::max(1, height)));
}

GLRenderContext::~GLRenderContext() = default;

void GLRenderContext::GetSize(int32_t& width, int32_t& height) {
    width = width_;
    height = height_;
}

void GLRenderContext::Resize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    // A window surface follows its native window by itself.
    if (!onWindow_) target_.reset(GPUTexture::Create(GPUTextureFormat::RGBA8, std::max(1, width), std::max(1, height)));
}

bool GLRenderContext::Bind() {
    GLDevice& device = GetGLDevice();
    if (onWindow_) {
        if (!device.MakeWindowCurrent(*window_)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        if (!target_ || !device.EnsureCurrent() || !device.BindTextureFramebuffer(*target_)) return false;
    }
    glViewport(0, 0, width_, height_);
    return true;
}

void GLRenderContext::Clear(const Color& color) {
    if (!Bind()) return;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLRenderContext::DrawUIModel(const UIModel& model) {
    if (model.IsEmpty() || !Bind()) return;
    GetGLRenderSystem().DrawUIModel(model, width_, height_, contentScale_, !onWindow_);
}

void GLRenderContext::FinishFrame() { glFlush(); }

void GLRenderContext::Submit() {
    GLDevice& device = GetGLDevice();
    device.CommitAndSchedule();
    device.PollCompletions();
}

void GLRenderContext::Present() {
    if (onWindow_) GetGLDevice().PresentWindow(*window_);
}

// ---- render system ----

GLRenderSystem& GetGLRenderSystem() {
    static GLRenderSystem renderSystem;
    return renderSystem;
}

GLRenderSystem::GLRenderSystem() = default;
GLRenderSystem::~GLRenderSystem() = default;

bool GLRenderSystem::Init(void*) { return Start(); }
bool GLRenderSystem::InitHeadless(void*) { return Start(); }

bool GLRenderSystem::Start() {
    LogMessage(LOG_INFO, kLogChannel, "======== Render system init ========");
    if (initialized_) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::Init: already initialized");
        return false;
    }
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderSystem::Init: no graphics device");
        return false;
    }
    std::string error;
    program_ = BuildGLProgram(kUIVertex, kUIFragment, {"UI program", "UI program", "UI program"}, &error);
    if (!program_) {
        LogFormat(LOG_ERROR, "RenderSystem::Init: %s", error);
        return false;
    }
    projectionLocation_ = glGetUniformLocation(program_, "uProjection");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTexture0"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex),
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glBindVertexArray(0);

    white_.reset(GPUTexture::Create(GPUTextureFormat::RGBA8, 1, 1));
    const uint8_t white[4] = {255, 255, 255, 255};
    if (white_) white_->Upload(white);
    initialized_ = true;
    return true;
}

void GLRenderSystem::Shutdown() {
    if (!initialized_) return;
    for (GLRenderContext* context : contexts_) delete context;
    contexts_.clear();
    models_.clear();
    white_.reset();
    if (GetGLDevice().EnsureCurrent()) {
        glDeleteProgram(program_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    program_ = vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
    initialized_ = false;
}

IRenderContext* GLRenderSystem::CreateRenderContext(Window* window, int32_t width, int32_t height,
                                                    const RenderContextSettings&) {
    if (!initialized_) return nullptr;
    auto* context = new GLRenderContext(window, width, height);
    if (!context->IsWindowTarget() && !context->GetTargetTexture()) {
        delete context;
        return nullptr;
    }
    contexts_.push_back(context);
    return context;
}

void GLRenderSystem::DestroyRenderContext(IRenderContext* context) {
    auto it = std::find(contexts_.begin(), contexts_.end(), context);
    if (it == contexts_.end()) return;
    delete *it;
    contexts_.erase(it);
}

void GLRenderSystem::BeginFrame() { frameStart_ = GetMonotonicTimeMs(); }

void GLRenderSystem::EndFrame() { lastFrameMs_ = GetMonotonicTimeMs() - frameStart_; }

UIModel* GLRenderSystem::CreateUIModel() {
    models_.push_back(std::make_unique<UIModel>(white_.get()));
    return models_.back().get();
}

void GLRenderSystem::ReleaseModel(UIModel* model) {
    models_.erase(std::remove_if(models_.begin(), models_.end(), [model](const auto& m) { return m.get() == model; }),
                  models_.end());
}

IImageResource* GLRenderSystem::CreateStaticImage(const std::string& name, const uint8_t* pixels, int width, int height,
                                                  int pixelFormat, int) {
    if (pixelFormat != 3 || !pixels) {
        LogFormat(LOG_ERROR, "ImageResourceManager::CreateStaticImage: %s: unsupported pixel format %d", name.c_str(),
                  pixelFormat);
        return nullptr;
    }
    GPUTexture* texture = GPUTexture::Create(GPUTextureFormat::RGBA8, width, height);
    if (!texture) return nullptr;
    texture->Upload(pixels);
    return new GLImageResource(texture);
}

void GLRenderSystem::ReleaseImageResource(IImageResource* resource) { delete resource; }

void GLRenderSystem::DrawUIModel(const UIModel& model, int32_t pixelWidth, int32_t pixelHeight, float scale,
                                 bool topRowFirst) {
    // UI positions are points from the top left; the projection maps them onto the target's
    // pixels, with row 0 at the top for textures and at the bottom for a window's framebuffer.
    const float w = float(pixelWidth) / scale, h = float(pixelHeight) / scale;
    const float sy = topRowFirst ? 2.0f / h : -2.0f / h;
    const float ty = topRowFirst ? -1.0f : 1.0f;
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, sy, 0, 0, 0, 0, -1, 0, -1, ty, 0, 1};

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, projection);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(model.GetVertices().size() * sizeof(UIVertex)),
                 model.GetVertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(model.GetIndices().size() * sizeof(uint16_t)),
                 model.GetIndices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const size_t indexCount = model.GetIndices().size();
    for (const UIPrimitive& p : model.GetPrimitives()) {
        if (p.elementCount <= 0 || p.indexOffset < 0 || size_t(p.indexOffset) + size_t(p.elementCount) > indexCount)
            continue;  // a primitive outside the model's indices draws nothing
        const int32_t x = p.scissor[0], y = p.scissor[1], sw = p.scissor[2], sh = p.scissor[3];
        if (sw <= 0 || sh <= 0) continue;
        glScissor(x, topRowFirst ? y : pixelHeight - (y + sh), sw, sh);
        const auto* texture = static_cast<const GPUTexture*>(p.texture ? p.texture : white_.get());
        glBindTexture(GL_TEXTURE_2D, texture ? texture->GetName() : 0);
        glDrawElementsBaseVertex(GL_TRIANGLES, p.elementCount, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(size_t(p.indexOffset) * sizeof(uint16_t)), p.vertexOffset);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace lorimo::platform
