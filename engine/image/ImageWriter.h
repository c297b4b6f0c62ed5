#pragma once
// Writing an image to a file in one of the writable formats (PNG, JPEG, TGA).

#include <cstdint>

#include "engine/image/ImageData.h"

namespace lorimo {
class Path;
}

namespace lorimo::image {

// compression 1 selects full PNG compression (row filtering, zlib level 6), any other value the
// fast setting (no filtering, level 3). JPEG is written at quality 95; GIF is refused.
bool WriteImage(int32_t stride, const uint8_t* pixels, PixelFormat format, int32_t width, int32_t height,
                const Path& path, ImageFileFormat fileFormat, int32_t compression);
bool WriteImage(const ImageData& image, const Path& path, ImageFileFormat fileFormat, int32_t compression);
// The part of the image at (x, y) of that size.
bool WriteImage(const ImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const Path& path,
                ImageFileFormat fileFormat, int32_t compression);

}  // namespace lorimo::image
