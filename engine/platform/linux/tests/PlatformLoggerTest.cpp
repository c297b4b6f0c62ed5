#include "engine/platform/linux/PlatformLogger.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

std::string g_received;

TEST(PlatformLogger, ReceivesEveryLineAsTheOnlySink) {
    SetPlatformLogger([](const char* text) { g_received += text; });
    LogFormat(LOG_WARN, "value %d", 3);
    Log(LOG_INFO, "other:channel", "hello");
    SetPlatformLogger(nullptr);
    Log(LOG_ERROR, kLogChannel, "dropped");
    SetLogSink(&StdoutLogSink);
    EXPECT_EQ(g_received, "WARN\tlorimo_log:default\tvalue 3\nINFO\tother:channel\thello\n");
}

}  // namespace
}  // namespace lorimo::platform
