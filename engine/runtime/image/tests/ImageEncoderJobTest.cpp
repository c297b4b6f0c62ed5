#include "engine/runtime/image/ImageEncoderJob.h"

#include <gtest/gtest.h>

#include "engine/image/PNG.h"

namespace lorimo {
namespace {

image::ImageDataPtr Gradient(int32_t w, int32_t h) {
    image::ImageDataPtr img = image::AllocateImage(w, h, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = img->Row(y) + 4 * x;
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 60);
            p[2] = 128;
            p[3] = 255;
        }
    }
    return img;
}

TEST(ImageEncoderJob, EncodesPngAndJpegAndRefusesOtherFormats) {
    for (int32_t option : {0, 1}) {
        ImageEncoderJobResult png = ImageEncoderJob::Execute(ImageEncoderJob{Gradient(5, 3), 2, option});
        ASSERT_FALSE(png.failed);
        image::ImageFile decoded;
        ASSERT_TRUE(image::PNG::LoadImage(png.bytes.data(), static_cast<int64_t>(png.bytes.size()),
                                          image::ImageAllocPadding::None, decoded));
        EXPECT_EQ(decoded.data->width, 5);
        EXPECT_EQ(decoded.data->height, 3);
        EXPECT_EQ(decoded.data->Row(2)[1], 120);  // green of the last row survives the round trip
    }

    ImageEncoderJobResult jpeg = ImageEncoderJob::Execute(ImageEncoderJob{Gradient(16, 16), 1, 0});
    ASSERT_FALSE(jpeg.failed);
    ASSERT_GE(jpeg.bytes.size(), 4u);
    EXPECT_EQ(jpeg.bytes[0], 0xFF);
    EXPECT_EQ(jpeg.bytes[1], 0xD8);

    for (int32_t format : {0, 3}) {
        ImageEncoderJobResult none = ImageEncoderJob::Execute(ImageEncoderJob{Gradient(2, 2), format, 0});
        EXPECT_TRUE(none.failed);
        EXPECT_TRUE(none.bytes.empty());
    }
    EXPECT_TRUE(ImageEncoderJob::Execute(ImageEncoderJob{nullptr, 2, 0}).failed);

    ImageEncoderJobResult delivered;
    auto job = MakeJob(ImageEncoderJob{Gradient(2, 2), 2, 0},
                       [&](int32_t, ImageEncoderJobResult r) { delivered = std::move(r); });
    EXPECT_STREQ(job->GetName(), "ImageEncoderJob");
    job->Execute();
    job->Complete();
    EXPECT_FALSE(delivered.failed);
    EXPECT_FALSE(delivered.bytes.empty());
}

}  // namespace
}  // namespace lorimo
