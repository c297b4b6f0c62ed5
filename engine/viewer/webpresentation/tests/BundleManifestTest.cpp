#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/writer.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/viewer/webpresentation/BundleManifest.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::lo {
namespace {

using lorimo::test::LogCapture;
using serial::ErrorCode;

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

// A version-2 manifest as the writer lays it out, with a thumbnail as the third asset.
const char* kManifest = R"({
  "doctype": "LorimoBundle", "version": 2, "root": "ref_0",
  "objects": [{"id": "ref_0", "type": "LorimoManifest", "fields": {
    "meta": {"creation_id": "c1"},
    "document": {"oid": "o1", "revision": "7", "lorimo_type": "navo", "path": "document/doc.xml"},
    "assets": [
      {"id": 1, "info": {"type": "LorimoFontInfo", "value": {"filename": "f.ttf"}}, "path": "assets/f.ttf"},
      {"id": 7.0, "info": {"type": "LorimoPdfInfo", "value": {"media_asset": {"asset_source_filename": "a.pdf",
        "offline_asset_id": "off", "online_asset_id": "on", "online_asset_url": "http://x"}, "page_number": 3}},
       "path": "assets/a.pdf"},
      {"id": 3, "info": {"type": "LorimoThumbnailInfo", "value": {"media_asset": {"asset_source_filename": "",
        "offline_asset_id": "", "online_asset_id": "", "online_asset_url": ""}, "video_type": "youtube",
        "letterbox_youtube": false}}, "path": "assets/t.jpg"}
    ]}}]})";

const std::string kInfo = "{ref_0:LorimoManifest}.assets[2].info";

TEST(BundleManifestTest, ReadsAWrittenLayoutAndWritesItBack) {
    LorimoManifestDocumentHolder document;
    ASSERT_EQ(document.FromJson(Parse(kManifest)), ErrorCode::NoError);
    EXPECT_EQ(document.version, 2);
    const LorimoManifestRoot& root = *document.GetRoot();
    EXPECT_EQ(root.meta.creationId, "c1");
    EXPECT_EQ(root.document.lorimoType, LorimoType::navo);
    EXPECT_EQ(root.document.path, "document/doc.xml");
    ASSERT_EQ(root.assets.size(), 3u);
    EXPECT_EQ(root.assets[1].id, 7);
    const auto* pdf = root.assets[1].info.Get<LorimoPdfInfo>();
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->pageNumber, 3);
    EXPECT_EQ(pdf->mediaAsset.onlineAssetUrl, "http://x");
    const auto* thumbnail = root.assets[2].info.Get<LorimoThumbnailInfo>();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->videoType, VideoType::youtube);
    EXPECT_FALSE(thumbnail->letterboxYoutube);

    Json::Value written;
    ASSERT_EQ(document.ToJson(written), ErrorCode::NoError);
    EXPECT_EQ(written["doctype"], "LorimoBundle");
    EXPECT_EQ(written["version"], 2);
    EXPECT_EQ(written["root"], "ref_0");
    ASSERT_EQ(written["objects"].size(), 1u);
    EXPECT_EQ(written["objects"][0]["id"], "ref_0");
    EXPECT_EQ(written["objects"][0]["type"], "LorimoManifest");
    LorimoManifestDocumentHolder again;
    ASSERT_EQ(again.FromJson(written), ErrorCode::NoError);
    Json::Value rewritten;
    ASSERT_EQ(again.ToJson(rewritten), ErrorCode::NoError);
    EXPECT_EQ(rewritten, written);
}

TEST(BundleManifestTest, ANewManifestWritesItsDefaultsAndAnEmptyAssetList) {
    LorimoManifestDocumentHolder document;
    document.version = 2;
    document.CreateRoot();
    Json::Value written;
    ASSERT_EQ(document.ToJson(written), ErrorCode::NoError);
    const Json::Value& fields = written["objects"][0]["fields"];
    EXPECT_TRUE(fields["assets"].isArray());
    EXPECT_EQ(fields["assets"].size(), 0u);
    EXPECT_EQ(fields["document"]["lorimo_type"], "unknown");

    // An asset without an info, or an enum value without a name, is not written.
    document.GetRoot()->assets.emplace_back();
    LogCapture log;
    EXPECT_EQ(document.ToJson(written), ErrorCode::EmptyVariant);
    document.GetRoot()->assets.clear();
    document.GetRoot()->document.lorimoType = LorimoType(3);
    EXPECT_EQ(document.ToJson(written), ErrorCode::InvalidEnumValue);
}

