#pragma once
// The generic value writer: puts the extra fields that the reader kept (data the schema does not
// know) back into the document, always in the generic form.

#include <cstdint>

#include "engine/document/XValue.h"
#include "engine/document/writer/Serializer.h"

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
}  // namespace tinyxml2

namespace lorimo::tinyldom2::xml {

// The deepest element the writer creates for a generic value, counted from the document (the
// root element is 1). TinyXML2 refuses documents nested much deeper than this, so a deeper
// value could not be read back; it fails the write instead, which also bounds the recursion.
inline constexpr int kMaxGenericDepth = 90;

struct XSerializer {
    tinyxml2::XMLDocument* document = nullptr;
    tinyxml2::XMLNode* node = nullptr;
    // Element depth of node.
    int depth = 0;
    WriteStatus* status = nullptr;

    // Writes one named value under node as an "xField".
    void writeField(const XField& field);
    // Writes one value under node.
    void writeValue(const XValue* value);

    void operator()(const XMaybeValue& value);
    void operator()(const XArrayValue& value);
    void operator()(const XEnum& value);
    void operator()(const XProduct& value);
    void operator()(const XSum& value);
    void operator()(const XPrimitive<Double>& value);
    void operator()(const XPrimitive<Bool>& value);
    void operator()(const XPrimitive<Int>& value);
    void operator()(const XPrimitive<String>& value);
    void operator()(const XPrimitive<Token>& value);
    void operator()(const XPrimitive<Ref>& value);
    void operator()(const XPrimitive<Color>& value);
    void operator()(const XPrimitive<Point>& value);
    void operator()(const XPrimitive<Rectangle>& value);
    void operator()(const XPrimitive<Transform>& value);
    void operator()(const XPrimitive<Text>& value);
    void operator()(const XPrimitive<SimpleSelector>& value);

private:
    // Creates an element under node and enters it; null (and a failure) when too deep.
    tinyxml2::XMLElement* open(const char* name);
};

// Writes one extra field of a record into `parent` (the record's element in the generic form,
// its "xFields" element in the typed form). Failures go to `status`.
void writeExtraField(const XField& field, tinyxml2::XMLNode* parent, WriteStatus& status);

}  // namespace lorimo::tinyldom2::xml
