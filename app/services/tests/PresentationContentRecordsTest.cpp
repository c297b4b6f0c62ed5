// The presentation-content records over the strict record reader.

#include <gtest/gtest.h>

#include <functional>

#include "app/services/PresentationContentRecords.h"
#include "foundation/Config.h"

namespace lorimo::services {
namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

Json::Value ValidMeta() {
    return Parse(R"({
        "oid": "abc", "storage_name": "s", "title": "T", "description": "D", "public": false,
        "created_at": "2020-01-02T03:04:05", "modified_at": "2020-01-02T03:04:06",
        "showcase_prohibited": true, "copyright": 1, "copyright_as_str": "reusable",
        "schema_version": "2", "schema_version_name": "vemba", "is_new": false,
        "absolute_landing_url": "https://lorimo.com/p/abc", "absolute_mobile_landing_url": "https://m.lorimo.com/abc",
        "tags": [{"text": "a", "ever_used_as_public": true}],
        "unknown_key": {"anything": [1, 2]}
    })");
}

TEST(Meta, ReadsAValidRecordWithItsRenamedKeys) {
    Json::Value json = ValidMeta();
    json["_storage_id"] = 42;
    json["storage_id"] = "not read";
    json["transcript_url"] = "text with spaces";
    json["owner"] = Parse(R"({"id": 5, "username": "u", "profile_url": "https://lorimo.com/u"})");
    json["user_permissions"] = Parse(R"({"can_edit": false, "can_view": null, "lorimo_oid": "abc", "user_id": 5})");
    DecodingError error;
    const std::optional<Meta> meta = DecodeRecord<Meta>(json, &error);
    ASSERT_TRUE(meta) << CodingPathText(error.codingPath) << ": " << error.debugDescription;
    EXPECT_EQ(meta->metaDescription, "D");
    EXPECT_EQ(meta->schemaVersion, SchemaVersion::vemba);
    EXPECT_EQ(meta->storageID, 42);
    EXPECT_EQ(meta->transcriptURL, "text with spaces");
    EXPECT_FALSE(meta->privacy);
    ASSERT_EQ(meta->tags.size(), 1u);
    EXPECT_TRUE(meta->tags[0].everUsedAsPublic);
    ASSERT_TRUE(meta->owner);
    EXPECT_EQ(meta->owner->userID, 5);
    ASSERT_TRUE(meta->userPermissions);
    EXPECT_EQ(meta->userPermissions->canEdit, false);
    EXPECT_FALSE(meta->userPermissions->canView);
}

TEST(Meta, EdgeCasesOfPresenceKindAndEnumerations) {
    struct Case {
        const char* name;
        std::function<void(Json::Value&)> change;
        std::optional<DecodingError::Kind> failure;  // none: it reads
        std::function<void(const Meta&)> check = {};
    };
    const Case cases[] = {
        {"tags missing", [](Json::Value& j) { j.removeMember("tags"); }, DecodingError::keyNotFound},
        {"tags empty", [](Json::Value& j) { j["tags"] = Json::Value(Json::arrayValue); }, std::nullopt,
         [](const Meta& m) { EXPECT_TRUE(m.tags.empty()); }},
        {"a tag without text", [](Json::Value& j) { j["tags"][0].removeMember("text"); }, DecodingError::keyNotFound},
        {"schema version 1", [](Json::Value& j) { j["schema_version"] = "1"; }, DecodingError::unknownValue},
        {"schema version 0", [](Json::Value& j) { j["schema_version"] = "0"; }, std::nullopt,
         [](const Meta& m) { EXPECT_EQ(m.schemaVersion, SchemaVersion::olvar); }},
        {"schema version as a number", [](Json::Value& j) { j["schema_version"] = 2; }, DecodingError::typeMismatch},
        {"privacy null", [](Json::Value& j) { j["privacy"] = Json::Value(); }, std::nullopt,
         [](const Meta& m) { EXPECT_FALSE(m.privacy); }},
        {"privacy hidden", [](Json::Value& j) { j["privacy"] = "hidden"; }, std::nullopt,
         [](const Meta& m) { EXPECT_EQ(m.privacy, NimboPrivacy::hidden); }},
        {"privacy Public", [](Json::Value& j) { j["privacy"] = "Public"; }, DecodingError::unknownValue},
        {"public as a number", [](Json::Value& j) { j["public"] = 1; }, DecodingError::typeMismatch},
        {"title null", [](Json::Value& j) { j["title"] = Json::Value(); }, DecodingError::valueNotFound},
        {"copyright not whole", [](Json::Value& j) { j["copyright"] = 1.5; }, DecodingError::dataCorrupted},
        {"copyright beyond 64 bits", [](Json::Value& j) { j["copyright"] = Json::UInt64(1) << 63; },
         DecodingError::dataCorrupted},
        {"video url with spaces", [](Json::Value& j) { j["video_url"] = "text with spaces"; },
         DecodingError::dataCorrupted},
        {"landing url with spaces", [](Json::Value& j) { j["absolute_landing_url"] = "a b"; },
         DecodingError::dataCorrupted},
        {"owner profile url with spaces", [](Json::Value& j) { j["owner"]["profile_url"] = "a b"; },
         DecodingError::dataCorrupted},
        {"permissions without user", [](Json::Value& j) { j["user_permissions"]["lorimo_oid"] = "x"; },
         DecodingError::keyNotFound},
        {"preview urls of another kind", [](Json::Value& j) { j["preview_urls"] = "x"; }, DecodingError::typeMismatch},
        {"preview urls are plain text", [](Json::Value& j) { j["preview_urls"]["overview"] = "not a url"; },
         std::nullopt, [](const Meta& m) { EXPECT_EQ(m.previewUrls->overview, "not a url"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value json = ValidMeta();
        c.change(json);
        DecodingError error;
        const std::optional<Meta> meta = DecodeRecord<Meta>(json, &error);
        if (c.failure) {
            EXPECT_FALSE(meta);
            EXPECT_EQ(error.kind, *c.failure) << error.debugDescription;
        } else {
            ASSERT_TRUE(meta) << CodingPathText(error.codingPath) << ": " << error.debugDescription;
            if (c.check) c.check(*meta);
        }
    }
}

TEST(PresentationContent, AFailureDeepInsideFailsTheAnswerWithItsPath) {
    EXPECT_TRUE(DecodeRecord<PresentationContent>(Parse("{}")));
    EXPECT_FALSE(DecodeRecord<CreateFromContentResponse>(Parse("{}")));
    EXPECT_FALSE(DecodeRecord<PresentationContent>(Parse("[]")));

    Json::Value json(Json::objectValue);
    json["meta"] = ValidMeta();
    json["meta"]["tags"].append(Parse(R"({"text": "b", "ever_used_as_public": "yes"})"));
    DecodingError error;
    EXPECT_FALSE(DecodeRecord<PresentationContent>(json, &error));
    EXPECT_EQ(CodingPathText(error.codingPath), "meta.tags.1.ever_used_as_public");

    Json::Value created(Json::objectValue);
    created["meta"] = ValidMeta();
    created["video_upload"] = Parse(R"({"id": "u", "key": "k", "urls": ["https://s3/1", "https://s3/2"]})");
    const auto response = DecodeRecord<CreateFromContentResponse>(created);
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->videoUpload);
    EXPECT_EQ(response->videoUpload->urls.size(), 2u);
    created["video_upload"]["urls"].append(3);
    EXPECT_FALSE(DecodeRecord<CreateFromContentResponse>(created));
}

TEST(Content, ProductMembersAndTheLiteDocumentAsCompactText) {
    const auto content = DecodeRecord<Content>(Parse(R"({
        "core": {"xml": "<a/>"}, "vemba": {"xml": "<b/>"},
        "nimbo_lite": {"nimbo": {"b": "x", "a": {"c": null}, "n": [1, 2.5]}},
        "nimbo_video_lite": {"nimbo_lite": {"nimbo": {}}, "video": "x"},
        "nimbo_video_vemba": {"nimbo_vemba": {"nimbo": {}, "vemba": {"xml": ""}}, "video": null},
        "datavo": 5
    })"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->core->xml, "<a/>");
    EXPECT_EQ(content->vemba->xml, "<b/>");
    EXPECT_EQ(Parse(content->nimboLite->nimbo), Parse(R"({"b":"x","a":{"c":null},"n":[1.0,2.5]})"));
    EXPECT_EQ(content->nimboLite->nimbo.find(' '), std::string::npos);
    EXPECT_EQ(content->nimboVideoLite->nimboLite.nimbo, "{}");
    EXPECT_TRUE(content->nimboVideoLite->video);
    EXPECT_FALSE(content->nimboVideoVemba->video);
    EXPECT_TRUE(content->datavo);
    EXPECT_FALSE(content->nimboVemba);

    const char* failing[] = {
        R"({"core": {}})",
        R"({"nimbo_lite": {"nimbo": "text"}})",
        R"({"nimbo_lite": {"nimbo": null}})",
        R"({"nimbo_vemba": {"nimbo": {}}})",
        R"({"nimbo_video_lite": {"video": {}}})",
    };
    for (const char* text : failing) EXPECT_FALSE(DecodeRecord<Content>(Parse(text))) << text;
}

TEST(Enumerations, TextsAndIntegers) {
    for (SchemaVersion v : {SchemaVersion::olvar, SchemaVersion::vemba, SchemaVersion::nimbol1,
                            SchemaVersion::nimbop1, SchemaVersion::nimbov1l1, SchemaVersion::nimbov1p1})
        EXPECT_EQ(SchemaVersionFromText(SchemaVersionText(v)), v);
    EXPECT_FALSE(SchemaVersionFromText("1"));
    EXPECT_FALSE(SchemaVersionFromText("Nimbol1"));
    EXPECT_EQ(NimboCoprightFromInteger(1), NimboCopright::reusable);
    EXPECT_FALSE(NimboCoprightFromInteger(2));
}

TEST(WrittenRecords, AbsentMembersAreLeftOut) {
    CreatePresentationMeta create{"Title", std::nullopt, SchemaVersion::olvar, NimboPrivacy::private_,
                                  NimboCopright::reusable, std::vector<std::string>{"t"}};
    EXPECT_EQ(create.toJSON(),
              Parse(R"({"title":"Title","schema_version":"0","privacy":"private","copyright":1,"tags":["t"]})"));
    UpdatePresentationMeta update{"oid", "New", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(update.toJSON(), Parse(R"({"oid":"oid","title":"New"})"));
    UpdatePresentationNimboVideoUpload upload{{{"e1", 1}}, std::nullopt};
    EXPECT_EQ(upload.toJSON(), Parse(R"({"multipart_upload_completed_parts":[{"etag":"e1","part_number":1}]})"));
}

}  // namespace
}  // namespace lorimo::services
