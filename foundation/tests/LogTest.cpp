#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lorimo;

namespace {

std::vector<std::string> g_lines;
void CaptureSink(LogLevel level, const char* channel, const std::string& message) {
    g_lines.push_back(std::to_string(level) + "|" + channel + "|" + message);
}

}  // namespace

TEST(Log, SinksReceiveLinesAtOrAboveMinimumLevel) {
    g_lines.clear();
    SetLogSink(&CaptureSink);
    SetMinLogLevel(LOG_WARN);
    LogMessage(LOG_INFO, kLogChannel, "dropped");
    LogFormat(LOG_ERROR, "X::Y: %s %d", "bad", 3);
    SetMinLogLevel(LOG_TRACE);
    SetLogEnabled(false);
    LogMessage(LOG_ERROR, kLogChannel, "off");
    SetLogEnabled(true);
    SetLogSink(&StdoutLogSink);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "4|lorimo_log:default|X::Y: bad 3");
}

TEST(FormatString, BasicConversions) {
    EXPECT_EQ(FormatString("%04x", 255), "00ff");
    EXPECT_EQ(FormatString("%.0f", 2.25), "2");
    EXPECT_EQ(FormatString("%-5s|", std::string("ab")), "ab   |");
    EXPECT_EQ(FormatString("%s", static_cast<const char*>(nullptr)), "(null)");
}
