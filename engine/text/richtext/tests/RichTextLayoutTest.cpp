#include "engine/text/richtext/RichTextLayout.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/tests/RichTextTestFonts.h"

namespace lorimo {
namespace {

using test::BuildParagraphs;
using test::Fixed;
using test::Paragraph;
using test::RichTextFonts;

RichTextLayout Layout(const RichText& t, const RichTextLayoutOptions& options = {}) {
    return RichTextLayout::Create(RichTextFonts::Get().manager, t, options);
}

RichTextLayoutOptions Width(double w) {
    RichTextLayoutOptions o;
    o.width = w;
    return o;
}

RichTextLayoutOptions Autofit(double w, double h, int32_t vertical = RichTextAutofit::kTop) {
    RichTextLayoutOptions o;
    o.autofit = RichTextAutofit{w, h, vertical};
    return o;
}

struct LineRange {
    int32_t start, contentEnd, spaceEnd, end;
    bool operator==(const LineRange&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LineRange& r) {
    return os << "{" << r.start << "," << r.contentEnd << "," << r.spaceEnd << "," << r.end << "}";
}

std::vector<LineRange> Ranges(const RichTextLayout& l) {
    std::vector<LineRange> ranges;
    for (const RichTextLine& line : l.lines) ranges.push_back({line.start, line.contentEnd, line.spaceEnd, line.end});
    return ranges;
}

std::vector<double> Xs(const RichTextLayout& l) {
    std::vector<double> xs;
    for (const RichTextLine& line : l.lines) xs.push_back(line.x);
    return xs;
}

// Every line's caret intervals follow each other without gaps, left to right, from the line's x.
void ExpectCaretsTileLines(const RichTextLayout& l) {
    for (const RichTextLine& line : l.lines) {
        double previous = line.x;
        for (int32_t p = line.start; p < line.end; ++p) {
            const int32_t c = l.bodyVisualOrder[static_cast<size_t>(p)];
            ASSERT_GE(c, 0) << "visual position " << p;
            EXPECT_DOUBLE_EQ(l.carets[static_cast<size_t>(c)].left, previous) << "character " << c;
            EXPECT_GE(l.carets[static_cast<size_t>(c)].right, l.carets[static_cast<size_t>(c)].left);
            previous = l.carets[static_cast<size_t>(c)].right;
        }
    }
}

TEST(RichTextLayoutTest, WithoutWidthEveryParagraphKeepsOneLineAndAlignsToTheWidest) {
    RichTextBuilder builder;
    builder.AddParagraph(Paragraph(), Fixed());
    builder.AddSpan(L"ab cd", 5, Fixed());
    builder.AddParagraph(Paragraph(RichTextParagraphStyle::kRight), Fixed());
    builder.AddSpan(L"abc ", 4, Fixed());
    builder.AddParagraph(Paragraph(RichTextParagraphStyle::kCenter), Fixed());
    builder.AddSpan(L"a\x2028" L"b", 3, Fixed());  // a line separator forces a second line
    const RichTextLayout l = Layout(*builder.Build());

    EXPECT_EQ(Ranges(l), (std::vector<LineRange>{{0, 5, 5, 6}, {6, 9, 10, 11}, {11, 12, 12, 13}, {13, 14, 14, 15}}));
    // The widest line with its trailing spaces is 40: the first line, 5 characters.
    EXPECT_EQ(Xs(l), (std::vector<double>{0, 16, 16, 16}));
    EXPECT_DOUBLE_EQ(l.naturalWidth, 40);
    EXPECT_DOUBLE_EQ(l.scale, 1);
    const double baselines[] = {12, 30, 48, 66};
    for (size_t j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(l.lines[j].baseline, baselines[j]) << j;
    EXPECT_EQ(l.layoutBounds, Box2d(0, 0, 40, 70));
    EXPECT_EQ(l.bounds, l.layoutBounds);
    EXPECT_EQ(l.inkBounds, Box2d(1, 0, 39, 70));
    ASSERT_EQ(l.paragraphs.size(), 3u);
    EXPECT_EQ(l.paragraphs[2].firstLine, 2);
    EXPECT_EQ(l.paragraphs[2].endLine, 4);
    ExpectCaretsTileLines(l);
}

TEST(RichTextLayoutTest, ZeroWidthPutsEveryClusterOnItsOwnLineAndAlignsAgainstZero) {
    struct Case {
        int32_t alignment;
        float indent;
        double x;  // of every line: each holds one 8-wide character or the 12-wide ligature
        double ligatureX;
    };
    const Case cases[] = {
        {RichTextParagraphStyle::kLeft, 4, 4, 4},
        {RichTextParagraphStyle::kRight, 4, -8, -12},
        {RichTextParagraphStyle::kCenter, 0, -4, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        RichTextParagraphStyle p = Paragraph(c.alignment);
        p.indent = c.indent;
        const RichTextLayout l = Layout(BuildParagraphs({L"fix ab"}, p), Width(0));
        // The ligature stays whole; the space joins the line of its word's last cluster.
        EXPECT_EQ(Ranges(l), (std::vector<LineRange>{{0, 2, 2, 2}, {2, 3, 4, 4}, {4, 5, 5, 5}, {5, 6, 6, 7}}));
        EXPECT_EQ(Xs(l), (std::vector<double>{c.ligatureX, c.x, c.x, c.x}));
        EXPECT_EQ(l.layoutBounds.minX, 0);
        EXPECT_EQ(l.layoutBounds.maxX, 0);
        ExpectCaretsTileLines(l);
    }
}

TEST(RichTextLayoutTest, JustificationStretchesSpacesOfWrappedLinesOnly) {
    RichTextParagraphStyle justified = Paragraph(RichTextParagraphStyle::kJustify);
    const RichTextLayout l = Layout(BuildParagraphs({L"aa b cc dd", L"abcdefghij"}, justified), Width(60));
    // "aa b cc " fits 60 with 56 of content; "dd" ends the paragraph and is not stretched; the
    // long word is split without any space to stretch.
    EXPECT_EQ(Ranges(l),
              (std::vector<LineRange>{{0, 7, 8, 8}, {8, 10, 10, 11}, {11, 18, 18, 18}, {18, 21, 21, 22}}));
    EXPECT_EQ(Xs(l), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(l.shaped.bodyChars[2].advance, 10);  // 4 spread over two spaces
    EXPECT_FLOAT_EQ(l.shaped.bodyChars[4].advance, 10);
    EXPECT_FLOAT_EQ(l.shaped.bodyChars[7].advance, 8);  // the trailing space is not stretched
    EXPECT_DOUBLE_EQ(l.carets[5].penX, 44);             // "c" after "aa" + 10 + "b" + 10
    EXPECT_DOUBLE_EQ(l.lines[0].contentEdge, 60);
    EXPECT_DOUBLE_EQ(l.lines[2].contentEdge, 56);
    EXPECT_DOUBLE_EQ(l.naturalWidth, 56);  // measured before the first line was stretched
}

TEST(RichTextLayoutTest, AutofitNeverScalesUpAndPlacesTheTextVertically) {
    struct Case {
        const char* name;
        std::wstring text;
        RichTextLayoutOptions options;
        double scale;
        double firstBaseline;
        size_t lines;
    };
    RichTextLayoutOptions fixedAndBox = Autofit(12, 100);
    fixedAndBox.width = 24;
    const Case cases[] = {
        {"top", L"ab", Autofit(100, 100, RichTextAutofit::kTop), 1, 12, 1},
        {"middle", L"ab", Autofit(100, 100, RichTextAutofit::kMiddle), 1, 42 + 12, 1},
        {"bottom", L"ab", Autofit(100, 100, RichTextAutofit::kBottom), 1, 84 + 12, 1},
        {"other values act as top", L"ab", Autofit(100, 100, 7), 1, 12, 1},
        // Wrapping at the widest word lets the two words fit unscaled.
        {"wrapped to fit", L"aaaa aaaa", Autofit(40, 100), 1, 12, 2},
        // A word wider than the box is not split: the text shrinks instead.
        {"word too wide", L"aaaa", Autofit(16, 100), 0.5, 6, 1},
        {"zero width box", L"ab", Autofit(0, 100), 0, 0, 1},
        {"fixed width wins for wrapping", L"aaaa", fixedAndBox, 0.5, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RichTextLayout l = Layout(BuildParagraphs({c.text}), c.options);
        EXPECT_DOUBLE_EQ(l.scale, c.scale);
        ASSERT_EQ(l.lines.size(), c.lines);
        EXPECT_DOUBLE_EQ(l.lines[0].baseline, c.firstBaseline);
        EXPECT_EQ(l.bounds, Box2d(0, 0, c.options.autofit->width, c.options.autofit->height));
        EXPECT_EQ(l.layoutBounds.maxX, c.options.autofit->width);
        EXPECT_FLOAT_EQ(l.shaped.bodyChars[0].advance, static_cast<float>(8 * c.scale));
        EXPECT_FLOAT_EQ(l.lines[0].ascent, static_cast<float>(12 * c.scale));
    }
}

TEST(RichTextLayoutTest, BulletsAndLabelsStandBeforeTheFirstLinesStartEdge) {
    RichTextParagraphStyle bullet = Paragraph();
    bullet.listType = RichTextListType::Bullet;
    bullet.indent = 20;
    RichTextParagraphStyle number = Paragraph();
    number.listType = RichTextListType::Decimal;
    number.listNumber = 3;
    number.indent = 40;
    RichTextParagraphStyle rtlNumber = Paragraph(RichTextParagraphStyle::kRight, BidiDirection::RightToLeft);
    rtlNumber.listType = RichTextListType::Decimal;
    rtlNumber.listNumber = 4;
    rtlNumber.indent = 10;
    RichTextParagraphStyle rtlBullet = rtlNumber;
    rtlBullet.listType = RichTextListType::Bullet;
    const RichTextSpanStyle marker = Fixed(32, 0xFF00FF00u);

    RichTextBuilder builder;
    builder.AddParagraph(bullet, marker);
    builder.AddSpan(L"ab", 2, Fixed());
    builder.AddParagraph(number, marker);
    builder.AddSpan(L"", 0, Fixed());  // an empty paragraph still gets its label
    builder.AddParagraph(rtlNumber, marker);
    builder.AddSpan(L"\x05D0\x05D1", 2, Fixed());
    builder.AddParagraph(rtlBullet, marker);
    builder.AddSpan(L"\x05D0", 1, Fixed());
    const RichTextLayout l = Layout(*builder.Build(), Width(100));

    // Right to left, right-aligned: the content ends at 100 - indent and the line break hangs out
    // to the left.
    EXPECT_EQ(Xs(l), (std::vector<double>{20, 40, 66, 74}));
    EXPECT_DOUBLE_EQ(l.lines[2].startEdge, 90);
    EXPECT_DOUBLE_EQ(l.lines[2].paragraphEdge, 100);
    EXPECT_DOUBLE_EQ(l.lines[2].endEdge, 66);
    EXPECT_DOUBLE_EQ(l.lines[1].contentEdge, 40);
    EXPECT_EQ(l.lines[1].end, l.lines[1].start + 1);

    ASSERT_EQ(l.bullets.size(), 2u);
    EXPECT_EQ(l.bullets[0].glyph, FontManager::GetBuiltinGlyph(0));
    EXPECT_EQ(l.bullets[0].color, 0xFF00FF00u);
    EXPECT_EQ(l.bullets[0].size, 32.0f);
    EXPECT_DOUBLE_EQ(l.bullets[0].x, 20 - 16);
    EXPECT_DOUBLE_EQ(l.bullets[0].baseline, 12);
    EXPECT_DOUBLE_EQ(l.bullets[1].x, 90 + 16);
    ASSERT_EQ(l.labels.size(), 2u);
    // "3." is 32 wide at size 32 and ends 10 (0.3125 x 32) before the start edge.
    EXPECT_DOUBLE_EQ(l.labels[0].x, 40 - 10 - 32);
    EXPECT_EQ(std::make_pair(l.labels[0].start, l.labels[0].end), std::make_pair(0, 2));
    EXPECT_DOUBLE_EQ(l.labels[1].x, 90 + 10);
    EXPECT_EQ(l.labels[1].paragraph, 2);
    EXPECT_EQ(l.paragraphs[0].bullet, 0);
    EXPECT_EQ(l.paragraphs[1].label, 0);
    EXPECT_EQ(l.paragraphs[2].label, 1);
    EXPECT_EQ(l.paragraphs[3].bullet, 1);
    EXPECT_TRUE(l.paragraphs[2].rightToLeft);
    // The ink reaches out to the bullets and labels.
    const Box2d disc = RichTextFonts::Get().manager.GetBuiltinGlyphBounds(0);
    EXPECT_DOUBLE_EQ(l.inkBounds.minX, std::min(4 + disc.minX * 32, -2.0 + 2));
    EXPECT_DOUBLE_EQ(l.inkBounds.maxX, std::max(106 + disc.maxX * 32, 100 + 16 + 14.0));
}

TEST(RichTextLayoutTest, RightToLeftLinesHangTrailingSpacesOutToTheLeft) {
    const RichTextLayout l =
        Layout(BuildParagraphs({L"\x05D0\x05D1 "}, Paragraph(RichTextParagraphStyle::kLeft, BidiDirection::RightToLeft)));
    ASSERT_EQ(l.lines.size(), 1u);
    // 16 of content, then a space and the line break (8 each) to the left of it.
    EXPECT_DOUBLE_EQ(l.lines[0].x, -16);
    EXPECT_DOUBLE_EQ(l.lines[0].startEdge, 16);
    EXPECT_DOUBLE_EQ(l.lines[0].contentEdge, 0);
    EXPECT_DOUBLE_EQ(l.lines[0].spaceEdge, -8);
    EXPECT_EQ(l.bodyVisualOrder, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_TRUE(l.carets[0].rightToLeft);
    EXPECT_DOUBLE_EQ(l.carets[0].left, 8);
    EXPECT_DOUBLE_EQ(l.carets[0].right, 16);
    EXPECT_EQ(l.layoutBounds.maxX, 24);  // the alignment width: content and trailing space
}

TEST(RichTextLayoutTest, CaretsShareLigaturesAndMarkClusters) {
    const RichTextLayout ltr = Layout(BuildParagraphs({L"fia"}));
    const double expected[3][3] = {{0, 0, 6}, {12, 6, 12}, {12, 12, 20}};  // penX, left, right
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(ltr.carets[c].penX, expected[c][0]) << c;
        EXPECT_DOUBLE_EQ(ltr.carets[c].left, expected[c][1]) << c;
        EXPECT_DOUBLE_EQ(ltr.carets[c].right, expected[c][2]) << c;
    }
    ExpectCaretsTileLines(ltr);

    RichTextSpanStyle spaced = Fixed();
    spaced.letterSpacing = 0.25f;
    const RichTextLayout rtl = Layout(BuildParagraphs({L"\x05D0\x0301\x05D1 ab"}, Paragraph(0, BidiDirection::RightToLeft), spaced));
    ExpectCaretsTileLines(rtl);
    // The mark shares its cluster's 8 and the base closes the cluster at the pen after it.
    const RichTextCaret& mark = rtl.carets[1];
    const RichTextCaret& base = rtl.carets[0];
    EXPECT_DOUBLE_EQ(mark.right - mark.left, 4);
    EXPECT_DOUBLE_EQ(base.left, mark.right);
    EXPECT_DOUBLE_EQ(base.right, base.penX + 8 + 4);
}

TEST(RichTextLayoutTest, DecorationsMergeWhileSlotSizeShiftAndColourStay) {
    RichTextSpanStyle red = Fixed(16, 0xFF0000FFu);
    red.underline = true;
    red.letterSpacing = 0.25f;
    RichTextSpanStyle blue = red;
    blue.color = Color32(0xFFFF0000u);
    RichTextSpanStyle struck = red;
    struck.underline = false;
    struck.strikethrough = true;
    RichTextBuilder builder;
    builder.AddParagraph(Paragraph(), red);
    builder.AddSpan(L"ab", 2, red);
    builder.AddSpan(L"c", 1, blue);
    builder.AddSpan(L"d", 1, struck);
    builder.AddSpan(L" ", 1, red);  // trailing: never decorated
    const RichTextLayout l = Layout(*builder.Build());

    ASSERT_EQ(l.decorations.size(), 3u);
    // Letters advance 8 plus 4 of spacing; the last content character ends at its advance.
    const RichTextDecoration& ab = l.decorations[0];
    EXPECT_EQ(ab.color, 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(ab.left, 0);
    EXPECT_DOUBLE_EQ(ab.right, 24);
    EXPECT_DOUBLE_EQ(ab.top, 12 + 2);
    EXPECT_DOUBLE_EQ(ab.bottom, 12 + 3);
    const RichTextDecoration& c = l.decorations[1];
    EXPECT_EQ(c.color, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(c.left, 24);
    EXPECT_DOUBLE_EQ(c.right, 36);
    const RichTextDecoration& d = l.decorations[2];
    EXPECT_DOUBLE_EQ(d.left, 36);
    EXPECT_DOUBLE_EQ(d.right, 44);
    EXPECT_DOUBLE_EQ(d.top, 12 - 4);
    EXPECT_DOUBLE_EQ(d.bottom, 12 - 3);
}

TEST(RichTextLayoutTest, HeightsCountLineSpacingAndTheLastGapOnlyWhenAsked) {
    RichTextParagraphStyle spaced = Paragraph();
    spaced.lineSpacing = 0.5f;
    for (bool extraLineGap : {false, true}) {
        SCOPED_TRACE(extraLineGap);
        RichTextLayoutOptions options;
        options.extraLineGap = extraLineGap;
        const RichTextLayout l = Layout(BuildParagraphs({L"a", L""}, spaced), options);
        ASSERT_EQ(l.lines.size(), 2u);
        EXPECT_FLOAT_EQ(l.lines[0].extraSpacing, 9);  // half of 12 + 4 + 2
        EXPECT_DOUBLE_EQ(l.lines[1].baseline, 12 + 27);
        EXPECT_DOUBLE_EQ(l.layoutBounds.maxY, extraLineGap ? 27 + 18 : 27 + 16);
        EXPECT_EQ(l.inkBounds.maxY, l.layoutBounds.maxY);
    }
}

TEST(RichTextLayoutTest, FurtherBidiParagraphSeparatorsInsideASpanKeepParagraphDirections) {
    // U+001C ends a paragraph of the bidirectional algorithm but not of the rich text: the second
    // rich-text paragraph is the third bidi paragraph, and left to right like its text.
    RichTextParagraphStyle numbered = Paragraph(RichTextParagraphStyle::kLeft, BidiDirection::Auto);
    numbered.listType = RichTextListType::Decimal;
    numbered.listNumber = 1;
    const RichTextLayout l = Layout(BuildParagraphs({L"ab\x001C\x05D0", L"c"}, numbered));
    EXPECT_EQ(Ranges(l), (std::vector<LineRange>{{0, 3, 3, 3}, {3, 4, 4, 5}, {5, 6, 6, 7}}));
    ExpectCaretsTileLines(l);
    ASSERT_EQ(l.paragraphs.size(), 2u);
    EXPECT_FALSE(l.paragraphs[0].rightToLeft);
    EXPECT_FALSE(l.paragraphs[1].rightToLeft);
    EXPECT_DOUBLE_EQ(l.lines[2].x, 0);
    ASSERT_EQ(l.labels.size(), 2u);
    EXPECT_DOUBLE_EQ(l.labels[1].x, -5 - 16);  // before the line, as in any left-to-right paragraph
    EXPECT_EQ(l.GetParagraphIndex(5), 1);
}

TEST(RichTextLayoutTest, ARichTextWithoutTextObjectsGivesTheEmptyLayout) {
    const RichTextLayout l = Layout(RichText{}, Autofit(10, 10));
    EXPECT_TRUE(l.lines.empty());
    EXPECT_TRUE(l.carets.empty());
    EXPECT_TRUE(l.bounds.IsEmpty());
    EXPECT_TRUE(l.layoutBounds.IsEmpty());
    EXPECT_TRUE(l.inkBounds.IsEmpty());
    EXPECT_DOUBLE_EQ(l.scale, 1);
    EXPECT_TRUE(l.GetDrawList(glm::dvec2(0, 0)).glyphs.empty());
    EXPECT_TRUE(l.GetRangeBounds(0, 1).empty());
    EXPECT_EQ(l.GetParagraphIndex(0), -1);
}

}  // namespace
}  // namespace lorimo
