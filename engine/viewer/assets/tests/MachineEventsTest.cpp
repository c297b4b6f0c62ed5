#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/viewer/assets/MachineEvents.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

struct Sent {
    std::string name;
    std::string category;
    MachineEventFields fields;
};

class MachineEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMachineEventClock([this] { return now; });
    }
    void TearDown() override {
        SetMachineEventHook(nullptr);
        SetMachineEventClock(nullptr);
    }
    void Install() {
        SetMachineEventHook([this](const std::string& n, const std::string& c, const MachineEventFields& f) {
            sent.push_back({n, c, f});
        });
    }
    double now = 0;
    std::vector<Sent> sent;
};

TEST_F(MachineEventsTest, WithoutAHookEveryReportIsDropped) {
    ReportLoadingStatus("x");
    ReportDownloadTime(1);
    LoadTimeRangeLog("r").Send();
    Install();
    ReportDownloadTime(2.5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "download_stats");
    EXPECT_EQ(sent[0].fields, (MachineEventFields{{"download_time_duration", 2.5}}));
}

TEST_F(MachineEventsTest, EventsCarryTheirFieldsInOrderWithTheirTypes) {
    Install();
    now = 42.5;
    ReportLoadingStatus("scene");
    ReportYouTubeThumbnailDownload("https://t/x.jpg", true);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].category, "machine");
    EXPECT_EQ(sent[0].fields, (MachineEventFields{{"status", std::string("scene")},
                                                  {"chrono_now", 42.5},
                                                  {"table", std::string("loading_time")}}));
    EXPECT_EQ(sent[1].name, "youtube_thumbnail_download");
    EXPECT_EQ(sent[1].fields, (MachineEventFields{{"url", std::string("https://t/x.jpg")}, {"success", true}}));
}

TEST_F(MachineEventsTest, ARangeLogsAndReportsBothEnds) {
    Install();
    test::LogCapture log;
    LoadTimeRangeLog range("scene");
    now = 1000.0;
    range.Start();
    now = 1250.0;
    range.Send();
    now = 1300.0;
    range.Send();
    range.Reset();
    range.Send();
    EXPECT_TRUE(log.Contains("Sending LoadTimeRangeLog: scene, 1000 -> 1250 (250ms)")) << testing::PrintToString(log.All());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].fields, (MachineEventFields{{"status", std::string("scene")},
                                                  {"chrono_start", 1000.0},
                                                  {"chrono_end", 1250.0},
                                                  {"table", std::string("loading_time")}}));
    EXPECT_EQ(std::get<double>(sent[1].fields[1].second), 1000.0) << "sent twice: same start";
    EXPECT_EQ(std::get<double>(sent[1].fields[2].second), 1300.0) << "a later end";
    EXPECT_EQ(std::get<double>(sent[2].fields[1].second), -1.0) << "a reset range reports start -1";
}

}  // namespace
}  // namespace lorimo::viewer
