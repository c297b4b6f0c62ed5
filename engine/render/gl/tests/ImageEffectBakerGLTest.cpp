#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/TileGrid.h"
#include "engine/image/testing/VIGWriter.h"
#include "engine/render/gl/tests/GLTestSupport.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/VIGCompositing.h"
#include "engine/render/images/VIGImage.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "engine/render/models/ImageEffectBaker.h"
#include "engine/render/testing/GIFTestSupport.h"
#include "engine/render/testing/PixelCompare.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

std::string Text(const RGBA& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

using test::QuietProvider;

// Bakes on Mesa's llvmpipe: the PNG bytes are written to a file and decoded again.
class ImageEffectBakerGLTest : public testing::GLRenderSystemTest {
protected:
    void SetUp() override {
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        GLRenderSystemTest::SetUp();
    }
    void TearDown() override {
        GLRenderSystemTest::TearDown();
        GetJobSystem()->Stop();
    }

    // Frames as the engine runs them (captures inside), with jobs delivered between them.
    bool FrameUntil(const std::function<bool()>& done, int rounds = 0) {
        // Without a count of rounds: until `done`, the time-out only ending a wait for something that
        // never comes. With one: that many rounds (for what must not happen).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; rounds > 0 ? i < rounds : std::chrono::steady_clock::now() < giveUp; ++i) {
            if (done()) return true;
            system.ProcessCaptures();
            system.EndFrame();
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            system.BeginFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    Path WritePicture(const std::string& name, int32_t width, int32_t height,
                      const std::function<RGBA(int32_t, int32_t)>& pixel) {
        image::ImageDataPtr data =
            image::AllocateImage(width, height, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const RGBA c = pixel(x, y);
                for (size_t i = 0; i < 4; ++i) data->Row(y)[x * 4 + int32_t(i)] = uint8_t(c[i]);
            }
        const Path path(PathLocation::NONE, dir / name);
        EXPECT_TRUE(image::WriteImage(*data, path, image::ImageFileFormat::PNG, 0));
        return path;
    }

    // The baked PNG, decoded from a file.
    image::ImageDataPtr Bake(ImageResource* resource, std::optional<int32_t> maxSize,
                             const std::vector<ImageEffect>& effects = {}) {
        bool called = false;
        std::vector<uint8_t> bytes;
        system.AddImageEffectTask(resource, effects.data(), int32_t(effects.size()), maxSize,
                                  [&](std::vector<uint8_t> b) {
                                      called = true;
                                      bytes = std::move(b);
                                  });
        EXPECT_TRUE(FrameUntil([&] { return called; }));
        EXPECT_FALSE(bytes.empty());
        const std::string file = dir / ("baked" + std::to_string(++baked) + ".png");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return image::LoadImageFile(Path(PathLocation::NONE, file), image::ImageAllocPadding::None);
    }

    // The decoded bake against `expected` (RGBA, top row first; opaque or fully transparent
    // pixels, whose straight and premultiplied forms agree).
    static void ExpectBakedPixels(const image::ImageDataPtr& out, int32_t width, int32_t height,
                                  const std::vector<uint8_t>& expected) {
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, width);
        ASSERT_EQ(out->height, height);
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < height; ++y) pixels.insert(pixels.end(), out->Row(y), out->Row(y) + width * 4);
        test::ExpectPixelsNear(pixels, expected, width);
    }

    static RGBA At(const image::ImageData& image, int32_t x, int32_t y) {
        const uint8_t* p = image.Row(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    lorimo::test::TempDir dir;
    EngineScheduler scheduler;
    int baked = 0;
};

bool Near(const RGBA& a, const RGBA& b, int tolerance) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

TEST_F(ImageEffectBakerGLTest, AnImageWiderThanOneTileIsAssembledPixelForPixel) {
    // Every column differs: a shifted or squeezed tile shows. The second tile (76 wide) is
    // drawn into the capture target the first (1024 wide) left behind.
    const auto pixel = [](int32_t x, int32_t y) -> RGBA { return {x % 256, (x / 256) * 50, 40 * y, 255}; };
    UniqueImageResource still =
        system.GetImageResources()->LoadStaticImage(WritePicture("wide.png", 1100, 6, pixel), false, false);
    ASSERT_TRUE(still);
    const image::ImageDataPtr out = Bake(still.get(), std::nullopt);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 1100);
    ASSERT_EQ(out->height, 6);
    int wrong = 0;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 1100; ++x)
            if (!Near(At(*out, x, y), pixel(x, y), 1) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << Text(At(*out, x, y)) << " instead of " << Text(pixel(x, y));
    EXPECT_EQ(wrong, 0);
}

TEST_F(ImageEffectBakerGLTest, TheBakedPngHasStraightAlphaAndTheMaximumSize) {
    // Left half translucent orange, right half fully transparent with colour that must not show.
    const auto pixel = [](int32_t x, int32_t) -> RGBA {
        return x < 32 ? RGBA{200, 100, 50, 128} : RGBA{10, 20, 30, 0};
    };
    UniqueImageResource still =
        system.GetImageResources()->LoadStaticImage(WritePicture("half.png", 64, 32, pixel), false, false);
    ASSERT_TRUE(still);
    const image::ImageDataPtr out = Bake(still.get(), 16);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 16);
    ASSERT_EQ(out->height, 8);
    // Drawn premultiplied (c x a / 255), then each channel = min(255, c x 255 / a), rounded.
    RGBA expected{0, 0, 0, 128};
    for (size_t i = 0; i < 3; ++i) {
        const int premultiplied = int(std::lround(pixel(0, 0)[i] * 128 / 255.0));
        expected[i] = std::min(255, int(std::lround(premultiplied * 255 / 128.0)));
    }
    EXPECT_EQ(expected, (RGBA{199, 100, 50, 128}));
    for (int32_t y : {0, 4, 7}) {
        for (int32_t x : {0, 3, 6}) EXPECT_TRUE(Near(At(*out, x, y), expected, 1)) << x << "," << y << ": " << Text(At(*out, x, y));
        for (int32_t x : {9, 12, 15}) EXPECT_EQ(At(*out, x, y), (RGBA{0, 0, 0, 0})) << x << "," << y;
    }
}

