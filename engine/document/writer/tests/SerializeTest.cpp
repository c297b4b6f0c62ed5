// The entry points: the root element and its schema attributes, the printed form, identical
// texts for identical models and for both outputs, and writes that fail instead of producing a
// document that the reader would refuse.

#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/testing/ModelFiller.h"
#include "engine/document/writer/tests/WriterTestUtil.h"

using namespace lorimo::tinyldom2;
using namespace lorimo::tinyldom2::xml;

namespace {

const char* const kEmptyDocument =
    "<lorimo version=\"2\" xmlns=\"http://lorimo.com/schema/lorimo/2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://lorimo.com/schema/lorimo/2\"/>\n";

Lorimo smallDocument()
{
    Lorimo root;
    root.setAspectRatio(AspectRatio("4:3"));
    auto image = std::make_unique<ZImage>();
    image->setId("i1");
    image->setOnlineAssetId(String("a7"));
    image->setWidth(120);
    image->setLocked(true);
    root.mutableZObjects().push_back(std::move(image));
    root.setBranding(std::make_unique<NoBrandKit>());
    return root;
}

std::unique_ptr<XValue> nestedMaybe(int depth)
{
    std::unique_ptr<XValue> value = std::make_unique<XPrimitive<Int>>(1);
    for (int i = 0; i < depth; ++i)
        value = std::make_unique<XMaybeValue>(std::move(value));
    return value;
}

}  // namespace

TEST(Serialize, EmptyRootHasOnlyTheSchemaAttributesInOrder)
{
    std::string text = "old";
    WriteResult result = Serialize(Lorimo(), text);
    ASSERT_FALSE(result.failed()) << result.message();
    EXPECT_EQ(text, kEmptyDocument);
}

TEST(Serialize, IndentedTextWithoutDeclaration)
{
    std::string text;
    ASSERT_TRUE(Serialize(smallDocument(), text));
    const char* expected =
        "<lorimo version=\"2\" xmlns=\"http://lorimo.com/schema/lorimo/2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://lorimo.com/schema/lorimo/2\">\n"
        "    <aspectRatio>\n"
        "        <aspectRatio value=\"4:3\"/>\n"
        "    </aspectRatio>\n"
        "    <zObjects>\n"
        "        <array>\n"
        "            <zImage>\n"
        "                <id>\n"
        "                    <string value=\"i1\"/>\n"
        "                </id>\n"
        "                <onlineAssetId>\n"
        "                    <string value=\"a7\"/>\n"
        "                </onlineAssetId>\n"
        "                <width>\n"
        "                    <double value=\"120\"/>\n"
        "                </width>\n"
        "                <xFields>\n"
        "                    <xField name=\"locked\">\n"
        "                        <xBool value=\"true\"/>\n"
        "                    </xField>\n"
        "                </xFields>\n"
        "            </zImage>\n"
        "        </array>\n"
        "    </zObjects>\n"
        "    <xFields>\n"
        "        <xField name=\"branding\">\n"
        "            <xConstructor name=\"noBrandKit\" type=\"branding\"/>\n"
        "        </xField>\n"
        "    </xFields>\n"
        "</lorimo>\n";
    EXPECT_EQ(text, expected);
}

TEST(Serialize, SameModelSameTextInStringAndStream)
{
    Lorimo root = smallDocument();
    std::string first;
    std::string second;
    ASSERT_TRUE(Serialize(root, first));
    ASSERT_TRUE(Serialize(root, second));
    EXPECT_EQ(first, second);
    std::ostringstream stream;
    ASSERT_TRUE(Serialize(root, stream));
    EXPECT_EQ(stream.str(), first);
}

