#include "foundation/Log.h"

#include <cstdio>
#include <vector>

namespace lorimo {
namespace {

const char* const kLevelText[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};

struct LogState {
    bool enabled = true;
    LogLevel minLevel = LOG_TRACE;
    std::vector<LogSink> sinks{&StdoutLogSink};
};

// Constructed during static initialisation so that the stdout sink is there before any engine code.
LogState& State() {
    static LogState state;
    return state;
}
[[maybe_unused]] const bool kStateReady = (State(), true);

}  // namespace

void Log(LogLevel level, const char* channel, const std::string& message) {
    LogState& s = State();
    if (!s.enabled) return;
    if (s.minLevel > level) return;
    for (LogSink sink : s.sinks) sink(level, channel, message);
}

void LogMessage(LogLevel level, const char* channel, const char* text) {
    Log(level, channel, std::string(text ? text : "(null)"));
}

void SetLogEnabled(bool enabled) {
    State().enabled = enabled;
}
void SetMinLogLevel(LogLevel level) {
    State().minLevel = level;
}

void SetLogSink(LogSink sink) {
    auto& sinks = State().sinks;
    sinks.clear();
    sinks.push_back(sink);
}

void AddLogSink(LogSink sink) {
    State().sinks.push_back(sink);
}

void StdoutLogSink(LogLevel level, const char* channel, const std::string& message) {
    std::printf("%s\t%s\t%s\n", kLevelText[level], channel, message.c_str());
    std::fflush(stdout);
}

}  // namespace lorimo
