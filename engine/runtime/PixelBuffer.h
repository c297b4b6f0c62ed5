#pragma once
// A reference-counted picture in CPU memory, in one of the camera and movie layouts (RGB, or
// YCbCr 4:2:0 planar / biplanar, or 4:2:2 packed). It is what camera capture and movie decoding
// hand to the graphics device for conversion, in the role that pixel buffers have elsewhere.
// The planes lie one after the other in one block; each row of a plane is `stride` bytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorimo::platform {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// Pixel layouts, named by their four-character codes.
enum PixelBufferFormat : uint32_t {
    kPixelFormatBGRA = MakeFourCC('B', 'G', 'R', 'A'),
    kPixelFormatRGBA = MakeFourCC('R', 'G', 'B', 'A'),
    kPixelFormat420BiplanarVideo = MakeFourCC('4', '2', '0', 'v'),  // Y plane, then interleaved CbCr
    kPixelFormat420BiplanarFull = MakeFourCC('4', '2', '0', 'f'),
    kPixelFormat420PlanarVideo = MakeFourCC('y', '4', '2', '0'),  // Y, Cb, Cr planes
    kPixelFormat420PlanarFull = MakeFourCC('f', '4', '2', '0'),
    kPixelFormat422PackedUYVY = MakeFourCC('2', 'v', 'u', 'y'),  // Cb Y0 Cr Y1, video range
    kPixelFormat422PackedYUYV = MakeFourCC('y', 'u', 'v', 's'),  // Y0 Cb Y1 Cr, video range
    kPixelFormat422PackedYUYVFull = MakeFourCC('y', 'u', 'v', 'f'),
};

// The YCbCr matrix the producer tagged the picture with.
enum class YCbCrMatrix : int32_t { Unspecified = 0, ITU_R_601_4 = 1, ITU_R_709_2 = 2 };

class PixelBuffer {
public:
    struct Plane {
        int32_t width = 0;   // in the plane's own elements (a CbCr pair counts once)
        int32_t height = 0;
        int32_t bytesPerElement = 0;
        int32_t stride = 0;  // bytes per row
        size_t offset = 0;   // from the start of the block
    };

    // A new buffer with one reference and zeroed bytes; null for an unknown format, a size that is
    // not positive, or an odd width or height where the layout subsamples chroma.
    static PixelBuffer* Create(uint32_t format, int32_t width, int32_t height);

    void Retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t RetainCount() const { return refs_.load(std::memory_order_relaxed); }

    uint32_t GetFormat() const { return format_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    bool IsPlanar() const { return planes_.size() > 1; }
    int32_t GetPlaneCount() const { return int32_t(planes_.size()); }
    const Plane* GetPlane(int32_t index) const;
    uint8_t* GetPlaneBytes(int32_t index);
    const uint8_t* GetPlaneBytes(int32_t index) const;

    YCbCrMatrix GetMatrix() const { return matrix_; }
    void SetMatrix(YCbCrMatrix matrix) { matrix_ = matrix; }

private:
    PixelBuffer() = default;
    ~PixelBuffer() = default;

    std::atomic<int32_t> refs_{1};
    uint32_t format_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    YCbCrMatrix matrix_ = YCbCrMatrix::Unspecified;
    std::vector<Plane> planes_;
    std::vector<uint8_t> bytes_;
};

}  // namespace lorimo::platform
