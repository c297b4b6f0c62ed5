#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/text/layout/ShapingFeatures.h"
#include "engine/text/layout/TextLayout.h"
#include "engine/text/layout/tests/TextLayoutTestFonts.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

using test::LayoutFonts;

// The generated test font: A and B 0.6 em, space 0.25, ascender 0.8, descender -0.41, gap 0.09.
constexpr float kAscender = 0.8f;
constexpr float kLineAdvance = 0.8f + 0.41f + 0.09f;

TextLayout BasicLayout(const std::wstring& text, int32_t alignment = 0, bool lists = false) {
    return TextLayout(LayoutFonts::Get().manager, LayoutFonts::Get().basic, {}, text,
                      TextLayoutOptions{alignment, 0, 0}, lists);
}

// Fits "AB A" into a box 1.3 em wide: "AB" and "A" on two lines.
LineLayoutOptions NarrowBox() { return LineLayoutOptions{1.3f, 100, 1, 1, 1}; }

std::vector<float> GlyphXs(const TextLayout::Line& line) {
    std::vector<float> xs;
    for (const PlacedGlyph& g : line.glyphs) xs.push_back(g.x);
    return xs;
}

TEST(TextLayoutLinesTest, LinesAreStackedFromTheTop) {
    const TextLayout layout = BasicLayout(L"AB A");
    const TextLayout::LineLayout lines(layout, NarrowBox());
    ASSERT_EQ(lines.lines.size(), 2u);
    // The trailing space of the first line is neither placed nor counted.
    EXPECT_EQ(GlyphXs(lines.lines[0]), (std::vector<float>{0.0f, 0.6f}));
    EXPECT_FLOAT_EQ(lines.lines[0].bounds.maxX, 1.2f);
    EXPECT_FLOAT_EQ(lines.lines[0].bounds.minY, -kAscender);
    EXPECT_FLOAT_EQ(lines.lines[0].bounds.maxY, 0.41f);
    EXPECT_FLOAT_EQ(lines.lines[0].origin.y, kAscender);
    EXPECT_FLOAT_EQ(lines.lines[1].origin.y, kLineAdvance + kAscender);
    EXPECT_EQ(lines.lines[0].glyphs[1].key, GlyphKey(LayoutFonts::Get().basic, test::kTriangleGlyph));
    EXPECT_FLOAT_EQ(lines.bounds.minY, 0.0f);
    EXPECT_FLOAT_EQ(lines.bounds.maxY, kLineAdvance + kAscender + 0.41f);
    EXPECT_FLOAT_EQ(lines.bounds.maxX, 1.2f);

    // One line: the space inside it is placed and counted.
    const TextLayout::LineLayout wide(layout, 0.0f);
    ASSERT_EQ(wide.lines.size(), 1u);
    EXPECT_EQ(GlyphXs(wide.lines[0]), (std::vector<float>{0.0f, 0.6f, 1.2f, 1.45f}));
    EXPECT_FLOAT_EQ(wide.lines[0].bounds.maxX, 2.05f);
}

TEST(TextLayoutLinesTest, ExtremeLetterSpacingIsClampedAndSummedWithoutOverflow) {
    // The test font has 1000 units per em; spacing is held within 100 em.
    struct Case {
        float em;
        int32_t units;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1e6f, 100000}, {2147483.0f, 100000}, {1e12f, 100000}, {inf, 100000},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {-inf, 0}, {50.0f, 50000},
    };
    for (const Case& c : cases) {
        const TextLayout layout(LayoutFonts::Get().manager, LayoutFonts::Get().basic, {}, L"AB A",
                                TextLayoutOptions{0, 0, c.em}, false);
        ASSERT_FALSE(layout.clusters.empty()) << c.em;
        for (const auto& cluster : layout.clusters) EXPECT_EQ(cluster.letterSpacing, c.units) << c.em;
        for (const auto& unit : layout.breakUnits) {
            EXPECT_TRUE(std::isfinite(unit.width) && unit.width > 0.0f) << c.em << " " << unit.width;
        }
        const TextLayout::LineLayout lines(layout, 0.0f);
        ASSERT_EQ(lines.lines.size(), 1u) << c.em;
        const std::vector<float> xs = GlyphXs(lines.lines[0]);
        ASSERT_EQ(xs.size(), 4u) << c.em;
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << c.em;
        EXPECT_FLOAT_EQ(xs[1], 0.6f + static_cast<float>(c.units) / 1000.0f) << c.em;
    }
}

