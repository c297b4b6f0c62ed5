// Escaping for the writer, the attribute setters, and the name helpers shared with it.

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/Model.h"
#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/reader/XmlNames.h"

namespace lorimo::tinyldom2::xml {
namespace {

struct EscapeCase {
    std::string input;
    std::string attribute;
    std::string text;
};

TEST(XmlAttributesTest, EscapeTable) {
    const std::vector<EscapeCase> cases = {
        {"a<b&c", "a&lt;b&amp;c", "a&lt;b&amp;c"},
        {"x>y", "x&gt;y", "x&gt;y"},
        {"say \"hi\"", "say &quot;hi&quot;", "say \"hi\""},
        {"it's", "it&apos;s", "it's"},
        {"a\nb\rc", "a&#xA;b&#xD;c", "a\nb\rc"},
        {"tab\there", "tab\there", "tab\there"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"a\x01"
         "b",
         "ab", "ab"},  // C0 control dropped
        {"a\xFF"
         "b",
         "ab", "ab"},                                                  // not UTF-8
        {"\x7F", "&#x7F;", "&#x7F;"},                                  // restricted
        {"\xC2\x90", "&#x90;", "&#x90;"},                              // U+0090
        {"\xC2\x85\xC2\xA0", "\xC2\x85\xC2\xA0", "\xC2\x85\xC2\xA0"},  // U+0085 and U+00A0 pass
        {"a\xEF\xBF\xBE"
         "b",
         "ab", "ab"},  // U+FFFE dropped
        {"\xC3"
         "A",
         "", ""},                      // bad continuation takes the "A" with it
        {"ok\xE2", "ok", "ok"},        // truncated three-byte form at the end
        {"\xC0\xAF", "", ""},          // overlong
        {"\xED\xA0\x80", "", ""},      // surrogate
        {"\xF4\x90\x80\x80", "", ""},  // above U+10FFFF
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(escapeXml(c.input.c_str(), EscapeMode::Attribute), c.attribute);
        EXPECT_EQ(escapeXml(c.input.c_str(), EscapeMode::Text), c.text);
        // The check for kept names agrees with the filter on every input of the table.
        EXPECT_EQ(isXmlText(c.input.c_str()), filterXmlChars(c.input) == c.input) << c.input;
    }
}

TEST(XmlAttributesTest, Utf8DecodingAndEncoding) {
    std::string text =
        "\xC3"
        "A";
    const char* p = text.data();
    EXPECT_EQ(decodeUtf8(p, text.data() + text.size()), -1);
    EXPECT_EQ(p, text.data() + 2);  // the bytes of the sequence stay consumed

    std::string lone = "\x80x";
    p = lone.data();
    EXPECT_EQ(decodeUtf8(p, lone.data() + lone.size()), -1);
    EXPECT_EQ(p, lone.data() + 1);
    EXPECT_EQ(decodeUtf8(p, lone.data() + lone.size()), 'x');
    EXPECT_EQ(decodeUtf8(p, lone.data() + lone.size()), -1);  // at the end

    std::string out;
    EXPECT_TRUE(encodeUtf8(0x1F600, out));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    EXPECT_FALSE(encodeUtf8(0x200000, out));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

TEST(XmlAttributesTest, SettersWriteTextThatReadsBack) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    std::string restore = saved ? saved : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma-decimal locale must not reach the text

    tinyxml2::XMLDocument writer(false);
    tinyxml2::XMLElement* e = writer.NewElement("e");
    writer.InsertEndChild(e);
    setDoubleAttribute(e, "d", 0.1);
    setIntAttribute(e, "i", -5);
    setStringAttribute(e, "s", "a<\"b\"\n&");
    setStringAttribute(e, "s", "x & y");  // replaces the value in place
    EXPECT_STREQ(e->Attribute("d"), "0.10000000000000001");
    EXPECT_STREQ(e->Attribute("i"), "-5");
    EXPECT_STREQ(e->Attribute("s"), "x &amp; y");
    EXPECT_STREQ(e->FirstAttribute()->Name(), "d");

    setStringAttribute(e, "t", "l1\nl2 \"q\" <&>");
    tinyxml2::XMLPrinter printer;
    writer.Print(&printer);
    std::setlocale(LC_ALL, restore.c_str());

    tinyxml2::XMLDocument reader(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(reader.Parse(printer.CStr()), tinyxml2::XML_SUCCESS) << printer.CStr();
    EXPECT_STREQ(reader.RootElement()->Attribute("t"), "l1\nl2 \"q\" <&>");
    EXPECT_STREQ(reader.RootElement()->Attribute("s"), "x & y");
}

TEST(XmlNamesTest, NamesFromSchemaNames) {
    EXPECT_EQ(lowerFirstLetter("Alignment"), "alignment");
    EXPECT_EQ(lowerFirstLetter("lorimo"), "lorimo");
    EXPECT_EQ(lowerFirstLetter(""), "");
    EXPECT_EQ(upperFirstLetter("fontStyle"), "FontStyle");
    EXPECT_EQ(lowerFirstLetter("\xC3\x89t"), "\xC3\x89t");  // only ASCII letters change
    EXPECT_EQ(elementName<StyleBlock>(), "styleBlock");
    EXPECT_EQ(elementName<Lorimo>(), "lorimo");
    EXPECT_EQ(elementName<AspectRatio>(), "aspectRatio");
    EXPECT_EQ(genericTypeName<AspectRatio>(), "AspectRatio");
    EXPECT_EQ(elementName<BackgroundLayer>(), "backgroundLayer");
    EXPECT_STREQ(primitiveTagName<Transform>(), "transform2D");
    EXPECT_STREQ(genericPrimitiveTagName<Transform>(), "xTransform2D");
    EXPECT_STREQ(primitiveTagName<Token>(), "token");
    EXPECT_STREQ(genericPrimitiveTagName<SimpleSelector>(), "xSimpleSelector");
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
