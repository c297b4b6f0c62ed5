#include "engine/platform/linux/gl/GPUTexture.h"

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

struct GLFormat {
    GLenum internalFormat;
    GLenum transferFormat;
};

GLFormat ToGL(GPUTextureFormat format) {
    switch (format) {
        case GPUTextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA};
        case GPUTextureFormat::BGRA8: return {GL_RGBA8, GL_BGRA};
        case GPUTextureFormat::R8: return {GL_R8, GL_RED};
        case GPUTextureFormat::RG8: return {GL_RG8, GL_RG};
    }
    return {GL_RGBA8, GL_RGBA};
}

}  // namespace

int32_t BytesPerPixel(GPUTextureFormat format) {
    switch (format) {
        case GPUTextureFormat::R8: return 1;
        case GPUTextureFormat::RG8: return 2;
        default: return 4;
    }
}

GPUTexture* GPUTexture::Create(GPUTextureFormat format, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        LogFormat(LOG_ERROR, "GPUTexture::Create: invalid size %dx%d", width, height);
        return nullptr;
    }
    if (!GetGLDevice().EnsureCurrent()) return nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLFormat gl = ToGL(format);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internalFormat), width, height, 0, gl.transferFormat, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        LogFormat(LOG_ERROR, "GPUTexture::Create: texture of %dx%d not created", width, height);
        return nullptr;
    }
    return new GPUTexture(format, width, height, name);
}

std::unique_ptr<GPUTexture> GPUTexture::Wrap(GPUTextureFormat format, int32_t width, int32_t height, uint32_t name) {
    if (name == 0 || width <= 0 || height <= 0) return nullptr;
    return std::unique_ptr<GPUTexture>(new GPUTexture(format, width, height, name, false));
}

GPUTexture::~GPUTexture() {
    if (owned_ && name_ != 0 && GetGLDevice().EnsureCurrent()) glDeleteTextures(1, &name_);
}

void GPUTexture::Upload(const void* pixels, int32_t stride) {
    if (!GetGLDevice().EnsureCurrent()) return;
    const int32_t bpp = BytesPerPixel(format_);
    const GLFormat gl = ToGL(format_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride > 0 ? stride / bpp : 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, gl.transferFormat, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool GPUTexture::Read(void* out, int32_t stride) const {
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) return false;
    if (!device.BindTextureFramebuffer(*this)) {
        LogMessage(LOG_ERROR, kLogChannel, "GPUTexture::Read: texture cannot be read");
        return false;
    }
    const int32_t bpp = BytesPerPixel(format_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, stride > 0 ? stride / bpp : 0);
    glReadPixels(0, 0, width_, height_, ToGL(format_).transferFormat, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

GPUTextureBox::~GPUTextureBox() { delete texture; }

GPUTexturePair::~GPUTexturePair() {
    delete source;
    delete destination;
}

}  // namespace lorimo::platform
