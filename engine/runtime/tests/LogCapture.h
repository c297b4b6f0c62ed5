#pragma once
// Collects log lines for the lifetime of the object (from any thread).

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace lorimo::test {

class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        SetLogSink(&Sink);
    }
    ~LogCapture() { SetLogSink(&StdoutLogSink); }

    bool Contains(const std::string& text) const {
        std::lock_guard<std::mutex> guard(Mutex());
        return std::any_of(Lines().begin(), Lines().end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    size_t Count(const std::string& text) const {
        std::lock_guard<std::mutex> guard(Mutex());
        return std::count_if(Lines().begin(), Lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> All() const {
        std::lock_guard<std::mutex> guard(Mutex());
        return Lines();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Sink(LogLevel level, const char*, const std::string& message) {
        static const char* const names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
        std::lock_guard<std::mutex> guard(Mutex());
        Lines().push_back(std::string(names[level < 5 ? level : 4]) + " " + message);
    }
};

}  // namespace lorimo::test
