#include "engine/viewer/scene/Conversion.h"

#include <cmath>

#include "engine/viewer/scene/TextLinks.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// Enumeration indexes of the model (entries in table order).
constexpr int32_t kDirectionRightToLeft = 1;
constexpr int32_t kAlignmentCenter = 0, kAlignmentJustify = 1, kAlignmentLeft = 2, kAlignmentRight = 3;

// Negative and not-a-number sizes become 0.
float ClampFontSize(double size) {
    const float f = static_cast<float>(size);
    return f > 0.0f ? f : 0.0f;
}

RichTextParagraphStyle PlaceholderParagraphStyle() {
    RichTextParagraphStyle style;
    style.direction = BidiDirection::Auto;
    style.alignment = RichTextParagraphStyle::kLeft;
    return style;
}

RichTextSpanStyle PlaceholderSpanStyle() {
    RichTextSpanStyle style;
    style.face = FontFaceId("default", 0, 0);
    style.color = Color32(0u);
    style.fontSize = 1.0f;
    return style;
}

void AddText(RichTextBuilder& builder, const std::string& utf8, const RichTextSpanStyle& style) {
    const std::wstring text = Utf8ToWide(utf8);
    builder.AddSpan(text.data(), text.size(), style);
}

int64_t CodePoints(const std::string& utf8) {
    return static_cast<int64_t>(CountUtf8CodePoints(utf8.data(), utf8.size()));
}

}  // namespace

ConversionFlags ConversionFlags::ForDocument(const tl::Lorimo& root) {
    ConversionFlags result;
    const bool converted = root.lorimoType().extensionLevel() != 2 && IsFirstEnumValue(root.lorimoType());
    for (bool& flag : result.flags) flag = converted;
    return result;
}

Color ConvertColorFilter(const tl::ColorFilter* filter) {
    struct Visitor final : tl::ColorFilter::IConstSumVisitor {
        Color result;
        void visit(const tl::UnknownColorFilter&) override {}
        void visit(const tl::NoColorFilter&) override {}
        void visit(const tl::SolidColorBlend& blend) override {
            result = Color::FromColor24(ToColor24(blend.blendColor()), static_cast<float>(blend.blendAlpha()));
            // A not-a-number alpha survives the clamp; it counts as no tint at all.
            if (std::isnan(result.a)) result.a = 0.0f;
        }
    } visitor;
    if (filter) filter->accept(visitor);
    return visitor.result;
}

std::optional<Box2d> FromLdomType(const tl::OverviewBounds* bounds) {
    struct ExtractFixedBounds final : tl::OverviewBounds::IConstSumVisitor {
        std::optional<Box2d> result;
        void visit(const tl::UnknownOverviewBounds&) override {}
        void visit(const tl::AutomaticOverviewBounds&) override {}
        void visit(const tl::FixedOverviewBounds& fixed) override {
            const tl::Rectangle& r = fixed.boundsInWorld();
            result = BoxFromRect(r.x, r.y, r.w, r.h);
        }
    } visitor;
    if (bounds) bounds->accept(visitor);
    return visitor.result;
}

FontFaceId ResolveFontFace(const FontTable& table, const std::string& name) {
    FontFaceId face("default", 0, 0);
    const auto it = table.find(name.empty() ? std::string("body") : name);
    if (it != table.end()) face = it->second;
    return face;
}

FontFaceId FontFaceOfClass(const tl::FontClass& fontClass) {
    return FontFaceId(fontClass.fontFamily(), IsFirstEnumValue(fontClass.fontWeight()) ? 1 : 0,
                      IsFirstEnumValue(fontClass.fontStyle()) ? 1 : 0);
}

RichTextSpanStyle ConvertSpanStyle(const tl::SpanStyle& style, const RichTextSpanStyle& base) {
    RichTextSpanStyle result = base;
    if (const auto& c = style.color()) result.color = Color32(c->r, c->g, c->b, 255);
    if (const auto& family = style.fontFamily()) result.face.family = *family;
    if (const auto& weight = style.fontWeight())
        result.face.bold = weight->extensionLevel() != 2 && IsFirstEnumValue(*weight) ? 1 : 0;
    if (const auto& fontStyle = style.fontStyle())
        result.face.italic = fontStyle->extensionLevel() != 2 && IsFirstEnumValue(*fontStyle) ? 1 : 0;
    if (const auto& size = style.fontSize()) result.fontSize = ClampFontSize(*size);
    if (const auto& underline = style.underline()) result.underline = *underline;
    if (const auto& spacing = style.letterSpacing()) result.letterSpacing = static_cast<float>(*spacing);
    return result;
}

RichTextSpanStyle ConvertLegacySpanStyle(const tl::TextSpan& span, const RichTextSpanStyle& base) {
    RichTextSpanStyle result = base;
    if (span.hasColor) result.color = Color32(span.color.r, span.color.g, span.color.b, 255);
    if (span.hasFont) result.face.family = span.font;
    if (span.hasWeight) result.face.bold = ToBool(span.weight) ? 1 : 0;
    if (span.hasStyle) result.face.italic = ToBool(span.style) ? 1 : 0;
    if (span.hasSize) result.fontSize = ClampFontSize(span.size);
    if (span.hasUnderline) result.underline = span.underline;
    return result;
}

