// Mip level layout, level images and tile files, over real PNG files in a temporary directory.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/MipLevels.h"
#include "engine/image/tests/TestSupport.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::image::test {
namespace {

struct Size {
    int32_t w, h;
    bool operator==(const Size&) const = default;
};

std::vector<Size> Sizes(const std::vector<TileGrid>& levels) {
    std::vector<Size> sizes;
    for (const TileGrid& g : levels) sizes.push_back({g.imageWidth, g.imageHeight});
    return sizes;
}

TEST(MipLayout, LevelSizesWithAndWithoutPowerOfTwo) {
    struct Case {
        int32_t w, h, minSize, tile, pot;
        std::vector<Size> expected;
    } cases[] = {
        {3000, 2000, 64, 512, 1, {{3000, 2000}, {1500, 1000}, {750, 500}, {256, 256}, {128, 128}, {64, 64}}},
        {300, 200, 64, 512, 1, {{512, 256}, {256, 128}, {128, 64}, {64, 32}}},
        {300, 200, 64, 512, 0, {{300, 200}, {150, 100}, {75, 50}}},
        {3000, 2000, 64, 512, 0, {{3000, 2000}, {1500, 1000}, {750, 500}, {375, 250}, {188, 125}, {94, 63}}},
        {10, 10, 64, 512, 0, {{10, 10}}},          // always one level
        {5, 3, 0, 512, 0, {{5, 3}, {3, 2}, {2, 1}}},  // a minimum below 2 still ends the chain
    };
    for (const Case& c : cases) {
        const std::vector<TileGrid> levels = BuildMipLevels(c.w, c.h, {8, c.minSize, c.tile, c.pot});
        EXPECT_EQ(Sizes(levels), c.expected) << c.w << "x" << c.h << " pot " << c.pot;
        for (const TileGrid& g : levels) {
            EXPECT_EQ(g.tileSize, c.tile);
            EXPECT_EQ(g.border, 8);
        }
    }
    const std::vector<TileGrid> big = BuildMipLevels(3000, 2000, {8, 64, 512, 1});
    EXPECT_EQ(big[0].tilesAcross, 7);  // step 496
    EXPECT_EQ(big[0].tilesDown, 4);
    EXPECT_FALSE(big[3].IsTiled());
}

TEST(MipLayout, TileFileNames) {
    const Path dir(PathLocation::CACHE, "mips/abc");
    EXPECT_EQ(GetMipmapFilePath(dir, 3, 0, ImageFileFormat::JPEG).Text(), "mips/abc/3_0.jpg");
    EXPECT_EQ(GetMipmapFilePath(dir, 0, 12, ImageFileFormat::PNG).Text(), "mips/abc/0_12.png");
    EXPECT_EQ(GetMipmapFilePath(dir, 1, 2, ImageFileFormat::TGA).Text(), "mips/abc/1_2.tga");
    EXPECT_EQ(GetMipmapFilePath(dir, 1, 2, ImageFileFormat::GIF).GetLocation(), PathLocation::CACHE);
}

ImageDataPtr PatternImage(int w, int h, PixelFormat format = PixelFormat::RGBA) {
    ImageDataPtr image = AllocateImage(w, h, format, ImageAllocPadding::Even);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA p = Pattern(x, y);
            std::memcpy(image->Row(y) + x * 4, &p, 4);
        }
    return image;
}

bool SamePixels(const ImageData& a, const ImageData& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.width) * 4) != 0) return false;
    return true;
}

TEST(MipLevelImages, ExactHalfIsBoxReducedOtherSizesAreResampled) {
    ImageDataPtr source = PatternImage(101, 51);
    ImageDataPtr copy = CloneImage(*source);
    ExtendImageEdges(*copy, 1);
    ImageDataPtr box = GenerateMipmap(*copy);
    ImageDataPtr resampled = ResizeImage(*source, 50, 25);

    ImageDataPtr half = ResizeMipLevel(*source, 51, 26);
    ASSERT_TRUE(half);
    EXPECT_TRUE(SamePixels(*half, *box));
    ImageDataPtr other = ResizeMipLevel(*source, 50, 25);
    ASSERT_TRUE(other);
    EXPECT_TRUE(SamePixels(*other, *resampled));
}

