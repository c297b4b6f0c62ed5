#include <gtest/gtest.h>

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/render/RenderSystem.h"
#include "engine/render/images/GlyphCache.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/RenderImage.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

// A square glyph of `ems` em a side: at a class's raster size R it is exactly ems x R pixels.
VectorPath Square(double ems) {
    VectorPath path;
    path.AddRectangle({0, -ems}, {ems, 0});
    return path;
}

class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system.InitHeadless(&fonts));
        system.BeginFrame();
        cache = system.GetGlyphTextureCache();
        ASSERT_NE(cache, nullptr);
        GlyphMap glyphs;
        for (uint32_t i = 0; i < 40; ++i) glyphs[i] = Square(1);  // 0..39: one em
        glyphs[100] = Square(15);                                  // one per class-1 atlas
        glyphs[101] = Square(30);                                  // wider than a class-0 atlas
        glyphs[102] = Square(11);                                  // wider than a class-4 atlas
        glyphs[103] = VectorPath();                                // nothing to draw
        glyphs[104] = Square(15);
        glyphs[105].AddRectangle({0, -0.5}, {30, 0});             // 180 x 3 pixels in class 0
        font = fonts.AddUserGlyphMap(std::move(glyphs));
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }
    GlyphKey Key(uint32_t glyph) const { return GlyphKey(font, glyph); }
    // The end of a frame: frame-end upkeep, then the streamer's uploads.
    void NextFrame() {
        system.EndFrame();
        system.BeginFrame();
    }

    FontManager fonts;
    RenderSystem system;
    GlyphTextureCache* cache = nullptr;
    FontId font;
};

TEST(GlyphTextureCacheClasses, SizeClassesAtlasSidesAndRasterSizes) {
    const std::pair<float, int32_t> classes[] = {{1, 0},  {6, 0},    {6.5f, 1}, {7, 1},  {12, 1},
                                                 {13, 2}, {24, 2},   {48, 3},   {49, 4}, {200, 4}};
    for (const auto& [size, sizeClass] : classes) EXPECT_EQ(GlyphTextureCache::GetSizeClass(size), sizeClass) << size;
    const int32_t sides[] = {128, 256, 512, 1024, 1024};
    const float raster[] = {6, 12, 24, 48, 96};
    for (int32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(GlyphTextureCache::GetAtlasSize(c), sides[c]);
        EXPECT_EQ(GlyphTextureCache::GetClassGlyphSize(c), raster[c]);
    }
    EXPECT_EQ(GlyphTextureCache::GetMaxGlyphSize(), 96);
}

