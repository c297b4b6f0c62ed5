#pragma once
// Collects log lines for the lifetime of the object (from any thread) and restores the stdout sink
// afterwards. Only one capture may be alive at a time: the log has a single sink.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace lorimo::test {

class LogCapture {
public:
    LogCapture() {
        clear();
        SetLogSink(&Sink);
    }
    ~LogCapture() { SetLogSink(&StdoutLogSink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines as "LEVEL message", e.g. "ERROR could not open x".
    std::vector<std::string> All() const {
        std::lock_guard<std::mutex> guard(Mutex());
        std::vector<std::string> lines;
        for (const Entry& e : Entries()) lines.push_back(std::string(LevelName(e.level)) + " " + e.message);
        return lines;
    }
    // The messages alone, without their level.
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> guard(Mutex());
        std::vector<std::string> messages;
        for (const Entry& e : Entries()) messages.push_back(e.message);
        return messages;
    }
    // Whether / how many lines (with their level) contain text.
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    size_t Count(const std::string& text) const {
        std::vector<std::string> lines = All();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    size_t size() const {
        std::lock_guard<std::mutex> guard(Mutex());
        return Entries().size();
    }
    bool empty() const { return size() == 0; }
    void clear() {
        std::lock_guard<std::mutex> guard(Mutex());
        Entries().clear();
    }

    static const char* LevelName(LogLevel level) {
        static const char* const names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
        return names[level < 5 ? level : 4];
    }

private:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
    static void Sink(LogLevel level, const char*, const std::string& message) {
        std::lock_guard<std::mutex> guard(Mutex());
        Entries().push_back({level, message});
    }
};

}  // namespace lorimo::test
