// One table of documents and the outcome of reading them: the message of the first error (or
// success) and whether unknown data was met. It covers the messages of the reading entry, the
// record and field collection, enumerations, sums, optional values, arrays, primitive tags and
// kept unknown fields, and the rules that decide which error comes first.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document/reader/tests/ReaderTestUtil.h"

namespace lorimo::tinyldom2::xml {
namespace {

using namespace test;

struct Case {
    const char* name;
    std::string text;
    std::string message;   // empty: the reading succeeds
    bool unknown = false;  // metUnknownData
};

// A <backgroundImage> layer inside the root's background, around `fields`.
std::string layer(const std::string& fields) {
    return doc(field("background",
                     "<background>" + field("layers", "<array>" + fields + "</array>") + "</background>"));
}

// The root's pathStartPointToken extension field holding `value` (generic form).
std::string startToken(const std::string& value) {
    return doc(xFields(xField("pathStartPointToken", value)));
}

const std::string kRatio = field("aspectRatio", "<aspectRatio value=\"4:3\"/>");
const std::string kBadRatio = field("aspectRatio", "<ratio value=\"4:3\"/>");

std::vector<Case> cases() {
    return {
        // Reading entry.
        {"EmptyText", "", "XML_ERROR_EMPTY_DOCUMENT"},
        {"BlanksOnly", "  \n\t ", "XML_ERROR_EMPTY_DOCUMENT"},
        {"DeclarationAndCommentOnly", "<?xml version=\"1.0\"?><!-- nothing -->", "Root XML element is null"},
        {"WrongRoot", "<presentation/>", "invalid record type: presentation - expected: lorimo"},
        {"GenericRoot", "<xRecord type=\"lorimo\"/>", "invalid record type: xRecord - expected: lorimo"},
        {"EmptyRoot", "<lorimo/>", ""},
        // A string is read up to its first NUL.
        {"NulAfterRoot", std::string("<lorimo/>\0<broken", 17), ""},
        {"NulInsideRoot", std::string("<lorimo>\0</lorimo>", 18),
         "XML_ERROR_MISMATCHED_ELEMENT (str1=XMLElement name=lorimo)"},
        {"NulFirst", std::string("\0<lorimo/>", 10), "XML_ERROR_EMPTY_DOCUMENT"},
        {"RootWithText", "<lorimo>some text<!-- c --></lorimo>", ""},

        // Records and field collection.
        {"TwoFields", doc(kRatio + field("background", "<background/>")), ""},
        {"FieldTwice", doc(field("background", "<background/>") + field("background", "<background/>")),
         "field already defined: background"},
        {"ExtensionAsPlainChild", doc(field("topicType", "<topicType value=\"Frame\"/>")),
         "xField required instead of field: topicType"},
        {"ExtensionInXFields",
         doc(xFields(xField("topicType", "<xEnum type=\"TopicType\" value=\"Frame\"/>"))), ""},
        {"CoreFieldInXFields",
         doc(xFields(xField("aspectRatio", "<xEnum type=\"AspectRatio\" value=\"4:3\"/>"))),
         "field should not appear as xField: aspectRatio"},
        // The plain child takes the slot first, and the taken slot is checked before the flag,
        // wherever the block stands.
        {"SlotBeforeExtensionFlag",
         doc(xFields(xField("aspectRatio", "<xEnum type=\"AspectRatio\" value=\"4:3\"/>")) + kRatio),
         "xField already defined: aspectRatio"},
        {"XFieldTwice",
         doc(xFields(xField("topicType", "<xEnum type=\"TopicType\" value=\"Frame\"/>") +
                     xField("topicType", "<xEnum type=\"TopicType\" value=\"Frame\"/>"))),
         "xField already defined: topicType"},
        {"UnknownPlainField", doc(field("futureField", "<int value=\"3\"/>")), "unknown field: futureField",
         true},
        {"UnknownXFieldKept", doc(xFields(xField("futureField", "<xInt value=\"3\"/>"))), "", true},
        {"FieldWithoutChild", doc("<background/>"), "missing child element in <background>"},
        {"FieldWithTwoChildren", doc(field("background", "<background/><background/>")),
         "too many child elements in <background>"},
        {"FieldTextBesideChild", doc("<background>text<background/> more</background>"), ""},
        {"TwoEmptyXFields", doc("<xFields/><xFields/>"), "found multiple <xFields> in the same element"},
        {"NotXFieldInBlock", doc(xFields("<topicType/>")), "expected xField instead of topicType"},
        {"XFieldWithoutName", doc(xFields("<xField><xInt value=\"1\"/></xField>")),
         "missing 'name' attribute on xField"},
        {"XFieldsInGenericRecord",
         startToken("<xJust><xRecord type=\"pathStartPointToken\"><xFields/></xRecord></xJust>"),
         "expected xField instead of xFields"},
        {"RequiredInNameOrder", doc(field("templateInfo", "<templateInfo/>")),
         "missing required field: baseId"},
        {"RequiredSecond",
         doc(field("templateInfo",
                   "<templateInfo>" + field("baseId", "<string value=\"b\"/>") + "</templateInfo>")),
         "missing required field: themeId"},
        // Required fields are checked before unknown fields are read.
        {"RequiredBeforeUnknownFieldContent",
         doc(field("templateInfo",
                   "<templateInfo>" + xFields(xField("zz", "<int value=\"1\"/>")) + "</templateInfo>")),
         "missing required field: baseId", true},
        {"BadUnknownFieldContent", doc(xFields(xField("zz", "<int value=\"1\"/>"))), "Invalid value type",
         true},
        // Fields are read in schema order whatever the document order.
        {"SchemaOrderWins", doc(field("zObjects", "<list/>") + kBadRatio), "invalid enum: ratio"},
        {"SchemaOrderWinsReversed", doc(kBadRatio + field("zObjects", "<list/>")), "invalid enum: ratio"},
        {"GenericRecordWrongType", startToken("<xJust><xRecord type=\"group\"/></xJust>"),
         "invalid record type: group - expected: pathStartPointToken"},
        {"GenericRecordWithoutType", startToken("<xJust><xRecord/></xJust>"), "missing xRecord type"},
        {"TypedRecordInGenericForm", startToken("<xJust><pathStartPointToken/></xJust>"),
         "invalid xRecord element: pathStartPointToken"},
        {"GenericRecordMissingRequired", startToken("<xJust><xRecord type=\"pathStartPointToken\"/></xJust>"),
         "missing required field: id"},
        {"GenericRecordFieldTwice",
         startToken("<xJust><xRecord type=\"pathStartPointToken\">" + xField("id", "<xString value=\"a\"/>") +
                    xField("id", "<xString value=\"b\"/>") + "</xRecord></xJust>"),
         "field already defined: id"},
        {"GenericRecordUnknownFieldKept",
         startToken("<xJust><xRecord type=\"pathStartPointToken\">" + xField("id", "<xString value=\"a\"/>") +
                    xField("later", "<xBool value=\"true\"/>") + "</xRecord></xJust>"),
         "", true},

        // Enumerations.
        {"EnumTyped", doc(kRatio), ""},
        {"EnumXEnumInTypedForm", doc(field("aspectRatio", "<xEnum type=\"aspectRatio\" value=\"4:3\"/>")),
         ""},
        {"EnumRaisedTypeInTypedForm",
         doc(field("aspectRatio", "<xEnum type=\"AspectRatio\" value=\"4:3\"/>")),
         "invalid xEnum type: AspectRatio - expected: aspectRatio"},
        {"EnumLoweredTypeInGenericForm",
         doc(xFields(
             xField("editorWorkflowMode", "<xEnum type=\"editorWorkflowMode\" value=\"Standard\"/>"))),
         "invalid xEnum type: editorWorkflowMode - expected: EditorWorkflowMode"},
        {"EnumTypedTagInGenericForm",
         doc(xFields(xField("editorWorkflowMode", "<editorWorkflowMode value=\"Standard\"/>"))),
         "invalid tag for xEnum: editorWorkflowMode"},
        {"EnumUnknownValueTyped", doc(field("aspectRatio", "<aspectRatio value=\"21:9\"/>")),
         "xEnum is required to hold this value: 21:9"},
        {"EnumUnknownValueKept", doc(field("aspectRatio", "<xEnum type=\"aspectRatio\" value=\"21:9\"/>")),
         "", true},
        {"EnumExtensionValueTyped",
         doc(field("zObjects", "<array><zShape>" + field("id", "<string value=\"s\"/>") +
                                   field("shapeType", "<shapeType value=\"custom\"/>") +
                                   "</zShape></array>")),
         "xEnum is required to hold this value: custom"},
        {"EnumExtensionValueInXEnum",
         doc(field("zObjects", "<array><zShape>" + field("id", "<string value=\"s\"/>") +
                                   field("shapeType", "<xEnum type=\"shapeType\" value=\"custom\"/>") +
                                   "</zShape></array>")),
         ""},
        {"EnumWithText", doc(field("aspectRatio", "<aspectRatio value=\"4:3\">wide</aspectRatio>")),
         "enum should not have any child elements"},
        {"XEnumWithComment",
         doc(field("aspectRatio", "<xEnum type=\"aspectRatio\" value=\"4:3\"><!--c--></xEnum>")),
         "enum should not have any child elements"},
        {"EnumWrongElement", doc(kBadRatio), "invalid enum: ratio"},
        {"EnumWithoutValue", doc(field("aspectRatio", "<aspectRatio/>")), "missing enum value"},
        {"XEnumWithoutType", doc(field("aspectRatio", "<xEnum value=\"4:3\"/>")), "missing type in xEnum"},

        // Sums.
        {"SumTyped", layer("<backgroundImage/>"), ""},
        {"SumTypeCheckedFirst", layer("<xConstructor name=\"backgroundImage\"/>"),
         "missing type in xConstructor"},
        {"SumNoAttributes", layer("<xConstructor/>"), "missing type in xConstructor"},
        {"SumWithoutName", layer("<xConstructor type=\"backgroundLayer\"/>"), "missing name in xConstructor"},
        {"SumRaisedType", layer("<xConstructor name=\"backgroundImage\" type=\"BackgroundLayer\"/>"),
         "invalid xConstructor type: BackgroundLayer - expected: backgroundLayer"},
        {"SumKnownInXConstructor", layer("<xConstructor name=\"backgroundImage\" type=\"backgroundLayer\"/>"),
         ""},
        {"SumUnknownTyped", layer("<backgroundVideo/>"),
         "unknown constructor requires xConstructor tag: backgroundVideo", true},
        {"SumUnknownInXConstructor",
         layer("<xConstructor name=\"backgroundVideo\" type=\"backgroundLayer\">" +
               xField("loop", "<xBool value=\"true\"/>") + "</xConstructor>"),
         "", true},
        // Kept names are written back; characters XML does not allow would come back as another name.
        {"SumUnknownNameNotXmlText",
         layer("<xConstructor name=\"backgroundImage&#x1;\" type=\"backgroundLayer\"/>"),
         "invalid characters in constructor name: backgroundImage\x01", true},
        {"UnknownXFieldNameMalformedUtf8", doc(xFields(xField("pathStartPointToken\xC2\xC2", "<xNothing/>"))),
         "invalid characters in field name: pathStartPointToken\xC2\xC2", true},
        {"UnknownGenericFieldNameWithControlCharacter",
         startToken("<xJust><xRecord type=\"pathStartPointToken\">" + xField("token&#x2;", "<xInt value=\"1\"/>") +
                    "</xRecord></xJust>"),
         "invalid characters in field name: token\x02", true},
        {"UnknownEnumTextNotXmlText",
         doc(field("aspectRatio", "<xEnum type=\"aspectRatio\" value=\"\xA9\xA9" "16:9\"/>")),
         "invalid characters in enum value: \xA9\xA9" "16:9", true},
        {"SumGenericFormNeedsXConstructor", doc(xFields(xField("branding", "<noBrandKit/>"))),
         "xConstructor is required"},
        {"SumContentsAreGeneric",
         layer("<xConstructor name=\"backgroundImage\" type=\"backgroundLayer\">" +
               field("depth", "<double value=\"2\"/>") + "</xConstructor>"),
         "expected xField instead of depth"},

        // Optional values.
        {"MaybeNothing", doc(field("backgroundSound", "<nothing/>")), ""},
        {"MaybeValue", doc(field("backgroundSound", "<sound/>")), ""},
        {"MaybeTwoJustChildren",
         startToken("<xJust><xRecord type=\"pathStartPointToken\"/><xNothing/></xJust>"),
         "too many child elements in <xJust>"},
        {"MaybeEmptyJust", startToken("<xJust/>"), "missing child element in <xJust>"},
        {"MaybeJustTypo", startToken("<just/>"), "invalid xMaybe value"},
        {"MaybeTypedNothingInGenericForm", startToken("<nothing/>"), "invalid xMaybe value"},
        {"MaybeXNothing", startToken("<xNothing><ignored/></xNothing>"), ""},

        // Arrays.
        {"ArrayEmpty", doc(field("zObjects", "<array/>")), ""},
        {"ArrayWrongElement", doc(field("zObjects", "<list/>")), "invalid array"},
        {"ArrayTypedInGenericForm",
         doc(xFields(xField("editorPath", "<xConstructor name=\"editorPathV1\" type=\"editorPath\">" +
                                              xField("steps", "<array/>") + "</xConstructor>"))),
         "invalid xArray"},

        // Primitive tags and parser messages.
        {"PrimitiveWrongTag",
         doc(field("background", "<background>" +
                                     field("styleClasses", "<array><string value=\"a\"/></array>") +
                                     "</background>")),
         "Invalid tag for primitive value: string, expected: token"},
        {"PrimitiveTypedTagInGenericForm",
         layer("<backgroundImage>" +
               xFields(xField("styleClasses", "<xArray><token value=\"a\"/></xArray>")) +
               "</backgroundImage>"),
         "Invalid tag for primitive value: token, expected: xToken"},
        {"PrimitiveParserMessage",
         layer("<backgroundImage>" + field("depth", "<double value=\"deep\"/>") + "</backgroundImage>"),
         "Invalid double value"},
        {"TransformTag",
         layer("<backgroundImage>" +
               field("localToWorld", "<transform x=\"0\" y=\"0\" rotation=\"0\" scale=\"1\"/>") +
               "</backgroundImage>"),
         "Invalid tag for primitive value: transform, expected: transform2D"},

        // Kept unknown fields: generic reading errors end the whole reading.
        {"XFieldTypedValue", doc(xFields(xField("zz", "<int value=\"1\"/>"))), "Invalid value type", true},
        {"XFieldNoChild", doc(xFields("<xField name=\"zz\"/>")), "element should have a single child", true},
        {"XFieldDeepFailure",
         doc(xFields(xField("zz", "<xArray><xJust><xRecord type=\"t\">" + xField("a", "<xEnum type=\"t\"/>") +
                                      "</xRecord></xJust></xArray>"))),
         "invalid xEnum", true},
    };
}

TEST(ReaderMessagesTest, EachDocumentGivesItsOutcome) {
    // Seeds for the fuzz target: every document of the table, when a corpus folder is given.
    const char* corpus = std::getenv("LORIMO_READER_CORPUS");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ReadResult result = test::read(c.text);
        EXPECT_EQ(result.message(), c.message);
        EXPECT_EQ(result.failed(), !c.message.empty());
        EXPECT_EQ(result.metUnknownData(), c.unknown);
        if (corpus) std::ofstream(std::string(corpus) + "/" + c.name + ".xml", std::ios::binary) << c.text;
    }
}

TEST(ReaderMessagesTest, ParserErrorNamesTheErrorAndItsDetail) {
    ReadResult result = test::read("<lorimo><background></lorimo>");
    ASSERT_TRUE(result.failed());
    EXPECT_EQ(result.message().rfind("XML_ERROR_", 0), 0u) << result.message();
    EXPECT_NE(result.message().find(" (str1="), std::string::npos) << result.message();
    EXPECT_EQ(result.message().back(), ')');
    EXPECT_FALSE(result.metUnknownData());
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
