#include "engine/image/ImageOps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/Log.h"

namespace lorimo::image {
namespace {

bool HasAlpha(const ImageData& image) {
    return image.GetPixelFormat() == PixelFormat::RGBA || image.GetPixelFormat() == PixelFormat::GrayAlpha;
}

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The 2×2 block of (x, y), each read kept inside the allocation: a source allocated without
// padding repeats its last column and row instead of reading past its block.
void Block(const ImageData& s, int32_t x, int32_t y, const uint8_t* px[4]) {
    const int32_t x0 = 2 * x, y0 = 2 * y;
    const int32_t x1 = x0 + 1 < s.allocWidth ? x0 + 1 : x0;
    const int32_t y1 = y0 + 1 < s.allocHeight ? y0 + 1 : y0;
    px[0] = s.Row(y0) + int64_t{x0} * 4;
    px[1] = s.Row(y0) + int64_t{x1} * 4;
    px[2] = s.Row(y1) + int64_t{x0} * 4;
    px[3] = s.Row(y1) + int64_t{x1} * 4;
}

}  // namespace

void PremultiplyAlpha(const ImageData& source, ImageData& target) {
    if (target.allocWidth < source.width || target.allocHeight < source.height) {
        LogMessage(LOG_ERROR, kLogChannel, "image::PremultiplyAlpha: output size is smaller than input size.");
        return;
    }
    target.pixelFormat = source.pixelFormat;
    target.width = source.width;
    target.height = source.height;
    const bool alpha = HasAlpha(source);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* t = target.Row(y);
        if (!alpha) {
            std::memcpy(t, s, static_cast<size_t>(source.width) * 4);
            continue;
        }
        for (int32_t x = 0; x < source.width; ++x, s += 4, t += 4) {
            const float f = static_cast<float>(s[3]) * (1.0f / 255.0f);
            t[0] = static_cast<uint8_t>(static_cast<float>(s[0]) * f);
            t[1] = static_cast<uint8_t>(static_cast<float>(s[1]) * f);
            t[2] = static_cast<uint8_t>(static_cast<float>(s[2]) * f);
            t[3] = s[3];
        }
    }
}

void PremultiplyAlpha(ImageData& image) {
    if (!HasAlpha(image)) return;
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* p = image.Row(y);
        for (int32_t x = 0; x < image.width; ++x, p += 4) {
            const float f = static_cast<float>(p[3]) * (1.0f / 255.0f);
            p[0] = static_cast<uint8_t>(static_cast<float>(p[0]) * f);
            p[1] = static_cast<uint8_t>(static_cast<float>(p[1]) * f);
            p[2] = static_cast<uint8_t>(static_cast<float>(p[2]) * f);
        }
    }
}

void UnpremultiplyAlpha(ImageData& image) {
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* p = image.Row(y);
        for (int32_t x = 0; x < image.width; ++x, p += 4) {
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            const float f = 255.0f / static_cast<float>(p[3]);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(static_cast<float>(p[c]) * f, 255.0f) + 0.5f);
        }
    }
}

void MipmapSimple(const ImageData& source, ImageData& target) {
    const int32_t w = (source.width + 1) / 2;
    const int32_t h = (source.height + 1) / 2;
    if (target.allocWidth < w || target.allocHeight < h) {
        LogMessage(LOG_ERROR, kLogChannel, "image::MipmapSimple: output size is too small.");
        return;
    }
    target.pixelFormat = source.pixelFormat;
    target.width = w;
    target.height = h;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = target.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px[4];
            Block(source, x, y, px);
            const uint32_t a = Load(px[0]), b = Load(px[1]), c = Load(px[2]), d = Load(px[3]);
            // Per byte: the sum of the values shifted right by 2 plus the sum of their two low
            // bits shifted right by 2, which is the exact floor of the average.
            const uint32_t high = ((a >> 2) & 0x3F3F3F3Fu) + ((b >> 2) & 0x3F3F3F3Fu) + ((c >> 2) & 0x3F3F3F3Fu) +
                                  ((d >> 2) & 0x3F3F3F3Fu);
            const uint32_t low =
                (((a & 0x03030303u) + (b & 0x03030303u) + (c & 0x03030303u) + (d & 0x03030303u)) >> 2) & 0x03030303u;
            const uint32_t v = high + low;
            std::memcpy(out + int64_t{x} * 4, &v, 4);
        }
    }
}

