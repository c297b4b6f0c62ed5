#include "engine/document/reader/Deserializer.h"

#include <ostream>

#include <tinyxml2.h>

#include "engine/document/reader/XValueReader.h"
#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/reader/XmlTree.h"

namespace lorimo::tinyldom2::xml {

namespace {

template <size_t N>
bool named(const tinyxml2::XMLElement* element, const char (&name)[N]) {
    return isText(nameOf(element), name);
}

// prefix + text, for messages.
std::string joined(const char* prefix, std::string_view text) {
    std::string message(prefix);
    message += text;
    return message;
}

// A kept name (or unknown enumeration text) is written back as an attribute, and the writer can only write characters that XML
// allows: a name holding others (malformed UTF-8, control characters given as references) would
// come back as another name, possibly a known one.
bool writableName(std::string_view name) {
    return isXmlText(name);
}

}  // namespace

FieldNameIndex::FieldNameIndex(const std::vector<FieldDescriptor>& fields) : names_(fields) {
    for (const FieldDescriptor& d : fields)
        if (d.required) required_.push_back(&d);
}

void Deserializer::FieldReading::enter(Deserializer& d, const FieldSlot& slot) {
    guard_.emplace(d);
    d.currentElement = slot.element;
    const tinyxml2::XMLElement* value = onlyChildElement(slot.element);
    if (!value) {
        d.expectSingleChild();  // names the fault
        return;
    }
    if (slot.generic) d.genericForm = true;
    d.currentElement = value;
    d.fieldSlots = nullptr;
    active_ = true;
}

bool Deserializer::expectSingleChild() {
    const tinyxml2::XMLElement* first = xml::firstChildElement(currentElement);
    if (!first) {
        setError(joined("missing child element in <", nameOf(currentElement)) + ">");
        return false;
    }
    if (xml::nextSiblingElement(first)) {
        setError(joined("too many child elements in <", nameOf(currentElement)) + ">");
        return false;
    }
    return true;
}

bool Deserializer::checkXField(const tinyxml2::XMLElement* element, std::string_view& name) {
    if (!named(element, "xField")) {
        setError(joined("expected xField instead of ", nameOf(element)));
        return false;
    }
    const tinyxml2::XMLAttribute* attribute = literalAttribute(element, "name");
    if (!attribute) {
        setError("missing 'name' attribute on xField");
        return false;
    }
    name = valueOf(attribute);
    return true;
}

bool Deserializer::checkXEnumType(const tinyxml2::XMLAttribute* type, const std::string& expected) {
    if (!type) {
        setError("missing type in xEnum");
        return false;
    }
    std::string_view text = valueOf(type);
    if (text != expected) {
        setError(joined("invalid xEnum type: ", text) + " - expected: " + expected);
        return false;
    }
    return true;
}

void Deserializer::readFields(FieldSlots& slots, std::vector<XField>& extraFields) {
    std::vector<const tinyxml2::XMLElement*> unknown;
    const tinyxml2::XMLElement* xFields = nullptr;

    for (const tinyxml2::XMLElement* child = xml::firstChildElement(currentElement); child;
         child = xml::nextSiblingElement(child)) {
        if (!genericForm) {
            std::string_view name = nameOf(child);
            if (isText(name, "xFields")) {
                if (xFields) {
                    setError("found multiple <xFields> in the same element");
                    return;
                }
                xFields = child;
                continue;
            }
            const FieldDescriptor* d = slots.names->find(name);
            if (!d) {
                markUnknownData();
                setError(joined("unknown field: ", name));
                return;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(joined("field already defined: ", name));
                return;
            }
            if (d->extension) {
                setError(joined("xField required instead of field: ", name));
                return;
            }
            slot = FieldSlot{child, false};
        } else {
            std::string_view name;
            if (!checkXField(child, name)) return;
            const FieldDescriptor* d = slots.names->find(name);
            if (!d) {
                markUnknownData();
                if (!writableName(name)) {
                    setError(joined("invalid characters in field name: ", name));
                    return;
                }
                unknown.push_back(child);
                continue;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(joined("field already defined: ", name));
                return;
            }
            slot = FieldSlot{child, true};
        }
    }

    if (xFields) {
        for (const tinyxml2::XMLElement* child = xml::firstChildElement(xFields); child;
             child = xml::nextSiblingElement(child)) {
            std::string_view name;
            if (!checkXField(child, name)) return;
            const FieldDescriptor* d = slots.names->find(name);
            if (!d) {
                markUnknownData();
                if (!writableName(name)) {
                    setError(joined("invalid characters in field name: ", name));
                    return;
                }
                unknown.push_back(child);
                continue;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(joined("xField already defined: ", name));
                return;
            }
            if (!d->extension) {
                setError(joined("field should not appear as xField: ", name));
                return;
            }
            slot = FieldSlot{child, true};
        }
    }

    for (const FieldDescriptor* d : slots.names->required()) {
        if (!slots[static_cast<size_t>(d->index)].element) {
            setError(std::string("missing required field: ") + d->name);
            return;
        }
    }

    for (const tinyxml2::XMLElement* element : unknown) {
        XField field;
        merge(readExtraField(element, field));
        if (failed()) return;
        extraFields.push_back(std::move(field));
    }
}

bool Deserializer::enterRecord(const std::string& expected) {
    std::string_view candidate = nameOf(currentElement);
    if (genericForm) {
        if (!isText(candidate, "xRecord")) {
            setError(joined("invalid xRecord element: ", candidate));
            return false;
        }
        const tinyxml2::XMLAttribute* type = literalAttribute(currentElement, "type");
        if (!type) {
            setError("missing xRecord type");
            return false;
        }
        candidate = valueOf(type);
    }
    if (candidate != expected) {
        setError(joined("invalid record type: ", candidate) + " - expected: " + expected);
        return false;
    }
    return true;
}

const char* Deserializer::enumText(const std::string& typedName, const std::string& genericName,
                                   bool& isXEnum) {
    std::string_view elementName = nameOf(currentElement);
    isXEnum = isText(elementName, "xEnum");
    const tinyxml2::XMLAttribute* value = nullptr;
    if (!isXEnum) {
        if (genericForm) {
            setError(joined("invalid tag for xEnum: ", elementName));
            return nullptr;
        }
        if (elementName != typedName) {
            setError(joined("invalid enum: ", elementName));
            return nullptr;
        }
        value = literalAttribute(currentElement, "value");
    } else {
        const tinyxml2::XMLAttribute* found[2];
        collectAttributes(currentElement, found, "type", "value");
        if (!checkXEnumType(found[0], genericForm ? genericName : typedName)) return nullptr;
        value = found[1];
    }
    if (!value) {
        setError("missing enum value");
        return nullptr;
    }
    if (currentElement->FirstChild()) {
        setError("enum should not have any child elements");
        return nullptr;
    }
    return value->Value();
}

const char* Deserializer::constructorName(const std::string& sumName, bool& isXConstructor) {
    isXConstructor = named(currentElement, "xConstructor");
    if (!isXConstructor) {
        if (genericForm) {
            setError("xConstructor is required");
            return nullptr;
        }
        return currentElement->Name();
    }
    const tinyxml2::XMLAttribute* found[2];
    collectAttributes(currentElement, found, "type", "name");
    const tinyxml2::XMLAttribute* type = found[0];
    if (!type) {
        setError("missing type in xConstructor");
        return nullptr;
    }
    const tinyxml2::XMLAttribute* name = found[1];
    if (!name) {
        setError("missing name in xConstructor");
        return nullptr;
    }
    std::string_view typeText = valueOf(type);
    if (typeText != sumName) {
        setError(joined("invalid xConstructor type: ", typeText) + " - expected: " + sumName);
        return nullptr;
    }
    genericForm = true;
    return name->Value();
}

bool Deserializer::acceptUnknownConstructor(const char* name, bool isXConstructor) {
    markUnknownData();
    if (!isXConstructor) {
        setError(std::string("unknown constructor requires xConstructor tag: ") + name);
        return false;
    }
    if (!writableName(name)) {
        setError(std::string("invalid characters in constructor name: ") + name);
        return false;
    }
    return true;
}

bool Deserializer::acceptUnknownEnumText(const char* text) {
    if (writableName(text)) return true;
    setError(std::string("invalid characters in enum value: ") + text);
    return false;
}

int Deserializer::enterMaybe() {
    if (!genericForm) return named(currentElement, "nothing") ? 0 : 1;
    if (named(currentElement, "xNothing")) return 0;
    if (!named(currentElement, "xJust")) {
        setError("invalid xMaybe value");
        return -1;
    }
    if (!expectSingleChild()) return -1;
    currentElement = xml::firstChildElement(currentElement);
    return 1;
}

bool Deserializer::enterArray() {
    if (genericForm) {
        if (!named(currentElement, "xArray")) {
            setError("invalid xArray");
            return false;
        }
    } else if (!named(currentElement, "array")) {
        setError("invalid array");
        return false;
    }
    return true;
}

template <class P>
bool Deserializer::checkPrimitiveTag() {
    std::string_view name = nameOf(currentElement);
    if (genericForm ? isText(name, PrimitiveTags<P>::generic) : isText(name, PrimitiveTags<P>::typed)) return true;
    setError(joined("Invalid tag for primitive value: ", name) +
             ", expected: " + (genericForm ? PrimitiveTags<P>::generic : PrimitiveTags<P>::typed));
    return false;
}

template bool Deserializer::checkPrimitiveTag<Int>();
template bool Deserializer::checkPrimitiveTag<Bool>();
template bool Deserializer::checkPrimitiveTag<Double>();
template bool Deserializer::checkPrimitiveTag<String>();
template bool Deserializer::checkPrimitiveTag<Token>();
template bool Deserializer::checkPrimitiveTag<Ref>();
template bool Deserializer::checkPrimitiveTag<Color>();
template bool Deserializer::checkPrimitiveTag<Point>();
template bool Deserializer::checkPrimitiveTag<Rectangle>();
template bool Deserializer::checkPrimitiveTag<Transform>();
template bool Deserializer::checkPrimitiveTag<Text>();
template bool Deserializer::checkPrimitiveTag<SimpleSelector>();

const tinyxml2::XMLElement* Deserializer::firstChildElement() const {
    return xml::firstChildElement(currentElement);
}

size_t Deserializer::childElementCount() const {
    size_t count = 0;
    for (const tinyxml2::XMLElement* e = xml::firstChildElement(currentElement); e; e = xml::nextSiblingElement(e))
        ++count;
    return count;
}

const tinyxml2::XMLElement* Deserializer::nextSiblingElement(const tinyxml2::XMLElement* element) {
    return xml::nextSiblingElement(element);
}

void Deserializer::printPath(std::ostream& out, bool lineEnd) const {
    std::vector<const char*> names;
    for (const tinyxml2::XMLNode* node = currentElement; node; node = node->Parent()) {
        if (node->ToElement()) names.push_back(node->Value());
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) out << '/' << *it;
    if (lineEnd) {
        out << '\n';
        out.flush();
    }
}

}  // namespace lorimo::tinyldom2::xml
