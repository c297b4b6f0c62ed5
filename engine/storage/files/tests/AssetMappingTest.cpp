// The asset mapping in its two stored forms, and its queries and updates.

#include "engine/storage/files/AssetMapping.h"

#include "engine/storage/files/tests/FilesTestSupport.h"

namespace lorimo::nimbo::internal::testing {
namespace {

struct LegacyCase {
    const char* name;
    const char* json;
    bool ok;
    const char* message;  // logged on failure
};

TEST(AssetMappingLegacy, ReadsTheArrayFormOrNamesTheFirstBadElement) {
    const LegacyCase cases[] = {
        {"empty", "[]", true, ""},
        {"url forms", R"([{"path": "a.png"}, {"path": "b.png", "url": null}, {"path": "c.png", "url": ""},
                          {"path": "d.png", "url": "https://x/d", "extra": 1}])", true, ""},
        {"object root", R"({"path": "a"})", false,
         "AssetMapping::FromLegacyJSON: invalid json, root should be an array"},
        {"string element", R"(["a.png"])", false, "AssetMapping::FromLegacyJSON: invalid object in `assets` array"},
        {"no path", R"([{"url": "u"}])", false, "AssetMapping::FromLegacyJSON: `path` should be a string"},
        {"number url", R"([{"path": "a", "url": 3}])", false,
         "AssetMapping::FromLegacyJSON: `url` should be a string or null"},
        {"duplicate", R"([{"path": "a", "url": "1"}, {"path": "b"}, {"path": "a", "url": "2"}])", false,
         "AssetMapping::FromLegacyJSON: duplicated path: `a`"},
        {"parent", R"([{"path": "../x", "url": "u"}])", false, "outside the bundle: `../x`"},
        {"absolute", R"([{"path": "/etc/passwd", "url": "u"}])", false, "outside the bundle: `/etc/passwd`"},
        {"inner parent", R"([{"path": "assets/../../x"}])", false, "outside the bundle"},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AssetMapping mapping;
        EXPECT_EQ(AssetMapping::FromLegacyJSON(ParseJson(c.json), mapping), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.All());
            EXPECT_EQ(log.size(), 1u);
        }
    }
}

