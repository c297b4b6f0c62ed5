#pragma once
// Engine logging: one call, `Log`, passes a line (level, channel, message) to every registered sink.

#include <cstdint>
#include <string>

#include "foundation/FormatString.h"

namespace lorimo {

using LogLevel = uint32_t;
inline constexpr LogLevel LOG_TRACE = 0;
inline constexpr LogLevel LOG_DEBUG = 1;
inline constexpr LogLevel LOG_INFO = 2;
inline constexpr LogLevel LOG_WARN = 3;
inline constexpr LogLevel LOG_ERROR = 4;

// The one channel the engine logs on.
inline constexpr const char* kLogChannel = "lorimo_log:default";

using LogSink = void (*)(LogLevel level, const char* channel, const std::string& message);

void Log(LogLevel level, const char* channel, const std::string& message);
void LogMessage(LogLevel level, const char* channel, const char* text);
void SetLogEnabled(bool enabled);
void SetMinLogLevel(LogLevel level);
void SetLogSink(LogSink sink);
void AddLogSink(LogSink sink);
void StdoutLogSink(LogLevel level, const char* channel, const std::string& message);

// Logs its message when constructed. Declared as a function-local static
// (`static LogOnce once(LOG_ERROR, kLogChannel, "...");`) it logs only the first time that code runs
// in the process.
struct LogOnce {
    LogOnce(LogLevel level, const char* channel, const char* text) { LogMessage(level, channel, text); }
};

// Formats with FormatString and logs on the engine channel.
template <class... Args>
void LogFormat(LogLevel level, const char* format, const Args&... args) {
    Log(level, kLogChannel, FormatString(format, args...));
}

}  // namespace lorimo