TEST(MipLevelImages, BuildMipChainPremultipliesAndExtendsEdges) {
    ImageDataPtr source = PatternImage(5, 3);
    std::vector<ImageDataPtr> levels;
    levels.push_back(AllocateImage(5, 3, PixelFormat::RGBA, ImageAllocPadding::Even));
    levels.push_back(AllocateImage(3, 2, PixelFormat::RGBA, ImageAllocPadding::Even));
    levels.push_back(AllocateImage(2, 1, PixelFormat::RGBA, ImageAllocPadding::Even));
    BuildMipChain(*source, {levels[0].get(), levels[1].get(), levels[2].get()}, 3);

    ImageDataPtr premultiplied = CloneImage(*source);
    PremultiplyAlpha(*premultiplied);
    EXPECT_TRUE(SamePixels(*levels[0], *premultiplied));
    ImageDataPtr level1 = MipmapSimple(*levels[0]);
    EXPECT_TRUE(SamePixels(*levels[1], *level1));
    // Every level's padding repeats its edge, so sampling at the border does not bleed.
    EXPECT_EQ(GetPixel(*levels[0], 5, 0), GetPixel(*levels[0], 4, 0));
    EXPECT_EQ(GetPixel(*levels[0], 2, 3), GetPixel(*levels[0], 2, 2));
    EXPECT_EQ(GetPixel(*levels[1], 3, 1), GetPixel(*levels[1], 2, 1));
    EXPECT_EQ(GetPixel(*levels[2], 1, 1), GetPixel(*levels[2], 1, 0));
}

class MipFiles : public ::testing::Test {
protected:
    Path WritePNG(const std::string& name, int w, int h, bool interlaced = false) {
        const std::vector<uint8_t> bytes = MakePNG(w, h, PngModel::RGBA8, interlaced);
        std::ofstream(tmp_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path(PathLocation::NONE, tmp_ / name);
    }
    Path Dir(const std::string& name) const { return Path(PathLocation::NONE, tmp_ / name); }
    static MipmapWriter::NamingFunction NameIn(const Path& dir) {
        return [dir](const Path&, int32_t level, int32_t tile, ImageFileFormat format) {
            return GetMipmapFilePath(dir, level, tile, format);
        };
    }
    struct Written {
        std::map<std::string, bool> tiles;  // file name → written
        MipmapWriter::TileCallback Callback() {
            return [this](const Path& tile, int32_t, const TileGrid&, int32_t, bool written) {
                tiles[tile.GetFileName()] = written;
            };
        }
        size_t Count(bool written) const {
            size_t n = 0;
            for (const auto& [name, w] : tiles) n += w == written;
            return n;
        }
    };
    std::set<std::string> Files(const Path& dir) const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Text())) names.insert(e.path().filename());
        return names;
    }
    static size_t TileCount(const std::vector<TileGrid>& levels) {
        size_t n = 0;
        for (const TileGrid& g : levels) n += static_cast<size_t>(g.GetTileCount());
        return n;
    }

    lorimo::test::TempDir tmp_;
};

TEST_F(MipFiles, LoadAndResizeImageAndGenerateMipLevel) {
    const Path source = WritePNG("src.png", 300, 170);
    CoroutineContext<ImageDataPtr> same = LoadAndResizeImage(source, 300, 170);
    EXPECT_FALSE(same.IsDone());  // suspends once after loading
    ImageDataPtr whole = WaitForCoroutine(same);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 300);
    EXPECT_EQ(whole->allocHeight, 170);

    CoroutineContext<ImageDataPtr> scaled = LoadAndResizeImage(source, 120, 60);
    ImageDataPtr small = WaitForCoroutine(scaled);
    ASSERT_TRUE(small);
    EXPECT_TRUE(SamePixels(*small, *ResizeImage(*whole, 120, 60)));

    const std::vector<TileGrid> levels = BuildMipLevels(300, 170, {4, 16, 128, 0});
    CoroutineContext<ImageDataPtr> generated = GenerateMipLevel(source, 2, levels);
    ImageDataPtr level2 = WaitForCoroutine(generated);
    ASSERT_TRUE(level2);
    ImageDataPtr expected = ResizeMipLevel(*ResizeMipLevel(*whole, 150, 85), 75, 43);
    EXPECT_TRUE(SamePixels(*level2, *expected));

    LogCapture log;
    CoroutineContext<ImageDataPtr> missing = GenerateMipLevel(Dir("none.png"), 1, levels);
    EXPECT_FALSE(WaitForCoroutine(missing));
    EXPECT_NE(log.All().find("LoadAndResizeImage: couldn't load image file: $NONE"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find("MipmapLoader: couldn't load base image:"), std::string::npos);
}

