#pragma once
// A 2-D texture on the graphics device. Row 0 of a texture is the top row of the picture: uploads
// take the top row first, reads give the top row first, and the copy programs keep that order.
// Only a window's own framebuffer is bottom-up; presenting into it flips.
//
// BGRA8 textures are stored as RGBA8 on the GPU (shaders see red in .r either way); the format
// only says in which byte order the CPU hands pixels in and reads them out.

#include <cstdint>
#include <memory>

namespace lorimo::platform {

enum class GPUTextureFormat : int32_t { RGBA8 = 0, BGRA8 = 1, R8 = 2, RG8 = 3 };

int32_t BytesPerPixel(GPUTextureFormat format);

class GPUTexture {
public:
    // Needs the device's context current (the device's operations see to that). Null on failure.
    static GPUTexture* Create(GPUTextureFormat format, int32_t width, int32_t height);
    // A view of a texture that someone else owns (a renderer's texture, by its GL name): it is used
    // like any other and never deleted through the view. The owner keeps the name alive meanwhile.
    static std::unique_ptr<GPUTexture> Wrap(GPUTextureFormat format, int32_t width, int32_t height, uint32_t name);
    ~GPUTexture();
    GPUTexture(const GPUTexture&) = delete;
    GPUTexture& operator=(const GPUTexture&) = delete;

    GPUTextureFormat GetFormat() const { return format_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    uint32_t GetName() const { return name_; }
    bool OwnsName() const { return owned_; }

    // `stride` is bytes per row of `pixels` (0: tightly packed).
    void Upload(const void* pixels, int32_t stride = 0);
    // Reads the whole texture, top row first; `stride` as for Upload. Returns false when the
    // texture cannot be attached for reading.
    bool Read(void* out, int32_t stride = 0) const;

private:
    GPUTexture(GPUTextureFormat format, int32_t width, int32_t height, uint32_t name, bool owned = true)
        : format_(format), width_(width), height_(height), name_(name), owned_(owned) {}

    GPUTextureFormat format_;
    int32_t width_;
    int32_t height_;
    uint32_t name_;
    bool owned_;
};

// Reusable textures of the synchronous conversions (owned by their user, emptied on deletion).
struct GPUTextureBox {
    ~GPUTextureBox();
    GPUTexture* texture = nullptr;
};

struct GPUTexturePair {
    ~GPUTexturePair();
    GPUTexture* source = nullptr;
    GPUTexture* destination = nullptr;
};

}  // namespace lorimo::platform
