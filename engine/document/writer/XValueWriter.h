#pragma once
// The generic value writer: puts the extra fields that the reader kept (data the schema does not
// know) back into the document, always in the generic form.

#include <cstdint>

#include "engine/document/XValue.h"
#include "engine/document/writer/Serializer.h"

namespace lorimo::tinyldom2::xml {

// The deepest element the writer creates for a generic value, counted from the document (the
// root element is 1). TinyXML2 refuses documents nested much deeper than this, so a deeper
// value could not be read back; it fails the write instead, which also bounds the recursion.
inline constexpr int kMaxGenericDepth = 90;

struct XSerializer {
    XmlOut* out = nullptr;
    WriteStatus* status = nullptr;

    // Writes one named value inside the current element as an "xField".
    void writeField(const XField& field);
    // Writes one value inside the current element.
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
    // Opens an element inside the current one; false (and a failure) when too deep.
    bool open(const char* name);
};

// Writes one extra field of a record inside the current element of `out` (the record's element
// in the generic form, its "xFields" element in the typed form). Failures go to `status`.
void writeExtraField(const XField& field, XmlOut& out, WriteStatus& status);

}  // namespace lorimo::tinyldom2::xml
