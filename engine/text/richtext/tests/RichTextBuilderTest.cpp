#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/tests/RichTextTestFonts.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

using test::Fixed;
using test::Paragraph;

void Span(RichTextBuilder& b, const std::wstring& text, const RichTextSpanStyle& style) {
    b.AddSpan(text.data(), text.size(), style);
}

std::vector<std::tuple<int32_t, int32_t, int32_t>> Runs(const RichText& t) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> runs;
    for (const RichTextStyleRun& r : t.styleRuns) runs.emplace_back(r.style, r.start, r.end);
    return runs;
}

TEST(RichTextBuilderTest, StylesRunsParagraphsAndBreaks) {
    const RichTextSpanStyle a = Fixed(16, 0xFF0000FFu);
    const RichTextSpanStyle b = Fixed(20, 0xFF0000FFu);
    RichTextSpanStyle marker = b;  // list markers drop script position, letter spacing and underline
    marker.scriptPosition = RichTextSpanStyle::kSuperscript;
    marker.letterSpacing = 0.5f;
    marker.underline = true;
    marker.strikethrough = true;

    RichTextBuilder builder;
    builder.AddParagraph(Paragraph(), a);
    Span(builder, L"ab", a);
    Span(builder, L"c d", a);  // same style: one run with "ab"
    Span(builder, L"e", b);    // the U+000A joins this run
    builder.AddParagraph(Paragraph(RichTextParagraphStyle::kCenter), marker);
    Span(builder, L"", b);  // an empty span still gives the paragraph its style
    builder.AddParagraph(Paragraph(), a);
    Span(builder, L"x", b);
    Span(builder, L"", a);  // the paragraph's end takes the last span's style
    std::optional<RichText> built = builder.Build();
    ASSERT_TRUE(built);
    const RichText& t = *built;

    EXPECT_EQ(t.text->GetText(), L"abc de\n\nx\n");
    RichTextSpanStyle markerId = marker;
    markerId.scriptPosition = 0;
    markerId.letterSpacing = 0;
    markerId.underline = false;
    ASSERT_EQ(t.styles.size(), 3u);  // a, b, the marker of paragraph 2
    EXPECT_EQ(t.styles[0], a);
    EXPECT_EQ(t.styles[1], b);
    EXPECT_EQ(t.styles[2], markerId);
    EXPECT_TRUE(t.styles[2].strikethrough);

    using R = std::tuple<int32_t, int32_t, int32_t>;
    EXPECT_EQ(Runs(t), (std::vector<R>{{0, 0, 5}, {1, 5, 7}, {1, 7, 8}, {1, 8, 9}, {0, 9, 10}}));
    EXPECT_EQ(t.charStyles, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 0}));
    ASSERT_EQ(t.paragraphs.size(), 3u);
    const int32_t expected[3][5] = {{0, 7, 0, 2, 0}, {7, 8, 2, 3, 1}, {8, 10, 3, 5, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RichTextParagraph& p = t.paragraphs[i];
        EXPECT_EQ(p.start, expected[i][0]);
        EXPECT_EQ(p.end, expected[i][1]);
        EXPECT_EQ(p.firstRun, expected[i][2]);
        EXPECT_EQ(p.endRun, expected[i][3]);
        EXPECT_EQ(p.labelStyle, i == 1 ? 2 : 0);
        EXPECT_EQ(p.labelStart, 0);
        EXPECT_EQ(p.labelEnd, 0);
        EXPECT_EQ(p.style.alignment, i == 1 ? 1 : 0);
    }
    ASSERT_EQ(t.lineBreaks.size(), 10u);
    EXPECT_EQ(t.lineBreaks[3], LineBreakKind::Allowed);  // after the space
    EXPECT_EQ(t.lineBreaks[0], LineBreakKind::None);
    for (size_t end : {6u, 7u, 9u}) EXPECT_EQ(t.lineBreaks[end], LineBreakKind::Required) << end;
    EXPECT_EQ(t.labels->GetText(), L"");
}

