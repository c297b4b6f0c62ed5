// Texts of the developer events and of the analytics events from StopShareScreen on.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "frameworks/eventlog/Analytics.h"
#include "frameworks/eventlog/Developer.h"
#include "frameworks/eventlog/tests/CatalogueTables.h"
#include "frameworks/eventlog/tests/EventTesting.h"

namespace lorimo::eventlog {
namespace {

using testing::BodyOf;
using testing::Own;
using testing::TestProvider;

TEST(DeveloperEventTest, EventWithoutBodyWritesItsWholeLine) {
    const auto provider = std::make_shared<TestProvider>();
    const Developer::NativeRelaunchedUpdatedApplicationDesktop event(provider);
    EXPECT_EQ(event.jsonRepresentation(),
              R"({"user":{"session_id":"6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33","user_name":null},)"
              R"("core":{"event_source":"LorimoNimboMac","client_time":1718017200123,"schema_id":23805,)"
              R"("event_type":"NativeRelaunchedUpdatedApplication","type":"DevDeveloper","server_time":0,"component":"Native"},)"
              R"("platform":{"type":"Desktop","os_version":"14.5","device_id":"1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10",)"
              R"("os":"macOS","app_language":"en","network_status":"ONLINE","app_version":"2.1.0"},)"
              R"("body":{"event_name":"NativeRelaunchedUpdatedApplicationDesktopLorimoNimboMac"}})");
    EXPECT_FALSE(event.isAnalyticsLog());
}

TEST(DeveloperEventTest, LongTimestampsAndNegativeValues) {
    const auto provider = std::make_shared<TestProvider>();
    provider->client = -1;
    provider->server = -1718017200123;
    provider->user = "Zoë";
    const Developer::ProductPPTUploadFinishedDesktop event("imp/7", 1718017260456, -5, provider);
    EXPECT_EQ(event.jsonRepresentation(),
              R"({"user":{"session_id":"6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33","user_name":"Zoë"},)"
              R"("core":{"event_source":"LorimoNimboMac","client_time":-1,"schema_id":13466,)"
              R"("event_type":"ProductPptUploadFinished","type":"DevDeveloper","server_time":-1718017200123,)"
              R"("component":"Native"},)"
              R"("platform":{"type":"Desktop","os_version":"14.5","device_id":"1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10",)"
              R"("os":"macOS","app_language":"en","network_status":"ONLINE","app_version":"2.1.0"},)"
              R"("body":{"event_name":"ProductPptUploadFinishedDesktopLorimoNimboMac","ppt_import_id":"imp\/7",)"
              R"("timestamp_end":1718017260456,"timestamp_start":-5}})");
    const auto body = event.bodyFields();
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body[2]->type(), LogFieldType::long_);
    EXPECT_EQ(body[3]->type(), LogFieldType::long_);
}

TEST(DeveloperEventTest, RepresentativeBodies) {
    const auto p = std::make_shared<TestProvider>();
    struct Case {
        std::unique_ptr<LogLineBase> event;
        const char* body;
    };
    Case cases[] = {
        {Own(new Analytics::UploadedVideoDesktop(std::nullopt, std::nullopt, std::nullopt, "v-1", std::nullopt,
                                                           true, false, true, std::nullopt, std::nullopt, std::nullopt,
                                                           std::nullopt, std::nullopt, 0.5f, "oid-1", std::nullopt, p)),
         R"({"event_name":"UploadedVideoDesktopLorimoNimboMac","body_unicode_script_codes_list":null,)"
         R"("brandkit_id":null,"creation_type":null,"desktop_video_id":"v-1",)"
         R"("furthest_topic_reached_by_navigation":null,"has_name_tag":true,"has_user_content":false,)"
         R"("has_virtual_background":true,"number_of_recording_attempts":null,"number_of_topics":null,)"
         R"("pct_completion":null,"source_lorimo_oid":null,"template_id":null,"video_length":0.5,)"
         R"("video_oid":"oid-1","was_video_trimmed":null})"},
        {Own(new Analytics::UploadVideoDesktop(std::nullopt, "v-2", "t", 12.0f, p)),
         R"({"event_name":"UploadVideoDesktopLorimoNimboMac","brandkit_id":null,"desktop_video_id":"v-2",)"
         R"("template_id":"t","video_length":12.0})"},
        {Own(new Analytics::StopShareScreenDesktop(std::nullopt, 42, std::nullopt, p)),
         R"({"event_name":"StopShareScreenDesktopLorimoNimboMac","draft_oid":null,"share_screen_length":42,)"
         R"("stop_share_screen_trigger":null})"},
        {Own(new Analytics::UploadedNameTagBackgroundDesktop(
             "640x480", "png", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
             BodyUploadimageSourceValue::localDraganddrop, BodyUploadStatusValue::error, p)),
         R"({"event_name":"UploadedNameTagBackgroundDesktopLorimoNimboMac","background_file_dimension":"640x480",)"
         R"("background_file_extension":"png","background_file_id":null,"document_id":null,"draft_oid":null,)"
         R"("live_session_id":null,"uploadimage_source":"LOCAL_DRAGANDDROP","upload_status":"ERROR"})"},
        {Own(new Analytics::SwitchContentDisplayDesktop(BodySwitchContentDisplayModeValue::hide, p)),
         R"({"event_name":"SwitchContentDisplayDesktopLorimoNimboMac","switch_content_display_mode":"HIDE"})"},
        {Own(new Analytics::TryNowDesktop(p)), R"({"event_name":"TryNowDesktopLorimoNimboMac"})"},
        {Own(new Developer::NativeEnginePerfDesktop(59.5f, std::nullopt, std::nullopt, std::nullopt,
                                                              std::nullopt, p)),
         R"({"event_name":"NativeEnginePerfDesktopLorimoNimboMac","avg_fps":59.5,"count_fps":null,"max_fps":null,)"
         R"("min_fps":null,"std_fps":null})"},
        {Own(new Developer::NativeCpuInfoDesktop(std::nullopt, p)),
         R"({"event_name":"NativeCpuInfoDesktopLorimoNimboMac","cpu_name":null})"},
        {Own(new Developer::NativeLogWebSocketErrorDesktop("", BodyWebsocketErrorTypeValue::send, p)),
         R"({"event_name":"NativeLogWebSocketErrorDesktopLorimoNimboMac","error_message":"",)"
         R"("websocket_error_type":"SEND"})"},
        {Own(new Developer::NativeRemoteChannelErrorDesktop("gone", BodyRemoteChannelTypeValue::pusher, p)),
         R"({"event_name":"NativeRemoteChannelErrorDesktopLorimoNimboMac","error_message":"gone",)"
         R"("remote_channel_type":"PUSHER"})"},
        {Own(new Developer::NativeUpdateFoundDesktop(std::nullopt, "2.2.0 build 1234", p)),
         R"({"event_name":"NativeUpdateFoundDesktopLorimoNimboMac","update_display_version":null,)"
         R"("update_version":"2.2.0 build 1234"})"},
        {Own(new Analytics::CreateNewVideoDesktop(std::nullopt, BodyEditorModeValue::lite, std::nullopt,
                                                            std::nullopt, BodyVideoPageValue::msTeams, p)),
         R"({"event_name":"CreateNewVideoDesktopLorimoNimboMac","action_source":null,"editor_mode":"LITE",)"
         R"("parent_oid":null,"reuse_video":null,"video_page":"MS_TEAMS"})"},
        {Own(new Analytics::ClickedCreateBrandkitCTADesktop(
             BodyCreateBrandkitCTATriggerValue::videoTemplateChooser, p)),
         R"({"event_name":"ClickedCreateBrandkitCtaDesktopLorimoNimboMac",)"
         R"("create_brandkit_cta_trigger":"VIDEO_TEMPLATE_CHOOSER"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BodyOf(*c.event), c.body);
    }
}

TEST(DeveloperEventTest, PerformanceAverageOverNoSamplesStaysValidJson) {
    const auto p = std::make_shared<TestProvider>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Developer::NativeEnginePerfDesktop event(nan, 0, nan, -std::numeric_limits<float>::infinity(), nan, p);
    const std::string text = event.jsonRepresentation();
    const Json::Value json = testing::ParseStrictJson(text);
    EXPECT_TRUE(json["body"]["avg_fps"].isNull());
    EXPECT_TRUE(json["body"]["min_fps"].isNull());
    EXPECT_EQ(json["body"]["count_fps"], Json::Value(0));
}

TEST(DeveloperEventTest, ProviderIsReadOnceEachInOrder) {
    const auto provider = std::make_shared<TestProvider>();
    const Developer::NativeInstallStartedDesktop event("lorimo-video.deb", provider);
    EXPECT_EQ(provider->reads, testing::kProviderReadOrder);
    const std::string before = event.jsonRepresentation();
    provider->component.reset();
    provider->osName = "changed";
    EXPECT_EQ(event.jsonRepresentation(), before);
    EXPECT_EQ(provider->reads.size(), 11u);
}

}  // namespace
}  // namespace lorimo::eventlog
