#pragma once
// Writers of the twelve primitive values of presentation XML. Each writes one element inside the
// current element of `out`, named by the value's generic tag when `generic` is set and by its
// typed tag otherwise, and puts the value in attributes (rich text in child elements).
//
// Floating-point attributes hold the double with 17 significant digits as printf "%.17g" writes
// it in the C locale (0.1 is 0.10000000000000001, 2 is 2), whatever the process locale; not-a-number
// and the infinities are "NaN", "Infinity" and "-Infinity".

#include <string>

#include "engine/document/Primitives.h"
#include "engine/document/SimpleSelector.h"
#include "engine/document/writer/XmlOut.h"

namespace lorimo::tinyldom2::xml {

void writeInt(const Int& value, XmlOut& out, bool generic);
void writeBool(const Bool& value, XmlOut& out, bool generic);
void writeDouble(const Double& value, XmlOut& out, bool generic);
void writeString(const String& value, XmlOut& out, bool generic);
void writeToken(const Token& value, XmlOut& out, bool generic);
void writeRef(const Ref& value, XmlOut& out, bool generic);
void writeColor(const Color& value, XmlOut& out, bool generic);
// A point with a coordinate of plus infinity has no text that reads back: nothing is written
// and the result is false.
bool writePoint(const Point& value, XmlOut& out, bool generic);
void writeRectangle(const Rectangle& value, XmlOut& out, bool generic);
void writeTransform(const Transform& value, XmlOut& out, bool generic);
void writeText(const Text& value, XmlOut& out, bool generic);
void writeSimpleSelector(const SimpleSelector& value, XmlOut& out, bool generic);

// Whether writePoint can write the point.
bool isWritablePoint(const Point& value);

// The text of a floating-point attribute: the "%.17g" form, "NaN", "Infinity" or "-Infinity".
std::string formatDoubleAttribute(double value);

}  // namespace lorimo::tinyldom2::xml