TEST(Serialize, UnreadableModelsFailAndLeaveTheOutputAlone)
{
    struct Case {
        const char* what;
        void (*spoil)(Lorimo&);
        const char* message;
    } cases[] = {
        {"required field not set",
         [](Lorimo& root) { root.mutableZObjects().push_back(std::make_unique<ZGroup>()); },
         "missing required field id in zGroup"},
        {"required field of a nested record",
         [](Lorimo& root) { root.setTemplateInfo(TemplateInfo()); },
         "missing required field baseId in templateInfo"},
        {"required array not set",
         [](Lorimo& root) {
             auto object = std::make_unique<ZSmartObject>();
             object->setId("s");
             object->setDescription(std::make_unique<SmartList>());
             root.mutableZObjects().push_back(std::move(object));
         },
         "missing required field items in smartList"},
        {"array item without a constructor",
         [](Lorimo& root) { root.mutableZObjects().push_back(nullptr); },
         "no constructor in a value of ZObject (field zObjects)"},
        {"sum field without a constructor",
         [](Lorimo& root) { root.setBranding(nullptr); },
         "no constructor in a value of Branding (field branding)"},
        {"present maybe without a constructor",
         [](Lorimo& root) { root.setNavoLogo(Maybe<UniquePtr<NavoLogo>>(UniquePtr<NavoLogo>())); },
         "no constructor in a value of NavoLogo (field navoLogo)"},
        {"point at plus infinity",
         [](Lorimo& root) {
             auto marker = std::make_unique<ZMarker>();
             marker->setId("m");
             marker->setPoints({Point{0, std::numeric_limits<double>::infinity()}});
             root.mutableZObjects().push_back(std::move(marker));
         },
         "a point has a coordinate of plus infinity (field points)"},
        {"kept point at plus infinity",
         [](Lorimo& root) {
             std::vector<ExtraField> fields;
             fields.push_back({"p", std::make_unique<XPrimitive<Point>>(Point{std::numeric_limits<double>::infinity(), 0})});
             root.setExtraFields(std::move(fields));
         },
         "a kept point has a coordinate of plus infinity"},
        {"kept field without a value",
         [](Lorimo& root) {
             std::vector<ExtraField> fields;
             fields.push_back({"empty", nullptr});
             root.setExtraFields(std::move(fields));
         },
         "kept field empty has no value"},
        {"kept value nested too deeply",
         [](Lorimo& root) {
             std::vector<ExtraField> fields;
             fields.push_back({"deep", nestedMaybe(200)});
             root.setExtraFields(std::move(fields));
         },
         "a kept value is nested too deeply to be read back"},
    };
    for (const Case& c : cases) {
        Lorimo root = smallDocument();
        c.spoil(root);
        std::string text = "unchanged";
        WriteResult result = Serialize(root, text);
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
        EXPECT_EQ(text, "unchanged") << c.what;
        std::ostringstream stream;
        EXPECT_TRUE(Serialize(root, stream).failed()) << c.what;
        EXPECT_EQ(stream.str(), "") << c.what;
    }
}

