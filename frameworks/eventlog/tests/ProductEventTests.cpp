// Catalogue events built from an environment provider: the envelope they fill and the texts of
// representative events.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/eventlog/Analytics.h"
#include "frameworks/eventlog/tests/EventTesting.h"

namespace lorimo::eventlog {
namespace {

using testing::BodyOf;
using testing::Own;
using testing::TestProvider;

TEST(ProductEventTest, OpenAppWritesTheWorkedExampleByteForByte) {
    const auto provider = std::make_shared<TestProvider>();
    const Analytics::OpenAppDesktop event(BodyAppLaunchTriggeredValue::manual, provider);
    EXPECT_EQ(event.jsonRepresentation(),
              R"({"user":{"session_id":"6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33","user_name":null},)"
              R"("core":{"event_source":"LorimoNimboMac","client_time":1718017200123,"schema_id":23875,)"
              R"("event_type":"OpenApp","type":"LorimoNimboAnalytics","server_time":0,"component":"Native"},)"
              R"("platform":{"type":"Desktop","os_version":"14.5","device_id":"1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10",)"
              R"("os":"macOS","app_language":"en","network_status":"ONLINE","app_version":"2.1.0"},)"
              R"("body":{"event_name":"OpenAppDesktopLorimoNimboMac","app_launch_triggered":"MANUAL"}})");
    EXPECT_TRUE(event.isAnalyticsLog());
}

TEST(ProductEventTest, ProviderIsReadOnceEachInOrderAndKept) {
    const auto provider = std::make_shared<TestProvider>();
    const Analytics::CloseAppDesktop event(provider);
    EXPECT_EQ(provider->reads, testing::kProviderReadOrder);
    EXPECT_EQ(event.environmentProvider(), provider);
    const std::string before = event.jsonRepresentation();
    (void)event.isAnalyticsLog();
    EXPECT_EQ(provider->reads.size(), 11u);  // writing does not read the provider again

    provider->session = "other";
    provider->client = 1;
    provider->network = PlatformNetworkStatusValue::offline;
    EXPECT_EQ(event.jsonRepresentation(), before);

    // A later event carries the values of its own construction.
    const Analytics::CloseAppDesktop later(provider);
    EXPECT_NE(later.jsonRepresentation().find(R"("session_id":"other")"), std::string::npos);
    EXPECT_NE(later.jsonRepresentation().find(R"("client_time":1,)"), std::string::npos);
    EXPECT_NE(later.jsonRepresentation().find(R"("network_status":"OFFLINE")"), std::string::npos);
}

TEST(ProductEventTest, EnvelopeFollowsTheProvider) {
    const auto provider = std::make_shared<TestProvider>();
    provider->session.reset();
    provider->user.reset();
    provider->component.reset();
    provider->network = PlatformNetworkStatusValue::offline;
    provider->client = -3;
    provider->server = 1718017200999;
    provider->language = "";
    provider->osRelease = "12 \"Bookworm\"";
    const Analytics::LogoutDesktop event(provider);
    EXPECT_EQ(event.jsonRepresentation(),
              R"({"user":{"session_id":null,"user_name":null},)"
              R"("core":{"event_source":"LorimoNimboMac","client_time":-3,"schema_id":21395,)"
              R"("event_type":"Logout","type":"LorimoNimboAnalytics","server_time":1718017200999,"component":null},)"
              R"("platform":{"type":"Desktop","os_version":"12 \"Bookworm\"","device_id":"1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10",)"
              R"("os":"macOS","app_language":"","network_status":"OFFLINE","app_version":"2.1.0"},)"
              R"("body":{"event_name":"LogoutDesktopLorimoNimboMac"}})");
}

TEST(ProductEventTest, RepresentativeBodies) {
    const auto p = std::make_shared<TestProvider>();
    struct Case {
        std::unique_ptr<LogLineBase> event;
        const char* body;
    };
    Case cases[] = {
        {Own(new Analytics::AllowAudioDesktop(p)), R"({"event_name":"AllowAudioDesktopLorimoNimboMac"})"},
        {Own(new Analytics::AddContentDesktop(BodyAddContentTriggerValue::header, std::nullopt, p)),
         R"({"event_name":"AddContentDesktopLorimoNimboMac","add_content_trigger":"HEADER","draft_oid":null})"},
        {Own(new Analytics::ChangeCameraMirroringDesktop(std::nullopt, "d/1", false, p)),
         R"({"event_name":"ChangeCameraMirroringDesktopLorimoNimboMac","change_camera_mirroring_trigger":null,)"
         R"("draft_oid":"d\/1","is_camera_mirrored":false})"},
        {Own(new Analytics::ClickInAppMsgDesktop(std::nullopt, std::nullopt, 0, p)),
         R"({"event_name":"ClickInAppMsgDesktopLorimoNimboMac","campaign_id":null,"cta_id":null,"time_to_action":0})"},
        {Own(new Analytics::FinishTrimDesktop(std::nullopt, 90, "src", 60, BodyTrimActionValue::done, p)),
         R"({"event_name":"FinishTrimDesktopLorimoNimboMac","draft_oid":null,"recorded_length":90,)"
         R"("source_lorimo_oid":"src","trimmed_length":60,"trim_action":"DONE"})"},
        {Own(new Analytics::SearchIconDesktop(std::nullopt, "", p)),
         R"({"event_name":"SearchIconDesktopLorimoNimboMac","draft_oid":null,"search_term":""})"},
        {Own(new Analytics::NavigateLorimoDesktop(3, std::nullopt, BodyNavigationTypeValue::goUp, "oid", -1,
                                                            12, p)),
         R"({"event_name":"NavigateLorimoDesktopLorimoNimboMac","action_index":3,"live_session_id":null,)"
         R"("navigation_type":"GO_UP","lorimo_oid":"oid","step_index":-1,"total_step_number":12})"},
        {Own(new Analytics::ClickUploadVideoDesktop(std::nullopt, std::nullopt, "v1", std::nullopt,
                                                              std::nullopt, 12.0f, p)),
         R"({"event_name":"ClickUploadVideoDesktopLorimoNimboMac","app_screen":null,"brandkit_id":null,)"
         R"("desktop_video_id":"v1","draft_oid":null,"template_id":null,"video_length":12.0})"},
        {Own(new Analytics::StopRecordingDesktop(std::nullopt, 29.97f, std::nullopt, std::nullopt, 5,
                                                           std::nullopt, std::nullopt, BodyStopModeValue::clickEsc, p)),
         R"({"event_name":"StopRecordingDesktopLorimoNimboMac","draft_oid":null,"fps_average":29.97,"fps_max":null,)"
         R"("fps_min":null,"recorded_length":5,"resolution":null,"source_lorimo_oid":null,"stop_mode":"CLICK_ESC"})"},
        {Own(new Analytics::InsertIconDesktop(std::nullopt, BodyIconSourceValue::sidebarSearch,
                                                        BodyReplacedImageValue::no, p)),
         R"({"event_name":"InsertIconDesktopLorimoNimboMac","draft_oid":null,"icon_source":"SIDEBAR_SEARCH",)"
         R"("replaced_image":"NO"})"},
        {Own(new Analytics::LiveSessionEndedDesktop("Latn,Cyrl", std::nullopt, std::nullopt, std::nullopt, 0,
                                                              p)),
         R"({"event_name":"LiveSessionEndedDesktopLorimoNimboMac","body_unicode_script_codes_list":"Latn,Cyrl",)"
         R"("camera_consumer":null,"initial_template":null,"live_session_id":null,"live_session_length":0})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BodyOf(*c.event), c.body);
    }
}

TEST(ProductEventTest, NonFiniteFloatArgumentsKeepTheLineValid) {
    const auto p = std::make_shared<TestProvider>();
    const Analytics::StopRecordingDesktop event(std::nullopt, std::numeric_limits<float>::quiet_NaN(),
                                                std::numeric_limits<float>::infinity(), 0.0f, 0, std::nullopt,
                                                std::nullopt, BodyStopModeValue::timeLimit, p);
    EXPECT_NE(BodyOf(event).find(R"("fps_average":null,"fps_max":null,"fps_min":0.0,)"), std::string::npos);
}

TEST(ProductEventTest, BodyFieldsShareTheEventsFieldObjects) {
    const auto p = std::make_shared<TestProvider>();
    const Analytics::InsertProviderAssetDesktop event(BodyAssetProviderValue::giphy, BodyAssetProviderListValue::search,
                                                      BodyAssetTypeValue::gif, "d", std::nullopt,
                                                      BodyReplacedAssetValue::yes, p);
    const auto first = event.bodyFields();
    const auto second = event.bodyFields();
    ASSERT_EQ(first.size(), 7u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]);
    EXPECT_EQ(first[0]->key(), "event_name");
    EXPECT_EQ(first[6]->key(), "replaced_asset");
    EXPECT_EQ(Analytics::CloseAppDesktop(p).bodyFields().size(), 1u);
}

}  // namespace
}  // namespace lorimo::eventlog
