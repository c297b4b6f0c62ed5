#include <gtest/gtest.h>

#include <hb.h>

#include <limits>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/ShapedRichText.h"
#include "engine/text/richtext/tests/RichTextTestFonts.h"

namespace lorimo {
namespace {

using test::Fixed;
using test::GlyphOf;
using test::Paragraph;
using test::RichTextFonts;

uint32_t LigatureGlyph() { return test::kLigatureGlyph; }

struct Piece {
    std::wstring text;
    RichTextSpanStyle style;
};

RichText BuildSpans(const std::vector<Piece>& spans, RichTextParagraphStyle paragraph = Paragraph()) {
    RichTextBuilder builder;
    builder.AddParagraph(paragraph, spans.front().style);
    for (const Piece& s : spans) builder.AddSpan(s.text.data(), s.text.size(), s.style);
    return std::move(*builder.Build());
}

ShapedRichText Shape(const RichText& t) { return ShapeRichText(RichTextFonts::Get().manager, t); }

TEST(RichTextShapingTest, EveryCharacterGetsItsOwnGlyphsAndMeasures) {
    RichTextSpanStyle elsewhere = Fixed(16, 0xFF00FF00u);
    elsewhere.face = FontFaceId("Nowhere", 0, 0);  // no font: shaped with the default font
    const RichText t = BuildSpans({{L"ab\x20AC", Fixed(16, 0xFF0000FFu)}, {L"a", elsewhere}});
    const ShapedRichText s = Shape(t);

    ASSERT_EQ(s.fonts.size(), 2u);
    EXPECT_EQ(s.fonts[0].fontId, RichTextFonts::Get().fixed);
    EXPECT_EQ(s.fonts[0].metrics.unitsPerEm, 1024);
    EXPECT_EQ(s.fonts[1].fontId, FontId::Default());
    ASSERT_EQ(s.bodyChars.size(), 5u);
    const uint32_t glyphs[3] = {GlyphOf('a'), GlyphOf('b'), 0};  // the euro sign is missing: glyph 0
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ShapedChar& ch = s.bodyChars[static_cast<size_t>(i)];
        EXPECT_EQ(ch.fontSlot, 0);
        EXPECT_EQ(ch.color, 0xFF0000FFu);
        EXPECT_EQ(ch.fontSize, 16.0f);
        EXPECT_EQ(ch.firstGlyph, i);
        EXPECT_EQ(ch.endGlyph, i + 1);
        EXPECT_EQ(ch.advance, 8.0f);
        EXPECT_EQ(ch.inkLeft, 1.0f);
        EXPECT_EQ(ch.inkRight, 7.0f);
        EXPECT_EQ(ch.letterSpacing, 0.0f);
        EXPECT_TRUE(ch.boundaryBefore && ch.boundaryAfter);
        EXPECT_EQ(s.bodyGlyphs[static_cast<size_t>(i)].glyph, glyphs[i]);
        EXPECT_EQ(s.bodyGlyphs[static_cast<size_t>(i)].x, 0.0f);  // the pen restarts at every character
    }
    EXPECT_EQ(s.bodyChars[3].fontSlot, 1);
    EXPECT_GT(s.bodyChars[3].advance, 0.0f);
    // The paragraph's end is shaped with its run, here by the default font.
    EXPECT_EQ(s.bodyChars[4].fontSlot, 1);
    EXPECT_NE(s.bodyChars[4].firstGlyph, -1);
    EXPECT_TRUE(s.labelChars.empty());
    EXPECT_TRUE(s.labelGlyphs.empty());
}

TEST(RichTextShapingTest, ShapingRunsEndOnlyWhereFontSizeOrSpacingPresenceChange) {
    RichTextSpanStyle red = Fixed(16, 0xFF0000FFu);
    RichTextSpanStyle underlined = Fixed();
    underlined.underline = true;
    RichTextSpanStyle bigger = Fixed(32);
    RichTextSpanStyle superscript = Fixed();
    superscript.scriptPosition = RichTextSpanStyle::kSuperscript;
    RichTextSpanStyle half = Fixed();
    half.letterSpacing = 0.5f;
    RichTextSpanStyle full = Fixed();
    full.letterSpacing = 1.0f;
    RichTextSpanStyle bold = Fixed();
    bold.face.bold = 1;  // resolves to the same font through the regular face

    struct Case {
        const char* name;
        RichTextSpanStyle f;
        RichTextSpanStyle i;
        bool ligature;
        float iAdvance;
    };
    const Case cases[] = {
        {"one style", Fixed(), Fixed(), true, 0},
        // A zero-width non-joiner between the two keeps them apart but yields no glyph.
        {"colour", Fixed(), red, false, 8},
        {"underline", Fixed(), underlined, false, 8},
        {"size", Fixed(), bigger, false, 16},
        {"superscript", Fixed(), superscript, false, 4.8f},
        {"two spacings", half, full, false, 8},
        {"face", Fixed(), bold, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapedRichText s = Shape(BuildSpans({{L"f", c.f}, {L"i", c.i}}));
        ASSERT_EQ(s.bodyChars.size(), 3u);
        const ShapedChar& f = s.bodyChars[0];
        const ShapedChar& i = s.bodyChars[1];
        if (c.ligature) {
            ASSERT_EQ(s.bodyGlyphs.size(), 2u);
            EXPECT_EQ(s.bodyGlyphs[0].glyph, LigatureGlyph());
            EXPECT_EQ(f.advance, test::kLigature);
            EXPECT_FALSE(f.boundaryAfter);
            EXPECT_EQ(i.firstGlyph, -1);
            EXPECT_EQ(i.endGlyph, -1);
            EXPECT_EQ(i.advance, 0.0f);
            EXPECT_FALSE(i.boundaryBefore);
            EXPECT_TRUE(i.boundaryAfter);
            continue;
        }
        ASSERT_EQ(s.bodyGlyphs.size(), 3u);
        EXPECT_EQ(s.bodyGlyphs[0].glyph, GlyphOf('f'));
        EXPECT_EQ(s.bodyGlyphs[1].glyph, GlyphOf('i'));
        EXPECT_EQ(f.advance, 8.0f);
        EXPECT_FLOAT_EQ(i.advance, c.iAdvance);
        EXPECT_TRUE(f.boundaryAfter && i.boundaryBefore);
        EXPECT_EQ(i.color, c.i.color.value);
        EXPECT_EQ(i.underline, c.i.underline);
    }
}

TEST(RichTextShapingTest, LetterSpacingAndFontFlagsTurnLigaturesOff) {
    RichTextSpanStyle spaced = Fixed();
    spaced.letterSpacing = 0.25f;
    const ShapedRichText s = Shape(BuildSpans({{L"fi", spaced}}));
    ASSERT_EQ(s.bodyGlyphs.size(), 3u);
    EXPECT_EQ(s.bodyGlyphs[0].glyph, GlyphOf('f'));
    EXPECT_EQ(s.bodyChars[0].letterSpacing, 4.0f);  // 0.25 em at size 16
    EXPECT_EQ(s.bodyChars[1].letterSpacing, 4.0f);

    RichTextFonts& fonts = RichTextFonts::Get();
    const FontMetrics original = *FontManager::GetMetrics(fonts.manager.GetFont(fonts.fixed));
    FontMetrics noLigatures = original;
    noLigatures.ligaturesDisabled = 1;
    ASSERT_TRUE(fonts.manager.SetFontMetrics(fonts.fixed, noLigatures));
    const ShapedRichText plain = Shape(BuildSpans({{L"fi", Fixed()}}));
    fonts.manager.SetFontMetrics(fonts.fixed, original);
    EXPECT_EQ(plain.bodyGlyphs.size(), 3u);
    EXPECT_EQ(plain.fonts[0].metrics.ligaturesDisabled, 1);
}

TEST(RichTextShapingTest, ExtremeLetterSpacingIsHeldWithinOneHundredEm) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float em;
        float spacing;  // at size 16
    } cases[] = {{1e6f, 1600.0f}, {1e12f, 1600.0f}, {inf, 1600.0f}, {-inf, -1600.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        RichTextSpanStyle spaced = Fixed();
        spaced.letterSpacing = c.em;
        const ShapedRichText s = Shape(BuildSpans({{L"ab", spaced}}));
        ASSERT_GE(s.bodyChars.size(), 2u) << c.em;
        EXPECT_EQ(s.bodyChars[0].letterSpacing, c.spacing) << c.em;
        EXPECT_EQ(s.bodyChars[1].letterSpacing, c.spacing) << c.em;
    }
}

TEST(RichTextShapingTest, MarksJoinTheirBaseAndTheLeftCharacterLosesItsSpacing) {
    RichTextSpanStyle spaced = Fixed();
    spaced.letterSpacing = 0.25f;
    struct Case {
        const wchar_t* text;
        BidiDirection direction;
        float baseSpacing;
        float markSpacing;
    };
    const Case cases[] = {
        {L"e\x0301x", BidiDirection::LeftToRight, 0.0f, 4.0f},
        {L"\x05D0\x0301\x05D1", BidiDirection::RightToLeft, 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        const ShapedRichText s = Shape(BuildSpans({{c.text, spaced}}, Paragraph(0, c.direction)));
        const ShapedChar& base = s.bodyChars[0];
        const ShapedChar& mark = s.bodyChars[1];
        const ShapedChar& next = s.bodyChars[2];
        EXPECT_EQ(base.rightToLeft, c.direction == BidiDirection::RightToLeft);
        EXPECT_FALSE(base.boundaryAfter);
        EXPECT_FALSE(mark.boundaryBefore);
        EXPECT_TRUE(base.boundaryBefore && mark.boundaryAfter && next.boundaryBefore);
        EXPECT_EQ(base.letterSpacing, c.baseSpacing);
        EXPECT_EQ(mark.letterSpacing, c.markSpacing);
        EXPECT_EQ(next.letterSpacing, 4.0f);
        EXPECT_NE(mark.firstGlyph, -1);  // the mark keeps its own glyph
        EXPECT_EQ(mark.advance, 0.0f);
    }
}

TEST(RichTextShapingTest, SuperscriptAndSubscriptShrinkAndShift) {
    RichTextSpanStyle super = Fixed(20);
    super.scriptPosition = RichTextSpanStyle::kSuperscript;
    RichTextSpanStyle sub = Fixed(20);
    sub.scriptPosition = RichTextSpanStyle::kSubscript;
    const ShapedRichText s = Shape(BuildSpans({{L"a", Fixed(20)}, {L"b", super}, {L"c", sub}}));
    const float sizes[3] = {20, 12, 12};
    const float shifts[3] = {0, -8, 2.8f};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(s.bodyChars[i].fontSize, sizes[i]);
        EXPECT_FLOAT_EQ(s.bodyChars[i].baselineShift, shifts[i]);
        EXPECT_FLOAT_EQ(s.bodyChars[i].advance, sizes[i] / 2);
    }
}

TEST(RichTextShapingTest, LabelsAreShapedInTheirParagraphsMarkerStyle) {
    RichTextParagraphStyle list = Paragraph();
    list.listType = RichTextListType::Decimal;
    list.listNumber = 12;
    RichTextSpanStyle marker = Fixed(32, 0xFF00FF00u);
    marker.underline = true;
    RichTextBuilder builder;
    builder.AddParagraph(list, marker);
    builder.AddSpan(L"x", 1, Fixed());
    const ShapedRichText s = Shape(*builder.Build());
    ASSERT_EQ(s.labelChars.size(), 4u);  // "12.\n"
    ASSERT_EQ(s.labelGlyphs.size(), 4u);
    for (const ShapedChar& ch : s.labelChars) {
        EXPECT_EQ(ch.fontSlot, 0);
        EXPECT_EQ(ch.advance, 16.0f);
        EXPECT_EQ(ch.color, 0xFF00FF00u);
        EXPECT_FALSE(ch.underline);  // list markers are never underlined
    }
    EXPECT_EQ(s.labelGlyphs[0].glyph, GlyphOf('1'));
    EXPECT_EQ(s.labelGlyphs[2].glyph, GlyphOf('.'));
}

}  // namespace
}  // namespace lorimo
