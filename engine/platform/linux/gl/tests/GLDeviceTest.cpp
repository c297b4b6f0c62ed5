#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/runtime/PixelBuffer.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::platform {
namespace {

class GLDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
    }
    static void TearDownTestSuite() { GetGLDevice().Shutdown(); }
    GLDevice& device = GetGLDevice();
};

using Pixels = std::vector<uint8_t>;

Pixels ReadAll(const GPUTexture& texture) {
    Pixels out(size_t(texture.GetWidth()) * size_t(texture.GetHeight()) * size_t(BytesPerPixel(texture.GetFormat())));
    EXPECT_TRUE(texture.Read(out.data()));
    return out;
}

TEST_F(GLDeviceTest, InitBuildsEveryCopyProgramAndKeepsItsDevice) {
    EXPECT_TRUE(device.HasDevice());
    EXPECT_FALSE(device.IsDeviceLost());
    EXPECT_FALSE(device.GetDeviceName().empty());
    EXPECT_EQ(device.GetDeviceTraits().isIntel, device.GetDeviceName().find("Intel") != std::string::npos);
    for (int i = 0; i < int(CopyProgram::Count); ++i)
        EXPECT_NE(device.GetProgram(CopyProgram(i)), 0u) << CopyProgramLabel(CopyProgram(i));
    EXPECT_TRUE(device.Init(false)) << "a second Init keeps the device";

    EXPECT_EQ(device.GetSupportedSampleCount(1), 1);
    EXPECT_EQ(device.GetSupportedSampleCount(0), 0);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int32_t eight = device.GetSupportedSampleCount(8);
    EXPECT_LE(eight, std::max(1, int32_t(maxSamples)));
    EXPECT_EQ(eight & (eight - 1), 0) << "halving keeps a power of two";
}

TEST_F(GLDeviceTest, ReleasedDeviceIsLostUntilRestored) {
    device.ReleaseDevice();
    EXPECT_TRUE(device.IsDeviceLost());
    EXPECT_FALSE(device.HasDevice());
    EXPECT_EQ(device.GetEGLContext(), nullptr);
    EXPECT_FALSE(device.EnsureCurrent());
    EXPECT_TRUE(device.RestoreDevice());
    EXPECT_FALSE(device.IsDeviceLost());
    EXPECT_NE(device.GetEGLContext(), nullptr);
}

TEST_F(GLDeviceTest, UploadAndReadKeepTheTopRowFirst) {
    std::unique_ptr<GPUTexture> texture(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 3));
    ASSERT_NE(texture, nullptr);
    Pixels pixels(2 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    texture->Upload(pixels.data());
    EXPECT_EQ(ReadAll(*texture), pixels);

    // A copy that flips rows through the transform proves that a draw keeps the same order.
    std::unique_ptr<GPUTexture> flipped(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 3));
    std::unique_ptr<GPUTexture> bgra(GPUTexture::Create(GPUTextureFormat::BGRA8, 2, 3));
    device.CopyTexture(*bgra, *texture);  // different format: drawn, not blitted
    device.CopyTexture(*flipped, *bgra, {1, 0, 0}, {0, -1, 1});
    const Pixels out = ReadAll(*flipped);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(std::equal(out.begin() + row * 8, out.begin() + row * 8 + 8, pixels.begin() + (2 - row) * 8))
            << "row " << row;
}

