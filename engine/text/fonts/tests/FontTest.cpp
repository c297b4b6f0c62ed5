#include <gtest/gtest.h>

#include <hb.h>

#include <cstring>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/tests/TestFonts.h"

namespace lorimo {
namespace {

using test::kSquareGlyph;
using test::kTriangleGlyph;

FontMetrics LoadedMetrics(FontManager& fonts, std::vector<uint8_t> bytes) {
    const FontId id = fonts.LoadFont(bytes);
    EXPECT_TRUE(id.IsUserFont());
    const FontMetrics* metrics = FontManager::GetMetrics(fonts.GetFont(id));
    return metrics ? *metrics : FontMetrics();
}

TEST(FontMetricsTest, ReadFromTheFontTables) {
    struct Case {
        std::string file;
        FontMetrics expected;
    };
    // unitsPerEm, ascender, descender, lineGap, superscript x/y/size, subscript x/y/size,
    // underline position/thickness, strikeout position/size, kern, GPOS, kerning off, ligatures off.
    const Case cases[] = {
        // No OS/2: the face's own line metrics, no super- or subscripts, every default.
        {test::TestFontPath("no_os2.ttf"), {1000, 800, -410, 90, 0, 0, 0, 0, 0, 0, -205, 102, 333, 102, 0, 0, 0, 0}},
        // The underline's default position is the floor of half the descender.
        {test::TestFontPath("descender_411.ttf"), {1000, 800, -411, 0, 0, 0, 0, 0, 0, 0, -206, 102, 333, 102, 0, 0, 0, 0}},
        // USE_TYPO_METRICS: the typographic values, and every table value as stored.
        {test::TestFontPath("typo_metrics.ttf"), {1000, 700, -250, 50, 11, 12, 13, 14, 15, 16, -120, 60, 260, 40, 0, 0, 0, 0}},
        // A zero ascender takes the typographic values although the flag is clear.
        {test::TestFontPath("zero_ascender.ttf"), {1000, 820, -180, 40, 0, 0, 0, 0, 0, 0, -90, 45, 333, 45, 0, 0, 0, 0}},
        {test::TestFontPath("kern_only.ttf"), {1000, 800, -200, 0, 0, 0, 0, 0, 0, 0, -100, 50, 333, 50, 1, 0, 0, 0}},
        {test::TestFontPath("kern_gpos.ttf"), {1000, 800, -200, 0, 0, 0, 0, 0, 0, 0, -100, 50, 333, 50, 1, 1, 0, 0}},
        // Real fonts: Arimo has GPOS and no 'kern' table, DejaVu Sans both.
        {LORIMO_ARIMO_REGULAR, {2048, 1854, -434, 67, 0, 0, 0, 0, 0, 0, -217, 150, 530, 102, 0, 1, 0, 0}},
    };
    FontManager fonts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FontMetrics m = LoadedMetrics(fonts, test::ReadBytes(c.file));
        // The super- and subscript values of the real fonts are whatever the font says.
        if (c.file == LORIMO_ARIMO_REGULAR) {
            m.superscriptXOffset = m.superscriptYOffset = m.superscriptSize = 0;
            m.subscriptXOffset = m.subscriptYOffset = m.subscriptSize = 0;
        }
        EXPECT_EQ(std::memcmp(&m, &c.expected, sizeof(FontMetrics)), 0)
            << "got " << m.unitsPerEm << " " << m.ascender << " " << m.descender << " " << m.lineGap << " | "
            << m.superscriptXOffset << " " << m.superscriptYOffset << " " << m.superscriptSize << " "
            << m.subscriptXOffset << " " << m.subscriptYOffset << " " << m.subscriptSize << " | "
            << m.underlinePosition << " " << m.underlineThickness << " " << m.strikeoutPosition << " "
            << m.strikeoutSize << " | " << int(m.hasKernTable) << " " << int(m.hasGposTable) << " "
            << int(m.kerningDisabled) << " " << int(m.ligaturesDisabled);
    }
    const FontMetrics dejavu = LoadedMetrics(fonts, test::ReadBytes(LORIMO_DEJAVU_SANS));
    EXPECT_EQ(dejavu.hasKernTable, 1);
    EXPECT_EQ(dejavu.hasGposTable, 1);
}

TEST(FontTest, GlyphMeasuresAreCachedFailuresIncluded) {
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("typo_metrics.ttf");
    Font* font = fonts.GetFont(fonts.LoadFont(bytes));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->glyphCache.empty());