TEST_F(GlyphCacheTest, GlyphsArePackedShelfByShelfKeepingTwoPixelsApart) {
    // Class 1: 12 x 12 glyphs in a 256 atlas, 14 pixels apart; the 18th would reach the edge margin.
    for (uint32_t i = 0; i < 18; ++i) {
        const GlyphTextureEntry& e = cache->GetGlyph(Key(i), 1);
        ASSERT_EQ(e.atlasId, 0) << i;
        EXPECT_EQ(e.atlasWidth, 12);
        EXPECT_EQ(e.atlasHeight, 12);
        EXPECT_EQ(e.placement[2], 12);
        EXPECT_EQ(e.placement[1], 12) << "the top bearing: the square stands on the baseline";
        if (i < 17) {
            EXPECT_EQ(e.atlasX, 2 + 14 * float(i)) << i;
            EXPECT_EQ(e.atlasY, 2);
        } else {
            EXPECT_EQ(e.atlasX, 2) << "a new shelf";
            EXPECT_EQ(e.atlasY, 16);
        }
    }
    // The bitmap went to its place, and the gaps stay empty.
    const GlyphTextureCache::SubResource* atlas = cache->GetCurrentAtlas(1);
    ASSERT_NE(atlas, nullptr);
    const auto& pixels = atlas->GetPixels();
    auto at = [&](int x, int y) { return pixels[size_t(y * 256 + x)]; };
    EXPECT_EQ(at(2, 2), 255);
    EXPECT_EQ(at(8, 8), 255);
    EXPECT_EQ(at(14, 2), 0);
    EXPECT_EQ(at(1, 2), 0);
    EXPECT_EQ(at(2, 16), 255);
    EXPECT_EQ(at(2, 15), 0);

    // The same glyph again is the same entry; ids count up across classes.
    EXPECT_EQ(&cache->GetGlyph(Key(0), 1), &cache->GetGlyph(Key(0), 1));
    EXPECT_EQ(cache->GetGlyph(Key(0), 3).atlasId, 1);
    EXPECT_NE(system.GetRenderImageCache()->FindImage("0_atlas_256x256"), nullptr);
    EXPECT_NE(system.GetRenderImageCache()->FindImage("1_atlas_1024x1024"), nullptr);
    EXPECT_EQ(cache->GetGlyph(Key(1), 0).atlasId, 2);
    EXPECT_NE(system.GetRenderImageCache()->FindImage("2_atlas_128x128"), nullptr);
    EXPECT_EQ(cache->FindAtlasImage(true, 0), system.GetRenderImageCache()->FindImage("0_atlas_256x256"));
    EXPECT_EQ(cache->FindAtlasImage(false, 2), system.GetRenderImageCache()->FindImage("2_atlas_128x128"));
    EXPECT_EQ(cache->FindAtlasImage(true, 2), nullptr) << "class-0 atlases are not queued";
    EXPECT_EQ(cache->FindAtlasImage(true, -1), nullptr);
}

TEST_F(GlyphCacheTest, GlyphsWithoutPixelsOrTooLargeForAnAtlasGetNoAtlas) {
    const size_t images = system.GetRenderImageCache()->GetImageCount();
    struct Case {
        const char* name;
        uint32_t glyph;
        int32_t sizeClass;
    };
    const Case cases[] = {
        {"empty outline", 103, 1},
        {"unknown glyph", 999, 2},
        {"180 pixels in a 128 atlas", 101, 0},
        {"180 pixels wide, 3 high, in a 128 atlas", 105, 0},
        {"1056 pixels in a 1024 atlas", 102, 4},
    };
    for (const Case& c : cases) {
        const GlyphTextureEntry& e = cache->GetGlyph(Key(c.glyph), c.sizeClass);
        EXPECT_EQ(e.atlasId, -1) << c.name;
        EXPECT_EQ(e.atlasWidth, 0) << c.name;
        EXPECT_EQ(e.placement[2], 0) << c.name;
        EXPECT_EQ(cache->GetCurrentAtlas(c.sizeClass), nullptr) << c.name << ": no atlas opened";
    }
    EXPECT_EQ(system.GetRenderImageCache()->GetImageCount(), images);
    // A glyph that fits still goes in after a refused one.
    EXPECT_EQ(cache->GetGlyph(Key(0), 0).atlasId, 0);
    // The space of a real font has no pixels either.
    FT_Face face = FontManager::GetFace(fonts.GetFont(FontId::Default()));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(cache->GetGlyph(GlyphKey(FontId::Default(), FT_Get_Char_Index(face, ' ')), 2).atlasId, -1);
    EXPECT_GE(cache->GetGlyph(GlyphKey(FontId::Default(), FT_Get_Char_Index(face, 'A')), 2).atlasId, 1);
}