TEST(RichTextBuilderTest, StyleEqualityFollowsFloatingPointValues) {
    RichTextSpanStyle zero = Fixed();
    zero.letterSpacing = 0.0f;
    RichTextSpanStyle negativeZero = zero;
    negativeZero.letterSpacing = -0.0f;
    RichTextSpanStyle nan = zero;
    nan.fontSize = std::numeric_limits<float>::quiet_NaN();

    RichTextBuilder builder;
    EXPECT_EQ(builder.GetStyleId(zero), 0);
    EXPECT_EQ(builder.GetStyleId(negativeZero), 0);
    EXPECT_EQ(builder.GetStyleId(nan), 1);
    EXPECT_EQ(builder.GetStyleId(nan), 2);  // a NaN equals nothing, itself included
    RichTextSpanStyle bold = zero;
    bold.face.bold = 1;
    EXPECT_EQ(builder.GetStyleId(bold), 3);
    EXPECT_EQ(builder.GetStyleId(zero), 0);
}

TEST(RichTextBuilderTest, ForceStyleUnderlinesRangesAndChecksThem) {
    const RichTextSpanStyle plain = Fixed();
    RichTextSpanStyle underlined = plain;
    underlined.underline = true;
    struct Case {
        int32_t first;
        int32_t end;
        bool ok;
        std::vector<bool> underline;  // per character of "ab\ncd\n"
    };
    const Case cases[] = {
        {5, 5, true, {0, 0, 0, 0, 0, 0}},
        {9, 9, true, {0, 0, 0, 0, 0, 0}},  // empty beyond the text: nothing checked
        {1, 4, true, {0, 1, 1, 1, 0, 0}},
        {3, 5, true, {0, 0, 0, 1, 1, 1}},  // ends at the count: the open paragraph's end too
        {3, 4, true, {0, 0, 0, 1, 0, 0}},
        {2, 1, false, {}},
        {-1, 3, false, {}},
        {0, 6, false, {}},  // only five characters exist while the last paragraph is open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.end);
        test::LogCapture log;
        RichTextBuilder builder;
        builder.AddParagraph(Paragraph(), plain);
        Span(builder, L"ab", plain);
        builder.AddParagraph(Paragraph(), plain);
        Span(builder, L"cd", plain);
        builder.ForceStyle(c.first, c.end);
        std::optional<RichText> t = builder.Build();
        if (!c.ok) {
            EXPECT_FALSE(t);
            EXPECT_TRUE(builder.HasError());
            EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR RichTextBuilder::ForceStyle: invalid range"});
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_TRUE(log.empty());
        ASSERT_EQ(t->charStyles.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(t->styles[static_cast<size_t>(t->charStyles[i])].underline, c.underline[i]) << i;
        }
    }
}

TEST(RichTextBuilderTest, MisuseFailsTheBuildForGood) {
    struct Case {
        const char* name;
        void (*steps)(RichTextBuilder&);
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"span first",
         [](RichTextBuilder& b) {
             Span(b, L"a", Fixed());
             b.AddParagraph(Paragraph(), Fixed());
             Span(b, L"b", Fixed());
         },
         {"ERROR RichTextBuilder::AddSpan: missing paragraph"}},
        {"paragraph without span",
         [](RichTextBuilder& b) {
             b.AddParagraph(Paragraph(), Fixed());
             b.AddParagraph(Paragraph(), Fixed());
             Span(b, L"b", Fixed());
         },
         {"ERROR RichTextBuilder::EndParagraph: missing span in paragraph"}},
        {"no paragraph", [](RichTextBuilder&) {}, {"ERROR RichTextBuilder::Build: missing paragraphs"}},
        {"ended twice",
         [](RichTextBuilder& b) {
             b.AddParagraph(Paragraph(), Fixed());
             Span(b, L"a", Fixed());
             b.EndParagraph();
         },
         {"ERROR RichTextBuilder::EndParagraph: missing span in paragraph"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        RichTextBuilder builder;
        c.steps(builder);
        EXPECT_FALSE(builder.Build());
        EXPECT_TRUE(builder.HasError());
        // Building after an earlier error adds no message of its own.
        EXPECT_EQ(log.All(), c.log);
    }
}

TEST(RichTextBuilderTest, ParagraphBreaksInsideSpansBecomeReplacementCharacters) {
    test::LogCapture log;
    RichTextBuilder builder;
    builder.AddParagraph(Paragraph(), Fixed());
    Span(builder, L"a\rb\x2028" L"c\x2029" L"d\n", Fixed());
    std::optional<RichText> t = builder.Build();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text->GetText(), L"a\xFFFD" L"b\x2028" L"c\xFFFD" L"d\xFFFD\n");
    EXPECT_EQ(t->text->GetParagraphCount(), 1u);
    EXPECT_EQ(log.All(), (std::vector<std::string>{"WARN RichTextBuilder::Build: invalid character: U+000D",
                                                   "WARN RichTextBuilder::Build: invalid character: U+2029",
                                                   "WARN RichTextBuilder::Build: invalid character: U+000A"}));
    // The line separator stays and must end its line.
    EXPECT_EQ(t->lineBreaks[3], LineBreakKind::Required);
}

TEST(RichTextBuilderTest, ListLabels) {
    struct Case {
        RichTextListType type;
        int32_t number;
        const wchar_t* label;
    };
    const Case cases[] = {
        {RichTextListType::None, 3, L""},         {RichTextListType::Bullet, 3, L""},
        {RichTextListType::Decimal, 0, L"0."},    {RichTextListType::Decimal, -3, L"-3."},
        {RichTextListType::Decimal, 42, L"42."},  {RichTextListType::LowerAlpha, 0, L"?."},
        {RichTextListType::LowerAlpha, 1, L"a."}, {RichTextListType::LowerAlpha, 26, L"z."},
        {RichTextListType::LowerAlpha, 27, L"aa."}, {RichTextListType::LowerAlpha, 28, L"ab."},
        {RichTextListType::LowerAlpha, 53, L"ba."}, {RichTextListType::LowerAlpha, 702, L"zz."},
        {RichTextListType::LowerAlpha, 703, L"aaa."}, {RichTextListType::LowerRoman, -1, L"?."},
        {RichTextListType::LowerRoman, 1994, L"mcmxciv."}, {RichTextListType::LowerRoman, 3999, L"mmmcmxcix."},
        // Past the numerals' range the label is decimal rather than one letter per thousand.
        {RichTextListType::LowerRoman, 4000, L"4000."},
        {RichTextListType::LowerRoman, 2147483647, L"2147483647."},
        {RichTextListType::LowerRoman, 49, L"xlix."},
    };
    for (const Case& c : cases) {
        RichTextParagraph p;
        p.style.listType = c.type;
        p.style.listNumber = c.number;
        EXPECT_EQ(MakeListLabel(p), c.label) << static_cast<int>(c.type) << " " << c.number;
    }
}

TEST(RichTextBuilderTest, LabelsTakeTheResolvedDirectionOfTheirParagraph) {
    for (bool bidirectional : {true, false}) {
        SCOPED_TRACE(bidirectional);
        RichTextBuilder builder;
        builder.SetFlag(bidirectional);
        RichTextParagraphStyle decimal = Paragraph(0, BidiDirection::Auto);
        decimal.listType = RichTextListType::Decimal;
        decimal.listNumber = 7;
        RichTextParagraphStyle roman = decimal;
        roman.listType = RichTextListType::LowerRoman;
        roman.listNumber = 2;
        builder.AddParagraph(decimal, Fixed());
        Span(builder, L"ab", Fixed());
        builder.AddParagraph(Paragraph(0, BidiDirection::Auto), Fixed());  // no label
        Span(builder, L"c", Fixed());
        builder.AddParagraph(roman, Fixed());
        Span(builder, L"\x05D0\x05D1", Fixed());  // Hebrew: right to left when detected
        std::optional<RichText> t = builder.Build();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->labels->GetText(), L"7.\nii.\n");
        EXPECT_EQ(std::make_pair(t->paragraphs[0].labelStart, t->paragraphs[0].labelEnd), std::make_pair(0, 3));
        EXPECT_EQ(std::make_pair(t->paragraphs[1].labelStart, t->paragraphs[1].labelEnd), std::make_pair(0, 0));
        EXPECT_EQ(std::make_pair(t->paragraphs[2].labelStart, t->paragraphs[2].labelEnd), std::make_pair(3, 7));
        ASSERT_EQ(t->labels->GetParagraphCount(), 2u);
        EXPECT_FALSE(t->labels->GetParagraph(0).rtl);
        EXPECT_EQ(t->text->GetParagraph(2).rtl, bidirectional);
        EXPECT_EQ(t->labels->GetParagraph(1).rtl, bidirectional);
    }
}

}  // namespace
}  // namespace lorimo
