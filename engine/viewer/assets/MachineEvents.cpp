#include "engine/viewer/assets/MachineEvents.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {
MachineEventHook& Hook() {
    static MachineEventHook hook;
    return hook;
}
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}
constexpr const char* kMachine = "machine";
}  // namespace

void SetMachineEventHook(MachineEventHook hook) { Hook() = std::move(hook); }

void SendMachineEvent(const std::string& name, const std::string& category, const MachineEventFields& fields) {
    if (const MachineEventHook& hook = Hook()) hook(name, category, fields);
}

double MachineEventNow() { return Clock() ? Clock()() : GetTimeMs(); }
void SetMachineEventClock(std::function<double()> clock) { Clock() = std::move(clock); }

void ReportLoadingStatus(const std::string& status) {
    SendMachineEvent("loading_status", kMachine,
                     {{"status", status}, {"chrono_now", MachineEventNow()}, {"table", std::string("loading_time")}});
}

void ReportDownloadTime(double duration) {
    SendMachineEvent("download_stats", kMachine, {{"download_time_duration", duration}});
}

void ReportYouTubeThumbnailDownload(const std::string& url, bool success) {
    SendMachineEvent("youtube_thumbnail_download", kMachine, {{"url", url}, {"success", success}});
}

void LoadTimeRangeLog::Start() { start_ = MachineEventNow(); }

void LoadTimeRangeLog::Send() {
    end_ = MachineEventNow();
    const double duration = end_ - start_;
    LogFormat(LOG_INFO, "Sending LoadTimeRangeLog: %s, %.0f -> %.0f (%.0fms)", name_, start_, end_, duration);
    SendMachineEvent("loading_status", kMachine,
                     {{"status", name_},
                      {"chrono_start", start_},
                      {"chrono_end", end_},
                      {"table", std::string("loading_time")}});
}

}  // namespace lorimo::viewer