TEST(AssetMappingLegacy, NullAndEmptyUrlsAreEmptyAndMediaFilesStay) {
    AssetMapping mapping;
    mapping.assetFiles["old.png"] = "https://x/old";
    mapping.AddMediaAssetFile("m.gif", MediaAssetFileType::Gif);
    ASSERT_TRUE(AssetMapping::FromLegacyJSON(
        ParseJson(R"([{"path": "a.png"}, {"path": "b.png", "url": null}, {"path": "c.png", "url": "https://x/c"}])"),
        mapping));
    EXPECT_EQ(mapping.assetFiles,
              (std::unordered_map<std::string, std::string>{{"a.png", ""}, {"b.png", ""}, {"c.png", "https://x/c"}}));
    EXPECT_TRUE(mapping.ContainsMediaAssetFile("m.gif"));

    // What stood before a duplicate stays in the mapping.
    LogCapture log;
    EXPECT_FALSE(AssetMapping::FromLegacyJSON(ParseJson(R"([{"path": "p"}, {"path": "q"}, {"path": "p"}])"), mapping));
    EXPECT_TRUE(mapping.ContainsAssetFile("p"));
    EXPECT_TRUE(mapping.ContainsAssetFile("q"));
    EXPECT_FALSE(mapping.ContainsAssetFile("a.png"));
}

// The section of a mapping with one asset file and one media file, edited by each case.
Json::Value SampleSection() {
    AssetMapping mapping;
    mapping.assetFiles["a.png"] = "https://x/a";
    mapping.mediaAssetFiles["m.gif"] = {MediaAssetFileType::Gif, "https://x/m", "media-1"};
    return Section(mapping);
}

TEST(AssetMappingSection, MalformedSectionsFailWithTheSerialCode) {
    struct Case {
        const char* name;
        void (*edit)(Json::Value&);
        const char* message;
    };
    const Case cases[] = {
        {"version 2", [](Json::Value& s) { s["version"] = 2; }, "error deserializing model: UnexpectedDocVersion"},
        {"version 0", [](Json::Value& s) { s["version"] = 0; }, "error deserializing model: UnexpectedDocVersion"},
        {"other doctype", [](Json::Value& s) { s["doctype"] = "JDocument"; },
         "UnexpectedDocType: JDocument: expected AssetsSection"},
        {"no media list", [](Json::Value& s) { s["objects"][0]["fields"].removeMember("mediaAssetFiles"); },
         "error deserializing model: MissingObjectField"},
        {"unknown enum", [](Json::Value& s) { s["objects"][0]["fields"]["mediaAssetFiles"][0]["type"] = "png"; },
         "error deserializing model: InvalidEnumValue"},
        {"extra member", [](Json::Value& s) { s["objects"][0]["fields"]["assetFiles"][0]["size"] = 3; },
         "error deserializing model: UnexpectedObjectField"},
        {"null url", [](Json::Value& s) { s["objects"][0]["fields"]["assetFiles"][0]["url"] = Json::Value(); },
         "error deserializing model: InvalidObjectField"},
        {"duplicate", [](Json::Value& s) {
             Json::Value& files = s["objects"][0]["fields"]["assetFiles"];
             files.append(files[0]);
         }, "AssetMapping::FromJSON: duplicated path: `a.png`"},
        {"parent path", [](Json::Value& s) { s["objects"][0]["fields"]["mediaAssetFiles"][0]["path"] = "../m.gif"; },
         "outside the bundle: `../m.gif`"},
        {"absolute path", [](Json::Value& s) { s["objects"][0]["fields"]["assetFiles"][0]["path"] = "/tmp/a.png"; },
         "outside the bundle: `/tmp/a.png`"},
        {"not an object", [](Json::Value& s) { s = Json::Value(Json::arrayValue); }, "error deserializing model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value section = SampleSection();
        c.edit(section);
        LogCapture log;
        AssetMapping mapping;
        EXPECT_FALSE(AssetMapping::FromJSON(section, mapping));
        EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.All());
    }
}

TEST(AssetMappingSection, WritesOneEntryThatReadsBackEqual) {
    AssetMapping empty;
    const Json::Value emptySection = Section(empty);
    EXPECT_EQ(CompactJson(emptySection),
              R"({"doctype":"AssetsSection","objects":[{"fields":{"assetFiles":[],"mediaAssetFiles":[]},)"
              R"("id":"ref_0","type":"AssetsSection"}],"root":"ref_0","version":1})");
    AssetMapping readEmpty;
    ASSERT_TRUE(AssetMapping::FromJSON(emptySection, readEmpty));
    EXPECT_EQ(readEmpty.GetFileCount(), 0u);

    AssetMapping mapping;
    mapping.assetFiles = {{"a.png", "https://x/a"}, {"b.png", ""}, {"shared.gif", "https://x/s1"}};
    mapping.mediaAssetFiles = {{"m.gif", {MediaAssetFileType::Gif, "https://x/m", "media-1"}},
                               {"u.bin", {MediaAssetFileType::Unknown, "", ""}},
                               {"shared.gif", {MediaAssetFileType::Gif, "https://x/s2", "media-2"}}};
    const Json::Value section = Section(mapping);
    const Json::Value& media = section["objects"][0]["fields"]["mediaAssetFiles"];
    ASSERT_EQ(media.size(), 3u);
    for (const Json::Value& entry : media)
        EXPECT_EQ(entry.getMemberNames(), (std::vector<std::string>{"mediaAssetId", "path", "type", "url"}));
    AssetMapping read;
    ASSERT_TRUE(AssetMapping::FromJSON(section, read));
    EXPECT_EQ(read, mapping);
    // A path in both maps: the asset file's URL wins.
    EXPECT_EQ(read.GetURL("shared.gif"), "https://x/s1");
    EXPECT_EQ(read.GetMediaAssetId("shared.gif"), "media-2");

    // Reading into a mapping that holds a stored path counts it as a duplicate.
    LogCapture log;
    EXPECT_FALSE(AssetMapping::FromJSON(section, read));
    EXPECT_TRUE(log.Contains("duplicated path"));
}

TEST(AssetMappingQueries, LookupsAndUpdatesTouchOnlyPresentPaths) {
    AssetMapping mapping;
    EXPECT_TRUE(mapping.AllAssetsHaveURLs());
    mapping.assetFiles["a.png"] = "https://x/a";
    EXPECT_TRUE(mapping.AddMediaAssetFile("m.gif", MediaAssetFileType::Gif));
    EXPECT_FALSE(mapping.AddMediaAssetFile("m.gif", MediaAssetFileType::Unknown));
    EXPECT_FALSE(mapping.AllAssetsHaveURLs());  // the media file has no URL yet

    EXPECT_FALSE(mapping.SetAssetURL("m.gif", "https://x/wrong"));  // a media file is not an asset file
    EXPECT_FALSE(mapping.SetAssetURL("nope.png", "https://x/n"));
    EXPECT_FALSE(mapping.SetMediaAssetURL("a.png", "u", "id"));
    EXPECT_EQ(mapping.GetFileCount(), 2u);

    EXPECT_TRUE(mapping.SetMediaAssetURL("m.gif", "https://x/m", "media-9"));
    EXPECT_EQ(mapping.mediaAssetFiles["m.gif"].type, MediaAssetFileType::Gif);
    EXPECT_TRUE(mapping.AllAssetsHaveURLs());
    EXPECT_TRUE(mapping.SetAssetURL("a.png", ""));
    EXPECT_FALSE(mapping.AllAssetsHaveURLs());

    EXPECT_EQ(mapping.GetURL("m.gif"), "https://x/m");
    EXPECT_EQ(mapping.GetMediaAssetId("a.png"), "");
    EXPECT_EQ(&mapping.GetURL("x"), &mapping.GetMediaAssetId("y"));  // one shared empty string
    EXPECT_TRUE(mapping.Contains("a.png"));
    EXPECT_FALSE(mapping.Contains("x"));
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
