#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lorimo;

namespace {

std::vector<std::string> g_lines;
void FirstSink(LogLevel level, const char* channel, const std::string& message) {
    g_lines.push_back("1|" + std::to_string(level) + "|" + channel + "|" + message);
}
void SecondSink(LogLevel level, const char*, const std::string& message) {
    g_lines.push_back("2|" + std::to_string(level) + "|" + message);
}

// Puts the process-wide logging state back as the program starts with it.
struct LogStateReset {
    LogStateReset() { g_lines.clear(); }
    ~LogStateReset() {
        SetLogEnabled(true);
        SetMinLogLevel(LOG_TRACE);
        SetLogSink(&StdoutLogSink);
    }
};

}  // namespace

TEST(Log, EnabledFlagAndMinimumLevelFilterLines) {
    LogStateReset reset;
    SetLogSink(&FirstSink);
    SetMinLogLevel(LOG_WARN);
    LogMessage(LOG_INFO, kLogChannel, "dropped");
    LogMessage(LOG_WARN, kLogChannel, "warned");
    LogFormat(LOG_ERROR, "X::Y: %s %d", "bad", 3);
    SetMinLogLevel(LOG_TRACE);
    SetLogEnabled(false);
    LogMessage(LOG_ERROR, kLogChannel, "off");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"1|3|lorimo_log:default|warned",
                                                 "1|4|lorimo_log:default|X::Y: bad 3"}));
}

TEST(Log, SinksAreReplacedAndCalledInOrder) {
    LogStateReset reset;
    SetLogSink(&SecondSink);
    SetLogSink(&FirstSink);
    AddLogSink(&SecondSink);
    Log(LOG_TRACE, "other", "m");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"1|0|other|m", "2|0|m"}));
}

TEST(Log, StdoutSinkWritesLevelChannelAndMessage) {
    LogStateReset reset;
    testing::internal::CaptureStdout();
    LogMessage(LOG_INFO, kLogChannel, "Foundation initialized.");
    LogMessage(LOG_ERROR, "c", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "INFO\tlorimo_log:default\tFoundation initialized.\nERROR\tc\t(null)\n");
}
