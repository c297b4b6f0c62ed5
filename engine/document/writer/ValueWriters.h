#pragma once
// The rules by which every generated writer puts a model value into presentation XML: records
// with their one or two passes and "xFields" block, sums through their visitors, enums, maybe
// values, arrays and primitives, each in the typed or the generic form.
//
// Included by the generated writers after their declarations (WriterDeclarations.h), which the
// templates below call.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/document/Model.h"
#include "foundation/Log.h"
#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/reader/XmlNames.h"
#include "engine/document/writer/PrimitiveWriters.h"
#include "engine/document/writer/Serializer.h"
#include "engine/document/writer/WriterDeclarations.h"
#include "engine/document/writer/XValueWriter.h"

namespace lorimo::tinyldom2::xml {

namespace writer_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
inline constexpr bool isEnum = std::is_base_of_v<EnumValue<T>, T>;

}  // namespace writer_detail

inline void writePrimitive(Serializer& s, const Int& v) { writeInt(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Bool& v) { writeBool(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Double& v) { writeDouble(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const String& v) { writeString(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Token& v) { writeToken(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Ref& v) { writeRef(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Color& v) { writeColor(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Rectangle& v) { writeRectangle(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Transform& v) { writeTransform(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Text& v) { writeText(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const SimpleSelector& v) { writeSimpleSelector(v, *s.out, s.isGeneric()); }
inline void writePrimitive(Serializer& s, const Point& v)
{
    if (!writePoint(v, *s.out, s.isGeneric()))
        s.fail(std::string("a point has a coordinate of plus infinity") +
               (s.fieldName ? std::string(" (field ") + s.fieldName + ")" : std::string()));
}

// Whether `name`, as the reader gets it back from an attribute (up to its first NUL, without the
// characters that XML does not allow), is the name of an entry of the name-sorted table.
template <class Entry>
bool keptNameIsKnown(const std::string& name, const std::vector<Entry>& sortedTable)
{
    std::string asRead = filterXmlChars(std::string(name.c_str()));
    return findEntryByName(sortedTable, asRead.c_str()) != nullptr;
}

template <class T>
void writeRecord(Serializer& s, const T& value);
template <class E>
void writeEnum(Serializer& s, const E& value);
template <class T>
void writeMaybe(Serializer& s, const std::optional<T>& value);

// One value in the form the state gives, inside the current element.
template <class V>
void writeValue(Serializer& s, const V& value)
{
    if constexpr (writer_detail::isEnum<V>)
        writeEnum(s, value);
    else if constexpr (writer_detail::IsUniquePtr<V>::value)
        writeSumValue(s, value.get());
    else if constexpr (writer_detail::IsOptional<V>::value)
        writeMaybe(s, value);
    else if constexpr (std::is_base_of_v<FieldContainer, V>)
        writeRecord(s, value);
    else
        writePrimitive(s, value);
}

// The extra fields of a record, in stored order, inside the current element. A kept field that would read back
// as one of the record's own fields fails the write: the reader would take it for that field.
inline void writeExtraFields(Serializer& s, const std::vector<ExtraField>& fields,
                             const std::vector<FieldDescriptor>& sortedFields)
{
    for (const ExtraField& field : fields) {
        if (s.status.failed())
            return;
        if (keptNameIsKnown(field.name, sortedFields)) {
            s.fail("kept field " + field.name + " has the name of a known field");
            return;
        }
        writeExtraField(field, *s.out, s.status);
    }
}

// The fields (and extra fields) of a record or constructor into the current element: one pass in the generic
// form; in the typed form the core fields, then one "xFields" element with the others.
template <class T>
void writeRecordBody(Serializer& s, const T& value)
{
    Serializer::PassScope passScope(s);
    const std::vector<FieldDescriptor>& table = T::fields();
    int32_t counter = 0;
    if (s.isGeneric()) {
        s.pass = 0;
        writeFields(s, value, table, counter);
        writeExtraFields(s, value.extraFields(), T::sortedFields());
        return;
    }
    s.skippedFields = 0;
    s.pass = 1;
    writeFields(s, value, table, counter);
    if (s.skippedFields == 0 && value.extraFields().empty())
        return;
    Serializer::NodeScope nodeScope(s);
    s.pass = 2;
    s.openChild("xFields");
    counter = 0;
    writeFields(s, value, table, counter);
    writeExtraFields(s, value.extraFields(), T::sortedFields());
}

template <class T>
void writeRecord(Serializer& s, const T& value)
{
    Serializer::NodeScope scope(s);
    const std::string& name = elementName<T>();
    if (s.isGeneric()) {
        s.openChild("xRecord");
        s.out->escapedAttribute("type", name.c_str());
    } else {
        s.openChild(name);
    }
    writeRecordBody(s, value);
}

// A constructor's element and record. `level` is the constructor's extension level (2 for the
// unknown variant), which may switch its subtree to the generic form.
template <class C>
void writeConstructorElement(Serializer& s, const C& value, const char* name, uint8_t level, const std::string& sumName)
{
    Serializer::NodeScope scope(s);
    s.enterExtensionLevel(level);
    if (s.isGeneric()) {
        s.openChild("xConstructor");
        s.out->escapedAttribute("name", name);
        s.out->escapedAttribute("type", sumName.c_str());
    } else {
        s.openChild(name);
    }
    writeRecordBody(s, value);
}

// The unknown variant of a sum, under its kept name. A name that reads back as one of the sum's
// own constructors fails the write: the reader would build that constructor instead.
template <class C>
void writeUnknownConstructorElement(Serializer& s, const C& value, const std::vector<EnumEntry>& sortedConstructors,
                                    const std::string& sumName)
{
    if (keptNameIsKnown(value.constructorName(), sortedConstructors)) {
        s.fail("unknown constructor " + value.constructorName() + " of " + sumName +
               " has the name of a known constructor");
        return;
    }
    writeConstructorElement(s, value, value.constructorName().c_str(), C::extensionLevel(), sumName);
}

template <class C>
void Serializer::operator()(const C& variant)
{
    writeConstructor(*this, variant);
}

// A sum value through its visitor; a value without a variant fails the write.
template <class S>
void writeSum(Serializer& s, const S* value)
{
    if (!value) {
        s.failMissingConstructor(S::typeName());
        return;
    }
    typename S::template VoidConstSumVisitor<Serializer> visitor(s);
    value->accept(visitor);
}

template <class E>
void writeEnum(Serializer& s, const E& value)
{
    Serializer::NodeScope scope(s);
    const std::vector<EnumEntry>& entries = E::entries();
    if (value.index < 0 || value.index > static_cast<int32_t>(entries.size())) {
        s.fail(std::string("invalid value of enumeration ") + E::typeName());
        return;
    }
    if (value.extensionLevel() == 2 && keptNameIsKnown(value.rawText, E::sortedEntries())) {
        s.fail(std::string("unknown value ") + value.rawText + " of enumeration " + E::typeName() +
               " has the text of a known value");
        return;
    }
    const std::string& typeText = s.isGeneric() ? genericTypeName<E>() : elementName<E>();
    s.enterExtensionLevel(value.extensionLevel());
    if (s.isGeneric()) {
        s.openChild("xEnum");
        s.out->escapedAttribute("type", typeText.c_str());
    } else {
        s.openChild(typeText);
    }
    s.out->escapedAttribute("value", value.toString());
}

template <class T>
void writeMaybe(Serializer& s, const std::optional<T>& value)
{
    Serializer::NodeScope scope(s);
    if (!value) {
        s.appendChild(s.isGeneric() ? "xNothing" : "nothing");
        return;
    }
    if (s.isGeneric())
        s.openChild("xJust");
    writeValue(s, *value);
}

// One field of a record: nothing when its set flag is clear (a required field then fails the
// write), else its field element (or "xField") with the value, arrays in an "array"/"xArray".
template <class V>
void writeField(Serializer& s, const FieldDescriptor& descriptor, bool set, const V& value, const char* owner)
{
    if (s.status.failed())
        return;
    if (!set) {
        if (descriptor.required)
            s.failMissingRequiredField(descriptor, owner);
        return;
    }
    Serializer::NodeScope scope(s);
    if (!s.openField(descriptor))
        return;
    if constexpr (writer_detail::IsVector<V>::value) {
        s.openChild(s.isGeneric() ? "xArray" : "array");
        for (const auto& item : value) {
            Serializer::NodeScope itemScope(s);
            writeValue(s, item);
        }
    } else {
        writeValue(s, value);
    }
}

// One property of a calculated style. A value that cannot be written is left out of its row with
// one warning, and the row and the document go on: every styled object keeps its row.
template <class V>
void writeResolvedStyleField(Serializer& s, const FieldDescriptor& descriptor, bool set, const V& value,
                             const char* owner)
{
    XmlOut::Mark before = s.out->mark();
    writeField(s, descriptor, set, value, owner);
    if (!s.status.failed())
        return;
    LogFormat(LOG_WARN, "Serializer::writeResolvedStyleBlock: style property %s left out: %s", descriptor.name,
              s.status.message());
    s.out->rewind(before);
    s.status.clear();
}

}  // namespace lorimo::tinyldom2::xml
