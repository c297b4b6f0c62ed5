#pragma once
// Shared pieces of the renderer tests: a null backend whose textures have a real memory size,
// render services whose frame number and clock the test sets, and picture files on disk.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/ImageWriter.h"
#include "engine/render/RenderServices.h"
#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/RenderImage.h"
#include "foundation/Path.h"

namespace lorimo::render::test {

// A texture that keeps what was uploaded, so tests can see the pixels a GPU would get.
class MemoryTexture final : public GPUTexture {
public:
    MemoryTexture(int32_t w, int32_t h, int32_t format, bool mipmapped, int* liveCount)
        : GPUTexture(w, h, format, mipmapped), live_(liveCount),
          bytes(size_t(w) * size_t(h) * size_t(TextureFormatBytesPerPixel(format))) {
        ++*live_;
    }
    ~MemoryTexture() override { --*live_; }
    void* GetNativeHandle() override { return nullptr; }
    void Update(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels) override {
        ++updates;
        const int32_t bpp = TextureFormatBytesPerPixel(format_);
        const auto* src = static_cast<const uint8_t*>(pixels);
        for (int32_t row = 0; row < h; ++row)
            for (int32_t i = 0; i < w * bpp; ++i)
                bytes[size_t((y + row) * width_ + x) * size_t(bpp) + size_t(i)] = src[size_t(row * w * bpp + i)];
    }
    int32_t GetMemorySize() const override { return int32_t(bytes.size()); }
    uint32_t Pixel(int32_t x, int32_t y) const {
        const uint8_t* p = &bytes[size_t(y * width_ + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    int* live_;
    std::vector<uint8_t> bytes;
    int updates = 0;
};

class MemoryBackend final : public NullRenderBackend {
public:
    std::unique_ptr<GPUTexture> CreateTexture(int32_t width, int32_t height, int32_t format, const void* pixels,
                                              bool mipmapped) override {
        if (failTextures || width <= 0 || height <= 0) return nullptr;
        ++created;
        auto texture = std::make_unique<MemoryTexture>(width, height, NormalizeTextureFormat(format), mipmapped, &live);
        if (pixels) texture->Update(0, 0, width, height, pixels);
        return texture;
    }
    void SetMaxTextureSize(int32_t size) { capabilities_.maxTextureSize = size; }

    int created = 0;
    int live = 0;
    bool failTextures = false;
};

inline MemoryTexture* AsMemory(GPUTexture* texture) { return static_cast<MemoryTexture*>(texture); }

// Render services over a MemoryBackend, a render image cache and a streamer; installed while alive.
class TestServices final : public IRenderServices {
public:
    explicit TestServices(int64_t budgetBytes = 64 << 20, ImageStreamer::Clock clock = nullptr)
        : streamer(clock) {
        SetRenderServices(this);
        cache.Init(budgetBytes);
    }
    ~TestServices() {
        cache.Shutdown();
        streamer.Shutdown();
        SetRenderServices(nullptr);
    }
    RenderBackend* GetRenderBackend() override { return &backend; }
    int32_t GetFrameNumber() override { return frame; }
    double GetFrameStartTimeMs() override { return 0; }
    RenderImageCache* GetRenderImageCache() override { return &cache; }
    ImageStreamer* GetStreamingImageLoader() override { return &streamer; }

    MemoryBackend backend;
    int32_t frame = 1;
    // Declared after the backend: destroyed before it.
    ImageStreamer streamer;
    RenderImageCache cache;
};

inline constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

// A picture of width x height filled with one colour, written as PNG; the path of it.
inline Path WritePng(const std::string& file, int32_t width, int32_t height, uint32_t color) {
    image::ImageDataPtr data = image::AllocateImage(width, height, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) std::memcpy(data->Row(y) + x * 4, &color, 4);
    const Path path(PathLocation::NONE, file);
    image::WriteImage(*data, path, image::ImageFileFormat::PNG, 0);
    return path;
}

}  // namespace lorimo::render::test