std::optional<RichText> BuildRichText(const tl::RichText& text, const RichTextSpanStyle& base, bool flag) {
    RichTextBuilder builder;
    builder.SetFlag(flag);
    if (text.paragraphs().empty()) {
        builder.AddParagraph(PlaceholderParagraphStyle(), PlaceholderSpanStyle());
        builder.AddSpan(nullptr, 0, base);
        return builder.Build();
    }
    for (const tl::Paragraph& paragraph : text.paragraphs()) {
        const tl::ParagraphStyle& ps = paragraph.paragraphStyle();
        RichTextParagraphStyle style;
        style.direction = ps.direction().index == kDirectionRightToLeft ? BidiDirection::RightToLeft
                                                                         : BidiDirection::LeftToRight;
        switch (ps.alignment().index) {
            case kAlignmentCenter: style.alignment = RichTextParagraphStyle::kCenter; break;
            case kAlignmentJustify: style.alignment = RichTextParagraphStyle::kJustify; break;
            case kAlignmentRight: style.alignment = RichTextParagraphStyle::kRight; break;
            case kAlignmentLeft:
            default: style.alignment = RichTextParagraphStyle::kLeft; break;
        }
        style.listType = ps.listType().extensionLevel() != 2 && IsFirstEnumValue(ps.listType())
                             ? RichTextListType::Bullet
                             : RichTextListType::None;
        style.indent = static_cast<float>(static_cast<double>(ps.indent()) * 36.0);
        style.lineSpacing = static_cast<float>(ps.lineSpacing());
        const auto& spans = paragraph.spans();
        builder.AddParagraph(style, spans.empty() ? base : ConvertSpanStyle(spans.front().style(), base));
        if (spans.empty()) builder.AddSpan(nullptr, 0, base);
        for (const tl::Span& span : spans) AddText(builder, span.text(), ConvertSpanStyle(span.style(), base));
    }
    return builder.Build();
}

std::optional<RichText> BuildLegacyRichText(const tl::Text& text,
                                            const std::vector<std::pair<int64_t, int64_t>>& forcedRanges,
                                            const RichTextSpanStyle& base, bool flag) {
    RichTextBuilder builder;
    builder.SetFlag(flag);
    if (text.paragraphs.empty()) {
        builder.AddParagraph(PlaceholderParagraphStyle(), PlaceholderSpanStyle());
        builder.AddSpan(nullptr, 0, base);
    }
    for (const tl::TextParagraph& paragraph : text.paragraphs) {
        RichTextParagraphStyle style;
        style.direction = BidiDirection::LeftToRight;
        switch (paragraph.align) {
            case 1: style.alignment = RichTextParagraphStyle::kRight; break;
            case 2: style.alignment = RichTextParagraphStyle::kCenter; break;
            case 3: style.alignment = RichTextParagraphStyle::kJustify; break;
            default: style.alignment = RichTextParagraphStyle::kLeft; break;
        }
        style.listType = ToBool(paragraph.listType) ? RichTextListType::Bullet : RichTextListType::None;
        style.indent = static_cast<float>(static_cast<double>(paragraph.indent) * 36.0);
        style.lineSpacing = 0.0f;
        const auto& spans = paragraph.spans;
        builder.AddParagraph(style, spans.empty() ? base : ConvertLegacySpanStyle(spans.front(), base));
        if (spans.empty()) builder.AddSpan(nullptr, 0, base);
        for (const tl::TextSpan& span : spans) AddText(builder, span.text, ConvertLegacySpanStyle(span, base));
    }
    for (const auto& [start, length] : forcedRanges) {
        // Ranges outside 32 bits cannot lie inside the text; the builder reports them.
        const bool fits = start >= 0 && length >= 0 && start <= INT32_MAX && length <= INT32_MAX - start;
        builder.ForceStyle(fits ? static_cast<int32_t>(start) : -1, fits ? static_cast<int32_t>(start + length) : 0);
    }
    return builder.Build();
}

std::vector<LinkRange> CollectHyperlinks(const tl::RichText& text) {
    std::vector<LinkRange> links;
    int64_t offset = 0;
    for (const tl::Paragraph& paragraph : text.paragraphs()) {
        for (const tl::Span& span : paragraph.spans()) {
            const int64_t n = CodePoints(span.text());
            if (span.hyperlink()) links.push_back(LinkRange{offset, n, *span.hyperlink()});
            offset += n;
        }
        offset += 1;
    }
    return links;
}

std::vector<LinkRange> DetectTextLinks(const tl::Text& text) {
    std::u32string whole;
    bool first = true;
    for (const tl::TextParagraph& paragraph : text.paragraphs) {
        if (!first) whole.push_back(U'\n');
        first = false;
        for (const tl::TextSpan& span : paragraph.spans) {
            const std::wstring cps = Utf8ToWide(span.text);
            for (wchar_t c : cps) whole.push_back(static_cast<char32_t>(c));
        }
    }
    std::vector<LinkRange> links;
    for (const auto& [start, length] : FindTextLinks(whole)) {
        const size_t end = std::min<size_t>(whole.size(), start + length);
        std::wstring piece;
        for (size_t i = start; i < end; ++i) piece.push_back(static_cast<wchar_t>(whole[i]));
        links.push_back(LinkRange{static_cast<int64_t>(start), static_cast<int64_t>(length), WideToUtf8(piece)});
    }
    return links;
}

uint32_t MakeColor24(const tl::Color& color) { return ToColor24(color).ToInt(); }

Box2d BoxFromRect(double x, double y, double width, double height) {
    return Box2d(x, y, x + width, y + height);
}

SimilarityTransform TransformFromLdom(const tl::Transform& t) {
    return SimilarityTransform({t.x, t.y}, t.scale, t.rotation);
}

std::optional<SimilarityTransform> OptionalTransformFromLdom(const std::optional<tl::Transform>& transform) {
    if (!transform) return std::nullopt;
    return TransformFromLdom(*transform);
}

std::string StringOrEmpty(const std::optional<std::string>& value) { return value ? *value : std::string(); }

}  // namespace lorimo::viewer