ImageDataPtr MipmapSimple(const ImageData& source) {
    ImageDataPtr target =
        AllocateImage((source.width + 1) / 2, (source.height + 1) / 2, source.GetPixelFormat(), ImageAllocPadding::Even);
    if (target) MipmapSimple(source, *target);
    return target;
}

ImageDataPtr MipmapAlphaWeighted(const ImageData& source) {
    const int32_t w = (source.width + 1) / 2;
    const int32_t h = (source.height + 1) / 2;
    ImageDataPtr target = AllocateImage(w, h, source.GetPixelFormat(), ImageAllocPadding::Even);
    if (!target) return nullptr;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = target->Row(y);
        for (int32_t x = 0; x < w; ++x, out += 4) {
            const uint8_t* px[4];
            Block(source, x, y, px);
            const int s = px[0][3] + px[1][3] + px[2][3] + px[3][3];
            for (int c = 0; c < 3; ++c) {
                if (s == 0) {
                    out[c] = 0;
                    continue;
                }
                float sum = 0.0f;
                for (int i = 0; i < 4; ++i) sum += static_cast<float>(px[i][c]) * static_cast<float>(px[i][3]);
                const float v = sum / static_cast<float>(s);
                out[c] = v > 255.0f ? 255 : static_cast<uint8_t>(v + 0.5f);
            }
            out[3] = static_cast<uint8_t>(s / 4);
        }
    }
    return target;
}

ImageDataPtr GenerateMipmap(const ImageData& source) {
    if (source.GetPixelFormat() == PixelFormat::RGB) {
        ImageDataPtr target =
            AllocateImage((source.width + 1) / 2, (source.height + 1) / 2, PixelFormat::RGB, ImageAllocPadding::Even);
        if (target) MipmapSimple(source, *target);
        return target;
    }
    return MipmapAlphaWeighted(source);
}

void ExtendImageEdges(ImageData& image, int32_t count) {
    if (image.width <= 0 || image.height <= 0 || count <= 0) return;
    const int32_t columnEnd = std::min(image.allocWidth, image.width + count);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = image.width; x < columnEnd; ++x)
            std::memcpy(row + int64_t{x} * 4, row + int64_t{image.width - 1} * 4, 4);
    }
    const int32_t rowEnd = std::min(image.allocHeight, image.height + count);
    for (int32_t y = image.height; y < rowEnd; ++y)
        std::memcpy(image.Row(y), image.Row(image.height - 1), static_cast<size_t>(image.stride));
}

void FillImageRect(ImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    for (int32_t r = y; r < y + height; ++r) {
        uint8_t* p = image.Row(r) + int64_t{x} * 4;
        for (int32_t c = 0; c < width; ++c, p += 4) std::memcpy(p, bytes, 4);
    }
}

void CopyImageRect(const ImageData& source, int32_t x, int32_t y, int32_t width, int32_t height, ImageData& target,
                   int32_t targetX, int32_t targetY) {
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(target.Row(targetY + r) + int64_t{targetX} * 4, source.Row(y + r) + int64_t{x} * 4,
                    static_cast<size_t>(width) * 4);
}

ImageDataPtr CopyToPowerOfTwo(const ImageData& source) {
    ImageDataPtr target = AllocateImage(source.width, source.height, source.GetPixelFormat(), ImageAllocPadding::PowerOfTwo);
    if (target) CopyImageRect(source, 0, 0, source.width, source.height, *target, 0, 0);
    return target;
}

void FlipRowsVertically(uint8_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || width <= 0 || height <= 1) return;
    const auto rowBytes = static_cast<size_t>(width) * 4;
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[rowBytes]);
    if (!temp) return;
    for (int32_t i = 0; i < height / 2; ++i) {
        uint8_t* a = pixels + rowBytes * static_cast<size_t>(i);
        uint8_t* b = pixels + rowBytes * static_cast<size_t>(height - 1 - i);
        std::memcpy(temp.get(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, temp.get(), rowBytes);
    }
}

void SwapRedBlue(ImageData& image) {
    if (image.GetPixelFormat() == PixelFormat::Gray || image.GetPixelFormat() == PixelFormat::GrayAlpha) return;
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* p = image.Row(y);
        for (int32_t x = 0; x < image.allocWidth; ++x, p += 4) std::swap(p[0], p[2]);
    }
}

uint32_t GetPixel(const ImageData& image, int32_t x, int32_t y) { return Load(image.Row(y) + int64_t{x} * 4); }

}  // namespace lorimo::image
