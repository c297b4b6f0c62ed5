#include "engine/document/writer/XValueWriter.h"

#include <tinyxml2.h>

#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/writer/PrimitiveWriters.h"

namespace lorimo::tinyldom2::xml {

namespace {

int elementDepth(const tinyxml2::XMLNode* node)
{
    int depth = 0;
    for (; node && node->ToElement(); node = node->Parent())
        ++depth;
    return depth;
}

// Saves node and depth; restores them when it goes out of scope.
class XNodeScope {
public:
    explicit XNodeScope(XSerializer& s) : s_(s), node_(s.node), depth_(s.depth) {}
    ~XNodeScope()
    {
        s_.node = node_;
        s_.depth = depth_;
    }
    XNodeScope(const XNodeScope&) = delete;
    XNodeScope& operator=(const XNodeScope&) = delete;

private:
    XSerializer& s_;
    tinyxml2::XMLNode* node_;
    int depth_;
};

}  // namespace

tinyxml2::XMLElement* XSerializer::open(const char* name)
{
    if (depth + 1 > kMaxGenericDepth) {
        status->fail("a kept value is nested too deeply to be read back");
        return nullptr;
    }
    tinyxml2::XMLElement* element = document->NewElement(name);
    node->InsertEndChild(element);
    node = element;
    ++depth;
    return element;
}

void XSerializer::writeField(const XField& field)
{
    if (status->failed())
        return;
    XNodeScope scope(*this);
    tinyxml2::XMLElement* element = open("xField");
    if (!element)
        return;
    setStringAttribute(element, "name", field.name.c_str());
    if (!field.value) {
        status->fail("kept field " + field.name + " has no value");
        return;
    }
    writeValue(field.value.get());
}

void XSerializer::writeValue(const XValue* value)
{
    if (!value) {
        status->fail("a kept value is missing");
        return;
    }
    XValue::ConstVisitor<XSerializer> visitor(*this);
    value->accept(visitor);
}

void XSerializer::operator()(const XMaybeValue& value)
{
    XNodeScope scope(*this);
    if (!value.value()) {
        open("xNothing");
        return;
    }
    if (open("xJust"))
        writeValue(value.value());
}

void XSerializer::operator()(const XArrayValue& value)
{
    XNodeScope scope(*this);
    if (!open("xArray"))
        return;
    for (const auto& item : value.items()) {
        if (status->failed())
            return;
        writeValue(item.get());
    }
}

void XSerializer::operator()(const XEnum& value)
{
    XNodeScope scope(*this);
    tinyxml2::XMLElement* element = open("xEnum");
    if (!element)
        return;
    setStringAttribute(element, "type", value.type().c_str());
    setStringAttribute(element, "value", value.value().c_str());
}

void XSerializer::operator()(const XProduct& value)
{
    XNodeScope scope(*this);
    tinyxml2::XMLElement* element = open("xRecord");
    if (!element)
        return;
    setStringAttribute(element, "type", value.type().c_str());
    for (const XField& field : value.fields())
        writeField(field);
}

void XSerializer::operator()(const XSum& value)
{
    XNodeScope scope(*this);
    tinyxml2::XMLElement* element = open("xConstructor");
    if (!element)
        return;
    setStringAttribute(element, "name", value.name().c_str());
    setStringAttribute(element, "type", value.type().c_str());
    for (const XField& field : value.fields())
        writeField(field);
}

namespace {

// Primitive elements are leaves, except rich text, whose spans stand two levels below it.
bool primitiveFits(XSerializer& s, int levels)
{
    if (s.depth + levels > kMaxGenericDepth) {
        s.status->fail("a kept value is nested too deeply to be read back");
        return false;
    }
    return true;
}

}  // namespace

void XSerializer::operator()(const XPrimitive<Double>& value)
{
    if (primitiveFits(*this, 1))
        writeDouble(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Bool>& value)
{
    if (primitiveFits(*this, 1))
        writeBool(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Int>& value)
{
    if (primitiveFits(*this, 1))
        writeInt(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<String>& value)
{
    if (primitiveFits(*this, 1))
        writeString(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Token>& value)
{
    if (primitiveFits(*this, 1))
        writeToken(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Ref>& value)
{
    if (primitiveFits(*this, 1))
        writeRef(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Color>& value)
{
    if (primitiveFits(*this, 1))
        writeColor(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Point>& value)
{
    if (primitiveFits(*this, 1) && !writePoint(value.value(), node, true))
        status->fail("a kept point has a coordinate of plus infinity");
}

void XSerializer::operator()(const XPrimitive<Rectangle>& value)
{
    if (primitiveFits(*this, 1))
        writeRectangle(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Transform>& value)
{
    if (primitiveFits(*this, 1))
        writeTransform(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<Text>& value)
{
    if (primitiveFits(*this, 3))
        writeText(value.value(), node, true);
}

void XSerializer::operator()(const XPrimitive<SimpleSelector>& value)
{
    if (primitiveFits(*this, 1))
        writeSimpleSelector(value.value(), node, true);
}

void writeExtraField(const XField& field, tinyxml2::XMLNode* parent, WriteStatus& status)
{
    XSerializer s;
    s.document = parent->GetDocument();
    s.node = parent;
    s.depth = elementDepth(parent);
    s.status = &status;
    s.writeField(field);
}

}  // namespace lorimo::tinyldom2::xml
