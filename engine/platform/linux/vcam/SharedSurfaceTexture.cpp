#include "engine/platform/linux/vcam/SharedSurfaceTexture.h"

#include <cstring>

#include "engine/platform/linux/gl/GL.h"
#include "engine/render/RenderContext.h"
#include "engine/render/gl/RenderObjectsGL.h"

namespace lorimo::nimbo::internal {

std::unique_ptr<SharedSurfaceTexture> SharedSurfaceTexture::Create(int32_t width, int32_t height, std::string& error) {
    platform::GLDevice& device = platform::GetGLDevice();
    if (!device.EnsureCurrent()) {
        error = "no graphics device";
        return nullptr;
    }
    std::unique_ptr<SharedSurfaceTexture> result(new SharedSurfaceTexture());
    result->surface_ = ipc::SharedSurface::Create(width, height, error);
    if (!result->surface_) return nullptr;
    result->texture_.reset(platform::GPUTexture::Create(platform::GPUTextureFormat::BGRA8, width, height));
    if (!result->texture_) {
        error = "the surface's texture cannot be made";
        return nullptr;
    }
    glGenBuffers(1, &result->packBuffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, result->packBuffer_);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(result->surface_->GetPixelBytes()), nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    result->width_ = width;
    result->height_ = height;
    return result;
}

SharedSurfaceTexture::~SharedSurfaceTexture() {
    if (packBuffer_ != 0 && platform::GetGLDevice().EnsureCurrent()) glDeleteBuffers(1, &packBuffer_);
}

bool SharedSurfaceTexture::CopyFrom(render::IRenderContext& context) {
    Resolve(false);
    if (pending_) return false;
    auto* source = dynamic_cast<render::GPUTextureGL*>(context.GetFramebufferTexture());
    platform::GLDevice& device = platform::GetGLDevice();
    if (!source || !device.EnsureCurrent()) return false;
    const std::unique_ptr<platform::GPUTexture> view = source->ViewForPlatform();
    device.CopyTexture(*texture_, *view);
    if (!device.BindTextureFramebuffer(*texture_)) return false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fence_ = platform::GPUFence::Insert();
    glFlush();
    pending_ = true;
    return true;
}

bool SharedSurfaceTexture::Resolve(bool wait) {
    if (!pending_) return false;
    if (!fence_.HasPassed()) {
        // A second is far beyond any frame; a device that takes longer has failed.
        if (!wait || !fence_.Wait(1000000000ull)) return false;
    }
    if (!platform::GetGLDevice().EnsureCurrent()) return false;
    pending_ = false;
    fence_ = platform::GPUFence();
    const size_t bytes = surface_->GetPixelBytes();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    bool landed = false;
    if (mapped) {
        if (uint8_t* rows = surface_->BeginWrite()) {
            std::memcpy(rows, mapped, bytes);
            surface_->EndWrite();
            landed = true;
        }
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return landed;
}

}  // namespace lorimo::nimbo::internal
