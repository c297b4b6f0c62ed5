#include <gtest/gtest.h>

#include <json/value.h>

#include <sstream>

#include "engine/viewer/scene/Navigation.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

ViewerConfig Read(const std::string& text) {
    Json::Value document;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), document)) << text;
    ViewerConfig config;
    ReadViewerConfig(config, document);
    return config;
}

TEST(ViewerConfigTest, DefaultsStayWithoutKeys) {
    test::LogCapture log;
    for (const char* text : {"null", "{}", R"({"viewer": {"navigation": {"fly_to_speed": 3}}})", "[1, 2]"}) {
        const ViewerConfig config = Read(text);
        EXPECT_EQ(config.flyToSpeed, 1.0f) << text;
        EXPECT_EQ(config.panSpringFactor, 0.2f) << text;
        EXPECT_EQ(config.dragMinimumDistance, 15) << text;
        EXPECT_TRUE(config.enableVideoPlayback) << text;
        EXPECT_EQ(config.overviewZoom, 0.9f) << text;
    }
    EXPECT_TRUE(log.empty());
}

TEST(ViewerConfigTest, DeprecatedKeysAndTypes) {
    struct Case {
        const char* json;
        std::function<bool(const ViewerConfig&)> check;
        const char* log;  // the one expected line, or ""
    };
    const Case cases[] = {
        {R"({"viewer.camera.pan.core.spring_factor": 0.5, "viewer.camera.pan.spring_factor": 0.9})",
         [](const ViewerConfig& c) { return c.panSpringFactor == 0.5f; }, ""},
        {R"({"viewer.camera.zoom.min_spring_factor": 2})", [](const ViewerConfig& c) { return c.zoomMinSpringFactor == 2.0f; },
         "WARN Deprecated config field `viewer.camera.zoom.min_spring_factor`. Use "
         "`viewer.camera.zoom.core.min_spring_factor` instead."},
        {R"({"viewer.camera.zoom.core.max_spring_factor": "x", "viewer.camera.zoom.max_spring_factor": 3})",
         [](const ViewerConfig& c) { return c.zoomMaxSpringFactor == 3.0f; },
         "WARN Deprecated config field `viewer.camera.zoom.max_spring_factor`. Use "
         "`viewer.camera.zoom.core.max_spring_factor` instead."},
        {R"({"viewer.gestures.drag.minimum_distance": 12.0})", [](const ViewerConfig& c) { return c.dragMinimumDistance == 12; },
         ""},
        {R"({"viewer.gestures.drag.minimum_distance": 12.5})", [](const ViewerConfig& c) { return c.dragMinimumDistance == 15; },
         ""},
        {R"({"viewer.assets.max_retry_count": 4294967296})", [](const ViewerConfig& c) { return c.maxRetryCount == 10; }, ""},
        {R"({"viewer.gestures.pinch.minimum_distance": 1})", [](const ViewerConfig& c) { return c.pinchMinimumDistance == 1.0f; },
         ""},
        {R"({"viewer.assets.use_cloudfront": "true"})", [](const ViewerConfig& c) { return !c.useCloudFront; }, ""},
        {R"({"viewer.assets.use_cloudfront": true, "viewer.view.favor_framerate_during_camera_motion": true})",
         [](const ViewerConfig& c) { return c.useCloudFront && c.favorFramerateDuringCameraMotion; }, ""},
        {R"({"viewer.assets.mipmap_service_url": "https://mips.example/api/"})",
         [](const ViewerConfig& c) { return c.mipmapServiceUrl == "https://mips.example/api/"; }, ""},
        {R"({"viewer.assets.mipmap_service_url": 5})",
         [](const ViewerConfig& c) { return c.mipmapServiceUrl == ViewerConfig().mipmapServiceUrl; }, ""},
        {R"({"viewer.navigation.path_step_speed": 2.5, "viewer.navigation.fly_to_speed": 0.5})",
         [](const ViewerConfig& c) { return c.pathStepSpeed == 2.5f && c.flyToSpeed == 0.5f; }, ""},
        // Speeds divide flight times: 0 and below are refused and the default stays.
        {R"({"viewer.navigation.fly_to_speed": 0})", [](const ViewerConfig& c) { return c.flyToSpeed == 1.0f; },
         "WARN Config field `viewer.navigation.fly_to_speed` must be a number above 0; keeping 1"},
        {R"({"viewer.navigation.path_step_speed": -2})", [](const ViewerConfig& c) { return c.pathStepSpeed == 1.0f; },
         "WARN Config field `viewer.navigation.path_step_speed` must be a number above 0; keeping 1"},
        {R"({"viewer.navigation.path_step_speed": 1e300})", [](const ViewerConfig& c) { return c.pathStepSpeed == 1.0f; },
         "WARN Config field `viewer.navigation.path_step_speed` must be a number above 0; keeping 1"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        const ViewerConfig config = Read(c.json);
        EXPECT_TRUE(c.check(config)) << c.json;
        if (*c.log) {
            EXPECT_EQ(log.All(), std::vector<std::string>{c.log}) << c.json;
        } else {
            EXPECT_TRUE(log.empty()) << c.json;
        }
    }
}

TEST(ViewerConfigTest, ReadFloatWithDeprecatedKeyReportsWhetherItRead) {
    Json::Value document(Json::objectValue);
    float field = 7;
    EXPECT_FALSE(ReadFloatWithDeprecatedKey(document, "a.core.x", "a.x", field));
    EXPECT_EQ(field, 7);
    document["a.x"] = true;
    EXPECT_FALSE(ReadFloatWithDeprecatedKey(document, "a.core.x", "a.x", field)) << "a bool is not a float";
    document["a.core.x"] = 4;
    EXPECT_TRUE(ReadFloatWithDeprecatedKey(document, "a.core.x", "a.x", field));
    EXPECT_EQ(field, 4);
}

TEST(ViewerConfigTest, ViewModeNames) {
    std::ostringstream os;
    for (int32_t v : {0, 1, 2, 3, 4, 5, 6, 7, -1}) os << static_cast<ViewMode>(v) << " ";
    EXPECT_EQ(os.str(),
              "ContentOnly PresenterAndContent PresenterOnly Immersive PresenterAndScreenShare ScreenShareOnly "
              "ScreenShareImmersive ContentOnly ContentOnly ");
    EXPECT_EQ(FormatString("mode %s", ViewMode::Immersive), "mode Immersive");
}

}  // namespace
}  // namespace lorimo::viewer