TEST(Serialize, KeptNamesThatWouldReadBackAsKnownOnesAreRefused)
{
    auto keep = [](FieldContainer& record, std::string name) {
        std::vector<ExtraField> fields;
        fields.push_back({"other", std::make_unique<XPrimitive<Int>>(1)});
        fields.push_back({std::move(name), std::make_unique<XPrimitive<Int>>(2)});
        record.setExtraFields(std::move(fields));
    };
    const std::string withNul("background\0more", 15);
    struct Case {
        const char* what;
        std::function<void(Lorimo&)> spoil;
        std::string message;  // empty: written
    } cases[] = {
        {"kept field named like a core field of a typed record", [&](Lorimo& root) { keep(root, "aspectRatio"); },
         "kept field aspectRatio has the name of a known field"},
        {"kept field named like an unset extension field", [&](Lorimo& root) { keep(root, "grouping"); },
         "kept field grouping has the name of a known field"},
        {"kept field of a constructor record", [&](Lorimo& root) { keep(*root.mutableZObjects()[0], "width"); },
         "kept field width has the name of a known field"},
        {"kept field of a record in the generic form",
         [&](Lorimo& root) {
             auto kit = std::make_unique<BrandKit>();
             kit->setBrandId("b");
             kit->setHash("h");
             kit->setOwnerId("o");
             keep(*kit, "hash");
             root.setBranding(std::move(kit));
         },
         "kept field hash has the name of a known field"},
        {"a name that reads back as a known one once the character XML forbids is dropped",
         [&](Lorimo& root) { keep(root, "aspect\x01Ratio"); }, "kept field aspect\x01Ratio has the name of a known field"},
        {"a name cut at its NUL", [&](Lorimo& root) { keep(root, withNul); },
         "kept field " + withNul + " has the name of a known field"},
        {"unknown constructor named like a known one",
         [](Lorimo& root) { root.mutableZObjects().push_back(std::make_unique<UnknownZObject>("zImage")); },
         "unknown constructor zImage of zObject has the name of a known constructor"},
        {"unknown constructor of a sum met in the generic form",
         [](Lorimo& root) { root.setBranding(std::make_unique<UnknownBranding>("noBrandKit")); },
         "unknown constructor noBrandKit of branding has the name of a known constructor"},
        {"unknown enumeration text that reads back as a known value",
         [](Lorimo& root) {
             AspectRatio ratio;
             ratio.index = static_cast<int32_t>(AspectRatio::entries().size());
             ratio.rawText = "16:9\x01";
             root.setAspectRatio(ratio);
         },
         "unknown value 16:9\x01 of enumeration AspectRatio has the text of a known value"},
        {"unknown constructor whose name only resembles a known one",
         [](Lorimo& root) {
             auto unknown = std::make_unique<UnknownZObject>("zImage2");
             unknown->setId("u");
             root.mutableZObjects().push_back(std::move(unknown));
         },
         ""},
        {"two kept fields of the same name (the reader keeps both)",
         [&](Lorimo& root) { keep(root, "other"); }, ""},
    };
    for (const Case& c : cases) {
        Lorimo root = smallDocument();
        c.spoil(root);
        std::string text = "unchanged";
        WriteResult result = Serialize(root, text);
        if (c.message.empty()) {
            ASSERT_FALSE(result.failed()) << c.what << ": " << result.message();
            Lorimo back;
            ReadResult read = Deserialize(text, back);
            EXPECT_FALSE(read.failed()) << c.what << ": " << read.message();
            std::string again;
            EXPECT_TRUE(Serialize(back, again)) << c.what;
            EXPECT_EQ(again, text) << c.what;
            continue;
        }
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
        EXPECT_EQ(text, "unchanged") << c.what;
    }
}

TEST(Serialize, ModerateNestingOfKeptValuesIsWritten)
{
    Lorimo root;
    std::vector<ExtraField> fields;
    fields.push_back({"deep", nestedMaybe(60)});
    root.setExtraFields(std::move(fields));
    std::string text;
    WriteResult result = Serialize(root, text);
    EXPECT_FALSE(result.failed()) << result.message();
}

TEST(Serialize, TextIsWhatTinyXml2PrintsForTheSameTree)
{
    // Random models over the whole schema: parsing the text and printing it again gives it back,
    // and the tree form of the entry point prints to the same text.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        lorimo::tinyldom2::testing::ModelFiller filler(seed);
        Lorimo root;
        filler.fill(root);
        std::string text;
        ASSERT_TRUE(Serialize(root, text)) << "seed " << seed;
        tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
        ASSERT_EQ(parsed.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << "seed " << seed;
        EXPECT_EQ(printDocument(parsed), text) << "seed " << seed;
        tinyxml2::XMLDocument tree(false, tinyxml2::PRESERVE_WHITESPACE);
        ASSERT_TRUE(writeDocument(root, tree)) << "seed " << seed;
        EXPECT_EQ(printDocument(tree), text) << "seed " << seed;
    }
}

TEST(Serialize, StyleBlockIntoATreeElement)
{
    StyleBlock block;
    block.setAlpha(0.5);
    block.setOpacity(0.25);
    block.setFontClass(String("a \"b\""));
    std::string expected;
    XmlOut out(expected, true);
    ASSERT_TRUE(writeStyleBlock(block, out));

    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* holder = document.NewElement("holder");
    document.InsertEndChild(holder);
    holder->InsertEndChild(document.NewElement("before"));
    ASSERT_TRUE(writeStyleBlock(block, holder));
    tinyxml2::XMLPrinter printer(nullptr, true, 0);
    document.Print(&printer);
    EXPECT_EQ(std::string(printer.CStr()), "<holder><before/>" + expected + "</holder>");
}

TEST(Serialize, AStreamThatRefusesTheTextIsAFailure)
{
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    EXPECT_TRUE(Serialize(smallDocument(), stream).failed());
}
