#include "engine/image/ImageWriter.h"

#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/TGA.h"
#include "foundation/Log.h"
#include "foundation/Path.h"

namespace lorimo::image {

bool WriteImage(int32_t stride, const uint8_t* pixels, PixelFormat format, int32_t width, int32_t height,
                const Path& path, ImageFileFormat fileFormat, int32_t compression) {
    switch (fileFormat) {
        case ImageFileFormat::TGA: return TGA::WriteImageFile(path, width, height, stride, pixels);
        case ImageFileFormat::JPEG: return JPEG::WriteImageFile(path, width, height, stride, pixels, 95);
        case ImageFileFormat::PNG:
            return PNG::WriteImageFile(path, width, height, stride, pixels, format, compression != 1);
        case ImageFileFormat::GIF:
            LogFormat(LOG_ERROR, "image::WriteImage: GIF format is not supported (%s)", path.GetString());
            return false;
    }
    return false;
}

bool WriteImage(const ImageData& image, const Path& path, ImageFileFormat fileFormat, int32_t compression) {
    return WriteImage(image.stride, image.Pixels(), image.GetPixelFormat(), image.width, image.height, path, fileFormat,
                      compression);
}

bool WriteImage(const ImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const Path& path,
                ImageFileFormat fileFormat, int32_t compression) {
    return WriteImage(image.stride, image.Row(y) + int64_t{x} * 4, image.GetPixelFormat(), width, height, path,
                      fileFormat, compression);
}

}  // namespace lorimo::image
