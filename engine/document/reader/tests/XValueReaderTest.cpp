// Reading unknown fields into X-values, and the bound on their nesting.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/XValueReader.h"

namespace lorimo::tinyldom2::xml {
namespace {

ReadResult readField(const std::string& xml, XField& field) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    return readExtraField(document.RootElement(), field);
}

struct Case {
    const char* name;
    std::string xml;
    std::string message;
};

TEST(XValueReaderTest, Messages) {
    const std::vector<Case> cases = {
        {"Int", "<xField name=\"a\"><xInt value=\"5\"/></xField>", ""},
        {"NoChild", "<xField name=\"a\"/>", "element should have a single child"},
        {"TwoChildren", "<xField name=\"a\"><xInt value=\"1\"/><xInt value=\"2\"/></xField>",
         "element should have a single child"},
        {"NoNameBeforeChildCheck", "<xField/>", "missing xField name"},
        {"TypedTag", "<xField name=\"a\"><int value=\"1\"/></xField>", "Invalid value type"},
        {"XFieldAsValue", "<xField name=\"a\"><xField name=\"b\"><xInt value=\"1\"/></xField></xField>",
         "Invalid value type"},
        {"EnumChildBeforeAttributes", "<xField name=\"a\"><xEnum><x/></xEnum></xField>",
         "element should have no children"},
        {"EnumWithText", "<xField name=\"a\"><xEnum type=\"t\" value=\"v\">text</xEnum></xField>", ""},
        {"EnumWithoutValue", "<xField name=\"a\"><xEnum type=\"t\"/></xField>", "invalid xEnum"},
        {"RecordWithoutType", "<xField name=\"a\"><xRecord/></xField>", "invalid xRecord"},
        {"ConstructorWithoutType", "<xField name=\"a\"><xConstructor name=\"c\"/></xField>",
         "invalid xConstructor"},
        {"RecordFieldWithoutName",
         "<xField name=\"a\"><xRecord type=\"t\"><xField><xInt value=\"1\"/></xField></xRecord></xField>",
         "missing xField name"},
        {"JustWithoutChild", "<xField name=\"a\"><xJust/></xField>", "element should have a single child"},
        {"NothingWithChildren", "<xField name=\"a\"><xNothing><junk/></xNothing></xField>", ""},
        {"BadPrimitive", "<xField name=\"a\"><xArray><xColor value=\"red\"/></xArray></xField>",
         "Invalid color value"},
        {"BadText", "<xField name=\"a\"><xText/></xField>", "Missing text width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XField field;
        ReadResult r = readField(c.xml, field);
        EXPECT_EQ(r.message(), c.message);
        EXPECT_FALSE(r.metUnknownData());
        if (c.message.empty()) {
            EXPECT_NE(field.value, nullptr);
        }
    }
}

TEST(XValueReaderTest, BuildsTheValueTree) {
    XField field;
    ReadResult r = readField(
        "<xField name=\"outer\"><xConstructor name=\"c\" type=\"s\">"
        "<xField name=\"items\"><xArray><xNothing/><xInt value=\"3\"/></xArray></xField>"
        "<xField name=\"rec\"><xJust><xRecord type=\"t\">"
        "<xField name=\"k\"><xEnum type=\"E\" value=\"v\"/></xField>"
        "<xField name=\"k\"><xText><width>10</width><p><span>hi</span></p></xText></xField>"
        "</xRecord></xJust></xField>"
        "</xConstructor></xField>",
        field);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_EQ(field.name, "outer");
    auto* sum = dynamic_cast<const XSum*>(field.value.get());
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->name(), "c");
    EXPECT_EQ(sum->type(), "s");
    ASSERT_EQ(sum->fields().size(), 2u);

    auto* items = dynamic_cast<const XArrayValue*>(sum->fields()[0].value.get());
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), 2u);
    auto* nothing = dynamic_cast<const XMaybeValue*>(items->items()[0].get());
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->value(), nullptr);
    auto* three = dynamic_cast<const XPrimitive<Int>*>(items->items()[1].get());
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->value(), 3);

    auto* just = dynamic_cast<const XMaybeValue*>(sum->fields()[1].value.get());
    ASSERT_NE(just, nullptr);
    auto* record = dynamic_cast<const XProduct*>(just->value());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type(), "t");
    // Two fields of the same name are both kept, in order.
    ASSERT_EQ(record->fields().size(), 2u);
    EXPECT_EQ(record->fields()[0].name, "k");
    EXPECT_EQ(record->fields()[1].name, "k");
    auto* e = dynamic_cast<const XEnum*>(record->fields()[0].value.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type(), "E");
    EXPECT_EQ(e->value(), "v");
    auto* text = dynamic_cast<const XPrimitive<Text>*>(record->fields()[1].value.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value().width, 10);
    ASSERT_EQ(text->value().paragraphs.size(), 1u);
    EXPECT_EQ(text->value().paragraphs[0].spans[0].text, "hi");
}

TEST(XValueReaderTest, DispatchKnowsExactlyTheGenericValueNames) {
    for (const char* name : {"xEnum", "xRecord", "xConstructor", "xNothing", "xJust", "xArray", "xDouble",
                             "xBool", "xInt", "xString", "xToken", "xRef", "xColor", "xPoint", "xRectangle",
                             "xTransform2D", "xText", "xSimpleSelector"})
        EXPECT_NE(findXValueReader(name), nullptr) << name;
    for (const char* name : {"xField", "xFields", "int", "xTransform", "", "xenum", "xZ"})
        EXPECT_EQ(findXValueReader(name), nullptr) << name;
}

// A document built in memory is not bound by the parser's depth cap; the reader refuses it
// instead of recursing until the stack runs out.
TEST(XValueReaderTest, DeepNestingIsRefused) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* field = document.NewElement("xField");
    field->SetAttribute("name", "deep");
    document.InsertEndChild(field);
    tinyxml2::XMLElement* parent = field;
    for (int i = 0; i < 5000; ++i) {
        tinyxml2::XMLElement* just = document.NewElement("xJust");
        parent->InsertEndChild(just);
        parent = just;
    }
    parent->InsertEndChild(document.NewElement("xNothing"));

    XField result;
    ReadResult r = readExtraField(field, result);
    EXPECT_EQ(r.message(), "document nested too deeply");
    // Unhook the chain level by level so that the document's own teardown stays shallow too.
    while (tinyxml2::XMLElement* child = field->FirstChildElement()) {
        tinyxml2::XMLElement* grandchild = child->FirstChildElement();
        if (grandchild) field->InsertEndChild(grandchild);
        document.DeleteNode(child);
    }
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