TEST_F(GlyphCacheTest, ChangedRowsReachTheGPUThroughTheStreamer) {
    const GlyphTextureEntry first = cache->GetGlyph(Key(0), 2);  // 24 x 24 at (2, 2) of a 512 atlas
    const int32_t id = first.atlasId;
    EXPECT_EQ(cache->GetUploadState(2, id, 26, 2, 24), 1) << "nothing uploaded yet";
    NextFrame();
    EXPECT_EQ(cache->GetUploadState(2, id, 26, 2, 24), 2);
    EXPECT_EQ(cache->GetCurrentAtlas(2)->GetUploaded(), cache->GetCurrentAtlas(2)->GetPacking());

    const GlyphTextureEntry second = cache->GetGlyph(Key(1), 2);
    EXPECT_EQ(second.atlasX, 28);
    EXPECT_EQ(cache->GetUploadState(2, id, 52, 2, 24), 1) << "the new glyph's pixels are not there yet";
    EXPECT_EQ(cache->GetUploadState(2, id, 26, 2, 24), 2) << "the first glyph's pixels are there already";
    cache->Update();
    EXPECT_TRUE(cache->GetCurrentAtlas(2)->IsUploadQueued());
    cache->GetGlyph(Key(2), 2);
    cache->Update();  // the queued upload takes the larger region
    EXPECT_EQ(system.GetStreamingImageLoader()->GetUploadCount(), 1u);
    cache->FlushUploads();
    EXPECT_EQ(system.GetStreamingImageLoader()->GetUploadCount(), 0u) << "the queued upload was cancelled";
    EXPECT_FALSE(cache->GetCurrentAtlas(2)->IsUploadQueued());
    EXPECT_EQ(cache->GetUploadState(2, id, 78, 2, 24), 2);
    EXPECT_EQ(cache->GetUploadState(2, 77, 0, 0, 0), 0) << "an unknown atlas";
}

TEST_F(GlyphCacheTest, FullAtlasesUploadTheirRestAndDropTheirPixels) {
    // Class 1 with 180-pixel glyphs: every glyph fills an atlas.
    const int32_t a = cache->GetGlyph(Key(100), 1).atlasId;
    cache->GetGlyph(Key(104), 1);  // does not fit beside it: a second atlas
    EXPECT_EQ(cache->GetFullAtlasCount(), 1u);
    EXPECT_EQ(cache->GetUploadState(1, a, 182, 2, 180), 1);
    NextFrame();
    EXPECT_EQ(cache->GetFullAtlasCount(), 1u) << "uploaded, not yet seen done";
    NextFrame();
    EXPECT_EQ(cache->GetFullAtlasCount(), 0u);
    EXPECT_EQ(cache->GetUploadState(1, a, 182, 2, 180), 2) << "still queued, so on the GPU";
}

TEST_F(GlyphCacheTest, QueuedAtlasesOverTheBudgetAreEvictedOldestFirst) {
    // Two class-1 atlases (64 KiB each) fit the budget; the third evicts the first.
    GlyphTextureCache small(system.GetRenderImageCache(), system.GetStreamingImageLoader(), &fonts, 2 * 65536);
    // Ids continue after the render system's own cache's, which has made none here.
    const int32_t a = small.GetGlyph(Key(100), 1).atlasId;
    cache->Clear();
    EXPECT_EQ(small.GetGlyph(GlyphKey(font, 0), 3).atlasId, a + 1) << "class 3";
    // The class-3 atlas alone is over the budget: the class-1 atlas went, the newest stays.
    EXPECT_EQ(small.GetAtlasBytes(), 1024 * 1024);
    EXPECT_EQ(small.GetQueuedAtlasCount(), 1u);
    EXPECT_EQ(small.FindAtlasImage(true, a), nullptr);
    EXPECT_EQ(system.GetRenderImageCache()->FindImage(std::to_string(a) + "_atlas_256x256"), nullptr);
    EXPECT_EQ(small.GetUploadState(1, a, 0, 0, 0), 0);
    EXPECT_EQ(small.GetCurrentAtlas(1), nullptr) << "the evicted atlas was current";

    // Asking again rasterises the glyph into a new atlas.
    const GlyphTextureEntry& again = small.GetGlyph(Key(100), 1);
    EXPECT_EQ(again.atlasId, a + 2);
    EXPECT_EQ(again.atlasX, 2);
    EXPECT_NE(small.FindAtlasImage(true, a + 2), nullptr);
    EXPECT_EQ(small.FindAtlasImage(true, a + 1), nullptr) << "the class-3 atlas was the oldest now";
    small.Clear();
    EXPECT_EQ(small.GetQueuedAtlasCount(), 0u);
    EXPECT_EQ(small.GetAtlasBytes(), 0);
}

