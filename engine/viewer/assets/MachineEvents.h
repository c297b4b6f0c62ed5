#pragma once
// Machine events: small named records of measurements about loading (stages and their time
// ranges, download times, thumbnail and mipmap outcomes). They all leave the engine through one
// process-wide hook, which an embedding host may install; without one every event is dropped.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lorimo::viewer {

// A string, a bool, a 32-bit integer or a double, in that alternative order.
using MachineEventValue = std::variant<std::string, bool, int32_t, double>;
using MachineEventFields = std::vector<std::pair<std::string, MachineEventValue>>;
using MachineEventHook =
    std::function<void(const std::string& name, const std::string& category, const MachineEventFields& fields)>;

// Replaces the installed hook. Install it before events flow: it is read without a lock.
void SetMachineEventHook(MachineEventHook hook);
// Calls the hook synchronously on the caller's thread; nothing without a hook.
void SendMachineEvent(const std::string& name, const std::string& category, const MachineEventFields& fields);

void ReportLoadingStatus(const std::string& status);
void ReportDownloadTime(double duration);
void ReportYouTubeThumbnailDownload(const std::string& url, bool success);

// Wall-clock milliseconds since the epoch, microsecond resolution; tests may replace the clock.
double MachineEventNow();
void SetMachineEventClock(std::function<double()> clock);

// A named loading stage: Start, then Send reports "loading_status" with both ends.
class LoadTimeRangeLog {
public:
    explicit LoadTimeRangeLog(std::string name) : name_(std::move(name)) {}
    void Start();
    void Reset() { start_ = -1; }
    // Closes the range at now, logs it and reports it; an unstarted range reports start -1.
    void Send();

    const std::string& GetName() const { return name_; }
    double GetStart() const { return start_; }
    double GetEnd() const { return end_; }

private:
    std::string name_;
    double start_ = -1;
    double end_ = -1;
};

}  // namespace lorimo::viewer
