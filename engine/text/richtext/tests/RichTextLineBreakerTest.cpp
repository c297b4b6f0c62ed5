#include "engine/text/richtext/RichTextLineBreaker.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/RichTextLayout.h"
#include "engine/text/richtext/ShapedRichText.h"
#include "engine/text/richtext/tests/RichTextTestFonts.h"

namespace lorimo {
namespace {

using test::BuildParagraphs;
using test::Paragraph;
using test::RichTextFonts;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A rich text with its shaped form and a breaker over both.
struct Broken {
    RichText text;
    ShapedRichText shaped;
    RichTextLayoutOptions options;
    RichTextLineBreaker breaker;

    Broken(RichText t, RichTextLayoutOptions o = {})
        : text(std::move(t)),
          shaped(ShapeRichText(RichTextFonts::Get().manager, text)),
          options(o),
          breaker(text, shaped, options) {}
};

struct Line {
    int32_t start, contentEnd, spaceEnd, end;
    LineBreakKind breakKind;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.start << "," << l.contentEnd << "," << l.spaceEnd << "," << l.end << ","
              << static_cast<int>(l.breakKind) << "}";
}

std::vector<Line> Lines(const std::vector<RichTextLineRange>& ranges) {
    std::vector<Line> lines;
    for (const RichTextLineRange& r : ranges) lines.push_back({r.start, r.contentEnd, r.spaceEnd, r.end, r.breakKind});
    return lines;
}

constexpr LineBreakKind kNone = LineBreakKind::None;
constexpr LineBreakKind kAllowed = LineBreakKind::Allowed;
constexpr LineBreakKind kRequired = LineBreakKind::Required;

TEST(RichTextLineBreakerTest, WordsWrapSplitAndKeepTheirSpaces) {
    struct Case {
        const char* name;
        std::wstring text;
        double width;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"infinite", L"ab cd", kInfinity, {{0, 5, 5, 6, kRequired}}},
        {"wrap", L"ab cd", 24, {{0, 2, 3, 3, kAllowed}, {3, 5, 5, 6, kRequired}}},
        // A word too wide for an empty line is split between clusters; only its last part keeps
        // the word's break.
        {"split", L"abcdefg hi", 24, {{0, 3, 3, 3, kNone}, {3, 6, 6, 6, kNone}, {6, 7, 8, 8, kAllowed}, {8, 10, 10, 11, kRequired}}},
        // Trailing spaces stay on their line, however wide.
        {"trailing spaces", L"ab      ", 16, {{0, 2, 8, 9, kRequired}}},
        // Leading spaces fill a line of their own when the word after them does not fit.
        {"spaces only", L"  aaaa", 24, {{0, 0, 2, 2, kAllowed}, {2, 5, 5, 5, kNone}, {5, 6, 6, 7, kRequired}}},
        {"empty paragraph", L"", 0, {{0, 0, 0, 1, kRequired}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broken b(BuildParagraphs({c.text}));
        EXPECT_EQ(Lines(b.breaker.BreakLines(c.width)), c.lines);
    }
}

TEST(RichTextLineBreakerTest, OverhangMeasuresWordsWithoutTheirInnerSpaces) {
    // No break may follow the space before "!", so "a !" is one word of 24 (16 without the space).
    for (bool overhang : {false, true}) {
        SCOPED_TRACE(overhang);
        RichTextLayoutOptions options;
        options.overhangBug = overhang;
        Broken b(BuildParagraphs({L"a !b"}), options);
        const std::vector<Line> expected =
            overhang ? std::vector<Line>{{0, 3, 3, 3, kAllowed}, {3, 4, 4, 5, kRequired}}
                     : std::vector<Line>{{0, 2, 2, 2, kNone}, {2, 4, 4, 5, kRequired}};
        EXPECT_EQ(Lines(b.breaker.BreakLines(20)), expected);
        // The space still moves the pen.
        EXPECT_DOUBLE_EQ(b.breaker.GetPieces()[0].advance, 24);
        EXPECT_DOUBLE_EQ(b.breaker.GetPieces()[0].extent, overhang ? 16 : 24);
    }
}

TEST(RichTextLineBreakerTest, MeasureCountsContentAndAllGapsButTheLast) {
    RichTextParagraphStyle indented = Paragraph();
    indented.indent = 10;
    indented.lineSpacing = 1;
    for (bool extraLineGap : {false, true}) {
        RichTextLayoutOptions options;
        options.extraLineGap = extraLineGap;
        Broken b(BuildParagraphs({L"ab  ", L"abc"}, indented), options);
        const RichTextSize size = b.breaker.MeasureAt(kInfinity);
        EXPECT_DOUBLE_EQ(size.width, 10 + 24);
        EXPECT_DOUBLE_EQ(size.height, 2 * 18 + (extraLineGap ? 18 : 16));
    }
    Broken none(BuildParagraphs({L"a"}));
    EXPECT_DOUBLE_EQ(none.breaker.Measure({}).width, 0);
    EXPECT_DOUBLE_EQ(none.breaker.Measure({}).height, 0);
}

TEST(RichTextLineBreakerTest, AutofitWidthSearch) {
    struct Case {
        const char* name;
        std::wstring text;
        bool splitsWords;
        double boxWidth;
        double width;
    };
    const Case cases[] = {
        {"fits unwrapped", L"aaaa aaaa", false, 100, 72},
        {"one more wrap fits", L"aaaa aaaa", false, 40, 32},
        {"never below the widest word", L"aaaa", false, 16, 32},
        // Down to single clusters, two lines of two letters fit the box unscaled.
        {"words may split", L"aaaa", true, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextLayoutOptions options;
        options.autofitSplitsWords = c.splitsWords;
        Broken b(BuildParagraphs({c.text}), options);
        EXPECT_DOUBLE_EQ(b.breaker.FindAutofitWidth(c.boxWidth, 100, 1.0), c.width);
    }
}

TEST(RichTextLineBreakerTest, AutofitSearchEndsWhenWrapsMeasureWiderThanTheirWidth) {
    // Under overhangBug the inner spaces of "a !" reach nowhere when fitting but count when
    // measuring, so a wrap measures wider than the width it was made for: the search must not take
    // that layout as a narrower candidate again and again.
    RichTextLayoutOptions options;
    options.overhangBug = true;
    Broken b(BuildParagraphs({L"a ! ab a  ! ab"}), options);
    const double width = b.breaker.FindAutofitWidth(8, 16, 1.0);
    EXPECT_GE(width, 16);  // the widest word
    options.autofit = RichTextAutofit{8, 16, RichTextAutofit::kTop};
    const RichTextLayout l = RichTextLayout::Create(RichTextFonts::Get().manager, b.text, options);
    EXPECT_GT(l.scale, 0);
    EXPECT_LE(l.scale, 1);
}

}  // namespace
}  // namespace lorimo
