#pragma once
// Pictures read back from the graphics device without stalling it. Each picture is copied on the
// device into a staging texture of the read-back size (scaled when the sizes differ) and read
// into a pixel-pack buffer behind a fence; its BGRA bytes can be taken once the fence has passed,
// oldest first. The recorder's encoder and the host's frame hand-over both read back through it.
// Main thread (the device's context); the device must be initialised.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace lorimo::platform {

class GPUTexture;

class TextureReadBack {
public:
    TextureReadBack();
    ~TextureReadBack();
    TextureReadBack(const TextureReadBack&) = delete;
    TextureReadBack& operator=(const TextureReadBack&) = delete;

    // The size of the pictures read back. A new size drops the reads under way. False when the
    // size is not positive or the staging texture cannot be made.
    bool SetSize(int32_t width, int32_t height);
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

    enum class EnqueueResult { Queued, NoSize, NoDevice, Unreadable };
    // Copies `source` and starts reading the copy; `tag` comes back with its bytes. The source may
    // be drawn over as soon as this returns: the copy is ordered before anything issued later.
    EnqueueResult Enqueue(const GPUTexture& source, int64_t tag);

    size_t GetPendingCount() const { return pending_.size(); }
    // Whether the oldest read has completed (false when none is pending).
    bool IsFrontReady() const;
    // Waits at most `timeoutNs` for the oldest read; true when it has completed.
    bool WaitFront(uint64_t timeoutNs) const;
    // The oldest read's bytes (BGRA, top row first) into `out`, `stride` bytes a row (0: packed),
    // and its tag into `tag`; the read is dropped either way. False when none is pending, its
    // buffer cannot be mapped or `stride` is below a row's bytes. Call it for a read that is ready: otherwise it waits for the device.
    bool TakeFront(void* out, int32_t stride, int64_t* tag);
    // Drops every pending read; the staging texture and spare buffers stay.
    void DropPending();
    // Drops everything, the device objects included.
    void Release();

private:
    struct Read;

    std::unique_ptr<Read> TakeSpare();

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<GPUTexture> staging_;
    std::deque<std::unique_ptr<Read>> pending_;
    std::vector<std::unique_ptr<Read>> spare_;
};

}  // namespace lorimo::platform
