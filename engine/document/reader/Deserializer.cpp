#include "engine/document/reader/Deserializer.h"

#include <ostream>

#include <tinyxml2.h>

#include "engine/document/reader/XValueReader.h"
#include "engine/document/reader/XmlAttributes.h"

namespace lorimo::tinyldom2::xml {

namespace {

bool named(const tinyxml2::XMLElement* element, const char* name) {
    const char* actual = element->Name();
    return actual[0] == name[0] && std::strcmp(actual, name) == 0;
}

// A kept name (or unknown enumeration text) is written back as an attribute, and the writer can only write characters that XML
// allows: a name holding others (malformed UTF-8, control characters given as references) would
// come back as another name, possibly a known one.
bool writableName(const char* name) {
    return filterXmlChars(name) == name;
}

}  // namespace

FieldNameIndex::FieldNameIndex(const std::vector<FieldDescriptor>& sorted) {
    size_t size = 4;
    while (size < sorted.size() * 2) size *= 2;
    buckets_.assign(size, nullptr);
    mask_ = static_cast<uint32_t>(size - 1);
    for (const FieldDescriptor& d : sorted) {
        uint32_t at = hash(d.name) & mask_;
        while (buckets_[at]) at = (at + 1) & mask_;
        buckets_[at] = &d;
        if (d.required) required_.push_back(&d);
    }
}

uint32_t FieldNameIndex::hash(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
    return h;
}

const FieldDescriptor* FieldNameIndex::find(const char* name) const {
    for (uint32_t at = hash(name) & mask_;; at = (at + 1) & mask_) {
        const FieldDescriptor* d = buckets_[at];
        if (!d) return nullptr;
        if (std::strcmp(d->name, name) == 0) return d;
    }
}

Deserializer::FieldReading::FieldReading(Deserializer& d, const FieldDescriptor& descriptor) {
    if (d.failed()) return;
    const FieldSlot& slot = (*d.fieldSlots)[static_cast<size_t>(descriptor.index)];
    if (!slot.element) return;
    guard_.emplace(d);
    d.currentElement = slot.element;
    const tinyxml2::XMLElement* value = slot.element->FirstChildElement();
    if (!value || value->NextSiblingElement()) {
        d.expectSingleChild();  // names the fault
        return;
    }
    if (slot.generic) d.genericForm = true;
    d.currentElement = value;
    d.fieldSlots = nullptr;
    active_ = true;
}

bool Deserializer::expectSingleChild() {
    const tinyxml2::XMLElement* first = currentElement->FirstChildElement();
    if (!first) {
        setError(std::string("missing child element in <") + currentElement->Name() + ">");
        return false;
    }
    if (first->NextSiblingElement()) {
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
    const char* name = attributeValue(element, "name");
    if (!name) setError("missing 'name' attribute on xField");
    return name;
}

bool Deserializer::checkXEnumType(const tinyxml2::XMLElement* element, const std::string& expected) {
    const char* type = attributeValue(element, "type");
    if (!type) {
        setError("missing type in xEnum");
        return false;
    }
    if (expected != type) {
        setError(std::string("invalid xEnum type: ") + type + " - expected: " + expected);
        return false;
    }
    return true;
}

void Deserializer::readFields(FieldSlots& slots, std::vector<XField>& extraFields) {
    StateGuard guard(*this);
    std::vector<const tinyxml2::XMLElement*> unknown;
    const tinyxml2::XMLElement* xFields = nullptr;

    for (const tinyxml2::XMLElement* child = currentElement->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (!genericForm) {
            const char* name = child->Name();
            if (name[0] == 'x' && std::strcmp(name, "xFields") == 0) {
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
        for (const tinyxml2::XMLElement* child = xFields->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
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
        candidate = attributeValue(currentElement, "type");
        if (!candidate) {
            setError("missing xRecord type");
            return false;
        }
    }
    if (expected != candidate) {
        setError(std::string("invalid record type: ") + candidate + " - expected: " + expected);
        return false;
    }
    return true;
}

const char* Deserializer::enumText(const std::string& typedName, const std::string& genericName,
                                   bool& isXEnum) {
    isXEnum = named(currentElement, "xEnum");
    if (!isXEnum) {
        if (genericForm) {
            setError(std::string("invalid tag for xEnum: ") + currentElement->Name());
            return nullptr;
        }
        if (typedName != currentElement->Name()) {
            setError(std::string("invalid enum: ") + currentElement->Name());
            return nullptr;
        }
    } else if (!checkXEnumType(currentElement, genericForm ? genericName : typedName)) {
        return nullptr;
    }
    const char* text = attributeValue(currentElement, "value");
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
    isXConstructor = named(currentElement, "xConstructor");
    if (!isXConstructor) {
        if (genericForm) {
            setError("xConstructor is required");
            return nullptr;
        }
        return currentElement->Name();
    }
    const char* type = attributeValue(currentElement, "type");
    if (!type) {
        setError("missing type in xConstructor");
        return nullptr;
    }
    const char* name = attributeValue(currentElement, "name");
    if (!name) {
        setError("missing name in xConstructor");
        return nullptr;
    }
    if (sumName != type) {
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
    currentElement = currentElement->FirstChildElement();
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

bool Deserializer::checkPrimitiveTag(const char* typedTag, const char* genericTag) {
    const char* expected = genericForm ? genericTag : typedTag;
    if (!named(currentElement, expected)) {
        setError(std::string("Invalid tag for primitive value: ") + currentElement->Name() +
                 ", expected: " + expected);
        return false;
    }
    return true;
}

const tinyxml2::XMLElement* Deserializer::firstChildElement() const {
    return currentElement->FirstChildElement();
}

const tinyxml2::XMLElement* Deserializer::nextSiblingElement(const tinyxml2::XMLElement* element) {
    return element->NextSiblingElement();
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
