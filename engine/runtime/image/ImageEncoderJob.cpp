#include "engine/runtime/image/ImageEncoderJob.h"

#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"

namespace lorimo {

ImageEncoderJobResult ImageEncoderJob::Execute(ImageEncoderJob input) {
    ImageEncoderJobResult result;
    const image::ImageData* data = input.image.get();
    if (!data) return result;
    if (input.format == kFormatJPEG) {
        image::JPEG::EncodeResult r =
            image::JPEG::EncodeImage(data->width, data->height, data->stride, data->Pixels(), 95);
        result.failed = r.failed;
        result.bytes = std::move(r.bytes);
    } else if (input.format == kFormatPNG) {
        image::PNG::EncodeResult r = image::PNG::EncodeImage(data->width, data->height, data->stride, data->Pixels(),
                                                             data->GetPixelFormat(), input.option != 1);
        result.failed = r.failed;
        result.bytes = std::move(r.bytes);
    }
    return result;
}

}  // namespace lorimo