TEST_F(GLDeviceTest, CopiesBetweenTexturesConvertByteOrderAndScale) {
    std::unique_ptr<GPUTexture> rgba(GPUTexture::Create(GPUTextureFormat::RGBA8, 4, 4));
    Pixels red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 200, red[i + 1] = 10, red[i + 2] = 20, red[i + 3] = 255;
    rgba->Upload(red.data());

    std::unique_ptr<GPUTexture> bgra(GPUTexture::Create(GPUTextureFormat::BGRA8, 4, 4));
    device.CopyTexture(*bgra, *rgba);
    Pixels out = ReadAll(*bgra);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{20, 10, 200, 255}));

    std::unique_ptr<GPUTexture> same(GPUTexture::Create(GPUTextureFormat::BGRA8, 4, 4));
    device.CopyTexture(*same, *bgra);  // equal format and size: a blit
    EXPECT_EQ(ReadAll(*same), out);

    std::unique_ptr<GPUTexture> small(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 2));
    device.CopyTexture(*small, *rgba);  // scaled with linear sampling over a uniform picture
    out = ReadAll(*small);
    EXPECT_EQ((std::array<uint8_t, 4>{out[12], out[13], out[14], out[15]}), (std::array<uint8_t, 4>{200, 10, 20, 255}));

    std::unique_ptr<GPUTexture> mask(GPUTexture::Create(GPUTextureFormat::R8, 4, 4));
    const Pixels before = ReadAll(*mask);
    {
        test::LogCapture log;
        device.CopyTexture(*mask, *rgba);
        EXPECT_TRUE(log.Contains("ERROR GLDevice::CopyTexture: unexpected pixel format"));
    }
    EXPECT_EQ(ReadAll(*mask), before);

    for (size_t i = 3; i < red.size(); i += 4) red[i] = uint8_t(i);  // distinct alphas
    rgba->Upload(red.data());
    device.CopyAlphaToR8(*mask, *rgba);
    out = ReadAll(*mask);
    for (size_t p = 0; p < 16; ++p) EXPECT_EQ(out[p], red[p * 4 + 3]) << p;
}

// ---- YCbCr conversion ----

struct YCC {
    int y, cb, cr;
};

struct Layout {
    uint32_t format;
    bool fullRange;
};

void Fill(PixelBuffer& buffer, const YCC quadrant[4]) {
    const int w = buffer.GetWidth(), h = buffer.GetHeight();
    auto at = [&](int x, int y) -> const YCC& { return quadrant[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]; };
    const uint32_t format = buffer.GetFormat();
    if (format == kPixelFormat422PackedUYVY || format == kPixelFormat422PackedYUYV ||
        format == kPixelFormat422PackedYUYVFull) {
        const auto* plane = buffer.GetPlane(0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                const YCC& c = at(x, y);
                uint8_t* e = buffer.GetPlaneBytes(0) + y * plane->stride + x * 2;
                const uint8_t uyvy[4] = {uint8_t(c.cb), uint8_t(c.y), uint8_t(c.cr), uint8_t(c.y)};
                const uint8_t yuyv[4] = {uint8_t(c.y), uint8_t(c.cb), uint8_t(c.y), uint8_t(c.cr)};
                std::memcpy(e, format == kPixelFormat422PackedUYVY ? uyvy : yuyv, 4);
            }
        return;
    }
    const auto* luma = buffer.GetPlane(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) buffer.GetPlaneBytes(0)[y * luma->stride + x] = uint8_t(at(x, y).y);
    const auto* chroma = buffer.GetPlane(1);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const YCC& c = at(x * 2, y * 2);
            if (buffer.GetPlaneCount() == 2) {
                buffer.GetPlaneBytes(1)[y * chroma->stride + x * 2] = uint8_t(c.cb);
                buffer.GetPlaneBytes(1)[y * chroma->stride + x * 2 + 1] = uint8_t(c.cr);
            } else {
                buffer.GetPlaneBytes(1)[y * chroma->stride + x] = uint8_t(c.cb);
                buffer.GetPlaneBytes(2)[y * chroma->stride + x] = uint8_t(c.cr);
            }
        }
}

// The reference rows (R, G, B as weights of Y, Cb, Cr after the range's offsets).
std::array<int, 3> Expected(const YCC& c, bool fullRange, bool bt601) {
    static const double full601[3][3] = {{1, 0, 1.402}, {1, -0.34414, -0.71414}, {1, 1.772, 0}};
    static const double full709[3][3] = {{1, 0, 1.5748}, {1, -0.18732, -0.46812}, {1, 1.8556, 0}};
    static const double video601[3][3] = {{1.1643, 0, 1.5958}, {1.1643, -0.39173, -0.8129}, {1.1643, 2.017, 0}};
    static const double video709[3][3] = {{1.1643, 0, 1.793}, {1.1643, -0.213, -0.533}, {1.1643, 2.112, 0}};
    const auto& m = fullRange ? (bt601 ? full601 : full709) : (bt601 ? video601 : video709);
    const double v[3] = {c.y / 255.0 - (fullRange ? 0 : 0.0625), c.cb / 255.0 - 0.5, c.cr / 255.0 - 0.5};
    std::array<int, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const double x = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
        rgb[size_t(i)] = int(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
    }
    return rgb;
}

