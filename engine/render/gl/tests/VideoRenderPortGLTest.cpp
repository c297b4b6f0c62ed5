// Frames of every storage kind written through a video render port into its image's texture on
// llvmpipe, read back from the texture.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/gl/RenderObjectsGL.h"
#include "engine/render/images/VideoImage.h"
#include "engine/runtime/PixelBuffer.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using Pixel = std::array<int, 4>;

class VideoRenderPortGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        InstallGLVideoFrameCopier();
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }

    static VideoFrameFormat Format(PixelFormat pixels, FrameStorage storage) {
        VideoFrameFormat f;
        f.pixelFormat = pixels;
        f.storage = storage;
        f.size = {2, 2};
        return f;
    }

    // The texture's pixels in the texture's own byte order.
    static std::vector<Pixel> Read(VideoImage& image) {
        auto* texture = dynamic_cast<GPUTextureGL*>(image.GetTexture());
        EXPECT_NE(texture, nullptr);
        if (!texture) return {};
        platform::GetGLDevice().CommitAndWait();
        std::vector<uint8_t> bytes(size_t(texture->GetWidth() * texture->GetHeight() * 4));
        EXPECT_TRUE(texture->ViewForPlatform()->Read(bytes.data()));
        std::vector<Pixel> out;
        for (size_t i = 0; i < bytes.size(); i += 4) out.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return out;
    }

    RenderSystem system;
};

bool Near(const Pixel& a, const Pixel& b, int tolerance) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Red, green on top; blue, white below.
constexpr uint8_t kQuadrants[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

TEST_F(VideoRenderPortGLTest, MemoryFramesAreUploadedWholeAndTheirAccessEnded) {
    VideoRenderPort port("memory video");
    port.OnFrameFormat(Format(PixelFormat::RGBA8, FrameStorage::Memory));
    IMediaFrame* frame = CreateMemoryBufferMediaFrame(sizeof kQuadrants, kQuadrants);
    port.OnVideoFrame(frame);
    ASSERT_NE(frame->Lock(), nullptr) << "the port ended its CPU access";
    frame->Unlock();
    frame->Release();
    const auto out = Read(*port.GetVideoImage());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(out[1], (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(out[2], (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(out[3], (Pixel{255, 255, 255, 255}));
}

TEST_F(VideoRenderPortGLTest, TextureFramesAreCopiedIntoTheImage) {
    VideoRenderPort port("texture video");
    port.OnFrameFormat(Format(PixelFormat::BGRA8, FrameStorage::Texture));
    ASSERT_EQ(port.GetVideoImage()->GetTexture()->GetFormat(), kTextureFormatBGRA8);
    ASSERT_TRUE(platform::GetGLDevice().EnsureCurrent());
    std::unique_ptr<platform::GPUTexture> source(
        platform::GPUTexture::Create(platform::GPUTextureFormat::BGRA8, 2, 2));
    ASSERT_NE(source, nullptr);
    source->Upload(kQuadrants);  // taken as B, G, R, A
    IMediaFrame* frame = CreateTextureMediaFrame(source.get());
    port.OnVideoFrame(frame);
    frame->Release();
    const auto out = Read(*port.GetVideoImage());
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], (Pixel{kQuadrants[i * 4], kQuadrants[i * 4 + 1], kQuadrants[i * 4 + 2], 255})) << i;
}

TEST_F(VideoRenderPortGLTest, YCbCrPixelBuffersAreConvertedAndTheTextureFollowsTheFormat) {
    VideoRenderPort port("camera video");
    port.OnFrameFormat(Format(PixelFormat::RGBA8, FrameStorage::PixelBuffer));
    platform::PixelBuffer* buffer = platform::PixelBuffer::Create(platform::kPixelFormat420BiplanarFull, 2, 2);
    ASSERT_NE(buffer, nullptr);
    buffer->SetMatrix(platform::YCbCrMatrix::ITU_R_601_4);
    std::memset(buffer->GetPlaneBytes(0), 76, 4);  // Y of a saturated red
    buffer->GetPlaneBytes(1)[0] = 85;              // Cb
    buffer->GetPlaneBytes(1)[1] = 255;             // Cr
    IMediaFrame* frame = CreatePixelBufferMediaFrame(buffer);
    buffer->Release();
    port.OnVideoFrame(frame);
    frame->Release();
    const auto out = Read(*port.GetVideoImage());
    ASSERT_EQ(out.size(), 4u);
    for (const Pixel& p : out) EXPECT_TRUE(Near(p, Pixel{255, 0, 1, 255}, 3)) << p[0] << " " << p[1] << " " << p[2];

    // A frame of another size after a format change: the texture follows the format.
    VideoFrameFormat larger = Format(PixelFormat::RGBA8, FrameStorage::PixelBuffer);
    larger.size = {4, 2};
    port.OnFrameFormat(larger);
    EXPECT_EQ(port.GetVideoImage()->GetTexture()->GetWidth(), 4);
}

}  // namespace
}  // namespace lorimo::render
