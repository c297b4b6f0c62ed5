// Template and template-property documents: their stored form, text and file functions.

#include "engine/storage/files/TemplateDocuments.h"

#include <cstring>

#include "engine/storage/files/DocumentFiles.h"
#include "engine/storage/files/tests/FilesTestSupport.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::nimbo::internal::testing {
namespace {

using namespace storage;

JTemplateDumpDocument SampleDump() {
    const Template t = PopSidewaysTemplate();
    JTemplateDumpDocument dump;
    dump.defaultPalette = {RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9), RGBColor(10, 11, 12)};
    dump.templateProps = t.props;
    dump.spaceLayerProps = {t.space.layers[0].props};
    SpaceObjectProps object;
    object.name = "star";
    object.tint = Tint{PaletteColorType::Accent, 0.5f, 0.25f, 0.75f, -0.5f};
    dump.spaceObjectProps = {object};
    dump.spaceProps.viewModeFadeDuration = 0.5f;
    return dump;
}

Json::Value WrittenDump(int32_t version) {
    JTemplateDumpDocumentHolder holder;
    *holder.CreateRoot() = SampleDump();
    holder.version = version;
    Json::Value json;
    EXPECT_EQ(WriteTemplatePropsDocumentToJson(holder, json), 0);
    return json;
}

TEST(TemplateDocuments, BothKindsRoundTripAsOneEntry) {
    JTemplateDocumentHolder templ;
    templ.CreateRoot()->templ = PopSidewaysTemplate();
    templ.version = 9;
    std::string compact;
    std::string styled;
    ASSERT_EQ(WriteTemplateDocumentToString(templ, compact, true), 0);
    ASSERT_EQ(WriteTemplateDocumentToString(templ, styled, false), 0);
    EXPECT_EQ(compact.find('\n'), compact.size() - 1);
    EXPECT_NE(styled.find("\n   \"doctype\" : \"JTemplateDocument\",\n"), std::string::npos) << styled;
    EXPECT_EQ(ParseJson(compact), ParseJson(styled));
    EXPECT_EQ(ParseJson(compact)["objects"].size(), 1u);

    JTemplateDocumentHolder read;
    ASSERT_EQ(ReadTemplateDocumentFromString(styled, read, true), 0);
    std::string again;
    ASSERT_EQ(WriteTemplateDocumentToString(read, again, true), 0);
    EXPECT_EQ(again, compact);

    const Json::Value dump = WrittenDump(9);
    EXPECT_EQ(dump["objects"].size(), 1u);
    JTemplateDumpDocumentHolder dumpRead;
    ASSERT_EQ(ReadTemplatePropsDocumentFromJson(dump, dumpRead, true), 0);
    Json::Value dumpAgain;
    ASSERT_EQ(WriteTemplatePropsDocumentToJson(dumpRead, dumpAgain), 0);
    EXPECT_EQ(dumpAgain, dump);
    EXPECT_EQ(dumpRead.GetRoot()->spaceObjectProps, SampleDump().spaceObjectProps);
}

TEST(TemplateDocuments, OlderVersionsReadAsTheyAreOrUpgraded) {
    // Written for version 3: the tints have no saturation or hue, and it reads back at 3.
    const Json::Value v3 = WrittenDump(3);
    EXPECT_FALSE(v3["objects"][0]["fields"]["spaceObjectProps"][0]["tint"].isMember("hue"));
    JTemplateDumpDocumentHolder kept;
    ASSERT_EQ(ReadTemplatePropsDocumentFromJson(v3, kept, false), 0);
    EXPECT_EQ(kept.version, 3);
    JTemplateDumpDocumentHolder upgraded;
    ASSERT_EQ(ReadTemplatePropsDocumentFromJson(v3, upgraded, true), 0);
    EXPECT_EQ(upgraded.version, 9);
    EXPECT_EQ(upgraded.GetRoot()->templateProps.layoutProps.smallCornerRadius, 12);

    JTemplateDocumentHolder templ;
    templ.CreateRoot()->templ = PopSidewaysTemplate();
    templ.version = 1;
    Json::Value v1;
    ASSERT_EQ(WriteTemplateDocumentToJson(templ, v1), 0);
    JTemplateDocumentHolder read;
    ASSERT_EQ(ReadTemplateDocumentFromJson(v1, read, false), 0);
    EXPECT_EQ(read.version, 1);

    // A version-0 document reads but cannot be upgraded.
    Json::Value v0 = v1;
    v0["version"] = 0;
    v0["objects"][0]["fields"] = Json::Value(Json::objectValue);
    LogCapture log;
    EXPECT_EQ(ReadTemplateDocumentFromJson(v0, read, true), 22);
}

