#pragma once
// Names of the presentation XML shared by its reader and writer: element names and generic type
// names derived from a type's schema name, and the tags of the primitive values.

#include <string>

#include "engine/document/Primitives.h"
#include "engine/document/SimpleSelector.h"

namespace lorimo::tinyldom2::xml {

// A copy of `text` with its first byte lowered (or raised) as the C locale does; other bytes stay.
std::string lowerFirstLetter(const char* text);
std::string upperFirstLetter(const char* text);

// The element name of a record, enumeration or sum: its schema name with the first letter
// lowered ("StyleBlock" gives "styleBlock"). Sums use it in both forms as the `type` of
// <xConstructor>; an <xEnum> in the typed form carries it too.
template <class T>
const std::string& elementName() {
    static const std::string name = lowerFirstLetter(T::typeName());
    return name;
}

// The type name an <xEnum> carries in the generic form: the schema name with the first letter raised.
template <class T>
const std::string& genericTypeName() {
    static const std::string name = upperFirstLetter(T::typeName());
    return name;
}

// The tag of a primitive value in the typed form ("int") and in the generic form ("xInt"), as
// arrays for comparisons of known length.
template <class P>
struct PrimitiveTags;

template <class P>
const char* primitiveTagName() {
    return PrimitiveTags<P>::typed;
}
template <class P>
const char* genericPrimitiveTagName() {
    return PrimitiveTags<P>::generic;
}

#define LORIMO_XML_PRIMITIVE_TAGS(Type, tag, genericTag) \
    template <>                                          \
    struct PrimitiveTags<Type> {                         \
        static constexpr char typed[] = tag;             \
        static constexpr char generic[] = genericTag;    \
    };

LORIMO_XML_PRIMITIVE_TAGS(Int, "int", "xInt")
LORIMO_XML_PRIMITIVE_TAGS(Bool, "bool", "xBool")
LORIMO_XML_PRIMITIVE_TAGS(Double, "double", "xDouble")
LORIMO_XML_PRIMITIVE_TAGS(String, "string", "xString")
LORIMO_XML_PRIMITIVE_TAGS(Token, "token", "xToken")
LORIMO_XML_PRIMITIVE_TAGS(Ref, "ref", "xRef")
LORIMO_XML_PRIMITIVE_TAGS(Color, "color", "xColor")
LORIMO_XML_PRIMITIVE_TAGS(Point, "point", "xPoint")
LORIMO_XML_PRIMITIVE_TAGS(Rectangle, "rectangle", "xRectangle")
LORIMO_XML_PRIMITIVE_TAGS(Transform, "transform2D", "xTransform2D")
LORIMO_XML_PRIMITIVE_TAGS(Text, "text", "xText")
LORIMO_XML_PRIMITIVE_TAGS(SimpleSelector, "simpleSelector", "xSimpleSelector")

#undef LORIMO_XML_PRIMITIVE_TAGS

}  // namespace lorimo::tinyldom2::xml
