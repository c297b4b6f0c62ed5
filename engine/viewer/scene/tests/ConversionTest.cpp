#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/viewer/scene/Conversion.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

tl::Span MakeSpan(const std::string& text, std::optional<std::string> hyperlink = std::nullopt) {
    tl::Span span;
    span.setText(text);
    span.setHyperlink(std::move(hyperlink));
    return span;
}

// Model values are move-only: build their arrays element by element.
template <class T, class... Items>
std::vector<T> MoveList(Items&&... items) {
    std::vector<T> list;
    (list.push_back(std::move(items)), ...);
    return list;
}

template <class... Spans>
tl::Paragraph MakeParagraph(Spans&&... spans) {
    tl::Paragraph paragraph;
    paragraph.setSpans(MoveList<tl::Span>(std::move(spans)...));
    return paragraph;
}

tl::TextParagraph LegacyParagraph(std::vector<std::string> texts) {
    tl::TextParagraph paragraph;
    for (auto& t : texts) {
        tl::TextSpan span;
        span.text = std::move(t);
        paragraph.spans.push_back(std::move(span));
    }
    return paragraph;
}

RichTextSpanStyle Base() {
    RichTextSpanStyle base;
    base.face = FontFaceId("Base", 0, 0);
    base.color = Color32(1, 2, 3, 4);
    base.fontSize = 12.0f;
    return base;
}

TEST(ConversionTest, ColorFilters) {
    tl::SolidColorBlend blend;
    blend.setBlendColor(tl::Color{255, 0, 51});
    blend.setBlendAlpha(1.7);
    const Color tint = ConvertColorFilter(&blend);
    EXPECT_EQ(tint.r, 1.0f);
    EXPECT_EQ(tint.g, 0.0f);
    EXPECT_NEAR(tint.b, 0.2f, 1e-6);
    EXPECT_EQ(tint.a, 1.0f);
    blend.setBlendAlpha(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ConvertColorFilter(&blend).a, 0.0f);
    tl::NoColorFilter none;
    EXPECT_EQ(ConvertColorFilter(&none), Color(0, 0, 0, 0));
    EXPECT_EQ(ConvertColorFilter(nullptr), Color(0, 0, 0, 0));
}

TEST(ConversionTest, FixedOverviewBoundsOnly) {
    tl::FixedOverviewBounds fixed;
    fixed.setBoundsInWorld(tl::Rectangle{10, 20, 30, 40});
    EXPECT_EQ(FromLdomType(&fixed), Box2d(10, 20, 40, 60));
    tl::AutomaticOverviewBounds automatic;
    EXPECT_FALSE(FromLdomType(&automatic));
    EXPECT_FALSE(FromLdomType(nullptr));
}

TEST(ConversionTest, FontFacesFallBackToDefault) {
    FontTable table;
    tl::FontClass body;
    body.setName("body");
    body.setFontFamily("Serif");
    body.setFontWeight(tl::FontWeight("bold"));
    body.setFontStyle(tl::FontStyle("normal"));
    table[body.name()] = FontFaceOfClass(body);
    EXPECT_EQ(ResolveFontFace(table, ""), FontFaceId("Serif", 1, 0));
    EXPECT_EQ(ResolveFontFace(table, "title"), FontFaceId("default", 0, 0));
    body.setFontFamily("Sans");
    body.setFontStyle(tl::FontStyle("italic"));
    table[body.name()] = FontFaceOfClass(body);  // a later report replaces the earlier one
    EXPECT_EQ(ResolveFontFace(table, "body"), FontFaceId("Sans", 1, 1));
}

TEST(ConversionTest, SpanStylesOverrideOnlySetFields) {
    tl::SpanStyle style;
    EXPECT_EQ(ConvertSpanStyle(style, Base()), Base());
    style.setColor(tl::Color{9, 8, 7});
    style.setFontWeight(tl::FontWeight("bold"));
    style.setFontSize(-4.0);
    style.setLetterSpacing(0.5);
    const RichTextSpanStyle converted = ConvertSpanStyle(style, Base());
    EXPECT_EQ(converted.color, Color32(9, 8, 7, 255));
    EXPECT_EQ(converted.face, FontFaceId("Base", 1, 0));
    EXPECT_EQ(converted.fontSize, 0.0f);
    EXPECT_EQ(converted.letterSpacing, 0.5f);
    style.setFontSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ConvertSpanStyle(style, Base()).fontSize, 0.0f);

    tl::TextSpan legacy;
    legacy.hasSize = true;
    legacy.size = -3;
    legacy.hasStyle = true;
    legacy.style = 7;
    const RichTextSpanStyle fromLegacy = ConvertLegacySpanStyle(legacy, Base());
    EXPECT_EQ(fromLegacy.fontSize, 0.0f);
    EXPECT_EQ(fromLegacy.face, FontFaceId("Base", 0, 1));
}

