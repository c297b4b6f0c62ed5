#pragma once
// Attribute setters and text escaping for writing the presentation XML. The writer's TinyXML2
// document does not process entities, so every string attribute is escaped here; the reader's
// document does, so each reference written here reads back as the character it stands for.

#include <cstdint>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLElement;
}

namespace lorimo::tinyldom2::xml {

enum class EscapeMode {
    Attribute,  // quotes, apostrophes, line feeds and carriage returns are escaped too
    Text,       // only &, < and >
};

// Sets (or replaces) the attribute to `text` escaped in attribute mode. The name is not escaped.
void setStringAttribute(tinyxml2::XMLElement* element, const char* name, const char* text);
// Decimal, as "%d" writes it.
void setIntAttribute(tinyxml2::XMLElement* element, const char* name, int32_t value);
// As "%.17g" writes it in the C locale, whatever the process locale.
void setDoubleAttribute(tinyxml2::XMLElement* element, const char* name, double value);

// Entity references for the bytes the mode marks, then only characters that XML 1.0 allows
// (malformed UTF-8 dropped), then XML 1.1's restricted characters above U+007E as references.
std::string escapeXml(const char* text, EscapeMode mode);

// Keeps the code points XML 1.0 allows in a document; drops the others and malformed sequences.
std::string filterXmlChars(const std::string& text);
// True when filterXmlChars would keep `text` as it is.
bool isXmlText(std::string_view text);
// Writes U+007F-U+0084 and U+0086-U+009F as "&#x..;" (upper-case hexadecimal).
std::string escapeRestrictedChars(const std::string& text);

// One code point from `position` (advanced past what was consumed), or -1 for the end of the
// text, a malformed or overlong sequence, a surrogate or a value above U+10FFFF.
int32_t decodeUtf8(const char*& position, const char* end);
// Appends the code point in UTF-8; false (nothing appended) above 0x1FFFFF.
bool encodeUtf8(uint32_t codePoint, std::string& out);

}  // namespace lorimo::tinyldom2::xml
