#include "engine/platform/linux/PlatformLogger.h"

#include <atomic>
#include <string>

#include "foundation/Log.h"

namespace lorimo::platform {

namespace {
std::atomic<LogReceiver> g_receiver{nullptr};

void PlatformLogSink(LogLevel level, const char* channel, const std::string& message) {
    static const char* const kNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
    LogReceiver receiver = g_receiver.load();
    if (!receiver) return;
    std::string line = level <= LOG_ERROR ? kNames[level] : "";
    line += '\t';
    line += channel ? channel : "";
    line += '\t';
    line += message;
    line += '\n';
    receiver(line.c_str());
}
}  // namespace

void SetPlatformLogger(LogReceiver receiver) {
    g_receiver.store(receiver);
    SetLogSink(&PlatformLogSink);
}

}  // namespace lorimo::platform
