#pragma once
// Parsers of the primitive values of the presentation XML. Each reads the attributes (and, for
// rich text, the children) of one value element, whatever its tag, and returns a result: on
// success the output holds the value; on failure the output is left as it was and the result
// carries the type's message. Numbers are read in the C locale whatever the process locale.

#include <cstdint>
#include <string_view>

#include "engine/document/Primitives.h"
#include "engine/document/SimpleSelector.h"
#include "engine/document/reader/ReadResult.h"

namespace tinyxml2 {
class XMLElement;
}

namespace lorimo::tinyldom2::xml {

ReadResult parseInt(const tinyxml2::XMLElement* element, Int& out);
ReadResult parseBool(const tinyxml2::XMLElement* element, Bool& out);
ReadResult parseDouble(const tinyxml2::XMLElement* element, Double& out);
ReadResult parseString(const tinyxml2::XMLElement* element, String& out);
ReadResult parseToken(const tinyxml2::XMLElement* element, Token& out);
ReadResult parseRef(const tinyxml2::XMLElement* element, Ref& out);
ReadResult parseColor(const tinyxml2::XMLElement* element, Color& out);
ReadResult parsePoint(const tinyxml2::XMLElement* element, Point& out);
ReadResult parseRectangle(const tinyxml2::XMLElement* element, Rectangle& out);
ReadResult parseTransform(const tinyxml2::XMLElement* element, Transform& out);
ReadResult parseSimpleSelector(const tinyxml2::XMLElement* element, SimpleSelector& out);
ReadResult parseText(const tinyxml2::XMLElement* element, Text& out);

// The same parsers by value type, for templates.
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Int& out) {
    return parseInt(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Bool& out) {
    return parseBool(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Double& out) {
    return parseDouble(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, String& out) {
    return parseString(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Token& out) {
    return parseToken(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Ref& out) {
    return parseRef(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Color& out) {
    return parseColor(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Point& out) {
    return parsePoint(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Rectangle& out) {
    return parseRectangle(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Transform& out) {
    return parseTransform(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, SimpleSelector& out) {
    return parseSimpleSelector(e, out);
}
inline ReadResult parsePrimitive(const tinyxml2::XMLElement* e, Text& out) {
    return parseText(e, out);
}

// The number readers behind the parsers, over a text that ends where the view ends.
// An integer as "%d" reads it: leading white space, a sign, decimal digits; what follows is
// ignored. False when there are no digits or the number does not fit 32 bits.
bool readIntPrefix(std::string_view text, int32_t& out);
// A floating-point number as strtod reads it in the C locale (decimal or hexadecimal, "inf",
// "infinity", "nan" in any case); what follows is ignored. `end` receives where it stopped.
bool readDoublePrefix(std::string_view text, double& out, const char** end = nullptr);

}  // namespace lorimo::tinyldom2::xml
