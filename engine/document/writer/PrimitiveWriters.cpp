#include "engine/document/writer/PrimitiveWriters.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <tinyxml2.h>

#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/reader/XmlNames.h"

namespace lorimo::tinyldom2::xml {

namespace {

// Room for the longest 17-digit double ("-2.2250738585072014e-308") and a NUL.
constexpr size_t kDoubleBuffer = 32;

// The text printf "%.17g" gives in the C locale (17 significant digits, trailing zeros dropped);
// infinities as to_chars writes them ("inf", "-inf") and a sign-less "nan" for every NaN.
std::string_view doubleText(double value, char (&buffer)[kDoubleBuffer])
{
    if (std::isnan(value))
        return "nan";
    auto [end, ec] = std::to_chars(buffer, buffer + kDoubleBuffer - 1, value, std::chars_format::general, 17);
    (void)ec;  // the buffer always fits a double
    *end = '\0';
    return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

template <class P>
tinyxml2::XMLElement* appendValueElement(tinyxml2::XMLNode* parent, bool generic)
{
    tinyxml2::XMLElement* element =
        parent->GetDocument()->NewElement(generic ? genericPrimitiveTagName<P>() : primitiveTagName<P>());
    parent->InsertEndChild(element);
    return element;
}

void setDouble(tinyxml2::XMLElement* element, const char* name, double value)
{
    element->SetAttribute(name, formatDoubleAttribute(value).c_str());
}

}  // namespace

std::string formatDoubleAttribute(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[kDoubleBuffer];
    return std::string(doubleText(value, buffer));
}

void writeInt(const Int& value, tinyxml2::XMLNode* parent, bool generic)
{
    setIntAttribute(appendValueElement<Int>(parent, generic), "value", value);
}

void writeBool(const Bool& value, tinyxml2::XMLNode* parent, bool generic)
{
    appendValueElement<Bool>(parent, generic)->SetAttribute("value", value ? "true" : "false");
}

void writeDouble(const Double& value, tinyxml2::XMLNode* parent, bool generic)
{
    setDouble(appendValueElement<Double>(parent, generic), "value", value);
}

void writeString(const String& value, tinyxml2::XMLNode* parent, bool generic)
{
    setStringAttribute(appendValueElement<String>(parent, generic), "value", value.c_str());
}

void writeToken(const Token& value, tinyxml2::XMLNode* parent, bool generic)
{
    setStringAttribute(appendValueElement<Token>(parent, generic), "value", value.c_str());
}

void writeRef(const Ref& value, tinyxml2::XMLNode* parent, bool generic)
{
    setStringAttribute(appendValueElement<Ref>(parent, generic), "value", value.c_str());
}

void writeColor(const Color& value, tinyxml2::XMLNode* parent, bool generic)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char text[] = {'#',
                         kHex[value.r >> 4], kHex[value.r & 15],
                         kHex[value.g >> 4], kHex[value.g & 15],
                         kHex[value.b >> 4], kHex[value.b & 15],
                         '\0'};
    appendValueElement<Color>(parent, generic)->SetAttribute("value", text);
}

bool isWritablePoint(const Point& value)
{
    // The reader takes minus infinity and not-a-number for a coordinate but refuses plus
    // infinity (and any number too large for a double), so no text would read back.
    auto readable = [](double v) { return !(std::isinf(v) && v > 0); };
    return readable(value.x) && readable(value.y);
}

bool writePoint(const Point& value, tinyxml2::XMLNode* parent, bool generic)
{
    if (!isWritablePoint(value))
        return false;
    std::string text = formatDoubleAttribute(value.x);
    text += ' ';
    text += formatDoubleAttribute(value.y);
    appendValueElement<Point>(parent, generic)->SetAttribute("value", text.c_str());
    return true;
}

void writeRectangle(const Rectangle& value, tinyxml2::XMLNode* parent, bool generic)
{
    tinyxml2::XMLElement* element = appendValueElement<Rectangle>(parent, generic);
    setDouble(element, "x", value.x);
    setDouble(element, "y", value.y);
    setDouble(element, "w", value.w);
    setDouble(element, "h", value.h);
}

void writeTransform(const Transform& value, tinyxml2::XMLNode* parent, bool generic)
{
    tinyxml2::XMLElement* element = appendValueElement<Transform>(parent, generic);
    setDouble(element, "x", value.x);
    setDouble(element, "y", value.y);
    setDouble(element, "rotation", value.rotation);
    setDouble(element, "scale", value.scale);
}

void writeSimpleSelector(const SimpleSelector& value, tinyxml2::XMLNode* parent, bool generic)
{
    setStringAttribute(appendValueElement<SimpleSelector>(parent, generic), "value", value.print().c_str());
}

namespace {

// The span's text as CDATA sections, cut after the "]]" of every "]]>" so that no section
// holds the sequence that would end it.
void appendCDataSections(tinyxml2::XMLElement* span, const std::string& text)
{
    tinyxml2::XMLDocument* document = span->GetDocument();
    size_t start = 0;
    while (start < text.size()) {
        size_t marker = text.find("]]>", start);
        size_t end = marker == std::string::npos ? text.size() : marker + 2;
        tinyxml2::XMLText* section = document->NewText(text.substr(start, end - start).c_str());
        section->SetCData(true);
        span->InsertEndChild(section);
        start = end;
    }
}

void writeSpan(const TextSpan& span, tinyxml2::XMLElement* paragraph)
{
    tinyxml2::XMLElement* element = paragraph->GetDocument()->NewElement("span");
    paragraph->InsertEndChild(element);
    appendCDataSections(element, span.text);
    if (span.hasColor) {
        int32_t rgb = span.color.r * 65536 + span.color.g * 256 + span.color.b;
        setIntAttribute(element, "color", rgb);
    }
    if (span.hasFont)
        setStringAttribute(element, "font", span.font.c_str());
    if (span.hasSize)
        setDouble(element, "size", span.size);
    if (span.hasUnderline)
        element->SetAttribute("underline", span.underline ? "true" : "false");
    if (span.hasWeight)
        element->SetAttribute("weight", span.weight == 1 ? "bold" : "normal");
    if (span.hasStyle)
        element->SetAttribute("style", span.style == 1 ? "italic" : "normal");
}

}  // namespace

void writeText(const Text& value, tinyxml2::XMLNode* parent, bool generic)
{
    tinyxml2::XMLDocument* document = parent->GetDocument();
    tinyxml2::XMLElement* element = appendValueElement<Text>(parent, generic);

    tinyxml2::XMLElement* width = document->NewElement("width");
    element->InsertEndChild(width);
    char buffer[kDoubleBuffer];
    std::string widthText(doubleText(value.width, buffer));
    width->InsertEndChild(document->NewText(escapeXml(widthText.c_str(), EscapeMode::Text).c_str()));

    for (const TextParagraph& paragraph : value.paragraphs) {
        tinyxml2::XMLElement* p = document->NewElement("p");
        element->InsertEndChild(p);
        static const char* const kAlign[] = {nullptr, "right", "center", "justify"};
        if (paragraph.align >= 1 && paragraph.align <= 3)
            p->SetAttribute("align", kAlign[paragraph.align]);
        if (paragraph.listType == 1)
            p->SetAttribute("listType", "bullet");
        if (paragraph.indent != 0)
            setIntAttribute(p, "indent", paragraph.indent);
        for (const TextSpan& span : paragraph.spans)
            writeSpan(span, p);
    }
}

}  // namespace lorimo::tinyldom2::xml
