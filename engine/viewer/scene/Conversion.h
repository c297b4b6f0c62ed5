#pragma once
// Conversions from document model values into viewer values: colour filters, the fixed
// overview bounds, font faces, rich texts with their link ranges, and small value helpers that
// the scene entities share. None of them changes the model.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/document/Model.h"
#include "engine/text/fonts/FontId.h"
#include "engine/text/richtext/RichText.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/Transform.h"

namespace lorimo::viewer {

// The compatibility flags of a document: all set for a converted core document, all clear else.
struct ConversionFlags {
    bool flags[4] = {false, false, false, false};
    static ConversionFlags ForDocument(const tinyldom2::Lorimo& root);
};

// One link inside a text: a range in code points from the start of the whole text (paragraph
// breaks count as one) and its address.
struct LinkRange {
    int64_t start = 0;
    int64_t length = 0;
    std::string url;
    bool operator==(const LinkRange&) const = default;
};

using FontTable = std::unordered_map<std::string, FontFaceId>;

Color ConvertColorFilter(const tinyldom2::ColorFilter* filter);
std::optional<Box2d> FromLdomType(const tinyldom2::OverviewBounds* bounds);

// The face stored under `name` ("body" when empty), or family "default", regular.
FontFaceId ResolveFontFace(const FontTable& table, const std::string& name);
// The face a document font class stands for.
FontFaceId FontFaceOfClass(const tinyldom2::FontClass& fontClass);

RichTextSpanStyle ConvertSpanStyle(const tinyldom2::SpanStyle& style, const RichTextSpanStyle& base);
RichTextSpanStyle ConvertLegacySpanStyle(const tinyldom2::TextSpan& span, const RichTextSpanStyle& base);

// Nothing when the rich text builder fails (it logs why).
std::optional<RichText> BuildRichText(const tinyldom2::RichText& text, const RichTextSpanStyle& base, bool flag);
std::optional<RichText> BuildLegacyRichText(const tinyldom2::Text& text,
                                            const std::vector<std::pair<int64_t, int64_t>>& forcedRanges,
                                            const RichTextSpanStyle& base, bool flag);

std::vector<LinkRange> CollectHyperlinks(const tinyldom2::RichText& text);
std::vector<LinkRange> DetectTextLinks(const tinyldom2::Text& text);

// A model colour as a 24-bit integer, red in the low byte.
uint32_t MakeColor24(const tinyldom2::Color& color);
inline Color24 ToColor24(const tinyldom2::Color& color) { return Color24(color.r, color.g, color.b); }
Box2d BoxFromRect(double x, double y, double width, double height);
SimilarityTransform TransformFromLdom(const tinyldom2::Transform& transform);
std::optional<SimilarityTransform> OptionalTransformFromLdom(const std::optional<tinyldom2::Transform>& transform);
std::string StringOrEmpty(const std::optional<std::string>& value);
template <class E>
bool IsFirstEnumValue(const E& value) {
    return value.index == 0;
}
inline bool ToBool(int32_t value) { return value != 0; }

}  // namespace lorimo::viewer
