#include "engine/document/reader/XmlAttributes.h"

#include <charconv>

#include <tinyxml2.h>

namespace lorimo::tinyldom2::xml {

namespace {

const char* entityFor(unsigned char byte, EscapeMode mode) {
    switch (byte) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            break;
    }
    if (mode == EscapeMode::Text) return nullptr;
    switch (byte) {
        case '\n':
            return "&#xA;";
        case '\r':
            return "&#xD;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
    }
}

std::string escapeEntities(const char* text, EscapeMode mode) {
    std::string out;
    const char* run = text;
    const char* p = text;
    for (; *p; ++p) {
        const char* entity = entityFor(static_cast<unsigned char>(*p), mode);
        if (!entity) continue;
        out.append(run, p);
        out += entity;
        run = p + 1;
    }
    out.append(run, p);
    return out;
}

bool allowedInXml(int32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool restricted(int32_t c) {
    return (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F);
}

}  // namespace

void setStringAttribute(tinyxml2::XMLElement* element, const char* name, const char* text) {
    element->SetAttribute(name, escapeXml(text, EscapeMode::Attribute).c_str());
}

void setIntAttribute(tinyxml2::XMLElement* element, const char* name, int32_t value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    *end = '\0';
    element->SetAttribute(name, buffer);
}

void setDoubleAttribute(tinyxml2::XMLElement* element, const char* name, double value) {
    // to_chars in general format with a precision is printf's "%.17g" in the C locale.
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, 17);
    (void)ec;
    *end = '\0';
    element->SetAttribute(name, buffer);
}

std::string escapeXml(const char* text, EscapeMode mode) {
    return escapeRestrictedChars(filterXmlChars(escapeEntities(text, mode)));
}

std::string filterXmlChars(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int32_t c = decodeUtf8(p, end);
        if (c >= 0 && allowedInXml(c)) encodeUtf8(static_cast<uint32_t>(c), out);
    }
    return out;
}

bool isXmlText(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int32_t c = decodeUtf8(p, end);
        if (c < 0 || !allowedInXml(c)) return false;
    }
    return true;
}

std::string escapeRestrictedChars(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int32_t c = decodeUtf8(p, end);
        if (c < 0) continue;
        if (restricted(c)) {
            out += "&#x";
            if (c >= 0x10) out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
            out += ';';
        } else {
            encodeUtf8(static_cast<uint32_t>(c), out);
        }
    }
    return out;
}

int32_t decodeUtf8(const char*& position, const char* end) {
    if (position >= end) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(position);
    unsigned char lead = p[0];
    int length;
    uint32_t value;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++position;
        return -1;
    }
    if (end - position < length) {
        position = end;
        return -1;
    }
    position += length;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if ((length == 2 && value < 0x80) || (length == 3 && value < 0x800) || (length == 4 && value < 0x10000))
        return -1;
    if (length == 3 && value >= 0xD800 && value <= 0xDFFF) return -1;
    if (length == 4 && value > 0x10FFFF) return -1;
    return static_cast<int32_t>(value);
}

bool encodeUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x1FFFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return false;
    }
    return true;
}

}  // namespace lorimo::tinyldom2::xml