TEST_F(GLDeviceTest, EveryYCbCrLayoutRangeAndMatrixConvertsToTheReferenceColours) {
    const Layout layouts[] = {
        {kPixelFormat420BiplanarVideo, false}, {kPixelFormat420BiplanarFull, true},
        {kPixelFormat420PlanarVideo, false},   {kPixelFormat420PlanarFull, true},
        {kPixelFormat422PackedUYVY, false},    {kPixelFormat422PackedYUYV, false},
        {kPixelFormat422PackedYUYVFull, true},
    };
    // Four quadrants, so that a flipped or mirrored result cannot pass.
    const YCC quadrant[4] = {{100, 90, 200}, {130, 170, 80}, {90, 190, 170}, {160, 60, 100}};
    const YCbCrMatrix matrices[] = {YCbCrMatrix::ITU_R_601_4, YCbCrMatrix::ITU_R_709_2, YCbCrMatrix::Unspecified};
    const GPUTextureFormat targets[] = {GPUTextureFormat::RGBA8, GPUTextureFormat::BGRA8};
    constexpr int kW = 8, kH = 4;
    const int corners[4][2] = {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}};

    for (const Layout& layout : layouts) {
        for (YCbCrMatrix matrix : matrices) {
            PixelBuffer* buffer = PixelBuffer::Create(layout.format, kW, kH);
            ASSERT_NE(buffer, nullptr);
            buffer->SetMatrix(matrix);
            Fill(*buffer, quadrant);
            for (GPUTextureFormat target : targets) {
                std::unique_ptr<GPUTexture> dst(GPUTexture::Create(target, kW, kH));
                ASSERT_TRUE(device.CopyPixelBuffer(*dst, *buffer));
                const Pixels out = ReadAll(*dst);
                for (int q = 0; q < 4; ++q) {
                    const auto want = Expected(quadrant[q], layout.fullRange, matrix == YCbCrMatrix::ITU_R_601_4);
                    const uint8_t* p = &out[size_t((corners[q][1] * kW + corners[q][0]) * 4)];
                    const int got[3] = {target == GPUTextureFormat::RGBA8 ? p[0] : p[2], p[1],
                                        target == GPUTextureFormat::RGBA8 ? p[2] : p[0]};
                    for (int ch = 0; ch < 3; ++ch)
                        EXPECT_NEAR(got[ch], want[size_t(ch)], 2)
                            << "format " << std::string{char(layout.format >> 24), char(layout.format >> 16),
                                                        char(layout.format >> 8), char(layout.format)}
                            << " matrix " << int(matrix) << " target " << int(target) << " quadrant " << q
                            << " channel " << ch;
                    EXPECT_EQ(p[3], 255);
                }
            }
            buffer->Release();
        }
    }
}

TEST_F(GLDeviceTest, RGBBuffersCopyDownloadAndStayAliveUntilDrawn) {
    PixelBuffer* bgra = PixelBuffer::Create(kPixelFormatBGRA, 2, 2);
    const uint8_t pixel[4] = {1, 2, 3, 255};  // B, G, R, A
    for (int i = 0; i < 4; ++i) std::memcpy(bgra->GetPlaneBytes(0) + i * 4, pixel, 4);
    std::unique_ptr<GPUTexture> rgba(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 2));
    ASSERT_TRUE(device.CopyPixelBuffer(*rgba, *bgra));
    const Pixels out = ReadAll(*rgba);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{3, 2, 1, 255}));

    // Synchronous download: scaled and converted to BGRA bytes.
    GPUTextureBox box;
    Pixels bytes(4 * 4 * 4);
    ASSERT_TRUE(DownloadPixelBufferBGRA(box, *bgra, 4, 4, bytes.data()));
    EXPECT_EQ((std::array<uint8_t, 4>{bytes[60], bytes[61], bytes[62], bytes[63]}), (std::array<uint8_t, 4>{1, 2, 3, 255}));

    // The buffer drawn through the convenience stays alive until the GPU is done.
    EXPECT_TRUE(DrawPixelBufferToTexture(*rgba, kIdentityRow0, kIdentityRow1, bgra));
    EXPECT_EQ(bgra->RetainCount(), 2);
    device.CommitAndWait();
    EXPECT_EQ(bgra->RetainCount(), 1);
    bgra->Release();

    GPUTexturePair pair;
    const uint8_t in[4] = {10, 20, 30, 40};
    uint8_t resampled[3 * 2 * 4];
    ASSERT_TRUE(ResampleRGBAToBGRA(pair, resampled, 3, 2, in, 1, 1));
    EXPECT_EQ((std::array<uint8_t, 4>{resampled[20], resampled[21], resampled[22], resampled[23]}),
              (std::array<uint8_t, 4>{30, 20, 10, 40}));
}

