#include "engine/document/writer/XValueWriter.h"

#include "engine/document/writer/PrimitiveWriters.h"

namespace lorimo::tinyldom2::xml {

namespace {

// Closes what was opened since it was made when it goes out of scope.
class XNodeScope {
public:
    explicit XNodeScope(XSerializer& s) : s_(s), depth_(s.out->depth()) {}
    ~XNodeScope() { s_.out->closeTo(depth_); }
    XNodeScope(const XNodeScope&) = delete;
    XNodeScope& operator=(const XNodeScope&) = delete;

private:
    XSerializer& s_;
    int depth_;
};

}  // namespace

bool XSerializer::open(const char* name)
{
    if (out->depth() + 1 > kMaxGenericDepth) {
        status->fail("a kept value is nested too deeply to be read back");
        return false;
    }
    out->open(name);
    return true;
}

void XSerializer::writeField(const XField& field)
{
    if (status->failed())
        return;
    XNodeScope scope(*this);
    if (!open("xField"))
        return;
    out->escapedAttribute("name", field.name.c_str());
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
    if (!open("xEnum"))
        return;
    out->escapedAttribute("type", value.type().c_str());
    out->escapedAttribute("value", value.value().c_str());
}

void XSerializer::operator()(const XProduct& value)
{
    XNodeScope scope(*this);
    if (!open("xRecord"))
        return;
    out->escapedAttribute("type", value.type().c_str());
    for (const XField& field : value.fields())
        writeField(field);
}

void XSerializer::operator()(const XSum& value)
{
    XNodeScope scope(*this);
    if (!open("xConstructor"))
        return;
    out->escapedAttribute("name", value.name().c_str());
    out->escapedAttribute("type", value.type().c_str());
    for (const XField& field : value.fields())
        writeField(field);
}

namespace {

// Primitive elements are leaves, except rich text, whose spans stand two levels below it.
bool primitiveFits(XSerializer& s, int levels)
{
    if (s.out->depth() + levels > kMaxGenericDepth) {
        s.status->fail("a kept value is nested too deeply to be read back");
        return false;
    }
    return true;
}

}  // namespace

void XSerializer::operator()(const XPrimitive<Double>& value)
{
    if (primitiveFits(*this, 1))
        writeDouble(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Bool>& value)
{
    if (primitiveFits(*this, 1))
        writeBool(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Int>& value)
{
    if (primitiveFits(*this, 1))
        writeInt(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<String>& value)
{
    if (primitiveFits(*this, 1))
        writeString(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Token>& value)
{
    if (primitiveFits(*this, 1))
        writeToken(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Ref>& value)
{
    if (primitiveFits(*this, 1))
        writeRef(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Color>& value)
{
    if (primitiveFits(*this, 1))
        writeColor(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Point>& value)
{
    if (primitiveFits(*this, 1) && !writePoint(value.value(), *out, true))
        status->fail("a kept point has a coordinate of plus infinity");
}

void XSerializer::operator()(const XPrimitive<Rectangle>& value)
{
    if (primitiveFits(*this, 1))
        writeRectangle(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Transform>& value)
{
    if (primitiveFits(*this, 1))
        writeTransform(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<Text>& value)
{
    if (primitiveFits(*this, 3))
        writeText(value.value(), *out, true);
}

void XSerializer::operator()(const XPrimitive<SimpleSelector>& value)
{
    if (primitiveFits(*this, 1))
        writeSimpleSelector(value.value(), *out, true);
}

void writeExtraField(const XField& field, XmlOut& out, WriteStatus& status)
{
    XSerializer s;
    s.out = &out;
    s.status = &status;
    s.writeField(field);
}

}  // namespace lorimo::tinyldom2::xml
