#include <gtest/gtest.h>


#include <cctype>
#include <set>
#include <string>

#include "engine/application/NimboConfig.h"
#include "engine/application/Uuid.h"
#include "foundation/Config.h"

namespace lorimo::nimbo {
namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

TEST(NimboConfigTest, FrameRateTable) {
    struct Case {
        const char* config;
        float rate;
    };
    const Case cases[] = {
        {R"({})", 30},
        {R"({"nimbo.video_frame_rate": 0})", 1},
        {R"({"nimbo.video_frame_rate": -1})", 1},
        {R"({"nimbo.video_frame_rate": 0.5})", 1},
        {R"({"nimbo.video_frame_rate": "60"})", 30},
        {R"({"nimbo.video_frame_rate": 60})", 60},
        {R"({"nimbo.video_frame_rate": null})", 30},
        // Above one frame a tick the interval would be 0: the rate stops at the clock's resolution.
        {R"({"nimbo.video_frame_rate": 1e300})", 1e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        NimboConfig config;
        config.ReadSettings(Parse(c.config));
        EXPECT_EQ(config.videoFrameRate, c.rate);
        EXPECT_GE(FrameIntervalTicks(config.videoFrameRate, 1'000'000'000), 1);
    }
}

TEST(NimboConfigTest, DefaultsAndTypedKeys) {
    NimboConfig defaults;
    defaults.ReadSettings(Json::Value(Json::nullValue));
    EXPECT_EQ(defaults.videoFrameRate, 30);
    EXPECT_FALSE(defaults.enableVideoAutoplay);
    EXPECT_TRUE(defaults.useCloudfront);
    EXPECT_TRUE(defaults.forceHttps);
    EXPECT_FALSE(defaults.useRemoteLibrary);
    EXPECT_EQ(defaults.remoteLibraryBaseUrl, "");

    NimboConfig wrongTypes;
    wrongTypes.ReadSettings(Parse(R"({"nimbo.assets.force_https": 0, "nimbo.enable_video_autoplay": "true",
        "nimbo.assets.remote_library_base_url": null, "nimbo.assets.use_remote_library": 1})"));
    EXPECT_TRUE(wrongTypes.forceHttps);
    EXPECT_FALSE(wrongTypes.enableVideoAutoplay);
    EXPECT_EQ(wrongTypes.remoteLibraryBaseUrl, "");
    EXPECT_FALSE(wrongTypes.useRemoteLibrary);

    NimboConfig set;
    set.ReadSettings(Parse(R"({"nimbo.assets.force_https": false, "nimbo.enable_video_autoplay": true,
        "nimbo.assets.use_cloudfront": false, "nimbo.assets.use_remote_library": true,
        "nimbo.assets.remote_library_base_url": "https://library.example/"})"));
    EXPECT_FALSE(set.forceHttps);
    EXPECT_TRUE(set.enableVideoAutoplay);
    EXPECT_FALSE(set.useCloudfront);
    EXPECT_TRUE(set.useRemoteLibrary);
    EXPECT_EQ(set.remoteLibraryBaseUrl, "https://library.example/");
}

TEST(NimboConfigTest, FrameIntervalIsTruncatedTicksAndNeverZero) {
    EXPECT_EQ(FrameIntervalTicks(30, 1'000'000'000), 33'333'333);
    EXPECT_EQ(FrameIntervalTicks(1, 1'000'000'000), 1'000'000'000);
    EXPECT_EQ(FrameIntervalTicks(2e9f, 1'000'000'000), 1);
    EXPECT_EQ(FrameIntervalTicks(0, 1'000'000'000), 1'000'000'000);
}

TEST(GenerateUuidTest, VersionFourTextThatDiffersEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = GenerateUuid();
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t k = 0; k < id.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(id[k], '-') << id;
            } else {
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[k])) && !std::isupper(id[k])) << id;
            }
        }
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace lorimo::nimbo