TEST_F(GLDeviceTest, AWrappedTextureNameIsDrawnIntoAndOutlivesItsView) {
    std::unique_ptr<GPUTexture> owner(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 2));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(GPUTexture::Wrap(GPUTextureFormat::RGBA8, 2, 2, 0), nullptr);
    {
        std::unique_ptr<GPUTexture> view = GPUTexture::Wrap(GPUTextureFormat::RGBA8, 2, 2, owner->GetName());
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->OwnsName());
        const Pixels red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        std::unique_ptr<GPUTexture> source(GPUTexture::Create(GPUTextureFormat::RGBA8, 2, 2));
        source->Upload(red.data());
        device.CopyTexture(*view, *source);
        EXPECT_EQ(ReadAll(*view), red);
    }
    EXPECT_TRUE(glIsTexture(owner->GetName())) << "deleting the view leaves the owner's texture";
    EXPECT_EQ(ReadAll(*owner)[0], 255);
}

TEST_F(GLDeviceTest, CompletionHandlersRunAfterTheirBatch) {
    int ran = 0;
    device.AddCompletedHandler([&] { ++ran; });
    EXPECT_EQ(device.PollCompletions(), 0) << "nothing committed yet";
    device.CommitAndSchedule();
    GPUFence fence = GPUFence::Insert();
    EXPECT_TRUE(fence.Wait(5'000'000'000ull));
    int finished = 0;
    for (int i = 0; i < 100 && ran == 0; ++i) finished += device.PollCompletions();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(finished, 1);
}

// A fence that was never made (or was moved away) fences nothing: a wait on it is a failure the
// caller sees, not a success.
TEST_F(GLDeviceTest, AWaitOnNoFenceFails) {
    test::LogCapture log;
    GPUFence none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Wait(0));
    EXPECT_FALSE(none.Wait(1'000'000ull));
    GPUFence made = GPUFence::Insert();
    ASSERT_TRUE(made.IsValid());
    GPUFence taken = std::move(made);
    EXPECT_FALSE(made.Wait(0));  // NOLINT(bugprone-use-after-move): what is left behind is empty
    EXPECT_TRUE(taken.Wait(5'000'000'000ull));
    EXPECT_EQ(log.Count("ERROR GPUFence::Wait: there is no fence to wait on"), 3u);
}

TEST_F(GLDeviceTest, AFenceThatCannotBeWaitedOnHasNotPassed) {
    int ran = 0;
    device.AddCompletedHandler([&] { ++ran; });
    device.CommitAndSchedule();
    GPUFence fence = GPUFence::Insert();
    glFinish();
    device.ReleaseDevice();
    {
        test::LogCapture log;
        EXPECT_FALSE(fence.Wait(0));
        EXPECT_FALSE(fence.HasPassed());
        EXPECT_TRUE(log.Contains("GPUFence::Wait: no current OpenGL context"));
        // The batch is kept for the device's return, not run as if finished.
        EXPECT_EQ(device.PollCompletions(), 0);
        EXPECT_EQ(ran, 0);
    }
    ASSERT_TRUE(device.RestoreDevice());
    EXPECT_TRUE(fence.Wait(5'000'000'000ull));
    EXPECT_EQ(device.PollCompletions(), 1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace lorimo::platform
