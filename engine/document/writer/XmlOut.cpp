#include "engine/document/writer/XmlOut.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/document/reader/XmlAttributes.h"

namespace lorimo::tinyldom2::xml {

XmlOut::XmlOut(std::string& out, bool compact, int depthOffset) : out_(out), depthOffset_(depthOffset), compact_(compact)
{
    stack_.reserve(32);
}

void XmlOut::open(std::string_view name)
{
    seal();
    stack_.push_back(name);
    if (!compact_) {
        if (textDepth_ < 0 && !firstElement_)
            out_ += '\n';
        indent(depth_);
    }
    out_ += '<';
    out_ += name;
    justOpened_ = true;
    firstElement_ = false;
    ++depth_;
}

void XmlOut::close()
{
    --depth_;
    std::string_view name = stack_.back();
    stack_.pop_back();
    if (justOpened_) {
        out_ += "/>";
    } else {
        if (textDepth_ < 0 && !compact_) {
            out_ += '\n';
            indent(depth_);
        }
        out_ += "</";
        out_ += name;
        out_ += '>';
    }
    if (textDepth_ == depth_)
        textDepth_ = -1;
    if (depth_ == 0 && !compact_)
        out_ += '\n';
    justOpened_ = false;
}

void XmlOut::attribute(std::string_view name, std::string_view rawValue)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += rawValue;
    out_ += '"';
}

void XmlOut::escapedAttribute(std::string_view name, const char* text)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendEscaped(out_, text, true);
    out_ += '"';
}

void XmlOut::intAttribute(std::string_view name, int32_t value)
{
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // always fits
    attribute(name, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

void XmlOut::doubleAttribute(std::string_view name, double value)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendDoubleAttributeText(out_, value);
    out_ += '"';
}

void XmlOut::text(std::string_view raw)
{
    textDepth_ = depth_ - 1;
    seal();
    out_ += raw;
}

void XmlOut::cdata(std::string_view raw)
{
    textDepth_ = depth_ - 1;
    seal();
    out_ += "<![CDATA[";
    out_ += raw;
    out_ += "]]>";
}

XmlOut::Mark XmlOut::mark() const
{
    return Mark{out_.size(), stack_.size(), depth_, textDepth_, justOpened_, firstElement_};
}

void XmlOut::rewind(const Mark& mark)
{
    out_.resize(mark.size);
    stack_.resize(mark.stack);
    depth_ = mark.depth;
    textDepth_ = mark.textDepth;
    justOpened_ = mark.justOpened;
    firstElement_ = mark.firstElement;
}

void appendDouble(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    // to_chars in general format with a precision is printf's "%.17g" in the C locale.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    (void)ec;  // the longest, "-2.2250738585072014e-308", fits
    out.append(buffer, static_cast<size_t>(end - buffer));
}

void appendDoubleAttributeText(std::string& out, double value)
{
    if (std::isnan(value))
        out += "NaN";
    else if (std::isinf(value))
        out += value > 0 ? "Infinity" : "-Infinity";
    else
        appendDouble(out, value);
}

void appendEscaped(std::string& out, const char* text, bool attributeMode)
{
    // One pass over plain ASCII: markup characters become references (and in attribute mode
    // quotes, apostrophes and line breaks too), tabs stay, other control characters are dropped
    // and DEL is a reference, as escapeXml gives them. Anything beyond ASCII takes escapeXml.
    size_t start = out.size();
    const char* run = text;
    const char* p = text;
    auto flush = [&] { out.append(run, static_cast<size_t>(p - run)); };
    for (;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'')
            continue;
        if (c == 0)
            break;
        if (c >= 0x80) {
            out.resize(start);
            out += escapeXml(text, attributeMode ? EscapeMode::Attribute : EscapeMode::Text);
            return;
        }
        flush();
        run = p + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attributeMode ? "&quot;" : "\"";
            break;
        case '\'':
            out += attributeMode ? "&apos;" : "'";
            break;
        case '\n':
            out += attributeMode ? "&#xA;" : "\n";
            break;
        case '\r':
            out += attributeMode ? "&#xD;" : "\r";
            break;
        case '\t':
            out += '\t';
            break;
        case 0x7F:
            out += "&#x7F;";
            break;
        default:
            break;  // a control character XML does not allow
        }
    }
    flush();
}

}  // namespace lorimo::tinyldom2::xml
