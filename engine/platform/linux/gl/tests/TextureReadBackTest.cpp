#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/TextureReadBack.h"

namespace lorimo::platform {
namespace {

class TextureReadBackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
    }
    static void TearDownTestSuite() { GetGLDevice().Shutdown(); }

    // A 2 x 2 BGRA texture: the bytes of each pixel are its index repeated.
    static std::unique_ptr<GPUTexture> Source(uint8_t base) {
        std::unique_ptr<GPUTexture> texture(GPUTexture::Create(GPUTextureFormat::BGRA8, 2, 2));
        std::vector<uint8_t> pixels(16);
        for (size_t i = 0; i < 16; ++i) pixels[i] = uint8_t(base + i / 4);
        texture->Upload(pixels.data());
        return texture;
    }
};

TEST_F(TextureReadBackTest, ReadsComeOutOldestFirstIntoRowsOfAnyWidth) {
    TextureReadBack readBack;
    ASSERT_TRUE(readBack.SetSize(2, 2));
    auto first = Source(10);
    auto second = Source(50);
    ASSERT_EQ(readBack.Enqueue(*first, 1), TextureReadBack::EnqueueResult::Queued);
    first->Upload(std::vector<uint8_t>(16, 0).data());  // drawn over at once: the read keeps the copy
    ASSERT_EQ(readBack.Enqueue(*second, 2), TextureReadBack::EnqueueResult::Queued);
    EXPECT_EQ(readBack.GetPendingCount(), 2u);

    ASSERT_TRUE(readBack.WaitFront(5'000'000'000));
    std::vector<uint8_t> padded(2 * 12, 0xEE);  // rows of 8 bytes in rows of 12
    int64_t tag = 0;
    ASSERT_TRUE(readBack.TakeFront(padded.data(), 12, &tag));
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(padded, (std::vector<uint8_t>{10, 10, 10, 10, 11, 11, 11, 11, 0xEE, 0xEE, 0xEE, 0xEE,
                                             12, 12, 12, 12, 13, 13, 13, 13, 0xEE, 0xEE, 0xEE, 0xEE}));

    ASSERT_TRUE(readBack.WaitFront(5'000'000'000));
    std::vector<uint8_t> narrow(16, 0);
    EXPECT_FALSE(readBack.TakeFront(narrow.data(), 4, &tag)) << "rows shorter than the picture's are refused";
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(narrow, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(readBack.GetPendingCount(), 0u) << "a refused read is dropped";
    EXPECT_FALSE(readBack.TakeFront(narrow.data(), 0, &tag));
}

TEST_F(TextureReadBackTest, ANewSizeDropsTheReadsUnderWay) {
    TextureReadBack readBack;
    auto source = Source(0);
    EXPECT_EQ(readBack.Enqueue(*source, 1), TextureReadBack::EnqueueResult::NoSize);
    EXPECT_FALSE(readBack.SetSize(0, 4));
    ASSERT_TRUE(readBack.SetSize(2, 2));
    readBack.Enqueue(*source, 1);
    ASSERT_TRUE(readBack.SetSize(4, 4));
    EXPECT_EQ(readBack.GetPendingCount(), 0u);
    ASSERT_EQ(readBack.Enqueue(*source, 2), TextureReadBack::EnqueueResult::Queued);
    std::vector<uint8_t> scaled(64, 0);
    ASSERT_TRUE(readBack.TakeFront(scaled.data(), 0, nullptr));
    EXPECT_EQ(scaled[0], 0) << "the top-left pixel of the scaled copy";
}

}  // namespace
}  // namespace lorimo::platform
