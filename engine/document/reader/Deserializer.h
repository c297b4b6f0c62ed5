#pragma once
// The reading state of the presentation XML reader and the reading templates that every schema
// type instantiates: records with their field collection, enumerations, sums, optional values,
// arrays and primitive values, in the typed and in the generic form.
//
// Rules every reader keeps: a content error is stored in `result` with one message and the
// reader returns at once; callers check `failed()` after each call, so the first error ends the
// reading. A reader that changes the state restores it on every way out, so the generic form
// covers exactly the subtree that switched it on.
//
// The per-type parts (the field lists of records, constructors and mixins) are generated from the
// schema as specialisations of `readFieldValues`; see ReaderTypes.h.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/document/Primitives.h"
#include "engine/document/Reflection.h"
#include "engine/document/SimpleSelector.h"
#include "engine/document/reader/PrimitiveParsers.h"
#include "engine/document/reader/ReadResult.h"
#include "engine/document/reader/XmlNames.h"

namespace tinyxml2 {
class XMLAttribute;
class XMLElement;
}

namespace lorimo::tinyldom2::xml {

// The child element collected for one field of a record element. Left uninitialised on
// purpose: FieldSlots clears only the slots of the type being read.
struct FieldSlot {
    const tinyxml2::XMLElement* element;  // null while the field is absent
    bool generic;                         // collected as an <xField>
};

// The fields of one type by name, and its required fields. Built once per type.
class FieldNameIndex {
public:
    explicit FieldNameIndex(const std::vector<FieldDescriptor>& fields);
    // Null when no field has exactly this name.
    const FieldDescriptor* find(std::string_view name) const { return names_.find(name); }
    // The required fields, in name order.
    const std::vector<const FieldDescriptor*>& required() const { return required_; }

private:
    NameIndex<FieldDescriptor> names_;
    std::vector<const FieldDescriptor*> required_;
};

template <class T>
const FieldNameIndex& fieldNameIndex() {
    static const FieldNameIndex index(T::sortedFields());
    return index;
}

// The slots of one record element: one per field, at the field's descriptor index. Types with
// few fields (all of the schema's today) keep them on the stack.
class FieldSlots {
public:
    static constexpr size_t kInline = 48;

    FieldSlots(const FieldNameIndex& index, size_t count) : names(&index) {
        if (count > kInline) {
            heap_.resize(count, FieldSlot{nullptr, false});
            slots_ = heap_.data();
        } else {
            std::memset(static_cast<void*>(inline_), 0, count * sizeof(FieldSlot));  // {nullptr, false}
        }
    }
    FieldSlots(const FieldSlots&) = delete;
    FieldSlots& operator=(const FieldSlots&) = delete;

    FieldSlot& operator[](size_t i) { return slots_[i]; }
    const FieldSlot& operator[](size_t i) const { return slots_[i]; }

    const FieldNameIndex* names;

private:
    FieldSlot inline_[kInline];
    std::vector<FieldSlot> heap_;
    FieldSlot* slots_ = inline_;
};

namespace detail {
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
inline constexpr bool isPrimitive =
    std::is_same_v<T, Int> || std::is_same_v<T, Bool> || std::is_same_v<T, Double> ||
    std::is_same_v<T, String> || std::is_same_v<T, Token> || std::is_same_v<T, Ref> ||
    std::is_same_v<T, Color> || std::is_same_v<T, Point> || std::is_same_v<T, Rectangle> ||
    std::is_same_v<T, Transform> || std::is_same_v<T, Text> || std::is_same_v<T, SimpleSelector>;

template <class T>
inline constexpr bool isEnum = std::is_base_of_v<EnumValue<T>, T>;
}  // namespace detail

class Deserializer {
public:
    // Typed values nested deeper than this are refused. The schema itself holds no type inside
    // itself, and TinyXML2 caps element depth, so this only guards against future changes.
    static constexpr int kMaxDepth = 128;

