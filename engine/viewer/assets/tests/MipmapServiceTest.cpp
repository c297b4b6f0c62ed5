#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/writer.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/viewer/assets/MachineEvents.h"
#include "engine/viewer/assets/MipmapServiceClient.h"
#include "engine/viewer/assets/tests/AssetTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// One answer element for the image: two levels (1000 x 600 and 500 x 300, tiles of 512 with a
// border of 2), level 0 in package "p0" and level 1 in "p1".
Json::Value GoodItem(const std::string& url) {
    Json::Value desc;
    desc["tile_params"]["border"] = 2;
    desc["tile_params"]["size"] = 512;
    desc["mipmap_format"] = "PNG";
    for (int level : {0, 1}) {
        Json::Value l;
        l["level"] = level;
        l["layout"]["width"] = level == 0 ? 1000 : 500;
        l["layout"]["height"] = level == 0 ? 600 : 300;
        desc["levels"].append(l);
        Json::Value p;
        p["pkg"] = "p" + std::to_string(level);
        p["levels"].append(level);
        desc["packages"].append(p);
    }
    Json::Value item;
    item["key_data"]["url"] = url;
    item["key_data"]["make_pot"] = false;
    item["key_data"]["mipmap_version"] = 1;
    item["data"]["mipmap_desc"] = Write(desc);
    for (int p : {0, 1}) {
        Json::Value mapping;
        mapping["name"] = "p" + std::to_string(p);
        mapping["url"] = "https://cdn/" + url + "/" + std::to_string(p) + ".zip";
        item["data"]["url_mapping"].append(mapping);
    }
    return item;
}

// The element with its description changed.
Json::Value WithDesc(const std::string& url, const std::function<void(Json::Value&)>& change) {
    Json::Value item = GoodItem(url);
    Json::Value desc;
    Json::Reader().parse(item["data"]["mipmap_desc"].asString(), desc);
    change(desc);
    item["data"]["mipmap_desc"] = Write(desc);
    return item;
}

class MipmapServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMachineEventHook([this](const std::string& name, const std::string&, const MachineEventFields& fields) {
            events.push_back(name + (fields.size() > 1 ? ":" + std::get<std::string>(fields[1].second) : ""));
        });
    }
    void TearDown() override { SetMachineEventHook(nullptr); }
    std::vector<std::string> events;
};

TEST_F(MipmapServiceTest, AnswerTable) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::vector<std::string> cached;
        size_t misses;
        bool ok;
        std::vector<std::string> events;
        const char* logged;
    };
    const auto answer = [](std::vector<Json::Value> items) {
        Json::Value root(Json::arrayValue);
        for (auto& i : items) root.append(i);
        return Write(root);
    };
    const std::vector<Case> cases = {
        {"good", 200, answer({GoodItem("a")}), {"a"}, 1, true, {}, nullptr},
        {"http error", 500, answer({GoodItem("a")}), {}, 2, false, {"mipmap_cache_failure:http"}, "HTTP error: 500"},
        {"not json", 200, "{oops", {}, 2, false, {"mipmap_cache_failure:parse_json"}, "parsing json response failed"},
        {"not an array", 200, "{}", {}, 2, true, {"mipmap_cache_failure:protocol"}, "response json is not an array"},
        {"answered twice", 200, answer({GoodItem("a"), GoodItem("a")}), {"a"}, 1, true, {"mipmap_cache_failure:protocol"},
         "Skipping unexpected item in response: {a, 0}"},
        {"never asked", 200, answer({GoodItem("z")}), {}, 2, true, {"mipmap_cache_failure:protocol"}, "{z, 0}"},
        {"version 2", 200,
         answer({[] { auto i = GoodItem("a"); i["key_data"]["mipmap_version"] = 2; return i; }(), GoodItem("b")}), {"b"}, 1,
         true, {"mipmap_cache_failure:protocol"}, "Unexpected mipmap version (2) for image: a"},
        {"url not a string", 200, answer({[] { auto i = GoodItem("a"); i["key_data"]["url"] = 7; return i; }()}), {}, 2,
         true, {"mipmap_cache_failure:protocol"}, "invalid json for image: 7"},
        {"description not an object", 200,
         answer({[] { auto i = GoodItem("a"); i["data"]["mipmap_desc"] = "[1]"; return i; }(), GoodItem("b")}), {"b"}, 1,
         true, {"mipmap_cache_failure:protocol"}, "invalid metadata format"},
        {"layout not an object", 200, answer({WithDesc("a", [](Json::Value& d) { d["levels"][0]["layout"] = 3; })}), {}, 2,
         true, {"mipmap_cache_failure:protocol"}, "invalid response for image: a"},
        {"lower-case format", 200, answer({WithDesc("a", [](Json::Value& d) { d["mipmap_format"] = "jpeg"; })}), {}, 2, true,
         {"mipmap_cache_failure:protocol"}, "invalid mipmap format value"},
        {"level beyond the array", 200, answer({WithDesc("a", [](Json::Value& d) { d["levels"][1]["level"] = 2; })}), {}, 2,
         true, {"mipmap_cache_failure:protocol"}, "invalid values in layouts"},
        {"level unclaimed", 200,
         answer({WithDesc("a", [](Json::Value& d) { d["packages"][1]["levels"][0] = 0; })}), {}, 2, true,
         {"mipmap_cache_failure:protocol"}, "invalid level values in packages"},
        {"missing level", 200, answer({WithDesc("a", [](Json::Value& d) { d["packages"].resize(1); })}), {}, 2, true,
         {"mipmap_cache_failure:protocol"}, "Missing level in packages"},
        {"package without url", 200, answer({WithDesc("a", [](Json::Value& d) { d["packages"][0]["pkg"] = "p9"; })}), {}, 2,
         true, {"mipmap_cache_failure:protocol"}, "local path without url mapping in packages"},
        {"no step between tiles", 200,
         answer({WithDesc("a", [](Json::Value& d) { d["tile_params"]["size"] = 4; })}), {}, 2, true,
         {"mipmap_cache_failure:protocol"}, "invalid metadata format"},
        {"zero tile size", 200,
         answer({WithDesc("a", [](Json::Value& d) {
             d["tile_params"]["size"] = 0;
             d["tile_params"]["border"] = 0;
         })}),
         {}, 2, true, {"mipmap_cache_failure:protocol"}, "invalid metadata format"},
        {"too many levels", 200,
         answer({WithDesc("a", [](Json::Value& d) {
             for (int l = 2; l < 40; ++l) {
                 Json::Value level = d["levels"][0];
                 level["level"] = l;
                 d["levels"].append(level);
             }
         })}),
         {}, 2, true, {"mipmap_cache_failure:protocol"}, "invalid values in layouts"},
        {"huge level", 200,
         answer({WithDesc("a", [](Json::Value& d) { d["levels"][0]["layout"]["width"] = 2000000000; })}), {}, 2, true,
         {"mipmap_cache_failure:protocol"}, "invalid values in layouts"},
    };
    const MipmapServiceClient client("https://mipmaps.example/api/");
    for (const Case& c : cases) {
        events.clear();
        lorimo::test::LogCapture log;
        bool ok = false;
        const MipmapServiceResponse response = client.GetCacheInfo(c.status, c.body, {{"a", false}, {"b", false}}, ok);
        std::vector<std::string> cached;
        for (const PackagedMipmapData& d : response.cached) cached.push_back(d.url);
        EXPECT_EQ(cached, c.cached) << c.name;
        EXPECT_EQ(response.misses.size(), c.misses) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << testing::PrintToString(log.All());
        }
    }
}

