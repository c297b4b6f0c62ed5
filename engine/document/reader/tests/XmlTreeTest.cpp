// The views of names and values that the reader takes from TinyXML2's text must be what
// TinyXML2's own Name() and Value() give, whether or not resolving would change the text and
// whether or not TinyXML2 has resolved it already.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/XmlTree.h"

namespace lorimo::tinyldom2::xml {
namespace {

struct ValueCase {
    const char* name;
    std::string value;  // as written between the quotes (and as the text of an element)
};

const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases = {
        {"Plain", "1.5"},
        {"Empty", ""},
        {"Entities", "a&lt;b&gt;&amp;&quot;&apos;"},
        {"CharacterReferences", "&#65;&#x42;&#xA;&#xD;"},
        {"UnknownEntity", "a&b;c"},
        {"ReferenceToNul", "ab&#0;cd"},
        {"CrLf", "a\r\nb"},
        {"LoneCr", "a\rb"},
        {"LfCr", "a\n\rb"},
        {"Lf", "a\nb"},
        {"Blanks", " \t a  b \t "},
        {"Utf8", "\xC3\xA9t\xC3\xA9"},
        // Long values are searched eight bytes at a time: a reference or line end in any word.
        {"LongPlain", "0123456789abcdefghij"},
        {"LineEndInLastBytes", "0123456789abcdef\r\n"},
        {"ReferenceInSecondWord", "01234567&amp;89abcdefgh"},
        {"ReferenceAtTheStart", "&amp;0123456789abcdef"},
    };
    return cases;
}

// `xml` parsed twice: views are taken in the first before anything was resolved, Value() and
// Name() give the expectations in the second.
struct TwoParses {
    explicit TwoParses(const std::string& xml) {
        EXPECT_EQ(viewed.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        EXPECT_EQ(expected.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    }
    tinyxml2::XMLDocument viewed{true, tinyxml2::PRESERVE_WHITESPACE};
    tinyxml2::XMLDocument expected{true, tinyxml2::PRESERVE_WHITESPACE};
};

TEST(XmlTreeTest, AttributeValuesReadAsValueGivesThem) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        TwoParses docs("<e first=\"" + c.value + "\" second='" + c.value + "'/>");
        const tinyxml2::XMLAttribute* viewed = docs.viewed.RootElement()->FirstAttribute();
        const tinyxml2::XMLAttribute* expected = docs.expected.RootElement()->FirstAttribute();
        for (; viewed && expected; viewed = viewed->Next(), expected = expected->Next()) {
            EXPECT_EQ(nameOf(viewed), std::string(expected->Name()));
            EXPECT_EQ(valueOf(viewed), std::string(expected->Value()));
            // Once TinyXML2 has resolved it, the view follows what it made.
            viewed->Value();
            EXPECT_EQ(valueOf(viewed), std::string(expected->Value()));
        }
        EXPECT_FALSE(viewed || expected);
    }
}

TEST(XmlTreeTest, TextAndNamesReadAsValueGivesThem) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        TwoParses docs("<outer><inner-name>" + c.value + "</inner-name><self.closing/><c><![CDATA[" +
                       c.value + "]]></c></outer>");
        const tinyxml2::XMLElement* viewed = docs.viewed.RootElement()->FirstChildElement();
        const tinyxml2::XMLElement* expected = docs.expected.RootElement()->FirstChildElement();
        for (; viewed && expected;
             viewed = viewed->NextSiblingElement(), expected = expected->NextSiblingElement()) {
            EXPECT_EQ(nameOf(viewed), std::string(expected->Name()));
            const tinyxml2::XMLNode* text = viewed->FirstChild();
            const tinyxml2::XMLNode* expectedText = expected->FirstChild();
            ASSERT_EQ(text == nullptr, expectedText == nullptr);
            if (!text) continue;
            EXPECT_EQ(valueOf(text), std::string(expectedText->Value()));
            text->Value();
            EXPECT_EQ(valueOf(text), std::string(expectedText->Value()));
        }
        EXPECT_FALSE(viewed || expected);
    }
}

TEST(XmlTreeTest, LiteralNamesMatchWholeNamesOnly) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(document.Parse("<e valueX=\"1\" valu=\"2\" value=\"3\" value2=\"4\"/>"), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLAttribute* value = literalAttribute(document.RootElement(), "value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(valueOf(value), "3");
    EXPECT_EQ(literalAttribute(document.RootElement(), "val"), nullptr);
    const tinyxml2::XMLAttribute* found[3];
    collectAttributes(document.RootElement(), found, "value2", "valu", "missing");
    ASSERT_NE(found[0], nullptr);
    ASSERT_NE(found[1], nullptr);
    EXPECT_EQ(valueOf(found[0]), "4");
    EXPECT_EQ(valueOf(found[1]), "2");
    EXPECT_EQ(found[2], nullptr);
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
