#pragma once
// The presentation event logger the navigation reports to. Only its interface lives here so far:
// every report is dropped until the session's logger fills these operations in.

#include <cstdint>
#include <string>

namespace lorimo::viewer {

class PresentLogger {
public:
    virtual ~PresentLogger() = default;
    // One navigation action of the presenter by code (1 drag pan, 2 zoom, 3 step forward by key,
    // 4 step backward by key, 5 up by key, 9 fly to a clicked object, 7, 6 and 8 for videos of
    // kinds 0, 1 and 2).
    virtual void LogNavigation(int32_t code) { (void)code; }
    // The same, reported only when the code differs from the last one reported this way.
    virtual void LogNavigationChange(int32_t code) { (void)code; }
    virtual void LogHyperlink(const std::string& url, const std::string& objectId, int32_t objectKind) {
        (void)url;
        (void)objectId;
        (void)objectKind;
    }
};

}  // namespace lorimo::viewer
