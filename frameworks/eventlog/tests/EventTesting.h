#pragma once
// Helpers of the event tests: an environment provider whose values the tests set and which
// records the order it is read in, and ways to hold and look into events.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/eventlog/LorimoNimboMacLogLineBase.h"

namespace lorimo::eventlog::testing {

class TestProvider : public LorimoNimboMacLogEnvironmentProvider {
public:
    // The values of the worked example of an "OpenApp" event.
    std::optional<std::string> session = "6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33";
    std::optional<std::string> user;
    int64_t client = 1718017200123;
    std::optional<CoreComponentValue> component = CoreComponentValue::native;
    int64_t server = 0;
    std::string language = "en";
    std::string version = "2.1.0";
    std::string device = "1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10";
    PlatformNetworkStatusValue network = PlatformNetworkStatusValue::online;
    std::string osName = "macOS";
    std::string osRelease = "14.5";

    std::vector<std::string> reads;

    std::optional<std::string> sessionID() override { return read("sessionID", session); }
    std::optional<std::string> userName() override { return read("userName", user); }
    int64_t clientTime() override { return read("clientTime", client); }
    std::optional<CoreComponentValue> coreComponent() override { return read("coreComponent", component); }
    int64_t serverTime() override { return read("serverTime", server); }
    std::string appLanguage() override { return read("appLanguage", language); }
    std::string appVersion() override { return read("appVersion", version); }
    std::string deviceID() override { return read("deviceID", device); }
    PlatformNetworkStatusValue platformNetworkStatus() override { return read("platformNetworkStatus", network); }
    std::string os() override { return read("os", osName); }
    std::string osVersion() override { return read("osVersion", osRelease); }

private:
    template <class T>
    T read(const char* name, const T& value) {
        reads.emplace_back(name);
        return value;
    }
};

// The order in which an event reads its provider.
inline const std::vector<std::string> kProviderReadOrder = {
    "sessionID", "userName", "clientTime", "coreComponent", "serverTime", "appLanguage",
    "appVersion", "deviceID", "platformNetworkStatus", "os", "osVersion"};

// One owning pointer type for every event class, so that tables of events instantiate nothing per class.
inline std::unique_ptr<LogLineBase> Own(LogLineBase* event) { return std::unique_ptr<LogLineBase>(event); }

// The text of the event's "body" object.
inline std::string BodyOf(const LogLineBase& event) {
    const std::string text = event.jsonRepresentation();
    const size_t at = text.find(R"(,"body":)");
    return at == std::string::npos ? std::string() : text.substr(at + 8, text.size() - at - 9);
}

}  // namespace lorimo::eventlog::testing
