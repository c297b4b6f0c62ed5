#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/tests/TestFonts.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

uint8_t Pixel(const GlyphBitmap& b, uint32_t column, uint32_t row) {
    return b.pixels[row * b.columns + column];
}

TEST(BuiltinGlyphTest, TheDiscAtOneHundredPixels) {
    FontManager fonts;
    GlyphBitmap b;
    ASSERT_TRUE(fonts.RenderGlyph(FontManager::GetBuiltinGlyph(0), b, 100.0f));
    // Radius 10 pixels, centre 29.24 pixels above the baseline.
    EXPECT_FLOAT_EQ(b.left, -10.0f);
    EXPECT_NEAR(b.top, 39.2397661, 1e-5);
    EXPECT_NEAR(b.width, 20.0f, 1e-5);
    EXPECT_NEAR(b.height, 20.0f, 1e-5);
    ASSERT_EQ(b.columns, 20u);
    ASSERT_EQ(b.rows, 20u);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(Pixel(b, 10, 10), 255);
    EXPECT_EQ(Pixel(b, 9, 1), 255);  // inside, just below the top of the circle
    EXPECT_EQ(Pixel(b, 0, 0), 0);    // corners lie outside
    EXPECT_EQ(Pixel(b, 19, 19), 0);
    EXPECT_EQ(Pixel(b, 19, 0), 0);
}

TEST(BuiltinGlyphTest, TheRingIsEmptyInside) {
    FontManager fonts;
    for (float size : {50.0f, 200.0f}) {
        SCOPED_TRACE(size);
        GlyphBitmap b;
        ASSERT_TRUE(fonts.RenderGlyph(FontManager::GetBuiltinGlyph(1), b, size));
        ASSERT_GT(b.columns, 0u);
        const uint32_t mid = b.columns / 2;
        EXPECT_EQ(Pixel(b, mid, b.rows / 2), 0);  // even-odd: the inner circle cuts the hole
        // The ring is 0.02 em wide: at 200 pixels per em the pixel rows 1 and 2 lie within it.
        if (size == 200.0f) {
            EXPECT_EQ(Pixel(b, mid, 2), 255);
        }
        EXPECT_GT(Pixel(b, mid, 0) + Pixel(b, mid, 1), 0);
    }
}

TEST(BuiltinGlyphTest, BoundsAndKeys) {
    FontManager fonts;
    const Box2d disc = fonts.GetBuiltinGlyphBounds(0);
    EXPECT_NEAR(disc.minX, -0.1, 1e-12);
    EXPECT_NEAR(disc.maxX, 0.1, 1e-12);
    EXPECT_NEAR(disc.minY, -50.0 / 171.0 - 0.1, 1e-12);
    EXPECT_NEAR(disc.maxY, -50.0 / 171.0 + 0.1, 1e-12);
    EXPECT_EQ(fonts.GetBuiltinGlyphBounds(1), disc);
    EXPECT_TRUE(fonts.GetBuiltinGlyphBounds(2).IsEmpty());

    EXPECT_EQ(FontManager::GetBuiltinGlyph(7), GlyphKey(FontId::BuiltinGlyphMap(), 7));
    const std::optional<VectorPath> path = fonts.GetGlyphPath(FontManager::GetBuiltinGlyph(0));
    ASSERT_TRUE(path);
    EXPECT_FALSE(path->flag);  // even-odd
    EXPECT_FALSE(fonts.GetGlyphPath(FontManager::GetBuiltinGlyph(2)));
    GlyphBitmap b;
    EXPECT_FALSE(fonts.RenderGlyph(FontManager::GetBuiltinGlyph(2), b, 10.0f));
}