TEST(BundleManifestTest, AVersionOneManifestReadsWithoutLetterboxAndUpgradesToTwo) {
    Json::Value json = Parse(kManifest);
    json["version"] = 1;
    Json::Value& value = json["objects"][0]["fields"]["assets"][2]["info"]["value"];
    value.removeMember("letterbox_youtube");
    LorimoManifestDocumentHolder document;
    ASSERT_EQ(document.FromJson(json), ErrorCode::NoError);
    EXPECT_TRUE(document.GetRoot()->assets[2].info.Get<LorimoThumbnailInfo>()->letterboxYoutube);
    LogCapture log;
    EXPECT_TRUE(UpgradeLorimoManifestTo(document, 2));
    EXPECT_EQ(document.version, 2);
    EXPECT_TRUE(log.empty());
}

TEST(BundleManifestTest, ReadErrorsNameTheirPlace) {
    const struct {
        const char* name;
        std::function<void(Json::Value&)> change;
        ErrorCode code;
        std::string message;  // the logged detail
    } cases[] = {
        {"doctype", [](Json::Value& j) { j["doctype"] = "LorimoManifest"; }, ErrorCode::UnexpectedDocType,
         "LorimoManifest: expected LorimoBundle"},
        {"version 3", [](Json::Value& j) { j["version"] = 3; }, ErrorCode::UnexpectedDocVersion, "3"},
        {"letterbox in version 1", [](Json::Value& j) { j["version"] = 1; }, ErrorCode::UnexpectedObjectField, kInfo},
        {"no letterbox in version 2",
         [](Json::Value& j) { j["objects"][0]["fields"]["assets"][2]["info"]["value"].removeMember("letterbox_youtube"); },
         ErrorCode::MissingObjectField, kInfo + ".letterbox_youtube"},
        {"enum case", [](Json::Value& j) { j["objects"][0]["fields"]["document"]["lorimo_type"] = "Navo"; },
         ErrorCode::InvalidEnumValue, "{ref_0:LorimoManifest}.document.lorimo_type"},
        {"fractional id", [](Json::Value& j) { j["objects"][0]["fields"]["assets"][0]["id"] = 1.5; },
         ErrorCode::InvalidObjectField, "{ref_0:LorimoManifest}.assets[0].id: expected int"},
        {"id beyond 32 bits", [](Json::Value& j) { j["objects"][0]["fields"]["assets"][0]["id"] = Json::Int64(1) << 31; },
         ErrorCode::InvalidObjectField, "{ref_0:LorimoManifest}.assets[0].id: expected int"},
        {"extra key in meta", [](Json::Value& j) { j["objects"][0]["fields"]["meta"]["extra"] = 1; },
         ErrorCode::UnexpectedObjectField, "{ref_0:LorimoManifest}.meta"},
        {"info of the root type",
         [](Json::Value& j) { j["objects"][0]["fields"]["assets"][2]["info"]["type"] = "LorimoManifest"; },
         ErrorCode::InvalidVariantType, kInfo},
        {"info of an enum", [](Json::Value& j) { j["objects"][0]["fields"]["assets"][2]["info"]["type"] = "VideoType"; },
         ErrorCode::InvalidVariantType, kInfo},
        {"unknown info", [](Json::Value& j) { j["objects"][0]["fields"]["assets"][2]["info"]["type"] = "LorimoGifInfo"; },
         ErrorCode::UnregisteredType, kInfo},
        {"third key in info", [](Json::Value& j) { j["objects"][0]["fields"]["assets"][2]["info"]["more"] = 1; },
         ErrorCode::UnexpectedObjectField, kInfo},
        {"version 0 with fields",
         [](Json::Value& j) { j["version"] = 0; },
         ErrorCode::UnexpectedObjectField, "{ref_0:LorimoManifest}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value json = Parse(kManifest);
        c.change(json);
        LorimoManifestDocumentHolder document;
        document.version = 2;
        document.CreateRoot()->meta.creationId = "kept";
        LogCapture log;
        EXPECT_EQ(document.FromJson(json), c.code);
        const std::string expected = std::string("ERROR serial::Document(LorimoBundle): ") + serial::ErrorCodeName(c.code) +
                                     ": " + c.message;
        EXPECT_EQ(log.All(), std::vector<std::string>{expected});
        // A failed read leaves the document as it was.
        EXPECT_EQ(document.GetRoot()->meta.creationId, "kept");
    }
}

TEST(BundleManifestTest, AVersionZeroManifestReadsButDoesNotUpgrade) {
    Json::Value json = Parse(kManifest);
    json["version"] = 0;
    json["objects"][0]["fields"] = Json::Value(Json::objectValue);
    LorimoManifestDocumentHolder document;
    ASSERT_EQ(document.FromJson(json), ErrorCode::NoError);
    LogCapture log;
    EXPECT_FALSE(UpgradeLorimoManifestTo(document, 2));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(document.version, 0);
}

}  // namespace
}  // namespace lorimo::nimbo::lo
