#pragma once
// Encodes an image into PNG or JPEG bytes on a job worker.

#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/runtime/Job.h"

namespace lorimo {

struct ImageEncoderJobResult {
    bool failed = true;  // a result that was never produced is not a success
    std::vector<uint8_t> bytes;
};

struct ImageEncoderJob {
    using Result = ImageEncoderJobResult;
    static constexpr const char* kName = "ImageEncoderJob";
    static constexpr int32_t kFormatJPEG = 1;
    static constexpr int32_t kFormatPNG = 2;

    image::ImageDataPtr image;
    int32_t format = kFormatPNG;  // 1 JPEG (quality 95), 2 PNG, anything else: no encoding
    int32_t option = 0;           // PNG: 1 asks for the thorough (not fast) encoder set-up

    static ImageEncoderJobResult Execute(ImageEncoderJob input);
};

}  // namespace lorimo
