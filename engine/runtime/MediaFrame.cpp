#include "engine/runtime/MediaFrame.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/runtime/PixelBuffer.h"
#include "foundation/Spinlock.h"

namespace lorimo {
namespace {

class MediaFrameBase : public IMediaFrame {
public:
    void AddRef() override {
        std::lock_guard<Spinlock> guard(lock_);
        ++refs_;
    }
    void Release() override {
        int32_t before;
        {
            std::lock_guard<Spinlock> guard(lock_);
            before = refs_--;
        }
        if (before == 1) delete this;
    }
    // The producer writes the stamp before the frame is shared; receivers only read it.
    int64_t GetTimestamp() override { return timestamp_; }
    void SetTimestamp(int64_t timestamp) override { timestamp_ = timestamp; }

protected:
    int64_t timestamp_ = 0;
    int32_t refs_ = 1;
    Spinlock lock_;
    void* payload_ = nullptr;
};

class MediaFrame final : public MediaFrameBase {
public:
    MediaFrame(FrameStorage storage, void* payload) : storage_(storage) {
        payload_ = payload;
        if (storage_ == FrameStorage::PixelBuffer && payload_) static_cast<platform::PixelBuffer*>(payload_)->Retain();
    }
    ~MediaFrame() override {
        if (storage_ == FrameStorage::PixelBuffer && payload_) static_cast<platform::PixelBuffer*>(payload_)->Release();
    }
    void* GetNativeHandle() override {
        std::lock_guard<Spinlock> guard(lock_);
        return payload_;
    }
    void* Lock() override { return nullptr; }
    void Unlock() override {}

private:
    FrameStorage storage_;
};

class MemoryBufferMediaFrame final : public MediaFrameBase {
public:
    explicit MemoryBufferMediaFrame(int length) {
        // calloc(0) may give null; one byte keeps Lock's "valid empty block" promise.
        payload_ = std::calloc(length > 0 ? size_t(length) : 1, 1);
    }
    ~MemoryBufferMediaFrame() override { std::free(payload_); }
    void* GetNativeHandle() override { return nullptr; }
    void* Lock() override {
        std::lock_guard<Spinlock> guard(lock_);
        if (locked_) return nullptr;
        locked_ = true;
        return payload_;
    }
    void Unlock() override {
        std::lock_guard<Spinlock> guard(lock_);
        locked_ = false;
    }

private:
    bool locked_ = false;
};

}  // namespace

IMediaFrame* CreateMemoryBufferMediaFrame(int length) { return new MemoryBufferMediaFrame(length); }

IMediaFrame* CreateMemoryBufferMediaFrame(int length, const void* bytes) {
    IMediaFrame* frame = new MemoryBufferMediaFrame(length);
    if (length > 0 && bytes) {
        void* block = frame->Lock();
        std::memcpy(block, bytes, size_t(length));
        frame->Unlock();
    }
    return frame;
}

IMediaFrame* CreateTextureMediaFrame(platform::GPUTexture* texture) {
    return new MediaFrame(FrameStorage::Texture, texture);
}

IMediaFrame* CreatePixelBufferMediaFrame(platform::PixelBuffer* pixelBuffer) {
    return new MediaFrame(FrameStorage::PixelBuffer, pixelBuffer);
}

}  // namespace lorimo