TEST(TextLayoutLinesTest, Alignment) {
    struct Case {
        int32_t alignment;
        float secondLineX;
    };
    // The second line ("A", 0.6) inside the widest ("AB", 1.2).
    const Case cases[] = {{0, 0.0f}, {1, 0.3f}, {2, 0.6f}, {3, 0.0f}, {-1, 0.0f}};
    for (const Case& c : cases) {
        const TextLayout layout = BasicLayout(L"AB A", c.alignment);
        const TextLayout::LineLayout lines(layout, NarrowBox());
        ASSERT_EQ(lines.lines.size(), 2u);
        EXPECT_FLOAT_EQ(lines.lines[0].origin.x, 0.0f) << c.alignment;
        EXPECT_FLOAT_EQ(lines.lines[1].origin.x, c.secondLineX) << c.alignment;
    }

    // A list item keeps to its start side in a right-aligned text ("-" draws the missing glyph,
    // 0.5 em, so the list line "- A" is 1.35 em wide).
    const TextLayout lists = BasicLayout(L"AB\n- A", 2, true);
    const TextLayout::LineLayout lines(lists, 0.0f);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines.lines[0].origin.x, 0.15f);
    EXPECT_FLOAT_EQ(lines.lines[1].origin.x, 0.0f);
}

TEST(TextLayoutLinesTest, EmptyParagraphLeavesAGap) {
    const TextLayout layout = BasicLayout(L"A\n\nB\n");
    const TextLayout::LineLayout lines(layout, 0.0f);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines.lines[1].origin.y, 2 * kLineAdvance + kAscender);
}

TEST(TextLayoutLinesTest, RightToLeftGlyphsAreInVisualOrder) {
    LayoutFonts& f = LayoutFonts::Get();
    const std::wstring text = L"\x05D0\x05D1\x05D2";  // alef bet gimel
    const TextLayout layout(f.manager, f.hebrew, {}, text, {}, false);
    const TextLayout::LineLayout lines(layout, 0.0f);
    ASSERT_EQ(lines.lines.size(), 1u);
    const auto& glyphs = lines.lines[0].glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].key.glyph, f.GlyphOf(f.hebrew, 0x05D2));
    EXPECT_EQ(glyphs[2].key.glyph, f.GlyphOf(f.hebrew, 0x05D0));
    EXPECT_LT(glyphs[0].x, glyphs[1].x);
    EXPECT_LT(glyphs[1].x, glyphs[2].x);

    // In a right-to-left list item the line keeps to the right.
    const TextLayout list(f.manager, f.hebrew, {}, L"- " + text + L"\n\x05D0\x05D0\x05D0\x05D0\x05D0\x05D0",
                          {}, true);
    ASSERT_TRUE(list.paragraphs[0].isListItem);
    const TextLayout::LineLayout listLines(list, 0.0f);
    ASSERT_EQ(listLines.lines.size(), 2u);
    const float widest = listLines.bounds.maxX - listLines.bounds.minX;
    EXPECT_FLOAT_EQ(listLines.lines[0].origin.x + listLines.lines[0].bounds.maxX, widest);
}

TEST(TextLayoutLinesTest, ATallerFallbackFontMovesTheLinesDown) {
    LayoutFonts& f = LayoutFonts::Get();
    const FallbackFonts fallback{{{MakeScriptTag("Deva"), f.devanagari}}, FontId()};
    const TextLayout layout(f.manager, f.basic, fallback, L"AB \x0928\x092E\nA", {}, false);
    const TextLayout::FontEntry& deva = layout.fonts[1];
    ASSERT_GT(deva.ascender, kAscender);
    const TextLayout::LineLayout lines(layout, 0.0f);
    ASSERT_EQ(lines.lines.size(), 2u);
    const float descender = std::min(-0.41f, deva.descender);
    EXPECT_FLOAT_EQ(lines.lines[0].origin.y, deva.ascender);
    EXPECT_FLOAT_EQ(lines.lines[0].bounds.maxY, -descender);
    EXPECT_FLOAT_EQ(lines.lines[1].origin.y, deva.ascender - descender + 0.09f + kAscender);
}

TEST(TextLayoutLinesTest, RejectedTextIsReportedNotSilentlyEmpty) {
    LayoutFonts& f = LayoutFonts::Get();
    // The largest letter spacing over a text long enough to be wider than the fitter's 32-bit
    // widths can hold (131,072 em).
    std::wstring longText;
    for (int i = 0; i < 700; ++i) longText += L"AB ";
    const TextLayout wide(f.manager, f.basic, {}, longText, TextLayoutOptions{0, 0, kMaxLetterSpacingEm}, false);
    {
        test::LogCapture log;
        const TextLayout::LineLayout lines(wide, 0.0f);
        EXPECT_TRUE(lines.fitFailed);
        EXPECT_TRUE(lines.lines.empty());
        EXPECT_TRUE(lines.bounds.IsEmpty());
        EXPECT_TRUE(log.Contains("WARN TextLayout::LineLayout: the text cannot be broken into lines"));
    }

    // A primary font without height.
    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId flat = f.manager.LoadFont(bytes);
    FontMetrics metrics = *FontManager::GetMetrics(f.manager.GetFont(flat));
    metrics.ascender = 0;
    metrics.descender = 0;
    ASSERT_TRUE(f.manager.SetFontMetrics(flat, metrics));
    const TextLayout layout(f.manager, flat, {}, L"AB", {}, false);
    test::LogCapture log;
    const TextLayout::LineLayout lines(layout, 1.0f);
    EXPECT_TRUE(lines.fitFailed);
    EXPECT_TRUE(lines.lines.empty());

    // A fitted text is not flagged.
    EXPECT_FALSE(TextLayout::LineLayout(BasicLayout(L"AB"), 1.0f).fitFailed);
}

