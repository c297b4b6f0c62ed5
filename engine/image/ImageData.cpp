#include "engine/image/ImageData.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <ostream>

namespace lorimo::image {
namespace {

constexpr int64_t kDefaultMaxImageBytes = int64_t{1} << 30;
std::atomic<int64_t> gMaxImageBytes{kDefaultMaxImageBytes};

}  // namespace

const char* ToName(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::TGA: return "TGA";
        case ImageFileFormat::JPEG: return "JPEG";
        case ImageFileFormat::PNG: return "PNG";
        case ImageFileFormat::GIF: return "GIF";
    }
    return "?";
}

const char* ToName(Orientation orientation) {
    static const char* const kNames[] = {"None",     "Normal",           "NormalMirrored",
                                         "Rotate180", "Rotate180Mirrored", "Rotate90Mirrored",
                                         "Rotate90", "Rotate270Mirrored", "Rotate270"};
    const auto v = static_cast<int32_t>(orientation);
    return v >= 0 && v <= 8 ? kNames[v] : "?";
}

std::ostream& operator<<(std::ostream& os, ImageFileFormat format) { return os << ToName(format); }
std::ostream& operator<<(std::ostream& os, Orientation orientation) { return os << ToName(orientation); }
std::string ToFormatText(ImageFileFormat format) { return ToName(format); }
std::string ToFormatText(Orientation orientation) { return ToName(orientation); }

int64_t GetMaxImageBytes() { return gMaxImageBytes.load(std::memory_order_relaxed); }

void SetMaxImageBytes(int64_t bytes) {
    if (bytes < static_cast<int64_t>(sizeof(ImageData))) bytes = sizeof(ImageData);
    if (bytes > INT32_MAX) bytes = INT32_MAX;
    gMaxImageBytes.store(bytes, std::memory_order_relaxed);
}

int64_t PaddedExtent(int64_t extent, ImageAllocPadding padding) {
    if (extent < 0 || extent > INT32_MAX) return -1;
    switch (padding) {
        case ImageAllocPadding::None: return extent;
        case ImageAllocPadding::Even: return (extent + 1) & ~int64_t{1};
        case ImageAllocPadding::PowerOfTwo: {
            int64_t p = 2;
            while (p < extent) p <<= 1;
            return p;
        }
    }
    return -1;
}

int64_t ImageBlockSize(int64_t width, int64_t height, ImageAllocPadding padding) {
    const int64_t w = PaddedExtent(width, padding);
    const int64_t h = PaddedExtent(height, padding);
    if (w < 0 || h < 0) return -1;
    const int64_t limit = GetMaxImageBytes();
    // Each factor is at most 2^32, so test the row before multiplying by the height.
    const int64_t stride = w * 4;
    if (stride > limit) return -1;
    if (h != 0 && stride > (limit - static_cast<int64_t>(sizeof(ImageData))) / h) return -1;
    return stride * h + static_cast<int64_t>(sizeof(ImageData));
}

ImageDataPtr AllocateImageBuffer(int64_t bytes) {
    if (bytes < 0 || bytes > GetMaxImageBytes()) return nullptr;
    auto* raw = new (std::nothrow) uint8_t[static_cast<size_t>(bytes < 1 ? 1 : bytes)];
    return ImageDataPtr(reinterpret_cast<ImageData*>(raw));
}

ImageDataPtr AllocateImage(int32_t width, int32_t height, PixelFormat format, ImageAllocPadding padding) {
    const int64_t size = ImageBlockSize(width, height, padding);
    if (size < 0) return nullptr;
    ImageDataPtr image = AllocateImageBuffer(size);
    if (!image) return nullptr;
    image->pixelFormat = static_cast<int32_t>(format);
    image->width = width;
    image->height = height;
    image->allocWidth = static_cast<int32_t>(PaddedExtent(width, padding));
    image->allocHeight = static_cast<int32_t>(PaddedExtent(height, padding));
    image->stride = image->allocWidth * 4;
    return image;
}

int32_t ImageDataSize(const ImageData& image) {
    return static_cast<int32_t>(static_cast<int64_t>(image.stride) * image.allocHeight +
                                static_cast<int64_t>(sizeof(ImageData)));
}

int32_t ImageDataSize(int32_t width, int32_t height, ImageAllocPadding padding) {
    return static_cast<int32_t>(ImageBlockSize(width, height, padding));
}

ImageDataPtr CloneImage(const ImageData& source) {
    ImageDataPtr copy = AllocateImage(source.allocWidth, source.allocHeight, source.GetPixelFormat(),
                                      ImageAllocPadding::None);
    if (!copy) return nullptr;
    copy->width = source.width;
    copy->height = source.height;
    std::memcpy(copy->Pixels(), source.Pixels(),
                static_cast<size_t>(source.allocHeight) * static_cast<size_t>(source.stride));
    return copy;
}

}  // namespace lorimo::image