TEST(ConversionTest, RichTextParagraphsAndPlaceholder) {
    tl::RichText empty;
    const auto placeholder = BuildRichText(empty, Base(), false);
    ASSERT_TRUE(placeholder);
    ASSERT_EQ(placeholder->paragraphs.size(), 1u);
    EXPECT_EQ(placeholder->paragraphs[0].style.direction, BidiDirection::Auto);

    tl::RichText text;
    tl::Paragraph first = MakeParagraph(MakeSpan("ab"));
    tl::ParagraphStyle style;
    style.setIndent(2);
    style.setAlignment(tl::Alignment("right"));
    style.setDirection(tl::Direction("rightToLeft"));
    style.setListType(tl::ListType("bullet"));
    first.setParagraphStyle(std::move(style));
    text.setParagraphs(MoveList<tl::Paragraph>(std::move(first), MakeParagraph(), MakeParagraph(MakeSpan("c\xc3\xa9"))));
    const auto built = BuildRichText(text, Base(), true);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->paragraphs.size(), 3u);
    const RichTextParagraphStyle& p0 = built->paragraphs[0].style;
    EXPECT_EQ(p0.indent, 72.0f);
    EXPECT_EQ(p0.alignment, RichTextParagraphStyle::kRight);
    EXPECT_EQ(p0.direction, BidiDirection::RightToLeft);
    EXPECT_EQ(p0.listType, RichTextListType::Bullet);
    EXPECT_EQ(built->paragraphs[1].style.listType, RichTextListType::None);
    // "ab\n" "\n" "cé\n": the non-ASCII character counts once.
    EXPECT_EQ(built->charStyles.size(), 7u);
}

TEST(ConversionTest, HyperlinkOffsetsCountParagraphBreaks) {
    tl::RichText text;
    text.setParagraphs(MoveList<tl::Paragraph>(MakeParagraph(MakeSpan("ab")),
                                               MakeParagraph(MakeSpan("c\xc3\xa9", "http://x.y")),
                                               MakeParagraph(MakeSpan("z"), MakeSpan("w", "u2"))));
    EXPECT_EQ(CollectHyperlinks(text),
              (std::vector<LinkRange>{{3, 2, "http://x.y"}, {7, 1, "u2"}}));
}

TEST(ConversionTest, DetectedLinksSpanJoinedParagraphs) {
    tl::Text text;
    text.paragraphs = {LegacyParagraph({"go ", "http://a.b/"}), LegacyParagraph({"\xc3\xa4 https://c.de x"})};
    const std::vector<LinkRange> links = DetectTextLinks(text);
    EXPECT_EQ(links, (std::vector<LinkRange>{{3, 11, "http://a.b/"}, {17, 12, "https://c.de"}}));

    std::vector<std::pair<int64_t, int64_t>> forced;
    for (const LinkRange& l : links) forced.emplace_back(l.start, l.length);
    const auto built = BuildLegacyRichText(text, forced, Base(), false);
    ASSERT_TRUE(built);
    const auto underlined = [&](size_t i) { return built->styles[built->charStyles[i]].underline; };
    EXPECT_FALSE(underlined(2));
    EXPECT_TRUE(underlined(3));
    EXPECT_TRUE(underlined(13));
    EXPECT_TRUE(underlined(28));
    EXPECT_FALSE(underlined(29));

    // A forced range beyond the text makes the builder fail rather than write past it.
    EXPECT_FALSE(BuildLegacyRichText(text, {{25, 100}}, Base(), false));
    EXPECT_FALSE(BuildLegacyRichText(text, {{INT64_MAX, 1}}, Base(), false));
}

TEST(ConversionTest, LegacyParagraphStyles) {
    tl::Text text;
    for (int32_t align : {0, 1, 2, 3, 9}) {
        tl::TextParagraph p = LegacyParagraph({"x"});
        p.align = align;
        p.listType = align == 1 ? 1 : 0;
        p.indent = align;
        text.paragraphs.push_back(p);
    }
    const auto built = BuildLegacyRichText(text, {}, Base(), false);
    ASSERT_TRUE(built);
    const int32_t expected[] = {RichTextParagraphStyle::kLeft, RichTextParagraphStyle::kRight,
                                RichTextParagraphStyle::kCenter, RichTextParagraphStyle::kJustify,
                                RichTextParagraphStyle::kLeft};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(built->paragraphs[i].style.alignment, expected[i]) << i;
        EXPECT_EQ(built->paragraphs[i].style.indent, 36.0f * static_cast<float>(text.paragraphs[i].align)) << i;
    }
    EXPECT_EQ(built->paragraphs[1].style.listType, RichTextListType::Bullet);
    tl::Text none;
    EXPECT_TRUE(BuildLegacyRichText(none, {}, Base(), false));
}

TEST(ConversionTest, SmallValueHelpers) {
    EXPECT_EQ(MakeColor24(tl::Color{0x11, 0x22, 0x33}), 0x332211u);
    EXPECT_EQ(BoxFromRect(1, 2, 3, 4), Box2d(1, 2, 4, 6));
    const SimilarityTransform t = TransformFromLdom(tl::Transform{1, 2, 3, 4});
    EXPECT_EQ(t, SimilarityTransform({1, 2}, 3, 4));
    EXPECT_FALSE(OptionalTransformFromLdom(std::nullopt));
    EXPECT_EQ(StringOrEmpty(std::nullopt), "");
    tl::Lorimo root;
    EXPECT_FALSE(ConversionFlags::ForDocument(root).flags[2]);
    root.setLorimoType(tl::LorimoType("converted-from-core"));
    EXPECT_TRUE(ConversionFlags::ForDocument(root).flags[3]);
}

}  // namespace
}  // namespace lorimo::viewer