TEST(TextLayoutLinesTest, AspectRatioAndScriptSets) {
    LayoutFonts& f = LayoutFonts::Get();
    const TextLayout layout(f.manager, f.basic, FallbackFonts{{}, FontId()}, L"AB A B A\nAB ab", {}, false);
    // Ratio 0 keeps every paragraph on one line; a tall ratio breaks at every opportunity.
    EXPECT_EQ(TextLayout::LineLayout(layout, 0.0f).lines.size(), 2u);
    EXPECT_EQ(TextLayout::LineLayout(layout, 0.01f).lines.size(), 6u);
    const TextLayout::LineLayout lines(layout, LineLayoutOptions{1, 0, 0, 0, 0});  // no height: ratio 0
    EXPECT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.primaryScripts, layout.primaryScripts);
    EXPECT_EQ(lines.missingScripts, (std::unordered_set<ScriptTag>{MakeScriptTag("Latn")}));
}

TEST(TextLayoutLinesTest, OptionsCompareAsFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ((LineLayoutOptions{0.0f, 1, 1, 1, 1}), (LineLayoutOptions{-0.0f, 1, 1, 1, 1}));
    EXPECT_NE((LineLayoutOptions{nan, 1, 1, 1, 1}), (LineLayoutOptions{nan, 1, 1, 1, 1}));
    EXPECT_NE((LineLayoutOptions{1, 1, 1, 1, 1}), (LineLayoutOptions{1, 1, 1, 1, 0}));
}

// Outlines: boxes in, polygons out.
using Polygon = OutlinePolygon;

TEST(TextOutlinesTest, PaddedBoxesMerge) {
    // One box: its four corners.
    const auto one = TextLayout::GetOutlines({Box2f(0, 0, 2, 1)}, {});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 4u);
    Box2f box;
    for (const auto& p : one[0]) box.Extend(p);
    EXPECT_EQ(box.minX, 0.0f);
    EXPECT_EQ(box.maxX, 2.0f);
    EXPECT_EQ(box.maxY, 1.0f);

    // Padding grows each side by its own amount.
    const auto padded = TextLayout::GetOutlines({Box2f(0, 0, 2, 1)}, OutlinePadding{0.5f, 0.25f, 1, 2});
    Box2f grown;
    for (const auto& p : padded.at(0)) grown.Extend(p);
    EXPECT_EQ(grown.minX, -0.5f);
    EXPECT_EQ(grown.maxX, 2.25f);
    EXPECT_EQ(grown.minY, -1.0f);
    EXPECT_EQ(grown.maxY, 3.0f);

    // Two lines 0.5 apart: apart without padding, one stepped outline when the padding bridges
    // the gap (a long line over a short one: six corners with the step between them).
    const std::vector<Box2f> lines{Box2f(0, 0, 4, 1), Box2f(0, 1.5f, 2, 2.5f)};
    EXPECT_EQ(TextLayout::GetOutlines(lines, {}).size(), 2u);
    const auto merged = TextLayout::GetOutlines(lines, OutlinePadding{0.1f, 0.1f, 0.3f, 0.3f});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].size(), 6u);

    // A box inside another leaves only the outer contour.
    const auto nested = TextLayout::GetOutlines({Box2f(0, 0, 10, 10), Box2f(2, 2, 3, 3)}, {});
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].size(), 4u);

    EXPECT_TRUE(TextLayout::GetOutlines({}, {}).empty());
}

TEST(TextOutlinesTest, CoordinatesAreTruncatedTo16Dot16) {
    const auto outline = TextLayout::GetOutlines({Box2f(0.00001f, -0.00001f, 1.00001f, 1)}, {});
    Box2f box;
    for (const auto& p : outline.at(0)) box.Extend(p);
    EXPECT_EQ(box.minX, 0.0f);
    EXPECT_EQ(box.minY, 0.0f);  // toward zero, not down
    EXPECT_EQ(box.maxX, 1.0f);

    // Boxes no line can have are left out instead of reaching Clipper.
    const float inf = std::numeric_limits<float>::infinity();
    const auto skipped = TextLayout::GetOutlines({Box2f(0, 0, inf, 1), Box2f(0, 0, 1e30f, 1), Box2f(0, 0, 1, 1)}, {});
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].size(), 4u);
}

}  // namespace
}  // namespace lorimo
