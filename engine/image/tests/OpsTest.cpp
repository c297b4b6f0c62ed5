// Image blocks, pixel operations and tile grids against their defined numbers.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/ImageOps.h"
#include "engine/image/Resampler.h"
#include "engine/image/TileGrid.h"
#include "engine/image/tests/TestSupport.h"

namespace lorimo::image::test {
namespace {

void Set(ImageData& image, int x, int y, RGBA p) { std::memcpy(image.Row(y) + x * 4, &p, 4); }
RGBA At(const ImageData& image, int x, int y) {
    RGBA p;
    std::memcpy(&p, image.Row(y) + x * 4, 4);
    return p;
}

TEST(ImageBlock, PaddingRulesAndSizes) {
    const struct {
        int w, h;
        ImageAllocPadding padding;
        int allocW, allocH;
    } cases[] = {
        {5, 3, ImageAllocPadding::None, 5, 3},       {5, 3, ImageAllocPadding::Even, 6, 4},
        {5, 3, ImageAllocPadding::PowerOfTwo, 8, 4}, {1, 1, ImageAllocPadding::PowerOfTwo, 2, 2},
        {0, 0, ImageAllocPadding::PowerOfTwo, 2, 2}, {4, 4, ImageAllocPadding::PowerOfTwo, 4, 4},
        {0, 0, ImageAllocPadding::None, 0, 0},       {0, 7, ImageAllocPadding::Even, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(int(c.padding)));
        ImageDataPtr image = AllocateImage(c.w, c.h, PixelFormat::GrayAlpha, c.padding);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetPixelFormat(), PixelFormat::GrayAlpha);
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        EXPECT_EQ(image->allocWidth, c.allocW);
        EXPECT_EQ(image->allocHeight, c.allocH);
        EXPECT_EQ(image->stride, c.allocW * 4);
        EXPECT_EQ(ImageDataSize(*image), c.allocW * c.allocH * 4 + 24);
        EXPECT_EQ(ImageDataSize(c.w, c.h, c.padding), ImageDataSize(*image));
    }
}

// Sizes are computed in 64 bits and held to the limit before anything is allocated.
TEST(ImageBlock, RefusesNegativeAndOversizedImages) {
    EXPECT_FALSE(AllocateImage(-1, 4, PixelFormat::RGBA, ImageAllocPadding::None));
    EXPECT_FALSE(AllocateImage(4, -1, PixelFormat::RGBA, ImageAllocPadding::None));
    EXPECT_FALSE(AllocateImage(65536, 65536, PixelFormat::RGBA, ImageAllocPadding::None));  // 16 GiB
    EXPECT_FALSE(AllocateImage(INT32_MAX, 2, PixelFormat::RGBA, ImageAllocPadding::PowerOfTwo));
    EXPECT_FALSE(AllocateImage(1 << 30, 1 << 30, PixelFormat::RGBA, ImageAllocPadding::Even));
    EXPECT_EQ(ImageDataSize(65536, 65536, ImageAllocPadding::None), -1);
    EXPECT_FALSE(AllocateImageBuffer(-5));
    EXPECT_FALSE(AllocateImageBuffer(GetMaxImageBytes() + 1));
    ImageDataPtr buffer = AllocateImageBuffer(100);
    EXPECT_TRUE(buffer);
}

TEST(ImageBlock, CloneKeepsHeaderAndEveryAllocatedRow) {
    ImageDataPtr source = AllocateImage(3, 3, PixelFormat::RGB, ImageAllocPadding::Even);
    ASSERT_TRUE(source);
    for (int i = 0; i < ImageDataSize(*source) - 24; ++i) source->Pixels()[i] = static_cast<uint8_t>(i);
    ImageDataPtr copy = CloneImage(*source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(0, std::memcmp(copy.get(), source.get(), static_cast<size_t>(ImageDataSize(*source))));
}

TEST(Alpha, PremultiplyAndUnpremultiplyNumbers) {
    ImageDataPtr image = AllocateImage(4, 1, PixelFormat::RGBA, ImageAllocPadding::None);
    Set(*image, 0, 0, {10, 20, 30, 0});
    Set(*image, 1, 0, {100, 50, 0, 128});
    Set(*image, 2, 0, {255, 255, 255, 255});
    Set(*image, 3, 0, {200, 201, 3, 1});
    UnpremultiplyAlpha(*image);
    EXPECT_EQ(At(*image, 0, 0), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(At(*image, 1, 0), (RGBA{199, 100, 0, 128}));
    EXPECT_EQ(At(*image, 2, 0), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(At(*image, 3, 0), (RGBA{255, 255, 255, 1}));  // clamped before rounding

    ImageDataPtr source = AllocateImage(2, 1, PixelFormat::RGBA, ImageAllocPadding::None);
    Set(*source, 0, 0, {200, 100, 51, 128});
    Set(*source, 1, 0, {255, 255, 255, 0});
    ImageDataPtr target = AllocateImage(2, 1, PixelFormat::RGB, ImageAllocPadding::Even);
    PremultiplyAlpha(*source, *target);
    EXPECT_EQ(target->GetPixelFormat(), PixelFormat::RGBA);
    EXPECT_EQ(At(*target, 0, 0), (RGBA{100, 50, 25, 128}));  // truncated
    EXPECT_EQ(At(*target, 1, 0), (RGBA{0, 0, 0, 0}));

    // RGB sources are copied untouched; in place, RGB is left alone.
    source->pixelFormat = static_cast<int32_t>(PixelFormat::RGB);
    PremultiplyAlpha(*source, *target);
    EXPECT_EQ(At(*target, 0, 0), (RGBA{200, 100, 51, 128}));
    PremultiplyAlpha(*source);
    EXPECT_EQ(At(*source, 0, 0), (RGBA{200, 100, 51, 128}));

    ImageDataPtr small = AllocateImage(1, 1, PixelFormat::RGBA, ImageAllocPadding::None);
    LogCapture log;
    PremultiplyAlpha(*source, *small);
    EXPECT_TRUE(log.Contains("image::PremultiplyAlpha: output size is smaller than input size."));
    EXPECT_EQ(small->width, 1);
}

TEST(Mipmap, SimpleIsTheExactFloorAverageAndReadsThePaddingColumn) {
    ImageDataPtr source = AllocateImage(5, 3, PixelFormat::RGBA, ImageAllocPadding::Even);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) Set(*source, x, y, Pattern(x, y));
    ExtendImageEdges(*source, 1);
    EXPECT_EQ(At(*source, 5, 1), Pattern(4, 1));
    EXPECT_EQ(At(*source, 5, 3), Pattern(4, 2));
    ImageDataPtr mip = MipmapSimple(*source);
    ASSERT_TRUE(mip);
    EXPECT_EQ(mip->width, 3);
    EXPECT_EQ(mip->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const RGBA p[4] = {At(*source, 2 * x, 2 * y), At(*source, 2 * x + 1, 2 * y), At(*source, 2 * x, 2 * y + 1),
                               At(*source, 2 * x + 1, 2 * y + 1)};
            const RGBA got = At(*mip, x, y);
            EXPECT_EQ(got.r, (p[0].r + p[1].r + p[2].r + p[3].r) / 4);
            EXPECT_EQ(got.g, (p[0].g + p[1].g + p[2].g + p[3].g) / 4);
            EXPECT_EQ(got.b, (p[0].b + p[1].b + p[2].b + p[3].b) / 4);
            EXPECT_EQ(got.a, (p[0].a + p[1].a + p[2].a + p[3].a) / 4);
        }
    // The right column averages the last column with the padding column.
    EXPECT_EQ(At(*mip, 2, 0).r, (2 * Pattern(4, 0).r + 2 * Pattern(4, 1).r) / 4);

    ImageDataPtr big = AllocateImage(5, 5, PixelFormat::RGBA, ImageAllocPadding::Even);
    ImageDataPtr tooSmall = AllocateImage(2, 2, PixelFormat::RGBA, ImageAllocPadding::None);
    tooSmall->width = 1;
    LogCapture log;
    MipmapSimple(*big, *tooSmall);
    EXPECT_TRUE(log.Contains("image::MipmapSimple: output size is too small."));
    EXPECT_EQ(tooSmall->width, 1);
}

// A source allocated without padding is reduced without reading past its block.
TEST(Mipmap, UnpaddedOddSourcesStayInsideTheirBlock) {
    ImageDataPtr source = AllocateImage(3, 3, PixelFormat::RGBA, ImageAllocPadding::None);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) Set(*source, x, y, {200, 100, 50, 255});
    ImageDataPtr simple = MipmapSimple(*source);
    ImageDataPtr weighted = MipmapAlphaWeighted(*source);
    ASSERT_TRUE(simple && weighted);
    EXPECT_EQ(At(*simple, 1, 1), (RGBA{200, 100, 50, 255}));
    EXPECT_EQ(At(*weighted, 1, 1), (RGBA{200, 100, 50, 255}));
}

TEST(Mipmap, AlphaWeightedKeepsTheColourOfOpaquePixels) {
    ImageDataPtr source = AllocateImage(4, 2, PixelFormat::RGBA, ImageAllocPadding::None);
    Set(*source, 0, 0, {200, 100, 50, 255});
    Set(*source, 1, 0, {0, 0, 255, 0});
    Set(*source, 0, 1, {0, 255, 0, 0});
    Set(*source, 1, 1, {9, 9, 9, 0});
    Set(*source, 2, 0, {0, 0, 0, 0});
    Set(*source, 3, 0, {10, 10, 10, 0});
    Set(*source, 2, 1, {100, 0, 0, 100});
    Set(*source, 3, 1, {0, 100, 0, 50});
    ImageDataPtr mip = MipmapAlphaWeighted(*source);
    ASSERT_TRUE(mip);
    EXPECT_EQ(mip->allocWidth, 2);
    EXPECT_EQ(At(*mip, 0, 0), (RGBA{200, 100, 50, 63}));
    // (100 × 100) / 150 = 66.67 → 67; (100 × 50) / 150 = 33.3 → 33; alpha 150 / 4 = 37.
    EXPECT_EQ(At(*mip, 1, 0), (RGBA{67, 33, 0, 37}));

    ImageDataPtr rgb = AllocateImage(2, 2, PixelFormat::RGB, ImageAllocPadding::None);
    for (int i = 0; i < 4; ++i) Set(*rgb, i % 2, i / 2, {uint8_t(i * 10), 0, 0, 0});
    ImageDataPtr rgbMip = GenerateMipmap(*rgb);  // a box average: alpha plays no part
    EXPECT_EQ(rgbMip->GetPixelFormat(), PixelFormat::RGB);
    EXPECT_EQ(At(*rgbMip, 0, 0).r, 15);
    rgb->pixelFormat = static_cast<int32_t>(PixelFormat::RGBA);
    EXPECT_EQ(At(*GenerateMipmap(*rgb), 0, 0).r, 0);
}

TEST(Resample, NumbersOfTheBSplineResampler) {
    ResamplerMagicFilter filter;
    EXPECT_FLOAT_EQ(filter.Evaluate(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(filter.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(filter.Evaluate(-1.0f), 0.125f);
    EXPECT_FLOAT_EQ(filter.Evaluate(1.6f), 0.0f);

    ImageDataPtr one = AllocateImage(1, 1, PixelFormat::RGBA, ImageAllocPadding::None);
    Set(*one, 0, 0, {17, 130, 250, 77});
    ImageDataPtr nine = ResizeImage(*one, 3, 3);
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->allocWidth, 4);  // padded Even
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*nine, x, y), (RGBA{17, 130, 250, 77}));

    ImageDataPtr clear = AllocateImage(40, 30, PixelFormat::RGBA, ImageAllocPadding::None);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) Set(*clear, x, y, {uint8_t(x), 200, uint8_t(y), 0});
    ImageDataPtr smaller = ResizeImage(*clear, 13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(At(*smaller, x, y), (RGBA{0, 0, 0, 0}));
}

// Feeding a window of source rows, block by block, gives the same image as one call, and a
// flat colour stays flat at any scale (large enough to use several 256-pixel blocks).
TEST(Resample, StreamedWindowsMatchTheWholeResize) {
    const int sw = 700, sh = 300, ow = 530, oh = 290;
    ImageDataPtr source = AllocateImage(sw, sh, PixelFormat::RGBA, ImageAllocPadding::None);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) Set(*source, x, y, Pattern(x, y));
    Resampler whole;
    ImageDataPtr expected = Resample(whole, *source, ow, oh, ImageAllocPadding::None);
    ASSERT_TRUE(expected);

    Resampler streaming;
    ASSERT_TRUE(streaming.Init(sw, sh, ow, oh));
    ImageDataPtr out = AllocateImage(ow, oh, PixelFormat::RGBA, ImageAllocPadding::None);
    for (int row = 0; row < oh; row += 37) {
        const int last = std::min(oh - 1, row + 36);
        streaming.Process(row, last, source->Row(streaming.GetFirstSourceRow(row)), source->stride, out->Row(row),
                          out->stride);
    }
    EXPECT_EQ(0, std::memcmp(out->Pixels(), expected->Pixels(), static_cast<size_t>(ow) * oh * 4));

    FillImageRect(*source, 0, 0, sw, sh, 0xFF336699u);
    ImageDataPtr flat = ResizeImage(*source, 311, 45);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 311; ++x) ASSERT_EQ(At(*flat, x, y), (RGBA{0x99, 0x66, 0x33, 0xFF})) << x << "," << y;
}

