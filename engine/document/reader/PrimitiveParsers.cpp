#include "engine/document/reader/PrimitiveParsers.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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

// A number from an attribute's text; false when the attribute is absent (null) or no number.
bool readDoubleText(const char* text, double& out) {
    return text && readDoublePrefix(text, out);
}

bool readIntText(const char* text, int32_t& out) {
    return text && readIntPrefix(text, out);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One coordinate of a point: a number that is not plus infinity.
bool readCoordinate(const char* text, double& out, const char** end) {
    return readDoublePrefix(text, out, end) && !(std::isinf(out) && out > 0);
}

}  // namespace

const char* attributeValue(const tinyxml2::XMLElement* element, const char* name) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (sameText(a->Name(), name)) return a->Value();
    }
    return nullptr;
}

bool readIntPrefix(const char* text, int32_t& out) {
    // Decimal digits are '0'-'9' in every locale; blanks are the locale's, as for "%d".
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text;
    while (!digit(*p) && IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!digit(*p)) return false;
    int64_t value = 0;
    for (; digit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool readDoublePrefix(const char* text, double& out, const char** end) {
    // A number that starts like a plain decimal goes through from_chars, which reads the same
    // decimal syntax as strtod and rounds as it does, and stops where strtod stops. Anything
    // else (blanks, '+', words, overflow and underflow, where strtod's result is wanted) takes
    // strtod, as does a hexadecimal number, which from_chars ends at its 'x'.
    const char* p = text;
    if (*p == '-') ++p;
    if ((*p >= '0' && *p <= '9') || *p == '.') {
        double value = 0;
        auto [parsed, ec] = std::from_chars(text, text + std::strlen(text), value);
        if (ec == std::errc() && *parsed != 'x' && *parsed != 'X') {
            if (end) *end = parsed;
            out = value;
            return true;
        }
    }
    char* stop = nullptr;
    double value = strtod_l(text, &stop, cLocale());
    if (end) *end = stop;
    if (stop == text) return false;
    out = value;
    return true;
}

ReadResult parseInt(const tinyxml2::XMLElement* element, Int& out) {
    if (!readIntText(literalAttribute(element, "value"), out)) return ReadResult::error("Invalid int value");
    return {};
}

ReadResult parseBool(const tinyxml2::XMLElement* element, Bool& out) {
    const char* text = literalAttribute(element, "value");
    if (text && isText(text, "true"))
        out = true;
    else if (text && isText(text, "false"))
        out = false;
    else
        return ReadResult::error("Invalid boolean value");
    return {};
}

ReadResult parseDouble(const tinyxml2::XMLElement* element, Double& out) {
    if (!readDoubleText(literalAttribute(element, "value"), out)) return ReadResult::error("Invalid double value");
    return {};
}

ReadResult parseString(const tinyxml2::XMLElement* element, String& out) {
    const char* text = literalAttribute(element, "value");
    if (!text) return ReadResult::error("Invalid string value");
    out = text;
    return {};
}

ReadResult parseToken(const tinyxml2::XMLElement* element, Token& out) {
    const char* text = literalAttribute(element, "value");
    if (!text) return ReadResult::error("Invalid token value");
    out = Token(text);
    return {};
}

ReadResult parseRef(const tinyxml2::XMLElement* element, Ref& out) {
    const char* text = literalAttribute(element, "value");
    if (!text) return ReadResult::error("Invalid ref value");
    out = Ref(text);
    return {};
}

ReadResult parseColor(const tinyxml2::XMLElement* element, Color& out) {
    // Exactly "#" and six hexadecimal digits, which is what the writer produces; anything else
    // (including what a lenient strtoul would half-read) is refused rather than misread.
    const char* text = literalAttribute(element, "value");
    if (!text || std::strlen(text) != 7 || text[0] != '#') return ReadResult::error("Invalid color value");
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
    const char* text = literalAttribute(element, "value");
    double x = 0;
    double y = 0;
    const char* end = nullptr;
    if (!text || !readCoordinate(text, x, &end) || !IsSpace(*end) || !readCoordinate(end, y, nullptr))
        return ReadResult::error("Invalid point value");
    out = Point{x, y};
    return {};
}

ReadResult parseRectangle(const tinyxml2::XMLElement* element, Rectangle& out) {
    const char* text[4];
    collectAttributes(element, text, "x", "y", "w", "h");
    Rectangle r;
    if (!readDoubleText(text[0], r.x) || !readDoubleText(text[1], r.y) || !readDoubleText(text[2], r.w) ||
        !readDoubleText(text[3], r.h))
        return ReadResult::error("Invalid rectangle value");
    out = r;
    return {};
}

ReadResult parseTransform(const tinyxml2::XMLElement* element, Transform& out) {
    const char* text[4];
    collectAttributes(element, text, "x", "y", "rotation", "scale");
    Transform t;
    if (!readDoubleText(text[0], t.x) || !readDoubleText(text[1], t.y) || !readDoubleText(text[2], t.rotation) ||
        !readDoubleText(text[3], t.scale))
        return ReadResult::error("invalid transform value");
    out = t;
    return {};
}

ReadResult parseSimpleSelector(const tinyxml2::XMLElement* element, SimpleSelector& out) {
    const char* text = literalAttribute(element, "value");
    if (!text) return ReadResult::error("Invalid simpleSelector value");
    out = SimpleSelector::parse(text);
    return {};
}

// -- rich text ---------------------------------------------------------------------------------

namespace {

bool keyword(const char* text, std::initializer_list<const char*> words, int32_t& out) {
    int32_t index = 0;
    for (const char* word : words) {
        if (sameText(text, word)) {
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
            out += text->Value();
            foundCData = true;
        }
    }
    if (foundCData) return;
    if (const char* value = first->Value()) out = value;
}

ReadResult readSpan(const tinyxml2::XMLElement* element, TextSpan& span) {
    const char* attributes[6];
    collectAttributes(element, attributes, "color", "size", "font", "weight", "style", "underline");
    if (const char* color = attributes[0]) {
        int32_t value = 0;
        if (!readIntPrefix(color, value)) return ReadResult::error("Invalid text color");
        auto bits = static_cast<uint32_t>(value);
        span.color = Color{static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits)};
        span.hasColor = true;
    }
    if (const char* size = attributes[1]) {
        if (!readDoublePrefix(size, span.size)) return ReadResult::error("Invalid text font size");
        span.hasSize = true;
    }
    if (const char* font = attributes[2]) {
        span.font = font;
        span.hasFont = true;
    }
    if (const char* weight = attributes[3]) {
        if (!keyword(weight, {"normal", "bold"}, span.weight))
            return ReadResult::error("Invalid text font weight");
        span.hasWeight = true;
    }
    if (const char* style = attributes[4]) {
        if (!keyword(style, {"normal", "italic"}, span.style))
            return ReadResult::error("Invalid text font style");
        span.hasStyle = true;
    }
    if (const char* underline = attributes[5]) {
        int32_t value = 0;
        if (!keyword(underline, {"false", "true"}, value)) return ReadResult::error("Invalid text underline");
        span.underline = value == 1;
        span.hasUnderline = true;
    }
    readSpanText(element, span.text);
    return {};
}

ReadResult readParagraph(const tinyxml2::XMLElement* element, TextParagraph& paragraph) {
    const char* attributes[3];
    collectAttributes(element, attributes, "align", "listType", "indent");
    if (const char* align = attributes[0]) {
        if (!keyword(align, {"left", "right", "center", "justify"}, paragraph.align))
            return ReadResult::error("Invalid text alignment");
    }
    if (const char* listType = attributes[1]) {
        if (std::strcmp(listType, "bullet") != 0) return ReadResult::error("Invalid text listtype");
        paragraph.listType = 1;
    }
    if (const char* indent = attributes[2]) {
        if (!readIntPrefix(indent, paragraph.indent)) return ReadResult::error("Invalid text indent");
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
    if (!widthText || !widthText->ToText() || !readDoublePrefix(widthText->Value(), width))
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
