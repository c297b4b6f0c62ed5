#include "engine/document/writer/PrimitiveWriters.h"

#include <cmath>

#include "engine/document/reader/XmlNames.h"

namespace lorimo::tinyldom2::xml {

namespace {

template <class P>
void openValueElement(XmlOut& out, bool generic)
{
    out.open(generic ? genericPrimitiveTagName<P>() : primitiveTagName<P>());
}

}  // namespace

std::string formatDoubleAttribute(double value)
{
    std::string text;
    appendDoubleAttributeText(text, value);
    return text;
}

void writeInt(const Int& value, XmlOut& out, bool generic)
{
    openValueElement<Int>(out, generic);
    out.intAttribute("value", value);
    out.close();
}

void writeBool(const Bool& value, XmlOut& out, bool generic)
{
    openValueElement<Bool>(out, generic);
    out.attribute("value", value ? "true" : "false");
    out.close();
}

void writeDouble(const Double& value, XmlOut& out, bool generic)
{
    openValueElement<Double>(out, generic);
    out.doubleAttribute("value", value);
    out.close();
}

void writeString(const String& value, XmlOut& out, bool generic)
{
    openValueElement<String>(out, generic);
    out.escapedAttribute("value", value.c_str());
    out.close();
}

void writeToken(const Token& value, XmlOut& out, bool generic)
{
    openValueElement<Token>(out, generic);
    out.escapedAttribute("value", value.c_str());
    out.close();
}

void writeRef(const Ref& value, XmlOut& out, bool generic)
{
    openValueElement<Ref>(out, generic);
    out.escapedAttribute("value", value.c_str());
    out.close();
}

void writeColor(const Color& value, XmlOut& out, bool generic)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char text[] = {'#',
                         kHex[value.r >> 4], kHex[value.r & 15],
                         kHex[value.g >> 4], kHex[value.g & 15],
                         kHex[value.b >> 4], kHex[value.b & 15]};
    openValueElement<Color>(out, generic);
    out.attribute("value", std::string_view(text, sizeof text));
    out.close();
}

bool isWritablePoint(const Point& value)
{
    // The reader takes minus infinity and not-a-number for a coordinate but refuses plus
    // infinity (and any number too large for a double), so no text would read back.
    auto readable = [](double v) { return !(std::isinf(v) && v > 0); };
    return readable(value.x) && readable(value.y);
}

bool writePoint(const Point& value, XmlOut& out, bool generic)
{
    if (!isWritablePoint(value))
        return false;
    std::string text;
    appendDoubleAttributeText(text, value.x);
    text += ' ';
    appendDoubleAttributeText(text, value.y);
    openValueElement<Point>(out, generic);
    out.attribute("value", text);
    out.close();
    return true;
}

void writeRectangle(const Rectangle& value, XmlOut& out, bool generic)
{
    openValueElement<Rectangle>(out, generic);
    out.doubleAttribute("x", value.x);
    out.doubleAttribute("y", value.y);
    out.doubleAttribute("w", value.w);
    out.doubleAttribute("h", value.h);
    out.close();
}

void writeTransform(const Transform& value, XmlOut& out, bool generic)
{
    openValueElement<Transform>(out, generic);
    out.doubleAttribute("x", value.x);
    out.doubleAttribute("y", value.y);
    out.doubleAttribute("rotation", value.rotation);
    out.doubleAttribute("scale", value.scale);
    out.close();
}

void writeSimpleSelector(const SimpleSelector& value, XmlOut& out, bool generic)
{
    openValueElement<SimpleSelector>(out, generic);
    out.escapedAttribute("value", value.print().c_str());
    out.close();
}

namespace {

// The span's attributes, then its text as CDATA sections, cut after the "]]" of every "]]>" so
// that no section holds the sequence that would end it.
void writeSpan(const TextSpan& span, XmlOut& out)
{
    out.open("span");
    if (span.hasColor)
        out.intAttribute("color", span.color.r * 65536 + span.color.g * 256 + span.color.b);
    if (span.hasFont)
        out.escapedAttribute("font", span.font.c_str());
    if (span.hasSize)
        out.doubleAttribute("size", span.size);
    if (span.hasUnderline)
        out.attribute("underline", span.underline ? "true" : "false");
    if (span.hasWeight)
        out.attribute("weight", span.weight == 1 ? "bold" : "normal");
    if (span.hasStyle)
        out.attribute("style", span.style == 1 ? "italic" : "normal");
    const std::string& text = span.text;
    size_t start = 0;
    while (start < text.size()) {
        size_t marker = text.find("]]>", start);
        size_t end = marker == std::string::npos ? text.size() : marker + 2;
        // A section's text ends at its first NUL, as a C string would.
        std::string_view piece(text.data() + start, end - start);
        out.cdata(piece.substr(0, piece.find('\0')));
        start = end;
    }
    out.close();
}

}  // namespace

void writeText(const Text& value, XmlOut& out, bool generic)
{
    openValueElement<Text>(out, generic);

    out.open("width");
    std::string width;
    appendDouble(width, value.width);
    out.text(width);  // digits, signs, '.', 'e', "nan" and "inf": nothing to escape
    out.close();

    for (const TextParagraph& paragraph : value.paragraphs) {
        out.open("p");
        static const char* const kAlign[] = {nullptr, "right", "center", "justify"};
        if (paragraph.align >= 1 && paragraph.align <= 3)
            out.attribute("align", kAlign[paragraph.align]);
        if (paragraph.listType == 1)
            out.attribute("listType", "bullet");
        if (paragraph.indent != 0)
            out.intAttribute("indent", paragraph.indent);
        for (const TextSpan& span : paragraph.spans)
            writeSpan(span, out);
        out.close();
    }
    out.close();
}

}  // namespace lorimo::tinyldom2::xml
