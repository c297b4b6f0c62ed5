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
#include "engine/render/RenderContext.h"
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

    // All saturation taken out: the picture turns grey.
    const image::ImageDataPtr out = Bake(mip, std::nullopt, {MakeAdjustEffect(-1, 0, 0)});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 24);
    ASSERT_EQ(out->height, 8);
    const int luma = int(std::lround((0.2126 * 200 + 0.7152 * 40 + 0.0722 * 40)));
    for (int32_t y : {0, 3, 7})
        for (int32_t x : {0, 8, 9, 12, 17, 23})
            EXPECT_TRUE(Near(At(*out, x, y), {luma, luma, luma, 255}, 2)) << x << "," << y << ": " << Text(At(*out, x, y));
}

// ---- image effects, on screen and baked, against a reference on the CPU ----

// Eight opaque colours, one every three columns, shifted a colour each row.
RGBA EffectPicturePixel(int32_t x, int32_t y) {
    static const RGBA colours[8] = {{200, 40, 40, 255},  {30, 180, 60, 255},  {20, 40, 220, 255},
                                    {128, 128, 128, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
                                    {240, 200, 30, 255},  {90, 20, 160, 255}};
    return colours[size_t((x / 3 + y) % 8)];
}

// The effects as the drawing applies them (ImageEffect.h), on straight colour in doubles.
RGBA ReferenceEffects(const RGBA& in, const std::vector<ImageEffect>& effects) {
    double c[3] = {in[0] / 255.0, in[1] / 255.0, in[2] / 255.0};
    for (const ImageEffect& e : effects) {
        if (e.mode == kImageEffectAdjust) {
            const double grey = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
            for (double& v : c) {
                v = grey + (v - grey) * (1.0 + e.parameters[0]);
                v += e.parameters[1];
                v = (v - 0.5) * (1.0 + e.parameters[2]) + 0.5;
            }
        } else if (e.mode == kImageEffectColorMatrix) {
            const float* rows[3] = {e.vector0, e.vector1, e.vector2};
            double out[3];
            for (int i = 0; i < 3; ++i)
                out[i] = rows[i][0] * c[0] + rows[i][1] * c[1] + rows[i][2] * c[2] + e.vector3[i];
            std::copy(out, out + 3, c);
        }
        for (double& v : c) v = std::clamp(v, 0.0, 1.0);
    }
    return {int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255)), in[3]};
}

struct EffectCase {
    const char* name;
    std::vector<ImageEffect> effects;
};

std::vector<EffectCase> EffectCases() {
    const float sepiaRows[3][3] = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
    const float tintRows[3][3] = {{1, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.2f}};
    const float none[3] = {0, 0, 0};
    const float lift[3] = {0, 0, 0.1f};
    const ImageEffect grey = MakeAdjustEffect(-1, 0, 0);
    const ImageEffect tint = MakeColorMatrixEffect(tintRows, lift);
    return {
        {"no effects", {}},
        {"the default record", {ImageEffect{}}},
        {"two default records", {ImageEffect{}, ImageEffect{}}},
        {"adjust: saturation, brightness, contrast", {MakeAdjustEffect(-0.5f, 0.1f, 0.3f)}},
        {"adjust: more saturation, less contrast", {MakeAdjustEffect(0.8f, -0.05f, -0.4f)}},
        {"colour matrix: sepia", {MakeColorMatrixEffect(sepiaRows, none)}},
        {"default record, then grey", {ImageEffect{}, grey}},
        {"grey, then tint", {grey, tint}},
        {"tint, then grey", {tint, grey}},
    };
}

// Every pixel of a drawn or baked picture against the reference.
void ExpectEffectPixels(const std::function<RGBA(int32_t, int32_t)>& at, int32_t width, int32_t height,
                        const std::vector<ImageEffect>& effects) {
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const RGBA want = ReferenceEffects(EffectPicturePixel(x, y), effects);
            if (!Near(at(x, y), want, 2) && ++wrong <= 4)
                ADD_FAILURE() << x << "," << y << ": " << Text(at(x, y)) << " instead of " << Text(want);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ImageEffectBakerGLTest, ImageEffectsMatchTheirReferenceOnScreenAndBaked) {
    // Two mip images of the picture: one level in one texture (the "Texture2D effects" pipeline),
    // and a level of three tiles (the "Tiled image effects" pipeline) over a smaller level.
    constexpr int32_t kWidth = 24, kHeight = 8;
    image::TileGrid single, tiled, small;
    single.Init(kWidth, kHeight);
    tiled.Init(kWidth, kHeight, 10, 1);
    small.Init(kWidth / 2, kHeight / 2);
    ASSERT_EQ(tiled.GetTileCount(), 3);
    const auto makeMip = [&](const std::string& name, const std::vector<image::TileGrid>& grids) {
        MipImage* mip = system.GetImageResources()->CreateMipImage(name, Path(PathLocation::NONE, dir.path()),
                                                                   std::make_unique<QuietProvider>());
        mip->SetLevels(kWidth, kHeight, grids);
        for (size_t level = 0; level < grids.size(); ++level) {
            std::vector<Path> files;
            for (int32_t t = 0; t < grids[level].GetTileCount(); ++t) {
                const image::TileRect r = grids[level].GetTileRect(t);
                files.push_back(WritePicture(name + std::to_string(level) + "_" + std::to_string(t) + ".png", r.width,
                                             r.height, [&](int32_t x, int32_t y) {
                                                 return EffectPicturePixel(r.x + x, r.y + y);
                                             }));
            }
            mip->SetLevelFiles(int32_t(level), files);
        }
        return mip;
    };
    MipImage* mips[2] = {makeMip("single", {single}), makeMip("tiled", {tiled, small})};
    const char* mipNames[2] = {"one texture", "a tiled level"};
    auto* screen =
        static_cast<RenderContext*>(system.CreateRenderContext("screen", TSize<int>{kWidth, kHeight}, false));
    ASSERT_NE(screen, nullptr);
    for (MipImage* mip : mips) {
        ASSERT_TRUE(FrameUntil([&] { return mip->IsReady(); }));
        // The first draws ask for the level's tiles; done once one is drawn at that level.
        // Drawing asks for the level's tiles until all are resident.
        ASSERT_TRUE(FrameUntil([&] {
            return mip->GetMipImpl()->IsAreaResident(0, Box2f(0, 0, kWidth, kHeight), false) ||
                   (screen->DrawImageResource(*mip, nullptr, 0, nullptr, true), false);
        }));
    }

    for (const EffectCase& c : EffectCases()) {
        SCOPED_TRACE(c.name);
        for (size_t m = 0; m < 2; ++m) {
            SCOPED_TRACE(mipNames[m]);
            RenderSystem::ClearToDefault(*screen->GetCommands());
            ASSERT_TRUE(screen->DrawImageResource(*mips[m], c.effects.data(), int32_t(c.effects.size()), nullptr, true));
            const std::vector<RGBA> drawn = testing::SubmitAndReadBack(*screen);
            ExpectEffectPixels([&](int32_t x, int32_t y) { return drawn[size_t(y * kWidth + x)]; }, kWidth, kHeight,
                               c.effects);
        }
        const image::ImageDataPtr baked = Bake(mips[1], std::nullopt, c.effects);
        ASSERT_TRUE(baked);
        ASSERT_EQ(baked->width, kWidth);
        ASSERT_EQ(baked->height, kHeight);
        ExpectEffectPixels([&](int32_t x, int32_t y) { return At(*baked, x, y); }, kWidth, kHeight, c.effects);
    }
    system.DestroyRenderContext(screen);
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