TEST(TemplateDocuments, ReadFailuresGiveFourteenWithTheSerialDetail) {
    struct Case {
        const char* name;
        bool props;
        void (*edit)(Json::Value&);
        const char* detail;
    };
    const Case cases[] = {
        {"template doctype as props", true, [](Json::Value& d) { d["doctype"] = "JTemplateDocument"; },
         "serial::Document(JTemplateDumpDocument): UnexpectedDocType: JTemplateDocument: expected JTemplateDumpDocument"},
        {"version 10", false, [](Json::Value& d) { d["version"] = 10; },
         "serial::Document(JTemplateDocument): UnexpectedDocVersion: 10"},
        {"no spaceProps", true, [](Json::Value& d) { d["objects"][0]["fields"].removeMember("spaceProps"); },
         "MissingObjectField: {ref_0:JTemplateDumpDocument}.spaceProps"},
        {"extra field", true, [](Json::Value& d) { d["objects"][0]["fields"]["more"] = 1; },
         "UnexpectedObjectField: {ref_0:JTemplateDumpDocument}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int32_t code;
        if (c.props) {
            Json::Value doc = WrittenDump(9);
            c.edit(doc);
            JTemplateDumpDocumentHolder out;
            code = ReadTemplatePropsDocumentFromJson(doc, out, true);
            EXPECT_TRUE(log.Contains("ReadTemplatePropsDocumentFromJson: deserialization has failed with error: "));
        } else {
            JTemplateDocumentHolder holder;
            holder.CreateRoot()->templ = PopSidewaysTemplate();
            holder.version = 9;
            Json::Value doc;
            ASSERT_EQ(WriteTemplateDocumentToJson(holder, doc), 0);
            c.edit(doc);
            JTemplateDocumentHolder out;
            code = ReadTemplateDocumentFromJson(doc, out, true);
            EXPECT_TRUE(log.Contains("ReadTemplateDocumentFromJson: deserialization has failed with error: "));
        }
        EXPECT_EQ(code, 14);
        EXPECT_TRUE(log.Contains(c.detail)) << ::testing::PrintToString(log.All());
    }

    // Empty layer and object lists read; a layer with a static animation reads.
    Json::Value lists = WrittenDump(9);
    lists["objects"][0]["fields"]["spaceObjectProps"] = Json::Value(Json::arrayValue);
    lists["objects"][0]["fields"]["spaceLayerProps"][0]["animation"] =
        ParseJson(R"({"type": "StaticSpaceLayerAnimation", "value": {}})");
    JTemplateDumpDocumentHolder out;
    EXPECT_EQ(ReadTemplatePropsDocumentFromJson(lists, out, false), 0);

    // A document without root cannot be written.
    JTemplateDumpDocumentHolder empty;
    Json::Value json;
    LogCapture log;
    EXPECT_EQ(WriteTemplatePropsDocumentToJson(empty, json), 14);
    EXPECT_TRUE(log.Contains("WriteTemplatePropsDocumentToJson: serialization has failed with error: MissingRootObject"));
}

TEST(TemplateDocuments, ParseJsonIsStrict) {
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {{"{}", 0}, {"[]", 0}, {"42", 14}, {"\"text\"", 14}, {"/* c */ {}", 14},
                 {"{\"a\": }", 14}, {"{\"a\": 1} trailing", 0}, {"{\"a\": 1,}", 14}, {"[1, 2,]", 14},
                 {"\xEF\xBB\xBF{}", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        Json::Value out;
        EXPECT_EQ(internal::ParseJson(c.text, std::strlen(c.text), out), c.code);
        if (c.code != 0) {
            EXPECT_TRUE(log.Contains("ERROR JSON error:\n"));
        }
    }
    // Nesting is bounded instead of exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    LogCapture log;
    Json::Value out;
    EXPECT_EQ(internal::ParseJson(deep.data(), deep.size(), out), 14);
}

TEST(TemplateDocuments, FilesWriteAndReadBack) {
    test::TempDir dir;
    const Path path(PathLocation::NONE, dir / "props.json");
    JTemplateDumpDocumentHolder holder;
    *holder.CreateRoot() = SampleDump();
    holder.version = 9;
    ASSERT_EQ(WriteTemplatePropsDocumentToFile(holder, path, false), 0);
    JTemplateDumpDocumentHolder read;
    ASSERT_EQ(ReadTemplatePropsDocumentFromFile(path, read, true), 0);
    EXPECT_EQ(read.GetRoot()->spaceObjectProps, SampleDump().spaceObjectProps);

    test::TempDir::Write(dir / "bad.json", "{\"doctype\": ");
    LogCapture log;
    JTemplateDocumentHolder templ;
    EXPECT_EQ(ReadTemplateDocumentFromFile(Path(PathLocation::NONE, dir / "bad.json"), templ, true), 14);
    EXPECT_EQ(ReadTemplateDocumentFromFile(Path(PathLocation::NONE, dir / "none.json"), templ, true), 23);
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
