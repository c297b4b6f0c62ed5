#pragma once
// The base of every catalogue event: it fills the user, core and platform sections once, when the
// event is created, from the fields the event class makes and from its environment provider.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/eventlog/Common/LogEnvironmentProvider.h"
#include "frameworks/eventlog/Common/LogLineBase.h"
#include "frameworks/eventlog/Enumerations.h"
#include "frameworks/eventlog/LogFields.h"

namespace lorimo::eventlog {

// What the application knows about itself when it logs. An event reads each value exactly once,
// in this order, on the thread that creates it.
class LorimoNimboMacLogEnvironmentProvider : public LogEnvironmentProvider {
public:
    virtual std::optional<std::string> sessionID() = 0;  // the analytics session; absent writes null
    virtual std::optional<std::string> userName() = 0;   // the signed-in user; absent writes null
    virtual int64_t clientTime() = 0;                    // ms since 1970
    virtual std::optional<CoreComponentValue> coreComponent() = 0;
    virtual int64_t serverTime() = 0;  // ms
    virtual std::string appLanguage() = 0;
    virtual std::string appVersion() = 0;
    virtual std::string deviceID() = 0;
    virtual PlatformNetworkStatusValue platformNetworkStatus() = 0;
    virtual std::string os() = 0;
    virtual std::string osVersion() = 0;
};

class LorimoNimboMacLogLineBase : public LogLineBase {
public:
    // The five fields come from the event class; the provider (never null) is read here, once per
    // value, and kept for the life of the event without being read again.
    LorimoNimboMacLogLineBase(std::shared_ptr<const LogField::Core::CoreType> coreType,
                              std::shared_ptr<const LogField::Platform::PlatformType> platformType,
                              std::shared_ptr<const LogField::Core::SchemaID> schemaID,
                              std::shared_ptr<const LogField::Core::CoreEventType> coreEventType,
                              std::shared_ptr<const LogField::Core::CoreEventSource> coreEventSource,
                              std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> environmentProvider);

    // "session_id", "user_name".
    std::vector<LogFieldPtr> userFields() const override;
    // "event_source", "client_time", "schema_id", "event_type", "type", "server_time", "component".
    std::vector<LogFieldPtr> coreFields() const override;
    // "type", "os_version", "device_id", "os", "app_language", "network_status", "app_version".
    std::vector<LogFieldPtr> platformFields() const override;

    const std::shared_ptr<LorimoNimboMacLogEnvironmentProvider>& environmentProvider() const {
        return environmentProvider_;
    }

private:
    LogFieldPtr sessionID_;      // LogField::User::SessionID
    LogFieldPtr userName_;       // LogField::User::UserName
    LogFieldPtr clientTime_;     // LogField::Core::ClientTime
    LogFieldPtr coreComponent_;  // LogField::Core::CoreComponent
    std::shared_ptr<const LogField::Core::CoreEventSource> coreEventSource_;
    std::shared_ptr<const LogField::Core::CoreEventType> coreEventType_;
    std::shared_ptr<const LogField::Core::SchemaID> schemaID_;
    LogFieldPtr serverTime_;  // LogField::Core::ServerTime
    std::shared_ptr<const LogField::Core::CoreType> coreType_;
    LogFieldPtr appLanguage_;            // LogField::Platform::AppLanguage
    LogFieldPtr appVersion_;             // LogField::Platform::AppVersion
    LogFieldPtr deviceID_;               // LogField::Platform::DeviceID
    LogFieldPtr platformNetworkStatus_;  // LogField::Platform::PlatformNetworkStatus
    LogFieldPtr os_;                     // LogField::Platform::OS
    LogFieldPtr osVersion_;              // LogField::Platform::OSVersion
    std::shared_ptr<const LogField::Platform::PlatformType> platformType_;
    std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> environmentProvider_;
};

// The fields that every event class makes for the base.
std::shared_ptr<const LogField::Core::CoreType> MakeCoreType(CoreTypeValue value);
std::shared_ptr<const LogField::Platform::PlatformType> MakeDesktopPlatformType();
std::shared_ptr<const LogField::Core::SchemaID> MakeSchemaID(int64_t schemaID);
std::shared_ptr<const LogField::Core::CoreEventType> MakeCoreEventType(CoreEventTypeValue value);
std::shared_ptr<const LogField::Core::CoreEventSource> MakeLorimoNimboMacEventSource();

}  // namespace lorimo::eventlog
