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
    return isText(element->Name(), name);
}

// A kept name (or unknown enumeration text) is written back as an attribute, and the writer can only write characters that XML
// allows: a name holding others (malformed UTF-8, control characters given as references) would
// come back as another name, possibly a known one.
bool writableName(const char* name) {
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
        setError(std::string("missing child element in <") + currentElement->Name() + ">");
        return false;
    }
    if (xml::nextSiblingElement(first)) {
        setError(std::string("too many child elements in <") + currentElement->Name() + ">");
        return false;
    }
    return true;
}

const char* Deserializer::checkXField(const tinyxml2::XMLElement* element) {
    if (!named(element, "xField")) {
        setError(std::string("expected xField instead of ") + element->Name());
        return nullptr;
    }
    const char* name = literalAttribute(element, "name");
    if (!name) setError("missing 'name' attribute on xField");
    return name;
}

bool Deserializer::checkXEnumType(const char* type, const std::string& expected) {
    if (!type) {
        setError("missing type in xEnum");
        return false;
    }
    if (!sameText(expected.c_str(), type)) {
        setError(std::string("invalid xEnum type: ") + type + " - expected: " + expected);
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
            const char* name = child->Name();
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
                setError(std::string("unknown field: ") + name);
                return;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(std::string("field already defined: ") + name);
                return;
            }
            if (d->extension) {
                setError(std::string("xField required instead of field: ") + name);
                return;
            }
            slot = FieldSlot{child, false};
        } else {
            const char* name = checkXField(child);
            if (!name) return;
            const FieldDescriptor* d = slots.names->find(name);
            if (!d) {
                markUnknownData();
                if (!writableName(name)) {
                    setError(std::string("invalid characters in field name: ") + name);
                    return;
                }
                unknown.push_back(child);
                continue;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(std::string("field already defined: ") + name);
                return;
            }
            slot = FieldSlot{child, true};
        }
    }

    if (xFields) {
        for (const tinyxml2::XMLElement* child = xml::firstChildElement(xFields); child;
             child = xml::nextSiblingElement(child)) {
            const char* name = checkXField(child);
            if (!name) return;
            const FieldDescriptor* d = slots.names->find(name);
            if (!d) {
                markUnknownData();
                if (!writableName(name)) {
                    setError(std::string("invalid characters in field name: ") + name);
                    return;
                }
                unknown.push_back(child);
                continue;
            }
            FieldSlot& slot = slots[static_cast<size_t>(d->index)];
            if (slot.element) {
                setError(std::string("xField already defined: ") + name);
                return;
            }
            if (!d->extension) {
                setError(std::string("field should not appear as xField: ") + name);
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
    const char* candidate = currentElement->Name();
    if (genericForm) {
        if (!named(currentElement, "xRecord")) {
            setError(std::string("invalid xRecord element: ") + candidate);
            return false;
        }
        candidate = literalAttribute(currentElement, "type");
        if (!candidate) {
            setError("missing xRecord type");
            return false;
        }
    }
    if (!sameText(expected.c_str(), candidate)) {
        setError(std::string("invalid record type: ") + candidate + " - expected: " + expected);
        return false;
    }
    return true;
}

const char* Deserializer::enumText(const std::string& typedName, const std::string& genericName,
                                   bool& isXEnum) {
    const char* elementName = currentElement->Name();
    isXEnum = isText(elementName, "xEnum");
    const char* text = nullptr;
    if (!isXEnum) {
        if (genericForm) {
            setError(std::string("invalid tag for xEnum: ") + elementName);
            return nullptr;
        }
        if (!sameText(typedName.c_str(), elementName)) {
            setError(std::string("invalid enum: ") + elementName);
            return nullptr;
        }
        text = literalAttribute(currentElement, "value");
    } else {
        const char* attributes[2];
        collectAttributes(currentElement, attributes, "type", "value");
        if (!checkXEnumType(attributes[0], genericForm ? genericName : typedName)) return nullptr;
        text = attributes[1];
    }
    if (!text) {
        setError("missing enum value");
        return nullptr;
    }
    if (currentElement->FirstChild()) {
        setError("enum should not have any child elements");
        return nullptr;
    }
    return text;
}

const char* Deserializer::constructorName(const std::string& sumName, bool& isXConstructor) {
    const char* elementName = currentElement->Name();
    isXConstructor = isText(elementName, "xConstructor");
    if (!isXConstructor) {
        if (genericForm) {
            setError("xConstructor is required");
            return nullptr;
        }
        return elementName;
    }
    const char* attributes[2];
    collectAttributes(currentElement, attributes, "type", "name");
    const char* type = attributes[0];
    if (!type) {
        setError("missing type in xConstructor");
        return nullptr;
    }
    const char* name = attributes[1];
    if (!name) {
        setError("missing name in xConstructor");
        return nullptr;
    }
    if (!sameText(sumName.c_str(), type)) {
        setError(std::string("invalid xConstructor type: ") + type + " - expected: " + sumName);
        return nullptr;
    }
    genericForm = true;
    return name;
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
    const char* name = currentElement->Name();
    if (genericForm ? isText(name, PrimitiveTags<P>::generic) : isText(name, PrimitiveTags<P>::typed)) return true;
    setError(std::string("Invalid tag for primitive value: ") + name +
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
