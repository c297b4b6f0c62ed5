#pragma once
// JPEG decoding (with the EXIF orientation) and encoding over libjpeg-turbo, and the orientation
// matrices that show photos upright.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"
#include "engine/image/ImageLoaderCallbacks.h"

namespace lorimo {
class Path;
class Stream;
}  // namespace lorimo

namespace lorimo::image {

// 2 × 2 matrix, first row then second row.
using OrientationMatrix = std::array<int32_t, 4>;
OrientationMatrix OrientationTransform(Orientation orientation);
OrientationMatrix InverseOrientationTransform(Orientation orientation);

namespace JPEG {

constexpr int64_t kInfoBufferLimit = 1024;
constexpr int64_t kDecodeBufferLimit = 65536;

struct DecodeState;

// One decode over a reader. Memory-backed readers are decoded in place from their current
// position (the reader does not move); others are read through a buffer of
// max(1, min(remaining size, bufferLimit)) bytes.
class Reader {
public:
    Reader(ByteReader& input, int64_t bufferLimit);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool GetImageInfo(ImageFileInfo& info);
    bool Read(ImageLoaderCallbacks& callbacks);
    bool LoadImage(ImageFile& file, ImageAllocPadding padding);

private:
    std::unique_ptr<DecodeState> state_;
};

// Looks for the first APP1 "Exif" block among the bytes of the markers and returns the
// orientation it carries (1 to 8), or the given value when it has none.
Orientation ReadExifOrientation(const uint8_t* marker, int64_t length, Orientation current);

struct EncodeResult {
    bool failed = true;
    std::vector<uint8_t> bytes;
};
// Encodes RGB (alpha dropped) at the given quality.
EncodeResult EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels, int quality);
// Encodes, then writes the file through the file system; false unless every byte landed.
bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                    int quality);

}  // namespace JPEG
}  // namespace lorimo::image
