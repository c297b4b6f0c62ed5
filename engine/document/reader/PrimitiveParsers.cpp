#include "engine/document/reader/PrimitiveParsers.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <tinyxml2.h>

#include "foundation/CharClass.h"

namespace lorimo::tinyldom2::xml {

namespace {

locale_t cLocale() {
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}

const char* attributeText(const tinyxml2::XMLElement* element, const char* name) {
    return attributeValue(element, name);
}

bool readDoubleAttribute(const tinyxml2::XMLElement* element, const char* name, double& out) {
    const char* text = attributeText(element, name);
    return text && readDoublePrefix(text, out);
}

bool readIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t& out) {
    const char* text = attributeText(element, name);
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
        const char* candidate = a->Name();
        if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) return a->Value();
    }
    return nullptr;
}

bool readIntPrefix(const char* text, int32_t& out) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!IsDigit(*p)) return false;
    int64_t value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool readDoublePrefix(const char* text, double& out, const char** end) {
    // Plain decimal numbers, as the writer gives them, go through from_chars, which rounds as
    // strtod does; anything else (blanks, '+', hexadecimal, words, overflow) takes strtod.
    const char* p = text;
    if (*p == '-') ++p;
    if ((*p >= '0' && *p <= '9') || *p == '.') {
        const char* stop = p;
        while ((*stop >= '0' && *stop <= '9') || *stop == '.' || *stop == 'e' || *stop == 'E' ||
               ((*stop == '-' || *stop == '+') && (stop[-1] == 'e' || stop[-1] == 'E')))
            ++stop;
        if (*stop != 'x' && *stop != 'X') {
            double value = 0;
            auto [parsed, ec] = std::from_chars(text, stop, value);
            if (ec == std::errc() && parsed == stop) {
                if (end) *end = parsed;
                out = value;
                return true;
            }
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
    if (!readIntAttribute(element, "value", out)) return ReadResult::error("Invalid int value");
    return {};
}

ReadResult parseBool(const tinyxml2::XMLElement* element, Bool& out) {
    const char* text = attributeText(element, "value");
    if (text && std::strcmp(text, "true") == 0)
        out = true;
    else if (text && std::strcmp(text, "false") == 0)
        out = false;
    else
        return ReadResult::error("Invalid boolean value");
    return {};
}

ReadResult parseDouble(const tinyxml2::XMLElement* element, Double& out) {
    if (!readDoubleAttribute(element, "value", out)) return ReadResult::error("Invalid double value");
    return {};
}

ReadResult parseString(const tinyxml2::XMLElement* element, String& out) {
    const char* text = attributeText(element, "value");
    if (!text) return ReadResult::error("Invalid string value");
    out = text;
    return {};
}

ReadResult parseToken(const tinyxml2::XMLElement* element, Token& out) {
    const char* text = attributeText(element, "value");
    if (!text) return ReadResult::error("Invalid token value");
    out = Token(text);
    return {};
}

ReadResult parseRef(const tinyxml2::XMLElement* element, Ref& out) {
    const char* text = attributeText(element, "value");
    if (!text) return ReadResult::error("Invalid ref value");
    out = Ref(text);
    return {};
}

ReadResult parseColor(const tinyxml2::XMLElement* element, Color& out) {
    // Exactly "#" and six hexadecimal digits, which is what the writer produces; anything else
    // (including what a lenient strtoul would half-read) is refused rather than misread.
    const char* text = attributeText(element, "value");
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
    const char* text = attributeText(element, "value");
    double x = 0;
    double y = 0;
    const char* end = nullptr;
    if (!text || !readCoordinate(text, x, &end) || !IsSpace(*end) || !readCoordinate(end, y, nullptr))
        return ReadResult::error("Invalid point value");
    out = Point{x, y};
    return {};
}

ReadResult parseRectangle(const tinyxml2::XMLElement* element, Rectangle& out) {
    Rectangle r;
    if (!readDoubleAttribute(element, "x", r.x) || !readDoubleAttribute(element, "y", r.y) ||
        !readDoubleAttribute(element, "w", r.w) || !readDoubleAttribute(element, "h", r.h))
        return ReadResult::error("Invalid rectangle value");
    out = r;
    return {};
}

ReadResult parseTransform(const tinyxml2::XMLElement* element, Transform& out) {
    Transform t;
    if (!readDoubleAttribute(element, "x", t.x) || !readDoubleAttribute(element, "y", t.y) ||
        !readDoubleAttribute(element, "rotation", t.rotation) ||
        !readDoubleAttribute(element, "scale", t.scale))
        return ReadResult::error("invalid transform value");
    out = t;
    return {};
}

ReadResult parseSimpleSelector(const tinyxml2::XMLElement* element, SimpleSelector& out) {
    const char* text = attributeText(element, "value");
    if (!text) return ReadResult::error("Invalid simpleSelector value");
    out = SimpleSelector::parse(text);
    return {};
}

// -- rich text ---------------------------------------------------------------------------------

namespace {

bool keyword(const char* text, std::initializer_list<const char*> words, int32_t& out) {
    int32_t index = 0;
    for (const char* word : words) {
        if (std::strcmp(text, word) == 0) {
            out = index;
            return true;
        }
        ++index;
    }
    return false;
}

// The characters of a span: its CDATA sections joined (the writer splits text around "]]>"),
// else the value of its first child node.
std::string spanText(const tinyxml2::XMLElement* span) {
    const tinyxml2::XMLNode* first = span->FirstChild();
    if (!first) return {};
    std::string joined;
    bool foundCData = false;
    for (const tinyxml2::XMLNode* node = first; node; node = node->NextSibling()) {
        const tinyxml2::XMLText* text = node->ToText();
        if (text && text->CData()) {
            joined += text->Value();
            foundCData = true;
        }
    }
    if (foundCData) return joined;
    const char* value = first->Value();
    return value ? value : "";
}

ReadResult readSpan(const tinyxml2::XMLElement* element, TextSpan& span) {
    if (const char* color = attributeText(element, "color")) {
        int32_t value = 0;
        if (!readIntPrefix(color, value)) return ReadResult::error("Invalid text color");
        auto bits = static_cast<uint32_t>(value);
        span.color = Color{static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits)};
        span.hasColor = true;
    }
    if (const char* size = attributeText(element, "size")) {
        if (!readDoublePrefix(size, span.size)) return ReadResult::error("Invalid text font size");
        span.hasSize = true;
    }
    if (const char* font = attributeText(element, "font")) {
        span.font = font;
        span.hasFont = true;
    }
    if (const char* weight = attributeText(element, "weight")) {
        if (!keyword(weight, {"normal", "bold"}, span.weight))
            return ReadResult::error("Invalid text font weight");
        span.hasWeight = true;
    }
    if (const char* style = attributeText(element, "style")) {
        if (!keyword(style, {"normal", "italic"}, span.style))
            return ReadResult::error("Invalid text font style");
        span.hasStyle = true;
    }
    if (const char* underline = attributeText(element, "underline")) {
        int32_t value = 0;
        if (!keyword(underline, {"false", "true"}, value)) return ReadResult::error("Invalid text underline");
        span.underline = value == 1;
        span.hasUnderline = true;
    }
    span.text = spanText(element);
    return {};
}

ReadResult readParagraph(const tinyxml2::XMLElement* element, TextParagraph& paragraph) {
    if (const char* align = attributeText(element, "align")) {
        if (!keyword(align, {"left", "right", "center", "justify"}, paragraph.align))
            return ReadResult::error("Invalid text alignment");
    }
    if (const char* listType = attributeText(element, "listType")) {
        if (std::strcmp(listType, "bullet") != 0) return ReadResult::error("Invalid text listtype");
        paragraph.listType = 1;
    }
    if (const char* indent = attributeText(element, "indent")) {
        if (!readIntPrefix(indent, paragraph.indent)) return ReadResult::error("Invalid text indent");
    }
    for (const tinyxml2::XMLElement* s = element->FirstChildElement("span"); s;
         s = s->NextSiblingElement("span")) {
        TextSpan span;
        ReadResult r = readSpan(s, span);
        if (r.failed()) return r;
        paragraph.spans.push_back(std::move(span));
    }
    return {};
}

}  // namespace

ReadResult parseText(const tinyxml2::XMLElement* element, Text& out) {
    const tinyxml2::XMLElement* widthElement = element->FirstChildElement("width");
    if (!widthElement) return ReadResult::error("Missing text width");
    double width = 0;
    const tinyxml2::XMLNode* widthText = widthElement->FirstChild();
    if (!widthText || !widthText->ToText() || !readDoublePrefix(widthText->Value(), width))
        return ReadResult::error("Invalid text width");
    if (widthElement->NextSiblingElement("width")) return ReadResult::error("Multiply defined text width");

    std::vector<TextParagraph> paragraphs;
    for (const tinyxml2::XMLElement* p = element->FirstChildElement("p"); p; p = p->NextSiblingElement("p")) {
        TextParagraph paragraph;
        ReadResult r = readParagraph(p, paragraph);
        if (r.failed()) return r;
        paragraphs.push_back(std::move(paragraph));
    }
    out.paragraphs = std::move(paragraphs);
    out.width = width;
    return {};
}

}  // namespace lorimo::tinyldom2::xml
