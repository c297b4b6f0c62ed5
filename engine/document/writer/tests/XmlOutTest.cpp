// The direct text output: escaping exactly as escapeXml escapes, and the printed form exactly as
// TinyXML2 prints the same elements (text beside elements, empty elements, CDATA, depth offsets,
// taking back what was written).

#include <string>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/XmlAttributes.h"
#include "engine/document/writer/XmlOut.h"

using namespace lorimo::tinyldom2::xml;

TEST(XmlOut, EscapingIsEscapeXmlInBothModes)
{
    const char* const texts[] = {
        "",
        "plain words",
        "a\"b&c\nd<e>'f\rg\th",
        "\x01\x02\x1F control characters",
        "del \x7F and after",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "broken \xC3 utf-8 \xFF\xFE",
        "restricted \xC2\x80 and \xC2\x85 next",
        "surrogate \xED\xA0\x80 overlong \xC0\xAF",
        "#x;&amp;",
    };
    for (const char* text : texts) {
        for (bool attributeMode : {true, false}) {
            std::string out = "prefix";
            appendEscaped(out, text, attributeMode);
            EXPECT_EQ(out, "prefix" + escapeXml(text, attributeMode ? EscapeMode::Attribute : EscapeMode::Text))
                << text << (attributeMode ? " (attribute)" : " (text)");
        }
    }
}

TEST(XmlOut, PrintsAsTinyXml2PrintsTheSameTree)
{
    // Built once through XmlOut and once as a TinyXML2 tree printed by its printer.
    auto build = [](XmlOut& out) {
        out.open("root");
        out.attribute("a", "1");
        out.open("empty");
        out.close();
        out.open("parent");
        out.open("child");
        out.escapedAttribute("name", "x & \"y\"");
        out.close();
        out.open("width");
        out.text("12.5");
        out.close();
        out.open("span");
        out.attribute("size", "3");
        out.cdata("a]]");
        out.cdata(">b");
        out.close();
        out.open("span");
        out.close();
        out.close();
        out.open("last");
        out.doubleAttribute("v", 0.1);
        out.intAttribute("i", -7);
        out.close();
        out.close();
    };
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    auto* root = document.NewElement("root");
    document.InsertEndChild(root);
    root->SetAttribute("a", "1");
    root->InsertEndChild(document.NewElement("empty"));
    auto* parent = document.NewElement("parent");
    root->InsertEndChild(parent);
    auto* child = document.NewElement("child");
    child->SetAttribute("name", "x &amp; &quot;y&quot;");
    parent->InsertEndChild(child);
    auto* width = document.NewElement("width");
    width->InsertEndChild(document.NewText("12.5"));
    parent->InsertEndChild(width);
    auto* span = document.NewElement("span");
    span->SetAttribute("size", "3");
    for (const char* piece : {"a]]", ">b"}) {
        auto* section = document.NewText(piece);
        section->SetCData(true);
        span->InsertEndChild(section);
    }
    parent->InsertEndChild(span);
    parent->InsertEndChild(document.NewElement("span"));
    auto* last = document.NewElement("last");
    last->SetAttribute("v", "0.10000000000000001");
    last->SetAttribute("i", "-7");
    root->InsertEndChild(last);

    for (bool compact : {false, true}) {
        std::string text;
        XmlOut out(text, compact);
        build(out);
        EXPECT_EQ(out.depth(), 0);
        tinyxml2::XMLPrinter printer(nullptr, compact, 0);
        document.Print(&printer);
        EXPECT_EQ(text, printer.CStr()) << (compact ? "compact" : "indented");
    }
}

TEST(XmlOut, RewindTakesBackWhatWasWrittenSinceTheMark)
{
    for (bool compact : {false, true}) {
        std::string expected;
        {
            XmlOut out(expected, compact);
            out.open("a");
            out.open("b");
            out.close();
            out.close();
        }
        std::string text;
        XmlOut out(text, compact);
        out.open("a");
        XmlOut::Mark mark = out.mark();  // "a" just opened, not yet sealed
        out.open("dropped");
        out.attribute("x", "1");
        out.open("deeper");
        out.text("t");
        out.close();
        out.close();
        out.rewind(mark);
        out.open("b");
        out.close();
        out.closeTo(0);
        EXPECT_EQ(text, expected);
    }
}

TEST(XmlOut, DepthCountsTheOffsetButIndentationDoesNot)
{
    std::string text;
    XmlOut out(text, false, 3);
    EXPECT_EQ(out.depth(), 3);
    out.open("a");
    out.open("b");
    EXPECT_EQ(out.depth(), 5);
    out.closeTo(3);
    EXPECT_EQ(text, "<a>\n    <b/>\n</a>\n");
}
