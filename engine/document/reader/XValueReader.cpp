#include "engine/document/reader/XValueReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "engine/document/reader/PrimitiveParsers.h"
#include "engine/document/reader/XmlNames.h"
#include "engine/document/reader/XmlTree.h"

namespace lorimo::tinyldom2::xml {

namespace {

// Restores the reader's element on every way out.
class ElementScope {
public:
    explicit ElementScope(XValueReader& reader) : reader_(reader), saved_(reader.currentElement) {}
    ~ElementScope() { reader_.currentElement = saved_; }
    ElementScope(const ElementScope&) = delete;
    ElementScope& operator=(const ElementScope&) = delete;

private:
    XValueReader& reader_;
    const tinyxml2::XMLElement* saved_;
};

struct DispatchEntry {
    const char* name;
    XValueReader::Reader reader;
};

template <class T>
DispatchEntry primitiveEntry() {
    return {genericPrimitiveTagName<T>(), &XValueReader::readXPrimitive<T>};
}

const std::vector<DispatchEntry>& dispatchTable() {
    static const std::vector<DispatchEntry> table = [] {
        std::vector<DispatchEntry> t = {
            {"xEnum", &XValueReader::readXEnum},
            {"xRecord", &XValueReader::readXRecord},
            {"xConstructor", &XValueReader::readXConstructor},
            {"xNothing", &XValueReader::readXNothing},
            {"xJust", &XValueReader::readXJust},
            {"xArray", &XValueReader::readXArray},
            primitiveEntry<Double>(),
            primitiveEntry<Bool>(),
            primitiveEntry<Int>(),
            primitiveEntry<String>(),
            primitiveEntry<Token>(),
            primitiveEntry<Ref>(),
            primitiveEntry<Color>(),
            primitiveEntry<Point>(),
            primitiveEntry<Rectangle>(),
            primitiveEntry<Transform>(),
            primitiveEntry<Text>(),
            primitiveEntry<SimpleSelector>(),
        };
        std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) {
            return std::strcmp(a.name, b.name) < 0;
        });
        return t;
    }();
    return table;
}

int childElementCount(const tinyxml2::XMLElement* element, int stopAt) {
    int count = 0;
    for (const tinyxml2::XMLElement* c = element->FirstChildElement(); c && count < stopAt;
         c = c->NextSiblingElement())
        ++count;
    return count;
}

}  // namespace

XValueReader::Reader findXValueReader(const char* elementName) {
    const std::vector<DispatchEntry>& table = dispatchTable();
    auto it =
        std::lower_bound(table.begin(), table.end(), elementName,
                         [](const DispatchEntry& e, const char* n) { return std::strcmp(e.name, n) < 0; });
    if (it == table.end() || std::strcmp(it->name, elementName) != 0) return nullptr;
    return it->reader;
}

ReadResult readExtraField(const tinyxml2::XMLElement* element, XField& field) {
    XValueReader reader(element);
    reader.readXField(field);
    return std::move(reader.result);
}

bool XValueReader::expectSingleChild() {
    if (childElementCount(currentElement, 2) != 1) {
        setError("element should have a single child");
        return false;
    }
    return true;
}

bool XValueReader::expectNoChildren() {
    if (currentElement->FirstChildElement()) {
        setError("element should have no children");
        return false;
    }
    return true;
}

void XValueReader::readXValue(Slot& slot) {
    Reader reader = findXValueReader(currentElement->Name());
    if (!reader) {
        setError("Invalid value type");
        return;
    }
    // Every level of a generic value passes here, so this bounds the recursion.
    if (depth_ >= kMaxDepth) {
        setError("document nested too deeply");
        return;
    }
    ++depth_;
    (this->*reader)(slot);
    --depth_;
}

void XValueReader::readXField(XField& field) {
    ElementScope scope(*this);
    const tinyxml2::XMLAttribute* name = literalAttribute(currentElement, "name");
    if (!name) {
        setError("missing xField name");
        return;
    }
    field.setName(valueOf(name));
    if (!expectSingleChild()) return;
    currentElement = currentElement->FirstChildElement();
    readXValue(field.value);
}

void XValueReader::readXEnum(Slot& slot) {
    if (!expectNoChildren()) return;
    const tinyxml2::XMLAttribute* type = literalAttribute(currentElement, "type");
    const tinyxml2::XMLAttribute* value = literalAttribute(currentElement, "value");
    if (!type || !value) {
        setError("invalid xEnum");
        return;
    }
    slot = std::make_unique<XEnum>(std::string(valueOf(type)), std::string(valueOf(value)));
}

template <class Composite>
void XValueReader::readXFields(Composite& composite) {
    ElementScope scope(*this);
    const tinyxml2::XMLElement* parent = currentElement;
    for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        currentElement = child;
        XField field;
        readXField(field);
        if (failed()) return;
        composite.addField(std::move(field));
    }
}

void XValueReader::readXRecord(Slot& slot) {
    const tinyxml2::XMLAttribute* type = literalAttribute(currentElement, "type");
    if (!type) {
        setError("invalid xRecord");
        return;
    }
    auto product = std::make_unique<XProduct>();
    product->setType(valueOf(type));
    readXFields(*product);
    if (!failed()) slot = std::move(product);
}

void XValueReader::readXConstructor(Slot& slot) {
    const tinyxml2::XMLAttribute* name = literalAttribute(currentElement, "name");
    const tinyxml2::XMLAttribute* type = literalAttribute(currentElement, "type");
    if (!name || !type) {
        setError("invalid xConstructor");
        return;
    }
    auto sum = std::make_unique<XSum>();
    sum->setName(valueOf(name));
    sum->setType(valueOf(type));
    readXFields(*sum);
    if (!failed()) slot = std::move(sum);
}

void XValueReader::readXNothing(Slot& slot) {
    slot = std::make_unique<XMaybeValue>();
}

void XValueReader::readXJust(Slot& slot) {
    ElementScope scope(*this);
    if (!expectSingleChild()) return;
    currentElement = currentElement->FirstChildElement();
    Slot inner;
    readXValue(inner);
    if (!failed()) slot = std::make_unique<XMaybeValue>(std::move(inner));
}

void XValueReader::readXArray(Slot& slot) {
    ElementScope scope(*this);
    auto array = std::make_unique<XArrayValue>();
    const tinyxml2::XMLElement* parent = currentElement;
    for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        currentElement = child;
        Slot item;
        readXValue(item);
        if (failed()) return;
        array->append(std::move(item));
    }
    slot = std::move(array);
}

template <class T>
void XValueReader::readXPrimitive(Slot& slot) {
    T value{};
    merge(parsePrimitive(currentElement, value));
    if (!failed()) slot = std::make_unique<XPrimitive<T>>(std::move(value));
}

template void XValueReader::readXPrimitive<Double>(Slot&);
template void XValueReader::readXPrimitive<Bool>(Slot&);
template void XValueReader::readXPrimitive<Int>(Slot&);
template void XValueReader::readXPrimitive<String>(Slot&);
template void XValueReader::readXPrimitive<Token>(Slot&);
template void XValueReader::readXPrimitive<Ref>(Slot&);
template void XValueReader::readXPrimitive<Color>(Slot&);
template void XValueReader::readXPrimitive<Point>(Slot&);
template void XValueReader::readXPrimitive<Rectangle>(Slot&);
template void XValueReader::readXPrimitive<Transform>(Slot&);
template void XValueReader::readXPrimitive<Text>(Slot&);
template void XValueReader::readXPrimitive<SimpleSelector>(Slot&);

}  // namespace lorimo::tinyldom2::xml
