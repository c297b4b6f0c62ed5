#include "engine/platform/linux/gl/TextureReadBack.h"

#include <cstring>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GPUTexture.h"

namespace lorimo::platform {

struct TextureReadBack::Read {
    GLuint buffer = 0;  // pixel-pack buffer holding one BGRA picture
    GPUFence fence;
    int64_t tag = 0;
    ~Read() {
        if (buffer != 0 && GetGLDevice().EnsureCurrent()) glDeleteBuffers(1, &buffer);
    }
};

TextureReadBack::TextureReadBack() = default;

TextureReadBack::~TextureReadBack() { Release(); }

bool TextureReadBack::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (staging_ && width == width_ && height == height_) return true;
    Release();
    if (!GetGLDevice().EnsureCurrent()) return false;
    staging_.reset(GPUTexture::Create(GPUTextureFormat::BGRA8, width, height));
    if (!staging_) return false;
    width_ = width;
    height_ = height;
    return true;
}

std::unique_ptr<TextureReadBack::Read> TextureReadBack::TakeSpare() {
    if (!spare_.empty()) {
        std::unique_ptr<Read> read = std::move(spare_.back());
        spare_.pop_back();
        return read;
    }
    auto read = std::make_unique<Read>();
    glGenBuffers(1, &read->buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read->buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width_) * height_ * 4, nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return read;
}

TextureReadBack::EnqueueResult TextureReadBack::Enqueue(const GPUTexture& source, int64_t tag) {
    if (!staging_) return EnqueueResult::NoSize;
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) return EnqueueResult::NoDevice;
    device.CopyTexture(*staging_, source);
    std::unique_ptr<Read> read = TakeSpare();
    if (!device.BindTextureFramebuffer(*staging_)) {
        spare_.push_back(std::move(read));
        return EnqueueResult::Unreadable;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read->buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    read->fence = GPUFence::Insert();
    glFlush();
    read->tag = tag;
    pending_.push_back(std::move(read));
    return EnqueueResult::Queued;
}

bool TextureReadBack::IsFrontReady() const { return !pending_.empty() && pending_.front()->fence.HasPassed(); }

bool TextureReadBack::WaitFront(uint64_t timeoutNs) const {
    if (pending_.empty()) return false;
    const GPUFence& fence = pending_.front()->fence;
    // An empty fence fenced nothing; mapping the buffer still waits for the read itself.
    return !fence.IsValid() || fence.Wait(timeoutNs);
}

bool TextureReadBack::TakeFront(void* out, int32_t stride, int64_t* tag) {
    if (pending_.empty() || !GetGLDevice().EnsureCurrent()) return false;
    std::unique_ptr<Read> read = std::move(pending_.front());
    pending_.pop_front();
    if (tag) *tag = read->tag;
    const size_t row = size_t(width_) * 4;
    const size_t size = row * size_t(height_);
    if (stride != 0 && size_t(stride) < row) out = nullptr;  // rows would overlap: refused
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read->buffer);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
    const bool ok = mapped != nullptr && out != nullptr;
    if (ok) {
        if (stride == 0 || size_t(stride) == row) {
            std::memcpy(out, mapped, size);
        } else {
            for (int32_t y = 0; y < height_; ++y)
                std::memcpy(static_cast<uint8_t*>(out) + size_t(y) * size_t(stride),
                            static_cast<const uint8_t*>(mapped) + size_t(y) * row, row);
        }
    }
    if (mapped) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    read->fence = GPUFence();
    spare_.push_back(std::move(read));
    return ok;
}

void TextureReadBack::DropPending() {
    while (!pending_.empty()) {
        pending_.front()->fence = GPUFence();
        spare_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

void TextureReadBack::Release() {
    pending_.clear();
    spare_.clear();
    staging_.reset();
    width_ = 0;
    height_ = 0;
}

}  // namespace lorimo::platform