TEST_F(ImageEffectBakerGLTest, MipImagesBakeAtTheirFullLevelWithTheirEffects) {
    // Level 0: 24 x 8 in three overlapping tiles; level 1: 12 x 4; only level 1 is resident when
    // the bake starts, so the capture waits for level 0's tiles.
    const auto red = [](int32_t, int32_t) -> RGBA { return {200, 40, 40, 255}; };
    image::TileGrid level0, level1;
    level0.Init(24, 8, 10, 1);
    level1.Init(12, 4);
    std::vector<Path> tiles;
    for (int32_t t = 0; t < level0.GetTileCount(); ++t) {
        const image::TileRect r = level0.GetTileRect(t);
        tiles.push_back(WritePicture("0_" + std::to_string(t) + ".png", r.width, r.height, red));
    }
    MipImage* mip = system.GetImageResources()->CreateMipImage("red", Path(PathLocation::NONE, dir.path()),
                                                               std::make_unique<QuietProvider>());
    mip->SetLevels(24, 8, {level0, level1});
    mip->SetLevelFiles(0, tiles);
    mip->SetLevelFiles(1, {WritePicture("1_0.png", 12, 4, red)});
    ASSERT_TRUE(FrameUntil([&] { return mip->IsReady(); }));
    ASSERT_FALSE(mip->GetMipImpl()->IsAreaResident(0, Box2f(0, 0, 24, 8), false));

    // Saturation 0, brightness 0, contrast 1: the picture turns grey.
    ImageEffect grey;
    grey.header[0] = std::bit_cast<uint32_t>(0.0f);
    grey.header[1] = std::bit_cast<uint32_t>(0.0f);
    grey.header[2] = std::bit_cast<uint32_t>(1.0f);
    const image::ImageDataPtr out = Bake(mip, std::nullopt, {grey});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 24);
    ASSERT_EQ(out->height, 8);
    const int luma = int(std::lround((0.2126 * 200 + 0.7152 * 40 + 0.0722 * 40)));
    for (int32_t y : {0, 3, 7})
        for (int32_t x : {0, 8, 9, 12, 17, 23})
            EXPECT_TRUE(Near(At(*out, x, y), {luma, luma, luma, 255}, 2)) << x << "," << y << ": " << Text(At(*out, x, y));
}

TEST_F(ImageEffectBakerGLTest, AGIFBakesAsItsCanvasAfterTheFirstFrame) {
    // Frame 0 leaves some pixels transparent (its transparent index); frame 1, never shown while
    // the GIF is not played, would paint over a part of the canvas.
    test::TestGIF gif;
    gif.width = 13, gif.height = 9, gif.background = 1;
    gif.globalPalette = test::TestPalette(8, 2);
    gif.frames = {test::PatternFrame(0, 0, 13, 9, 8, 0), test::PatternFrame(2, 1, 7, 5, 8, 4)};
    gif.frames[0].transparent = 3;
    const std::string file = dir / "two.gif";
    ASSERT_TRUE(test::WriteTestGIF(gif, file));
    GIFImage* image = system.GetImageResources()->CreateGIFImage("bake", Path(PathLocation::NONE, file));
    ASSERT_NE(image, nullptr);
    image->Load();
    ExpectBakedPixels(Bake(image, std::nullopt), 13, 9, test::ComposeTestGIF(gif)[0]);
}

TEST_F(ImageEffectBakerGLTest, AVIGBakesAsTheFirstFrameOfItsFullLevel) {
    // Opaque colours; frame 0 is the reference image alone.
    const image::testing::VIGTestFile file = image::testing::SampleVIG(2, false, true, false);
    const std::string path = dir / "sample.vig";
    {
        const std::vector<uint8_t> bytes = image::testing::WriteVIG(file);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const int32_t width = file.header.width, height = file.header.height;
    VIGImage* image = system.GetImageResources()->CreateVIGImage("bake", width, height, 1);
    ASSERT_NE(image, nullptr);
    image->SetLevelFile(0, Path(PathLocation::NONE, path));
    const image::AnimFrameInfo& first = file.frames[0];
    const VIGIndexImage reference{file.images[first.referenceImage].header, &file.images[first.referenceImage].pixels};
    ExpectBakedPixels(Bake(image, std::nullopt), width, height,
                      CompositeVIGFrame(reference, nullptr, file.paletteOffsets, file.colors));
}

}  // namespace
}  // namespace lorimo::render
