#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderTypes.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/VideoImage.h"

namespace lorimo::render {
namespace {

VideoFrameFormat Format(int32_t width, int32_t height, PixelFormat pixels, FrameStorage storage) {
    VideoFrameFormat f;
    f.pixelFormat = pixels;
    f.storage = storage;
    f.size = {width, height};
    return f;
}

class VideoImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(system.InitHeadless(nullptr)); }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }
    RenderSystem system;
};

TEST_F(VideoImageTest, ThePortCreatesItsImageOnTheFirstFormatAndResizesItOnLaterOnes) {
    const size_t before = system.GetImageResources()->GetResourceCount();
    {
        VideoRenderPort port("movie");
        EXPECT_EQ(port.GetVideoImage(), nullptr);
        IMediaFrame* frame = CreateMemoryBufferMediaFrame(16);
        port.OnVideoFrame(frame);  // no format yet: nothing happens
        EXPECT_EQ(port.GetVideoImage(), nullptr);

        port.OnFrameFormat(Format(1280, 720, PixelFormat::BGRA8, FrameStorage::Memory));
        EXPECT_EQ(port.GetFormat()->type, MediaType::Video);
        VideoImage* image = port.GetVideoImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetKind(), ImageResourceKind::Video);
        EXPECT_TRUE(image->IsReady());
        EXPECT_EQ(image->GetSize(), (TSize<int>{1280, 720}));
        ASSERT_NE(image->GetTexture(), nullptr);
        EXPECT_EQ(image->GetTexture()->GetFormat(), kTextureFormatBGRA8);
        EXPECT_EQ(system.GetRenderImageCache()->FindImage("movie"), image->GetRenderImage());

        port.OnFrameFormat(Format(640, 480, PixelFormat::RGBA8, FrameStorage::Memory));
        EXPECT_EQ(port.GetVideoImage(), image) << "the same image, resized";
        EXPECT_EQ(image->GetSize(), (TSize<int>{640, 480}));
        EXPECT_EQ(image->GetTexture()->GetFormat(), kTextureFormatRGBA8);
        EXPECT_EQ(image->GetTexture()->GetWidth(), 640);

        // The null backend's textures have no native handle: frames are dropped, not written.
        port.OnVideoFrame(frame);
        frame->Release();
        EXPECT_EQ(system.GetImageResources()->GetResourceCount(), before + 1);
    }
    EXPECT_EQ(system.GetImageResources()->GetResourceCount(), before) << "the port released its image";
    EXPECT_EQ(system.GetRenderImageCache()->FindImage("movie"), nullptr);
}

TEST_F(VideoImageTest, ATakenNameFailsAndOnlyStoresItsSize) {
    ASSERT_NE(system.GetRenderImageCache()->CreateImage("taken", false, false), nullptr);
    ImageResourceManager& manager = *system.GetImageResources();
    UniqueImageResource owned(manager.CreateVideoImage("taken", 32, 16, kTextureFormatRGBA8, true),
                              ImageResourceDeleter{&manager});
    auto* image = static_cast<VideoImage*>(owned.get());
    EXPECT_TRUE(image->HasFailed());
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetNativeTexture(), nullptr);
    EXPECT_EQ(image->GetRenderImage(), nullptr);
    image->Resize(8, 4, kTextureFormatBGRA8);
    EXPECT_EQ(image->GetSize(), (TSize<int>{8, 4}));
    const uint8_t pixels[8 * 4 * 4] = {};
    image->UploadPixels(pixels);  // no render image: nothing to write
    system.SuspendGraphics();
    system.ResumeGraphics();
    EXPECT_EQ(image->GetTexture(), nullptr);
    owned.reset();
    EXPECT_NE(system.GetRenderImageCache()->FindImage("taken"), nullptr) << "the other owner's image stays";
}

TEST_F(VideoImageTest, TheTextureComesBackAfterSuspendWithTheSameSizeAndFormat) {
    VideoRenderPort port("camera");
    port.OnFrameFormat(Format(320, 240, PixelFormat::BGRA8, FrameStorage::PixelBuffer));
    VideoImage* image = port.GetVideoImage();
    ASSERT_NE(image, nullptr);
    system.SuspendGraphics();
    system.ResumeGraphics();
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetSize(), (TSize<int>{320, 240}));
    EXPECT_EQ(image->GetTexture()->GetWidth(), 320);
    EXPECT_EQ(image->GetTexture()->GetFormat(), kTextureFormatBGRA8);
}

}  // namespace
}  // namespace lorimo::render