TEST_F(GlyphCacheTest, ClassZeroAtlasesLiveWhileTextModelsUseThem) {
    const int32_t id = cache->GetGlyph(Key(0), 0).atlasId;
    ASSERT_GE(id, 0);
    cache->AddAtlasUse(id);
    cache->AddAtlasUse(-1);   // ignored
    cache->AddAtlasUse(555);  // no such atlas: ignored
    NextFrame();
    ASSERT_NE(cache->FindAtlasImage(false, id), nullptr);
    EXPECT_EQ(cache->GetUploadState(0, id, 8, 2, 6), 2);
    cache->RemoveAtlasUse(id);
    EXPECT_NE(cache->FindAtlasImage(false, id), nullptr) << "freed at the next frame end";
    NextFrame();
    EXPECT_EQ(cache->FindAtlasImage(false, id), nullptr);
    EXPECT_EQ(cache->GetClassZeroAtlasCount(), 0u);
    EXPECT_EQ(cache->GetCurrentAtlas(0), nullptr);
    EXPECT_EQ(cache->GetUploadState(0, id, 8, 2, 6), 0);
    const GlyphTextureEntry& again = cache->GetGlyph(Key(0), 0);
    EXPECT_GT(again.atlasId, id) << "rasterised into a new atlas";
}

TEST_F(GlyphCacheTest, SuspendingGraphicsDropsEveryAtlasAndEntry) {
    cache->GetGlyph(Key(0), 1);
    cache->GetGlyph(Key(0), 0);
    cache->Update();  // an upload is queued
    system.SuspendGraphics();
    EXPECT_EQ(cache->GetQueuedAtlasCount(), 0u);
    EXPECT_EQ(cache->GetClassZeroAtlasCount(), 0u);
    EXPECT_EQ(cache->GetAtlasBytes(), 0);
    EXPECT_EQ(system.GetStreamingImageLoader()->GetUploadCount(), 0u);
    EXPECT_EQ(system.GetRenderImageCache()->FindImage("0_atlas_256x256"), nullptr);
    system.ResumeGraphics();
    EXPECT_EQ(cache->GetGlyph(Key(0), 1).atlasId, 2);
}

TEST_F(GlyphCacheTest, GlyphOutlinesBecomeOneShapeModelEach) {
    GlyphShapeCache* shapes = system.GetGlyphShapeCache();
    ASSERT_NE(shapes, nullptr);
    RenderModel* square = shapes->GetShape(Key(0));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetType(), ModelType::Shape);
    const Box2f b = square->GetBounds();
    EXPECT_NEAR(b.minX, 0, 1e-4);
    EXPECT_NEAR(b.minY, -1, 1e-4);
    EXPECT_NEAR(b.maxX, 1, 1e-4);
    EXPECT_NEAR(b.maxY, 0, 1e-4);
    EXPECT_EQ(shapes->GetShape(Key(0)), square) << "made once";
    EXPECT_EQ(shapes->GetShapeCount(), 1u);

    test::LogCapture log;
    EXPECT_EQ(shapes->GetShape(GlyphKey(FontId::MakeUserFont(77), 5)), nullptr);
    EXPECT_EQ(shapes->GetShape(GlyphKey(FontId::MakeUserFont(77), 5)), nullptr);
    EXPECT_EQ(log.Count("GlyphShapeCache: could not get outline for UserFont_77[5]"), 2u) << "warned every time";
    EXPECT_EQ(shapes->GetShapeCount(), 1u);
}

}  // namespace
}  // namespace lorimo::render