TEST(GlyphMapTest, RowsComeTopFirst) {
    FontManager fonts;
    // A triangle standing on the baseline, its apex one em up (y points down in glyph maps).
    GlyphMap map;
    VectorPath& triangle = map[5];
    triangle.MoveTo({0.0, 0.0});
    triangle.LineTo({0.5, -1.0});
    triangle.LineTo({1.0, 0.0});
    triangle.Close();
    triangle.flag = true;
    const FontId id = fonts.AddUserGlyphMap(std::move(map));

    GlyphBitmap b;
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, 5), b, 16.0f));
    EXPECT_FLOAT_EQ(b.left, 0.0f);
    EXPECT_FLOAT_EQ(b.top, 16.0f);
    EXPECT_EQ(b.columns, 16u);
    EXPECT_EQ(b.rows, 16u);
    int topRow = 0, bottomRow = 0;
    for (uint32_t c = 0; c < b.columns; ++c) {
        topRow += Pixel(b, c, 0);
        bottomRow += Pixel(b, c, b.rows - 1);
    }
    EXPECT_LT(topRow, 255 * 2);         // the apex
    EXPECT_GT(bottomRow, 255 * 14);     // the base
    EXPECT_EQ(Pixel(b, 0, 0), 0);

    const VectorPath* stored = fonts.FindGlyphMapPath(GlyphKey(id, 5));
    ASSERT_NE(stored, nullptr);
    const std::optional<VectorPath> copy = fonts.GetGlyphPath(GlyphKey(id, 5));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->points, stored->points);
    EXPECT_EQ(fonts.FindGlyphMapPath(GlyphKey(id, 6)), nullptr);
    EXPECT_FALSE(fonts.RenderGlyph(GlyphKey(id, 6), b, 16.0f));
}

TEST(GlyphMapTest, DegenerateAndUnsupportedPaths) {
    FontManager fonts;
    GlyphMap map;
    map[0].MoveTo({0.25, -0.5});  // a single move
    map[1].commands = {static_cast<uint8_t>(VectorPathCommand::LineTo)};  // no move before the line
    map[1].points = {{1.0, 1.0}};
    map[2];  // no commands
    VectorPath& arcs = map[3];  // arcs are not glyph outline commands: only the square is drawn
    arcs.AddRectangle({0.0, 0.0}, {1.0, -1.0});
    arcs.MoveTo({2.0, 0.0});
    arcs.ArcTo({2.5, 0.0}, 180.0);
    map[4].commands = {0, 1, 1};  // fewer points than its commands need
    map[4].points = {{0.0, 0.0}, {1.0, -1.0}};
    const FontId id = fonts.AddUserGlyphMap(std::move(map));

    GlyphBitmap b;
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, 0), b, 10.0f));
    EXPECT_EQ(b.columns, 0u);
    EXPECT_EQ(b.rows, 0u);
    EXPECT_FALSE(fonts.RenderGlyph(GlyphKey(id, 1), b, 10.0f));
    EXPECT_FALSE(fonts.RenderGlyph(GlyphKey(id, 2), b, 10.0f));

    test::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, 3), b, 10.0f));
        EXPECT_EQ(b.columns, 20u);  // the square and the move to (2, 0) of the arc
        EXPECT_EQ(Pixel(b, 5, 5), 255);
    }
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR Invalid glyph outline command"});

    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, 4), b, 10.0f));
    EXPECT_EQ(b.columns, 10u);
}

TEST(OutlineGlyphTest, PathsInEmUnitsWithYDown) {
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId id = fonts.LoadFont(bytes);

    const std::optional<VectorPath> square = fonts.GetGlyphPath(GlyphKey(id, test::kSquareGlyph));
    ASSERT_TRUE(square);
    EXPECT_TRUE(square->flag);  // non-zero winding
    ASSERT_FALSE(square->points.empty());
    EXPECT_EQ(square->commands[0], static_cast<uint8_t>(VectorPathCommand::MoveTo));
    EXPECT_NEAR(square->bounds.minX, 0.1, 1e-6);
    EXPECT_NEAR(square->bounds.maxX, 0.5, 1e-6);
    EXPECT_NEAR(square->bounds.minY, -0.7, 1e-6);
    EXPECT_NEAR(square->bounds.maxY, 0.0, 1e-6);

    // A space has no contours: an empty path, not a missing one.
    const std::optional<VectorPath> space = fonts.GetGlyphPath(GlyphKey(id, test::kSpaceGlyph));
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->commands.empty());

    EXPECT_FALSE(fonts.GetGlyphPath(GlyphKey(id, 999)));

    // A real glyph: Arimo's "H" stands on the baseline and rises to its cap height.
    FT_Face face = FontManager::GetFace(fonts.GetFont(FontId::Default()));
    const uint32_t h = FT_Get_Char_Index(face, 'H');
    const std::optional<VectorPath> letter = fonts.GetGlyphPath(GlyphKey(FontId::Default(), h));
    ASSERT_TRUE(letter);
    EXPECT_NEAR(letter->bounds.maxY, 0.0, 1e-6);
    EXPECT_NEAR(letter->bounds.minY, -1409.0 / 2048.0, 1e-6);
    EXPECT_GT(letter->bounds.minX, 0.0);

    fonts.Clear();
    GlyphBitmap b;
    EXPECT_FALSE(fonts.GetGlyphPath(GlyphKey(id, test::kSquareGlyph)));
    EXPECT_FALSE(fonts.RenderGlyph(GlyphKey(id, test::kSquareGlyph), b, 10.0f));
}

