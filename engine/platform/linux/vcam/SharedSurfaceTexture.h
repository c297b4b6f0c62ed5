#pragma once
// A shared-memory surface with a texture on the graphics device for it: pictures are copied into
// the texture on the GPU (scaled when the sizes differ) and read back into the surface without
// stalling the caller (a pixel-pack buffer behind a fence, moved into the memory once the fence
// has passed). The surface is what other processes read; the virtual camera outputs write it.
// Main thread only, with the graphics device.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/ipc/SharedSurface.h"

namespace lorimo::render {
class IRenderContext;
}

namespace lorimo::nimbo::internal {

class SharedSurfaceTexture {
public:
    // Null, with the reason, when the memory, the texture or the device is missing.
    static std::unique_ptr<SharedSurfaceTexture> Create(int32_t width, int32_t height, std::string& error);
    ~SharedSurfaceTexture();
    SharedSurfaceTexture(const SharedSurfaceTexture&) = delete;
    SharedSurfaceTexture& operator=(const SharedSurfaceTexture&) = delete;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    ipc::SharedSurface& GetSurface() { return *surface_; }
    platform::GPUTexture& GetTexture() { return *texture_; }

    // Copies the context's picture over the whole texture and starts reading it back. A read
    // still in flight is kept and this picture skipped. False when there is nothing to copy.
    bool CopyFrom(render::IRenderContext& context);
    // Moves a finished read-back into the shared memory (with `wait`, waiting for it first);
    // true when a new picture landed now.
    bool Resolve(bool wait);
    bool IsReadPending() const { return pending_; }

private:
    SharedSurfaceTexture() = default;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<ipc::SharedSurface> surface_;
    std::unique_ptr<platform::GPUTexture> texture_;
    uint32_t packBuffer_ = 0;
    platform::GPUFence fence_;
    bool pending_ = false;
};

}  // namespace lorimo::nimbo::internal