TEST_F(MipFiles, ProgressiveLoaderMatchesWholeImageLevels) {
    // Exact halves and one resampled level (75 × 43 → 40 × 20).
    const Path source = WritePNG("src.png", 300, 170);
    std::vector<TileGrid> levels = BuildMipLevels(300, 170, {0, 70, 512, 0});
    ASSERT_EQ(Sizes(levels), (std::vector<Size>{{300, 170}, {150, 85}, {75, 43}}));
    TileGrid last;
    last.Init(40, 20);
    levels.push_back(last);

    MipmapLoader loader;
    loader.levels = levels;
    ASSERT_TRUE(ProgressiveLoadImageFile(source, loader));
    ImageDataPtr streamed = loader.TakeLastLevel();
    ASSERT_TRUE(streamed);

    ImageDataPtr whole = LoadImageFile(source, ImageAllocPadding::Even);
    ImageDataPtr l1 = ResizeMipLevel(*whole, 150, 85);
    ImageDataPtr l2 = ResizeMipLevel(*l1, 75, 43);
    ImageDataPtr l3 = ResizeMipLevel(*l2, 40, 20);
    EXPECT_TRUE(SamePixels(*streamed, *l3));

    LogCapture log;
    MipmapLoader interlaced;
    interlaced.levels = levels;
    ProgressiveLoadImageFile(WritePNG("i.png", 64, 64, true), interlaced);
    EXPECT_TRUE(interlaced.failed);
    EXPECT_FALSE(interlaced.TakeLastLevel());
    EXPECT_NE(log.All().find("Interlaced image encountered in progressive MipmapLoader"), std::string::npos);
}

// Simple and progressive writing give the same tiles; a second run writes nothing.
TEST_F(MipFiles, SimpleAndProgressiveWritersAgreeAndRerunsWriteNothing) {
    const Path source = WritePNG("src.png", 700, 450);
    const std::vector<TileGrid> levels = BuildMipLevels(700, 450, {4, 64, 256, 1});
    ASSERT_EQ(Sizes(levels), (std::vector<Size>{{700, 450}, {350, 225}, {128, 128}, {64, 64}}));
    ASSERT_TRUE(levels[0].IsTiled());

    Written simple, progressive;
    MipmapWriter a(source, levels, ImageFileFormat::PNG, false, 0, NameIn(Dir("simple")), simple.Callback());
    MipmapWriter b(source, levels, ImageFileFormat::PNG, true, 0, NameIn(Dir("progressive")), progressive.Callback());
    EXPECT_TRUE(a.WriteAll());
    EXPECT_TRUE(b.WriteAll());
    EXPECT_EQ(simple.tiles.size(), TileCount(levels));
    EXPECT_EQ(simple.Count(true), TileCount(levels));
    EXPECT_EQ(progressive.tiles, simple.tiles);
    EXPECT_EQ(Files(Dir("simple")).size(), TileCount(levels));  // no temporary left behind

    for (size_t l = 0; l < levels.size(); ++l)
        for (int32_t t = 0; t < levels[l].GetTileCount(); ++t) {
            const TileRect r = levels[l].GetTileRect(t);
            ImageDataPtr x = LoadImageFile(GetMipmapFilePath(Dir("simple"), int32_t(l), t, ImageFileFormat::PNG),
                                           ImageAllocPadding::None);
            ImageDataPtr y = LoadImageFile(
                GetMipmapFilePath(Dir("progressive"), int32_t(l), t, ImageFileFormat::PNG), ImageAllocPadding::None);
            ASSERT_TRUE(x && y);
            EXPECT_EQ(x->width, r.width);
            EXPECT_EQ(x->height, r.height);
            EXPECT_TRUE(SamePixels(*x, *y)) << "level " << l << " tile " << t;
        }

    for (bool progressiveMode : {false, true}) {
        Written again;
        MipmapWriter c(source, levels, ImageFileFormat::PNG, progressiveMode, 0, NameIn(Dir("simple")),
                       again.Callback());
        EXPECT_TRUE(c.WriteAll());
        EXPECT_EQ(again.Count(false), TileCount(levels)) << progressiveMode;
        EXPECT_EQ(again.Count(true), 0u);
    }
}