    EXPECT_EQ(font->GetGlyphAdvance(kSquareGlyph), 600);
    const std::optional<GlyphExtents> square = font->GetGlyphExtents(kSquareGlyph);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->bearingX, 100);
    EXPECT_EQ(square->bearingY, 700);
    EXPECT_EQ(square->width, 400);
    EXPECT_EQ(square->height, 700);

    // HarfBuzz sees the same values, its height negative (measured up from the bearing point).
    hb_font_t* hbFont = FontManager::GetHbFont(font);
    hb_glyph_extents_t extents;
    ASSERT_TRUE(hb_font_get_glyph_extents(hbFont, kSquareGlyph, &extents));
    EXPECT_EQ(extents.x_bearing, 100);
    EXPECT_EQ(extents.y_bearing, 700);
    EXPECT_EQ(extents.width, 400);
    EXPECT_EQ(extents.height, -700);
    EXPECT_EQ(hb_font_get_glyph_h_advance(hbFont, kTriangleGlyph), 600);

    // A glyph the font does not have: the failure is remembered and answered from the cache.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(font->GetGlyphExtents(999));
        EXPECT_FALSE(font->GetGlyphAdvance(999));
        EXPECT_EQ(hb_font_get_glyph_h_advance(hbFont, 999), 0);
        EXPECT_FALSE(hb_font_get_glyph_extents(hbFont, 999, &extents));
    }
    const GlyphCacheEntry& missing = font->glyphCache.at(999);
    EXPECT_TRUE(missing.advanceLoaded && missing.extentsLoaded);
    EXPECT_NE(missing.extentsError, 0);
    EXPECT_NE(missing.advanceError, 0);
    EXPECT_EQ(font->glyphCache.size(), 3u);
}

TEST(FontTest, HarfBuzzShapesThroughTheFontFunctions) {
    FontManager fonts;
    hb_codepoint_t glyph = 0;
    struct Case {
        const char* file;
        int32_t advances;  // of "AB", kerned by -50 through GPOS or the 'kern' table
    };
    for (const Case& c : {Case{"kern_gpos.ttf", 1150}, Case{"kern_only.ttf", 1150}, Case{"no_os2.ttf", 1200}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = test::TestFontBytes(c.file);
        hb_font_t* hbFont = FontManager::GetHbFont(fonts.GetFont(fonts.LoadFont(bytes)));
        ASSERT_NE(hbFont, nullptr);

        EXPECT_TRUE(hb_font_get_nominal_glyph(hbFont, 'A', &glyph));
        EXPECT_EQ(glyph, kSquareGlyph);
        EXPECT_FALSE(hb_font_get_nominal_glyph(hbFont, 'Z', &glyph));  // maps to glyph 0
        hb_position_t x = 0, y = 0;
        EXPECT_TRUE(hb_font_get_glyph_contour_point(hbFont, kTriangleGlyph, 1, &x, &y));
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 600);
        EXPECT_FALSE(hb_font_get_glyph_contour_point(hbFont, kTriangleGlyph, 3, &x, &y));
        char name[32];
        EXPECT_TRUE(hb_font_get_glyph_name(hbFont, kTriangleGlyph, name, sizeof name));
        EXPECT_STREQ(name, "B");

        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, "AB", -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hbFont, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(infos[0].codepoint, kSquareGlyph);
        EXPECT_EQ(infos[1].codepoint, kTriangleGlyph);
        EXPECT_EQ(positions[0].x_advance + positions[1].x_advance, c.advances);
        hb_buffer_destroy(buffer);
    }
    EXPECT_EQ(FontManager::GetHbFont(nullptr), nullptr);
    EXPECT_EQ(FontManager::GetFace(nullptr), nullptr);
    EXPECT_EQ(FontManager::GetMetrics(nullptr), nullptr);
}

}  // namespace
}  // namespace lorimo
