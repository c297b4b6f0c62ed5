#include "engine/runtime/PixelBuffer.h"

#include <limits>

namespace lorimo::platform {

PixelBuffer* PixelBuffer::Create(uint32_t format, int32_t width, int32_t height) {
    // Larger pictures than any camera or movie gives are refused before any size arithmetic.
    constexpr int32_t kMaxSide = 1 << 15;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    std::vector<Plane> planes;
    auto add = [&](int32_t w, int32_t h, int32_t bpe) { planes.push_back(Plane{w, h, bpe, w * bpe, 0}); };
    const bool evenSize = width % 2 == 0 && height % 2 == 0;
    switch (format) {
        case kPixelFormatBGRA:
        case kPixelFormatRGBA:
            add(width, height, 4);
            break;
        case kPixelFormat420BiplanarVideo:
        case kPixelFormat420BiplanarFull:
            if (!evenSize) return nullptr;
            add(width, height, 1);
            add(width / 2, height / 2, 2);
            break;
        case kPixelFormat420PlanarVideo:
        case kPixelFormat420PlanarFull:
            if (!evenSize) return nullptr;
            add(width, height, 1);
            add(width / 2, height / 2, 1);
            add(width / 2, height / 2, 1);
            break;
        case kPixelFormat422PackedUYVY:
        case kPixelFormat422PackedYUYV:
        case kPixelFormat422PackedYUYVFull:
            if (width % 2 != 0) return nullptr;
            add(width / 2, height, 4);  // one element holds two pixels
            break;
        default:
            return nullptr;
    }
    uint64_t total = 0;
    for (Plane& plane : planes) {
        plane.offset = size_t(total);
        total += uint64_t(plane.stride) * uint64_t(plane.height);
    }
    if (total > uint64_t(std::numeric_limits<int32_t>::max())) return nullptr;

    auto* buffer = new PixelBuffer();
    buffer->format_ = format;
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->planes_ = std::move(planes);
    buffer->bytes_.assign(size_t(total), 0);
    return buffer;
}

const PixelBuffer::Plane* PixelBuffer::GetPlane(int32_t index) const {
    if (index < 0 || index >= int32_t(planes_.size())) return nullptr;
    return &planes_[size_t(index)];
}

uint8_t* PixelBuffer::GetPlaneBytes(int32_t index) {
    const Plane* plane = GetPlane(index);
    return plane ? bytes_.data() + plane->offset : nullptr;
}

const uint8_t* PixelBuffer::GetPlaneBytes(int32_t index) const {
    const Plane* plane = GetPlane(index);
    return plane ? bytes_.data() + plane->offset : nullptr;
}

}  // namespace lorimo::platform