    // Starts on the root element, in the typed form, with no field slots and an empty result.
    explicit Deserializer(const tinyxml2::XMLElement* root) : currentElement(root) {}
    Deserializer(const Deserializer&) = delete;
    Deserializer& operator=(const Deserializer&) = delete;

    const tinyxml2::XMLElement* currentElement;
    FieldSlots* fieldSlots = nullptr;  // the slots of the record whose fields are being read
    bool genericForm = false;
    ReadResult result;

    bool failed() const { return result.failed(); }
    void setError(std::string message) { result.setError(std::move(message)); }
    void markUnknownData() { result.markUnknownData(); }
    void merge(ReadResult&& other) { result.merge(std::move(other)); }

    // True when currentElement has exactly one child element; else fails.
    bool expectSingleChild();
    // True with its name when `element` is an <xField> with a name attribute; else fails.
    bool checkXField(const tinyxml2::XMLElement* element, std::string_view& name);
    // True when an <xEnum>'s `type` attribute (null when absent) is `expected`; else fails.
    bool checkXEnumType(const tinyxml2::XMLAttribute* type, const std::string& expected);

    // currentElement as a record of type T (element check, then its fields).
    template <class T>
    void readRecord(T& record);
    // The fields of currentElement into `record`: collection, required fields, values in schema
    // order, then the kept unknown fields.
    template <class T>
    void readRecordBody(T& record);
    // Collects the children of currentElement into `slots`, checks the required fields and reads
    // the unknown fields into `extraFields`.
    void readFields(FieldSlots& slots, std::vector<XField>& extraFields);
    // Reads the collected fields of `value` that T declares (its bases' first), taking their
    // descriptors from `fields` at the running `index`. Generated for every type of the schema.
    template <class T>
    void readFieldValues(T& value, const std::vector<FieldDescriptor>& fields, size_t& index);

    template <class E>
    void readEnum(E& value);
    template <class S>
    void readSum(std::unique_ptr<S>& value);
    template <class V>
    void readMaybe(std::optional<V>& value);
    template <class V>
    void readArray(std::vector<V>& items);
    template <class P>
    void readPrimitive(P& value);
    // currentElement as a value of V, with V's reader.
    template <class V>
    void readValue(V& value);

    // The sum visitors' call: a constructor element holds the fields of its variant record.
    template <class Variant>
    void operator()(Variant& variant) {
        readRecordBody(variant);
    }

    // Diagnostic: "/lorimo/..." for currentElement.
    void printPath(std::ostream& out, bool lineEnd) const;

    // Saves the state and restores it when it goes out of scope.
    class StateGuard {
    public:
        explicit StateGuard(Deserializer& d)
            : d_(d), element_(d.currentElement), slots_(d.fieldSlots), generic_(d.genericForm) {}
        ~StateGuard() {
            d_.currentElement = element_;
            d_.fieldSlots = slots_;
            d_.genericForm = generic_;
        }
        StateGuard(const StateGuard&) = delete;
        StateGuard& operator=(const StateGuard&) = delete;

    private:
        Deserializer& d_;
        const tinyxml2::XMLElement* element_;
        FieldSlots* slots_;
        bool generic_;
    };

    // One field of the record being read: when the field was collected (and the reading has not
    // failed), makes its value element current, in the form it was collected in. Converts to
    // true when the value is to be read; restores the state when it goes out of scope.
    class FieldReading {
    public:
        // Absent fields (most of a type's) cost a look at their slot only.
        FieldReading(Deserializer& d, const FieldDescriptor& descriptor) {
            if (d.failed()) return;
            const FieldSlot& slot = (*d.fieldSlots)[static_cast<size_t>(descriptor.index)];
            if (slot.element) enter(d, slot);
        }
        explicit operator bool() const { return active_; }
        FieldReading(const FieldReading&) = delete;
        FieldReading& operator=(const FieldReading&) = delete;

    private:
        void enter(Deserializer& d, const FieldSlot& slot);