TEST(OutlineGlyphTest, BitmapsAtAPixelSize) {
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId id = fonts.LoadFont(bytes);

    GlyphBitmap b;
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, test::kSquareGlyph), b, 100.0f));
    // The square covers whole pixels: 10 to 50 across, 0 to 70 up.
    EXPECT_EQ(b.left, 10.0f);
    EXPECT_EQ(b.top, 70.0f);
    ASSERT_EQ(b.columns, 40u);
    ASSERT_EQ(b.rows, 70u);
    EXPECT_EQ(b.width, 40.0f);
    EXPECT_EQ(b.height, 70.0f);
    size_t full = 0;
    for (uint32_t i = 0; i < b.columns * b.rows; ++i) full += b.pixels[i] == 255;
    EXPECT_EQ(full, 40u * 70u);

    // The triangle's apex is at the top.
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, test::kTriangleGlyph), b, 20.0f));
    EXPECT_EQ(b.rows, 12u);
    EXPECT_EQ(Pixel(b, 0, 0), 0);
    EXPECT_GT(Pixel(b, 0, b.rows - 1), 0);

    FT_Face face = FontManager::GetFace(fonts.GetFont(FontId::Default()));
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(FontId::Default(), FT_Get_Char_Index(face, 'H')), b, 32.0f));
    EXPECT_NE(b.pixels, nullptr);
    EXPECT_GT(b.columns, 10u);
    EXPECT_NEAR(b.top, 1409.0 / 2048.0 * 32.0, 1.0);

    // A space renders as an empty bitmap.
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, test::kSpaceGlyph), b, 20.0f));
    EXPECT_EQ(b.columns * b.rows, 0u);
    EXPECT_FALSE(fonts.RenderGlyph(GlyphKey(FontId(), 1), b, 20.0f));
}

TEST(OutlineGlyphTest, BitmapStrikesOfAnotherKindGiveWayToTheOutline) {
    // At 10 pixels per em the font holds "A" as a 1-bit image of 20 by 20 pixels in 3-byte rows;
    // read as coverage it would be misread and read past its end.
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("bitmap_strike.ttf");
    const FontId id = fonts.LoadFont(bytes);
    FT_Face face = FontManager::GetFace(fonts.GetFont(id));
    ASSERT_TRUE(FT_HAS_FIXED_SIZES(face));

    GlyphBitmap b;
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, test::kSquareGlyph), b, 10.0f));
    EXPECT_EQ(face->glyph->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
    // The outline's square: 1 to 5 pixels across, 0 to 7 up, fully covered.
    EXPECT_EQ(b.left, 1.0f);
    EXPECT_EQ(b.top, 7.0f);
    ASSERT_EQ(b.columns, 4u);
    ASSERT_EQ(b.rows, 7u);
    for (uint32_t i = 0; i < b.columns * b.rows; ++i) EXPECT_EQ(b.pixels[i], 255) << i;

    // Other sizes have no strike and render from the outline as usual.
    ASSERT_TRUE(fonts.RenderGlyph(GlyphKey(id, test::kSquareGlyph), b, 20.0f));
    EXPECT_EQ(b.columns, 8u);
}

}  // namespace
}  // namespace lorimo
