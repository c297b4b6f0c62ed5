#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/LegacyFontMetrics.h"
#include "engine/text/fonts/tests/TestFonts.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

class LegacyFontMetricsTest : public ::testing::Test {
protected:
    FontId Load(const std::string& path) {
        std::vector<uint8_t> bytes = test::ReadBytes(path);
        const FontId id = fonts.LoadFont(bytes);
        EXPECT_TRUE(id.IsValid()) << path;
        return id;
    }
    FontMetrics Metrics(FontId id) { return *FontManager::GetMetrics(fonts.GetFont(id)); }

    FontManager fonts;
};

TEST_F(LegacyFontMetricsTest, TheShippedRows) {
    const LegacyFontMetrics::Table& table = LegacyFontMetrics::GetTable();
    EXPECT_EQ(table.size(), 11u);
    struct Row {
        const char* name;
        float ascent, descent;
    };
    for (const Row& row : {Row{"OpenSans-Regular.swf", 25.65f, 7.0f}, Row{"NotoSerif-BoldItalic.swf", 25.65f, 7.0f},
                           Row{"Roboto-Regular.swf", 25.1f, 6.5f}, Row{"Ubuntu-Regular.swf", 22.3f, 4.5f},
                           Row{"NanumGothicBold_Lorimo.swf", 22.05f, 5.5f}, Row{"Arabica-Italic.swf", 15.25f, 4.2f},
                           Row{"talldark.swf", 16.8f, 0.0f}}) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(table.count(row.name), 1u);
        EXPECT_EQ(table.at(row.name).ascent, row.ascent);  // the nearest float, exactly
        EXPECT_EQ(table.at(row.name).descent, row.descent);
    }
}

TEST_F(LegacyFontMetricsTest, StoredMetricsReplaceTheFontsOwn) {
    struct Case {
        const char* font;
        const char* name;
        int32_t ascender, descender;
    };
    const Case cases[] = {
        {LORIMO_ARIMO_REGULAR, "OpenSans-Regular.swf", 2188, -597},  // 2048 units per em
        {LORIMO_ARIMO_REGULAR, "talldark.swf", 1433, 0},
        // 1000 units per em: -270.83 truncates toward zero.
        {"typo_metrics.ttf", "Roboto-Regular.swf", 1045, -270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.font[0] == '/' ? c.font : test::TestFontPath(c.font);
        const FontId id = Load(path);
        const FontMetrics before = Metrics(id);
        test::LogCapture log;
        LegacyFontMetrics::Apply(fonts, id, c.name);
        EXPECT_EQ(log.All(), std::vector<std::string>{std::string("INFO Using legacy metrics for ") + c.name});

        FontMetrics expected = before;
        expected.ascender = c.ascender;
        expected.descender = c.descender;
        expected.lineGap = 0;
        expected.kerningDisabled = 1;
        expected.ligaturesDisabled = 1;
        FontMetrics after = Metrics(id);
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0)
            << after.ascender << " " << after.descender << " " << after.lineGap;

        // A second time changes nothing further.
        LegacyFontMetrics::Apply(fonts, id, c.name);
        after = Metrics(id);
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0);
    }
}

TEST_F(LegacyFontMetricsTest, KerningTurnsOffForAKernTableWithoutGpos) {
    const FontId kernOnly = Load(test::TestFontPath("kern_only.ttf"));
    const FontMetrics before = Metrics(kernOnly);
    test::LogCapture log;
    LegacyFontMetrics::Apply(fonts, kernOnly, "KernOnly.ttf");
    EXPECT_EQ(log.All(), std::vector<std::string>{"INFO Disabled kerning for KernOnly.ttf"});
    FontMetrics expected = before;
    expected.kerningDisabled = 1;
    FontMetrics after = Metrics(kernOnly);
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0);

    // Listed and kern-only: both lines, the legacy one first.
    log.clear();
    const FontId listed = Load(test::TestFontPath("kern_only.ttf"));
    LegacyFontMetrics::Apply(fonts, listed, "Ubuntu-Regular.swf");
    EXPECT_EQ(log.All(), (std::vector<std::string>{"INFO Using legacy metrics for Ubuntu-Regular.swf",
                                                   "INFO Disabled kerning for Ubuntu-Regular.swf"}));
    EXPECT_EQ(Metrics(listed).ascender, 929);  // 22.3 × 1000 / 24
    EXPECT_EQ(Metrics(listed).ligaturesDisabled, 1);
}

TEST_F(LegacyFontMetricsTest, FontsLeftAlone) {
    const FontId both = Load(test::TestFontPath("kern_gpos.ttf"));
    const FontId arimo = Load(LORIMO_ARIMO_REGULAR);
    const FontMetrics bothBefore = Metrics(both);
    const FontMetrics arimoBefore = Metrics(arimo);
    const FontMetrics defaultBefore = *FontManager::GetMetrics(fonts.GetFont(FontId::Default()));

    test::LogCapture log;
    LegacyFontMetrics::Apply(fonts, both, "KernAndGpos.ttf");
    // Names are exact: no other case, no directory, no other ending.
    for (const char* name : {"opensans-regular.swf", "fonts/OpenSans-Regular.swf", "OpenSans-Regular", ""})
        LegacyFontMetrics::Apply(fonts, arimo, name);
    // The default font, glyph maps and ids that name no font are never changed.
    LegacyFontMetrics::Apply(fonts, FontId::Default(), "OpenSans-Regular.swf");
    LegacyFontMetrics::Apply(fonts, fonts.AddUserGlyphMap(GlyphMap()), "OpenSans-Regular.swf");
    LegacyFontMetrics::Apply(fonts, FontId::MakeUserFont(99), "OpenSans-Regular.swf");
    EXPECT_TRUE(log.empty());

    FontMetrics m = Metrics(both);
    EXPECT_EQ(std::memcmp(&m, &bothBefore, sizeof m), 0);
    m = Metrics(arimo);
    EXPECT_EQ(std::memcmp(&m, &arimoBefore, sizeof m), 0);
    m = *FontManager::GetMetrics(fonts.GetFont(FontId::Default()));
    EXPECT_EQ(std::memcmp(&m, &defaultBefore, sizeof m), 0);
}

TEST_F(LegacyFontMetricsTest, ZeroUnitsPerEmGivesZeroLineMetrics) {
    const FontId id = Load(LORIMO_ARIMO_REGULAR);
    FontMetrics m = Metrics(id);
    m.unitsPerEm = 0;
    ASSERT_TRUE(fonts.SetFontMetrics(id, m));
    LegacyFontMetrics::Apply(fonts, id, "OpenSans-Regular.swf");
    EXPECT_EQ(Metrics(id).ascender, 0);
    EXPECT_EQ(Metrics(id).descender, 0);
}

}  // namespace
}  // namespace lorimo