TEST_F(MipFiles, TruncatedTilesOfAnEarlierRunAreRewritten) {
    const Path source = WritePNG("src.png", 400, 300);
    const std::vector<TileGrid> levels = BuildMipLevels(400, 300, {2, 100, 128, 0});
    for (bool progressiveMode : {false, true}) {
        const Path dir = Dir(progressiveMode ? "p" : "s");
        MipmapWriter first(source, levels, ImageFileFormat::PNG, progressiveMode, 0, NameIn(dir));
        ASSERT_TRUE(first.WriteAll());
        const Path victim = GetMipmapFilePath(dir, 0, 3, ImageFileFormat::PNG);
        const Path emptied = GetMipmapFilePath(dir, 1, 0, ImageFileFormat::PNG);
        std::filesystem::resize_file(victim.Text(), std::filesystem::file_size(victim.Text()) / 2);
        std::filesystem::resize_file(emptied.Text(), 0);

        Written again;
        LogCapture log;  // the damaged files' decode errors
        MipmapWriter second(source, levels, ImageFileFormat::PNG, progressiveMode, 0, NameIn(dir), again.Callback());
        ASSERT_TRUE(second.WriteAll());
        EXPECT_EQ(again.Count(true), 2u) << progressiveMode;
        EXPECT_TRUE(again.tiles.at("0_3.png"));
        EXPECT_TRUE(again.tiles.at("1_0.png"));
        EXPECT_TRUE(LoadImageFile(victim, ImageAllocPadding::None));
        EXPECT_TRUE(LoadImageFile(emptied, ImageAllocPadding::None));
    }
}

// A simple writer dropped at a suspension point leaves only whole tiles; a new run completes.
TEST_F(MipFiles, CancelledRunLeavesWholeTilesAndARerunCompletes) {
    const Path source = WritePNG("src.png", 600, 400);
    const std::vector<TileGrid> levels = BuildMipLevels(600, 400, {4, 64, 256, 0});
    const Path dir = Dir("mips");
    {
        MipmapWriter writer(source, levels, ImageFileFormat::PNG, false, 0, NameIn(dir));
        CoroutineContext<bool> step = writer.WriteNext();
        step.Resume();  // past the load, into the tiles of level 0
        ASSERT_FALSE(step.IsDone());
    }  // dropped like a cancelled job
    const size_t partial = Files(dir).size();
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, TileCount(levels));

    Written rerun;
    MipmapWriter writer(source, levels, ImageFileFormat::PNG, false, 0, NameIn(dir), rerun.Callback());
    EXPECT_TRUE(writer.WriteAll());
    EXPECT_EQ(rerun.Count(false), partial);
    EXPECT_EQ(Files(dir).size(), TileCount(levels));
}

TEST_F(MipFiles, FailuresEndTheWriter) {
    const std::vector<TileGrid> levels = BuildMipLevels(300, 200, {4, 64, 128, 0});
    struct Case {
        const char* name;
        bool progressive;
        bool missingSource;
        ImageFileFormat format;
        const char* message;
    } cases[] = {
        {"missing source, simple", false, true, ImageFileFormat::PNG, "failed to generate mipmap 0 for"},
        {"missing source, progressive", true, true, ImageFileFormat::PNG, ""},
        {"unwritable format, simple", false, false, ImageFileFormat::GIF, "failed to write mipmap 0 for"},
        {"unwritable format, progressive", true, false, ImageFileFormat::GIF, "failed to write mipmap 0 for"},
        {"interlaced, progressive", true, false, ImageFileFormat::PNG, "Interlaced image encountered in progressive MipmapWriter"},
    };
    for (const Case& c : cases) {
        const bool interlaced = std::string(c.name).find("interlaced") == 0;
        const Path source = c.missingSource ? Dir("none.png") : WritePNG("src.png", 300, 200, interlaced);
        LogCapture log;
        MipmapWriter writer(source, levels, c.format, c.progressive, 0, NameIn(Dir("out")));
        EXPECT_FALSE(writer.WriteAll()) << c.name;
        EXPECT_TRUE(writer.IsDone()) << c.name;
        EXPECT_FALSE(writer.Succeeded()) << c.name;
        EXPECT_NE(log.All().find(c.message), std::string::npos) << c.name << "\n" << log.All();
    }
}

}  // namespace
}  // namespace lorimo::image::test
