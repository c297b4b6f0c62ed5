#include "engine/document/reader/PrimitiveParsers.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include "engine/document/reader/XmlTree.h"
#include "foundation/CharClass.h"

namespace lorimo::tinyldom2::xml {

namespace {

locale_t cLocale() {
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}

// A plain decimal that fills `text` from end to end, as from_chars reads it (and as strtod
// does); false for anything else, which then takes readDoublePrefix.
bool readWholeDecimal(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p == last || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    auto [parsed, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && parsed == last;
}

// A number from an attribute's value; false when the attribute is absent (null) or no number.
// A value that is a plain decimal from end to end holds nothing that resolving could change,
// so it is read where it stands in the text.
bool readDoubleAttribute(const tinyxml2::XMLAttribute* attribute, double& out) {
    if (!attribute) return false;
    std::string_view text;
    if (unresolvedValueOf(attribute, text)) {
        double value = 0;
        if (readWholeDecimal(text, value)) {
            out = value;
            return true;
        }
    }
    return readDoublePrefix(valueOf(attribute), out);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One coordinate of a point: a number that is not plus infinity.
bool readCoordinate(std::string_view text, double& out, const char** end) {
    return readDoublePrefix(text, out, end) && !(std::isinf(out) && out > 0);
}

}  // namespace

bool readIntPrefix(std::string_view text, int32_t& out) {
    // Decimal digits are '0'-'9' in every locale; blanks are the locale's, as for "%d".
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text.data();
    const char* last = p + text.size();
    while (p < last && !digit(*p) && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == last || !digit(*p)) return false;
    int64_t value = 0;
    for (; p < last && digit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool readDoublePrefix(std::string_view text, double& out, const char** end) {
    // A number that starts like a plain decimal goes through from_chars, which reads the same
    // decimal syntax as strtod and rounds as it does, and stops where strtod stops. Anything
    // else (blanks, '+', words, overflow and underflow, where strtod's result is wanted) takes
    // strtod, as does a hexadecimal number, which from_chars ends at its 'x'.
    const char* first = text.data();
    const char* last = first + text.size();
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p < last && ((*p >= '0' && *p <= '9') || *p == '.')) {
        double value = 0;
        auto [parsed, ec] = std::from_chars(first, last, value);
        if (ec == std::errc() && (parsed == last || (*parsed != 'x' && *parsed != 'X'))) {
            if (end) *end = parsed;
            out = value;
            return true;
        }
    }
    // strtod reads up to a NUL, which a view of the document's text need not have.
    std::string terminated(text);
    char* stop = nullptr;
    double value = strtod_l(terminated.c_str(), &stop, cLocale());
    if (end) *end = first + (stop - terminated.c_str());
    if (stop == terminated.c_str()) return false;
    out = value;
    return true;
}

ReadResult parseInt(const tinyxml2::XMLElement* element, Int& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    if (!value || !readIntPrefix(valueOf(value), out)) return ReadResult::error("Invalid int value");
    return {};
}

ReadResult parseBool(const tinyxml2::XMLElement* element, Bool& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    std::string_view text = value ? valueOf(value) : std::string_view();
    if (value && isText(text, "true"))
        out = true;
    else if (value && isText(text, "false"))
        out = false;
    else
        return ReadResult::error("Invalid boolean value");
    return {};
}

ReadResult parseDouble(const tinyxml2::XMLElement* element, Double& out) {
    if (!readDoubleAttribute(literalAttribute(element, "value"), out)) return ReadResult::error("Invalid double value");
    return {};
}

ReadResult parseString(const tinyxml2::XMLElement* element, String& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    if (!value) return ReadResult::error("Invalid string value");
    out.assign(valueOf(value));
    return {};
}

ReadResult parseToken(const tinyxml2::XMLElement* element, Token& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    if (!value) return ReadResult::error("Invalid token value");
    out.assign(valueOf(value));
    return {};
}

ReadResult parseRef(const tinyxml2::XMLElement* element, Ref& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    if (!value) return ReadResult::error("Invalid ref value");
    out.assign(valueOf(value));
    return {};
}

ReadResult parseColor(const tinyxml2::XMLElement* element, Color& out) {
    // Exactly "#" and six hexadecimal digits, which is what the writer produces; anything else
    // (including what a lenient strtoul would half-read) is refused rather than misread.
    const tinyxml2::XMLAttribute* attribute = literalAttribute(element, "value");
    std::string_view text = attribute ? valueOf(attribute) : std::string_view();
    if (!attribute || text.size() != 7 || text[0] != '#') return ReadResult::error("Invalid color value");
    uint32_t value = 0;
    for (int i = 1; i < 7; ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) return ReadResult::error("Invalid color value");
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    out = Color{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value)};
    return {};
}

ReadResult parsePoint(const tinyxml2::XMLElement* element, Point& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    std::string_view text = value ? valueOf(value) : std::string_view();
    const char* last = text.data() + text.size();
    double x = 0;
    double y = 0;
    const char* end = nullptr;
    if (!value || !readCoordinate(text, x, &end) || end == last || !IsSpace(*end) ||
        !readCoordinate(std::string_view(end, static_cast<size_t>(last - end)), y, nullptr))
        return ReadResult::error("Invalid point value");
    out = Point{x, y};
    return {};
}

ReadResult parseRectangle(const tinyxml2::XMLElement* element, Rectangle& out) {
    const tinyxml2::XMLAttribute* found[4];
    collectAttributes(element, found, "x", "y", "w", "h");
    Rectangle r;
    if (!readDoubleAttribute(found[0], r.x) || !readDoubleAttribute(found[1], r.y) ||
        !readDoubleAttribute(found[2], r.w) || !readDoubleAttribute(found[3], r.h))
        return ReadResult::error("Invalid rectangle value");
    out = r;
    return {};
}

ReadResult parseTransform(const tinyxml2::XMLElement* element, Transform& out) {
    const tinyxml2::XMLAttribute* found[4];
    collectAttributes(element, found, "x", "y", "rotation", "scale");
    Transform t;
    if (!readDoubleAttribute(found[0], t.x) || !readDoubleAttribute(found[1], t.y) ||
        !readDoubleAttribute(found[2], t.rotation) || !readDoubleAttribute(found[3], t.scale))
        return ReadResult::error("invalid transform value");
    out = t;
    return {};
}

ReadResult parseSimpleSelector(const tinyxml2::XMLElement* element, SimpleSelector& out) {
    const tinyxml2::XMLAttribute* value = literalAttribute(element, "value");
    if (!value) return ReadResult::error("Invalid simpleSelector value");
    out = SimpleSelector::parse(valueOf(value));
    return {};
}

// -- rich text ---------------------------------------------------------------------------------

namespace {

bool keyword(std::string_view text, std::initializer_list<std::string_view> words, int32_t& out) {
    int32_t index = 0;
    for (std::string_view word : words) {
        if (text == word) {
            out = index;
            return true;
        }
        ++index;
    }
    return false;
}

// The characters of a span into `out` (empty): its CDATA sections joined (the writer splits text
// around "]]>"), else the value of its first child node.
void readSpanText(const tinyxml2::XMLElement* span, std::string& out) {
    const tinyxml2::XMLNode* first = span->FirstChild();
    if (!first) return;
    bool foundCData = false;
    for (const tinyxml2::XMLNode* node = first; node; node = node->NextSibling()) {
        const tinyxml2::XMLText* text = node->ToText();
        if (text && text->CData()) {
            out += valueOf(text);
            foundCData = true;
        }
    }
    if (foundCData) return;
    out.assign(valueOf(first));
}

ReadResult readSpan(const tinyxml2::XMLElement* element, TextSpan& span) {
    const tinyxml2::XMLAttribute* found[6];
    collectAttributes(element, found, "color", "size", "font", "weight", "style", "underline");
    if (const tinyxml2::XMLAttribute* color = found[0]) {
        int32_t value = 0;
        if (!readIntPrefix(valueOf(color), value)) return ReadResult::error("Invalid text color");
        auto bits = static_cast<uint32_t>(value);
        span.color = Color{static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits)};
        span.hasColor = true;
    }
    if (const tinyxml2::XMLAttribute* size = found[1]) {
        if (!readDoublePrefix(valueOf(size), span.size)) return ReadResult::error("Invalid text font size");
        span.hasSize = true;
    }
    if (const tinyxml2::XMLAttribute* font = found[2]) {
        span.font.assign(valueOf(font));
        span.hasFont = true;
    }
    if (const tinyxml2::XMLAttribute* weight = found[3]) {
        if (!keyword(valueOf(weight), {"normal", "bold"}, span.weight))
            return ReadResult::error("Invalid text font weight");
        span.hasWeight = true;
    }
    if (const tinyxml2::XMLAttribute* style = found[4]) {
        if (!keyword(valueOf(style), {"normal", "italic"}, span.style))
            return ReadResult::error("Invalid text font style");
        span.hasStyle = true;
    }
    if (const tinyxml2::XMLAttribute* underline = found[5]) {
        int32_t value = 0;
        if (!keyword(valueOf(underline), {"false", "true"}, value)) return ReadResult::error("Invalid text underline");
        span.underline = value == 1;
        span.hasUnderline = true;
    }
    readSpanText(element, span.text);
    return {};
}

ReadResult readParagraph(const tinyxml2::XMLElement* element, TextParagraph& paragraph) {
    const tinyxml2::XMLAttribute* found[3];
    collectAttributes(element, found, "align", "listType", "indent");
    if (const tinyxml2::XMLAttribute* align = found[0]) {
        if (!keyword(valueOf(align), {"left", "right", "center", "justify"}, paragraph.align))
            return ReadResult::error("Invalid text alignment");
    }
    if (const tinyxml2::XMLAttribute* listType = found[1]) {
        if (!isText(valueOf(listType), "bullet")) return ReadResult::error("Invalid text listtype");
        paragraph.listType = 1;
    }
    if (const tinyxml2::XMLAttribute* indent = found[2]) {
        if (!readIntPrefix(valueOf(indent), paragraph.indent)) return ReadResult::error("Invalid text indent");
    }
    paragraph.spans.reserve(childElementCount(element));
    for (const tinyxml2::XMLElement* s = firstChildElement(element, "span"); s; s = nextSiblingElement(s, "span")) {
        // Filled in place: on failure the caller drops the whole paragraph.
        ReadResult r = readSpan(s, paragraph.spans.emplace_back());
        if (r.failed()) return r;
    }
    return {};
}

}  // namespace

ReadResult parseText(const tinyxml2::XMLElement* element, Text& out) {
    const tinyxml2::XMLElement* widthElement = firstChildElement(element, "width");
    if (!widthElement) return ReadResult::error("Missing text width");
    double width = 0;
    const tinyxml2::XMLNode* widthText = widthElement->FirstChild();
    if (!widthText || !widthText->ToText() || !readDoublePrefix(valueOf(widthText), width))
        return ReadResult::error("Invalid text width");
    if (nextSiblingElement(widthElement, "width")) return ReadResult::error("Multiply defined text width");

    std::vector<TextParagraph> paragraphs;
    paragraphs.reserve(childElementCount(element));
    for (const tinyxml2::XMLElement* p = firstChildElement(element, "p"); p; p = nextSiblingElement(p, "p")) {
        ReadResult r = readParagraph(p, paragraphs.emplace_back());
        if (r.failed()) return r;
    }
    out.paragraphs = std::move(paragraphs);
    out.width = width;
    return {};
}

}  // namespace lorimo::tinyldom2::xml