TEST_F(MipmapServiceTest, AGoodItemGivesItsLevelsPackagesAndTiles) {
    PackagedMipmapData data;
    ASSERT_TRUE(CacheDataParser::Parse(GoodItem("a")["data"], {"a", false}, data));
    EXPECT_EQ(data.format, MipmapFormat::PNG);
    ASSERT_EQ(data.levels.size(), 2u);
    EXPECT_EQ(data.levels[0].tilesAcross, 2) << "(1000 - 4 - 1) / 508 + 1";
    EXPECT_EQ(data.levels[0].tilesDown, 2);
    EXPECT_EQ(data.levels[1].GetTileCount(), 1);
    EXPECT_EQ(data.level_packages, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(data.packages[1].url, "https://cdn/a/1.zip");
    EXPECT_EQ(data.packages[1].levels, (std::vector<int32_t>{1}));
}

class MipmapClientTest : public test::EngineFixture {};

TEST_F(MipmapClientTest, OnePostPerBatchWithTheTokenAndEachImageOnce) {
    MipmapServiceClient client(files.Base());
    files.Answer("[" + Write(GoodItem("a")) + "]");
    MipmapServiceResponse got;
    bool done = false, gotOk = false;
    client.SendCacheInfoRequest({{"a", false}, {"b", false}, {"a", false}}, [&](MipmapServiceResponse r, bool ok) {
        got = std::move(r);
        gotOk = ok;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_EQ(files.Posts().size(), 1u);
    const auto post = files.Posts()[0];
    EXPECT_EQ(post.path, "/svc/v1/mipmapcache/search/");
    EXPECT_EQ(post.body,
              R"([{"make_pot":false,"mipmap_version":1,"url":"a"},{"make_pot":false,"mipmap_version":1,"url":"b"}])"
              "\n");
    EXPECT_EQ(post.contentType, "application/json");
    EXPECT_EQ(post.csrfToken, MipmapServiceClient::kDefaultCsrfToken);
    EXPECT_EQ(post.cookie, std::string("csrftoken=") + MipmapServiceClient::kDefaultCsrfToken);
    EXPECT_TRUE(gotOk);
    ASSERT_EQ(got.cached.size(), 1u);
    ASSERT_EQ(got.misses.size(), 1u);
    EXPECT_EQ(got.misses[0].url, "b");

    done = false;
    files.Answer("[]");
    client.SendCacheInfoRequest({}, [&](MipmapServiceResponse r, bool ok) {
        EXPECT_TRUE(r.cached.empty() && r.misses.empty());
        EXPECT_TRUE(ok);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(files.Posts().at(1).body, "[]\n");
}

TEST(MipmapClientTokenTest, TheTokenGoesOnlyOverHttpsOrToThisMachine) {
    EXPECT_EQ(MipmapServiceClient("https://m.example/").GetUrl(), "https://m.example/v1/mipmapcache/search/");
    for (const char* url : {"https://m.example/v1/", "http://127.0.0.1:8080/v1/", "http://localhost/v1/"})
        EXPECT_TRUE(MipmapServiceClient::MaySendToken(url)) << url;
    for (const char* url : {"http://m.example/v1/", "http://127.0.0.1.evil.example/", "http://localhost.evil/", "ftp://x/"})
        EXPECT_FALSE(MipmapServiceClient::MaySendToken(url)) << url;
}

}  // namespace
}  // namespace lorimo::viewer
