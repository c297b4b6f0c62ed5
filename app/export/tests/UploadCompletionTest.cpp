#include <gtest/gtest.h>
#include <json/reader.h>

#include "app/export/UploadCompletion.h"
#include "app/services/PresentationContentService.h"

namespace lorimo::exporting {
namespace {

using services::NimboPrivacy;
using services::SchemaVersion;

Json::Value ParseJSON(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

TEST(UploadCompletion, TheCreatedPresentationsMeta) {
    DocumentMeta bare;
    EXPECT_EQ(UploadPresentationMeta(bare, SchemaVersion::nimbol1).toJSON(),
              ParseJSON(R"({"title":"","schema_version":"nimbov1l1","privacy":"private"})"));

    DocumentMeta full;
    full.title = "Q3 review";
    full.description = "Numbers";
    full.tags = std::vector<std::string>{};
    full.privacy = NimboPrivacy::hidden;
    full.exportType = ExportType::youtube;
    for (SchemaVersion schema : {SchemaVersion::nimbop1, SchemaVersion::olvar, SchemaVersion::nimbov1l1})
        EXPECT_EQ(UploadPresentationMeta(full, schema).toJSON(),
                  ParseJSON(R"({"title":"Q3 review","description":"Numbers","schema_version":"nimbov1p1",
                                "privacy":"hidden","tags":[]})"));

    // As the service client places it in its creation request.
    Json::Value body(Json::objectValue);
    body["meta"] = UploadPresentationMeta(full, SchemaVersion::nimbol1).toJSON();
    EXPECT_EQ(body["meta"]["schema_version"], "nimbov1l1");
}

TEST(UploadCompletion, PartsInOrderWithTheETagsAsReceived) {
    const std::map<int64_t, std::string> etags = {{2, "\"c\""}, {0, "\"a\""}, {1, "W/\"b\""}};
    services::PresentationContentUpdate update;
    update.videoUpload = CompletedVideoUpload(etags, 1080);
    const Json::Value body = services::PresentationContentService::UpdateBody(update);
    EXPECT_EQ(body["nimboVideoUploadUpdate"],
              ParseJSON(R"({"multipart_upload_completed_parts":[{"etag":"\"a\"","part_number":1},
                            {"etag":"W/\"b\"","part_number":2},{"etag":"\"c\"","part_number":3}],
                            "vertical_resolution":1080})"));
    EXPECT_FALSE(body.isMember("metaUpdate"));

    // An audio-only recording has no height; no chunk gives an empty list.
    EXPECT_EQ(CompletedVideoUpload({}, std::nullopt).toJSON(), ParseJSON(R"({"multipart_upload_completed_parts":[]})"));
}

TEST(UploadCompletion, MetaAndPartsReadBack) {
    using services::CompletedVideoPart;
    using services::CreatePresentationMeta;
    using services::DecodeRecord;

    const std::optional<CreatePresentationMeta> meta = DecodeRecord<CreatePresentationMeta>(
        ParseJSON(R"({"title":"T","copyright":1,"privacy":"public","schema_version":"nimbov1p1","tags":["x"]})"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->copyright, services::NimboCopright::reusable);
    EXPECT_EQ(meta->toJSON()["copyright"], 1);
    EXPECT_EQ(meta->toJSON(), ParseJSON(R"({"title":"T","copyright":1,"privacy":"public",
                                            "schema_version":"nimbov1p1","tags":["x"]})"));
    EXPECT_TRUE(DecodeRecord<CreatePresentationMeta>(ParseJSON(R"({"title":"T","description":null})")));
    for (const char* bad : {R"({})", R"({"title":"T","copyright":2})", R"({"title":"T","copyright":"1"})",
                            R"({"title":"T","privacy":"Public"})", R"({"title":"T","schema_version":"1"})"})
        EXPECT_FALSE(DecodeRecord<CreatePresentationMeta>(ParseJSON(bad))) << bad;

    EXPECT_EQ(DecodeRecord<CompletedVideoPart>(ParseJSON(R"({"etag":"\"e\"","part_number":3})")),
              (CompletedVideoPart{"\"e\"", 3}));
    for (const char* bad : {R"({"etag":"e"})", R"({"part_number":1})", R"({"etag":"e","part_number":"1"})"})
        EXPECT_FALSE(DecodeRecord<CompletedVideoPart>(ParseJSON(bad))) << bad;
}

}  // namespace
}  // namespace lorimo::exporting
