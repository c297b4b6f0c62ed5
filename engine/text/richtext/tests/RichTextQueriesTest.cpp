#include <gtest/gtest.h>

#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/RichTextLayout.h"
#include "engine/text/richtext/tests/RichTextTestFonts.h"

namespace lorimo {
namespace {

using test::BuildParagraphs;
using test::Fixed;
using test::GlyphOf;
using test::Paragraph;
using test::RichTextFonts;

RichTextLayout Layout(const RichText& t, std::optional<double> width = std::nullopt) {
    RichTextLayoutOptions options;
    options.width = width;
    return RichTextLayout::Create(RichTextFonts::Get().manager, t, options);
}

TEST(RichTextQueriesTest, DrawListHoldsBulletsDecorationsBodyAndLabelsInOrder) {
    RichTextParagraphStyle bullet = Paragraph();
    bullet.listType = RichTextListType::Bullet;
    bullet.indent = 20;
    RichTextParagraphStyle number = bullet;
    number.listType = RichTextListType::Decimal;
    number.listNumber = 1;
    RichTextSpanStyle underlined = Fixed();
    underlined.underline = true;
    RichTextSpanStyle super = Fixed(20, 0xFF0000FFu);
    super.scriptPosition = RichTextSpanStyle::kSuperscript;

    RichTextBuilder builder;
    builder.AddParagraph(bullet, Fixed());
    builder.AddSpan(L"a", 1, underlined);
    builder.AddSpan(L"  ", 2, Fixed());  // trailing spaces: never drawn
    builder.AddParagraph(number, Fixed());
    builder.AddSpan(L"c", 1, Fixed());
    builder.AddSpan(L"d", 1, super);
    const RichTextLayout l = Layout(*builder.Build());
    const TextDrawList list = l.GetDrawList(glm::dvec2(100, 200));

    // The second line is 15 above its baseline (the superscript's unscaled size 20) and starts 18
    // below the first.
    const FontId fixed = RichTextFonts::Get().fixed;
    struct Expected {
        float x, y, size;
        uint32_t color;
        GlyphKey key;
    };
    const Expected expected[] = {
        {112, 212, 16, test::kBlack, FontManager::GetBuiltinGlyph(0)},
        {120, 212, 16, test::kBlack, GlyphKey(fixed, GlyphOf('a'))},
        {120, 233, 16, test::kBlack, GlyphKey(fixed, GlyphOf('c'))},
        {128, 233 - 8, 12, 0xFF0000FFu, GlyphKey(fixed, GlyphOf('d'))},
        // "1." ends 5 before the line: 0.3125 of the marker's 16.
        {99, 233, 16, test::kBlack, GlyphKey(fixed, GlyphOf('1'))},
        {107, 233, 16, test::kBlack, GlyphKey(fixed, GlyphOf('.'))},
    };
    ASSERT_EQ(list.glyphs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const DrawGlyph& g = list.glyphs[i];
        EXPECT_FLOAT_EQ(g.x, expected[i].x);
        EXPECT_FLOAT_EQ(g.y, expected[i].y);
        EXPECT_FLOAT_EQ(g.size, expected[i].size);
        EXPECT_EQ(g.color, expected[i].color);
        EXPECT_EQ(g.key, expected[i].key);
    }
    ASSERT_EQ(list.rects.size(), 1u);
    EXPECT_FLOAT_EQ(list.rects[0].x, 120);
    EXPECT_FLOAT_EQ(list.rects[0].y, 214);
    EXPECT_FLOAT_EQ(list.rects[0].width, 8);
    EXPECT_FLOAT_EQ(list.rects[0].height, 1);
    // Widest line with spaces: 20 + 24; two lines 18 + 15 + 5 high. The ink stays inside.
    EXPECT_EQ(list.bounds, Box2f(100, 200, 144, 238));
}

TEST(RichTextQueriesTest, DrawListBoundsFollowTheAutofitBoxAndWidenToTheInk) {
    RichTextLayoutOptions options;
    options.autofit = RichTextAutofit{100, 100, RichTextAutofit::kTop};
    // The combining acute inks left of its origin: here left of the box.
    const RichTextLayout l =
        RichTextLayout::Create(RichTextFonts::Get().manager, BuildParagraphs({L"\x0301" L"ab"}), options);
    ASSERT_LT(l.inkBounds.minX, 0);
    EXPECT_EQ(l.bounds, Box2d(0, 0, 100, 100));
    const TextDrawList list = l.GetDrawList(glm::dvec2(10, 20));
    EXPECT_EQ(list.bounds, Box2f(static_cast<float>(10 + l.inkBounds.minX), 20, 110, 120));

    // Without lines or autofit box there is nothing to bound.
    RichTextLayout empty;
    EXPECT_TRUE(empty.GetDrawList(glm::dvec2(10, 20)).bounds.IsEmpty());
}

TEST(RichTextQueriesTest, RangeBoundsFollowVisualPiecesAndLineParts) {
    struct Case {
        const char* name;
        std::vector<std::wstring> paragraphs;
        std::optional<double> width;
        int32_t start, end;
        bool selection;
        std::vector<Box2d> boxes;
    };
    const Case cases[] = {
        // "b" and the space are next to each other on screen, the Hebrew letter 3 is not.
        {"direction change", {L"ab \x05D0\x05D1 cd"}, {}, 1, 4, false, {Box2d(8, 0, 24, 16), Box2d(32, 0, 40, 16)}},
        {"selection takes the gap above", {L"ab \x05D0\x05D1 cd"}, {}, 0, 9, true, {Box2d(0, -2, 72, 16)}},
        {"across lines", {L"ab cd"}, 24, 1, 4, false, {Box2d(8, 0, 16, 16), Box2d(0, 18, 8, 34)}},
        // A link ending in a space: the space counts inside the line's content only.
        {"trailing space left out", {L"ab cd"}, 24, 0, 3, false, {Box2d(0, 0, 16, 16)}},
        {"inner space counts", {L"ab cd ef"}, {}, 0, 4, false, {Box2d(0, 0, 32, 16)}},
        {"selection of the trailing space", {L"ab cd"}, 24, 0, 3, true, {Box2d(0, -2, 24, 16)}},
        {"empty range", {L"ab"}, {}, 1, 1, false, {}},
        {"start past the text", {L"ab"}, {}, 3, 9, false, {}},
        {"negative end", {L"ab"}, {}, -5, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RichTextLayout l = Layout(BuildParagraphs(c.paragraphs), c.width);
        const std::vector<Box2d> boxes = c.selection ? l.GetSelectionBounds(c.start, c.end) : l.GetRangeBounds(c.start, c.end);
        EXPECT_EQ(boxes, c.boxes);
    }
    const RichTextLayout l = Layout(BuildParagraphs({L"ab"}));
    EXPECT_TRUE(l.GetRangeBounds(0, 2, RangeBoundsOptions{false, false, false, 0, 0}).empty());
    // Only the line break, with the gap below.
    EXPECT_EQ(l.GetRangeBounds(0, 3, RangeBoundsOptions{false, false, true, 0, 1}), std::vector<Box2d>{Box2d(16, 0, 24, 18)});
}

TEST(RichTextQueriesTest, ParagraphIndexOfPositions) {
    const RichTextLayout l = Layout(BuildParagraphs({L"ab", L"c"}));
    const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {99, 1}};
    for (const auto& [position, paragraph] : cases) EXPECT_EQ(l.GetParagraphIndex(position), paragraph) << position;
}

TEST(RichTextQueriesTest, SpaceWithoutBreak) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", false},
        {L"a b", false},       // a break follows the space
        {L"a !", true},        // no break before "!": the space sits inside a stretch
        {L"a \n", false},      // only a line terminator follows
        {L"ab  cd ef", false},
        {L"x a !", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(HasSpaceWithoutBreak(text), expected) << testing::PrintToString(std::wstring(text));
}

}  // namespace
}  // namespace lorimo