        std::optional<StateGuard> guard_;
        bool active_ = false;
    };

private:
    // The element-level steps of the templates, shared by all their instances.
    bool enterRecord(const std::string& expected);
    const char* enumText(const std::string& typedName, const std::string& genericName, bool& isXEnum);
    const char* constructorName(const std::string& sumName, bool& isXConstructor);
    bool acceptUnknownConstructor(const char* name, bool isXConstructor);
    bool acceptUnknownEnumText(const char* text);
    int enterMaybe();  // -1 failed, 0 nothing, 1 currentElement is the value
    bool enterArray();
    // True when currentElement has P's tag in the current form; else fails. Compiled for the
    // primitive types in Deserializer.cpp.
    template <class P>
    bool checkPrimitiveTag();
    const tinyxml2::XMLElement* firstChildElement() const;
    size_t childElementCount() const;
    static const tinyxml2::XMLElement* nextSiblingElement(const tinyxml2::XMLElement* element);

    int depth_ = 0;
};

template <class T>
void Deserializer::readRecord(T& record) {
    if (enterRecord(elementName<T>())) readRecordBody(record);
}

template <class T>
void Deserializer::readRecordBody(T& record) {
    StateGuard guard(*this);
    FieldSlots slots(fieldNameIndex<T>(), T::fields().size());
    std::vector<XField> extraFields;
    readFields(slots, extraFields);
    if (failed()) return;
    fieldSlots = &slots;
    size_t index = 0;
    readFieldValues(record, T::fields(), index);
    record.setExtraFields(std::move(extraFields));
}

template <class E>
void Deserializer::readEnum(E& value) {
    bool isXEnum = false;
    const char* text = enumText(elementName<E>(), genericTypeName<E>(), isXEnum);
    if (!text) return;
    value.fromString(text);
    uint8_t level = value.extensionLevel();
    if (level != 0 && !isXEnum) {
        setError(std::string("xEnum is required to hold this value: ") + text);
        return;
    }
    if (level == 2) {
        markUnknownData();
        acceptUnknownEnumText(text);
    }
}

template <class S>
void Deserializer::readSum(std::unique_ptr<S>& value) {
    StateGuard guard(*this);
    bool isXConstructor = false;
    const char* name = constructorName(elementName<S>(), isXConstructor);
    if (!name) return;
    value = S::createForName(name);
    if (value->kind() == S::constructorCount && !acceptUnknownConstructor(name, isXConstructor)) return;
    typename S::template VoidSumVisitor<Deserializer> visitor(*this);
    value->accept(visitor);
}

template <class V>
void Deserializer::readMaybe(std::optional<V>& value) {
    StateGuard guard(*this);
    int entered = enterMaybe();
    if (entered < 0) return;
    if (entered == 0) {
        value.reset();
        return;
    }
    V fresh{};
    readValue(fresh);
    if (!failed()) value = std::move(fresh);
}

template <class V>
void Deserializer::readArray(std::vector<V>& items) {
    StateGuard guard(*this);
    if (!enterArray()) return;
    for (const tinyxml2::XMLElement* child = firstChildElement(); child; child = nextSiblingElement(child)) {
        currentElement = child;
        V fresh{};
        readValue(fresh);
        if (failed()) return;
        items.push_back(std::move(fresh));
    }
}

template <class P>
void Deserializer::readPrimitive(P& value) {
    if (!checkPrimitiveTag<P>()) return;
    ReadResult parsed = parsePrimitive(currentElement, value);
    if (parsed.failed() || parsed.metUnknownData()) merge(std::move(parsed));
}

template <class V>
void Deserializer::readValue(V& value) {
    if (depth_ >= kMaxDepth) {
        setError("document nested too deeply");
        return;
    }
    ++depth_;
    if constexpr (detail::isPrimitive<V>)
        readPrimitive(value);
    else if constexpr (detail::isEnum<V>)
        readEnum(value);
    else if constexpr (detail::IsUniquePtr<V>::value)
        readSum(value);
    else if constexpr (detail::IsOptional<V>::value)
        readMaybe(value);
    else if constexpr (detail::IsVector<V>::value)
        readArray(value);
    else
        readRecord(value);
    --depth_;
}

}  // namespace lorimo::tinyldom2::xml