TEST(Pixels, FillCopyFlipSwapAndRead) {
    ImageDataPtr image = AllocateImage(4, 3, PixelFormat::RGBA, ImageAllocPadding::None);
    FillImageRect(*image, 0, 0, 4, 3, 0);
    FillImageRect(*image, 1, 1, 2, 2, 0x44332211u);
    EXPECT_EQ(At(*image, 1, 1), (RGBA{0x11, 0x22, 0x33, 0x44}));  // lowest byte in R
    EXPECT_EQ(At(*image, 0, 1), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(GetPixel(*image, 2, 2), 0x44332211u);

    SwapRedBlue(*image);
    EXPECT_EQ(At(*image, 1, 1), (RGBA{0x33, 0x22, 0x11, 0x44}));
    image->pixelFormat = static_cast<int32_t>(PixelFormat::GrayAlpha);
    SwapRedBlue(*image);
    EXPECT_EQ(At(*image, 1, 1), (RGBA{0x33, 0x22, 0x11, 0x44}));

    ImageDataPtr pot = CopyToPowerOfTwo(*image);
    EXPECT_EQ(pot->allocWidth, 4);
    EXPECT_EQ(pot->allocHeight, 4);
    EXPECT_EQ(GetPixel(*pot, 1, 2), GetPixel(*image, 1, 2));

    std::vector<uint8_t> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    FlipRowsVertically(rows.data(), 1, 3);
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
}

TEST(Tiles, GridGeometry) {
    TileGrid grid;
    ASSERT_TRUE(grid.Init(1000, 300, 256, 1));
    EXPECT_EQ(grid.tilesAcross, 4);
    EXPECT_EQ(grid.tilesDown, 2);
    EXPECT_EQ(grid.GetTileCount(), 8);
    EXPECT_TRUE(grid.IsTiled());
    EXPECT_EQ(grid.GetTileRect(0), (TileRect{0, 0, 256, 256}));
    EXPECT_EQ(grid.GetTileRect(3), (TileRect{762, 0, 238, 256}));
    EXPECT_EQ(grid.GetTileRect(5), (TileRect{254, 254, 256, 46}));
    EXPECT_EQ(grid.GetTileInnerRect(0), (TileRect{0, 0, 255, 255}));
    EXPECT_EQ(grid.GetTileInnerRect(5), (TileRect{255, 255, 254, 45}));
    EXPECT_EQ(grid.GetTileInnerRect(3), (TileRect{763, 0, 237, 255}));

    const struct {
        int w, tiles;
    } across[] = {{254, 1}, {256, 1}, {257, 2}, {1, 1}};
    for (const auto& c : across) {
        ASSERT_TRUE(grid.Init(c.w, c.w, 256, 1));
        EXPECT_EQ(grid.tilesAcross, c.tiles) << c.w;
        EXPECT_EQ(grid.IsTiled(), c.tiles > 1) << c.w;
    }
    ASSERT_TRUE(grid.Init(700, 20));
    EXPECT_EQ(grid.GetTileCount(), 1);
    EXPECT_EQ(grid.GetTileRect(0), (TileRect{0, 0, 700, 20}));
    EXPECT_FALSE(grid.Init(100, 100, 2, 1));  // no step between tiles
    EXPECT_EQ(grid.GetTileCount(), 0);
}

TEST(Tiles, IndexAtAPoint) {
    TileGrid grid;
    ASSERT_TRUE(grid.Init(1000, 600, 256, 1));
    const struct {
        int x, y, index;
    } cases[] = {{0, 0, 0}, {254, 0, 0}, {255, 0, 1}, {999, 0, 3}, {998, 599, 11}, {300, 300, 5}};
    for (const auto& c : cases) EXPECT_EQ(grid.GetTileIndexAt(c.x, c.y), c.index) << c.x << "," << c.y;
    int column = -1, row = -1;
    grid.GetTileIndexAt(-50.0f, 5000.0f, column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 2);
    grid.GetTileColumnRow(7, column, row);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
}

TEST(Tiles, VisibleTilesPlainAndRepeated) {
    TileGrid grid;
    ASSERT_TRUE(grid.Init(1000, 500, 256, 1));  // 4 × 2 tiles at a step of 254
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(-10, -10, 2000, 900), false), (TileRange{0, 0, 4, 2}));
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(10, 10, 5, 50), false), (TileRange{0, 0, 0, 0}));
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(300, 10, 600, 100), false), (TileRange{1, 0, 2, 1}));
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(-300, -10, 100, 100), false), (TileRange{0, 0, 1, 1}));
    // Repeated: 900 … 1100 wraps from the last column into the first of the next copy.
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(900, 10, 1100, 100), true), (TileRange{3, 0, 2, 1}));
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(-100, 10, 50, 100), true), (TileRange{3, 0, 2, 1}));
    EXPECT_EQ(grid.GetVisibleTiles(Box2f(100, 10, 2500, 100), true), (TileRange{0, 0, 4, 1}));
    EXPECT_EQ(grid.GetVisibleTilesRepeated(Box2f(900, 10, 1100, 100)), (TileRange{3, 0, 2, 1}));
    EXPECT_EQ(grid.GetVisibleTilesRepeated(Box2f(-100, 10, 50, 100)), (TileRange{-1, 0, 2, 1}));
    EXPECT_EQ(grid.GetVisibleTilesRepeated(Box2f(2100, 600, 2200, 800)), (TileRange{8, 2, 1, 2}));
    EXPECT_EQ(grid.GetVisibleTilesRepeated(Box2f()), (TileRange{0, 0, 0, 0}));  // empty box
}

}  // namespace
}  // namespace lorimo::image::test
