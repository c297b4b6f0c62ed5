#include "frameworks/eventlog/LorimoNimboMacLogLineBase.h"

#include <utility>

namespace lorimo::eventlog {

// Members are initialised in declaration order, which is the order the provider is read in.
LorimoNimboMacLogLineBase::LorimoNimboMacLogLineBase(
    std::shared_ptr<const LogField::Core::CoreType> coreType,
    std::shared_ptr<const LogField::Platform::PlatformType> platformType,
    std::shared_ptr<const LogField::Core::SchemaID> schemaID,
    std::shared_ptr<const LogField::Core::CoreEventType> coreEventType,
    std::shared_ptr<const LogField::Core::CoreEventSource> coreEventSource,
    std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> environmentProvider)
    : sessionID_(LogField::User::SessionID::make(environmentProvider->sessionID())),
      userName_(LogField::User::UserName::make(environmentProvider->userName())),
      clientTime_(LogField::Core::ClientTime::make(environmentProvider->clientTime())),
      coreComponent_(LogField::Core::CoreComponent::make(environmentProvider->coreComponent())),
      coreEventSource_(std::move(coreEventSource)),
      coreEventType_(std::move(coreEventType)),
      schemaID_(std::move(schemaID)),
      serverTime_(LogField::Core::ServerTime::make(environmentProvider->serverTime())),
      coreType_(std::move(coreType)),
      appLanguage_(LogField::Platform::AppLanguage::make(environmentProvider->appLanguage())),
      appVersion_(LogField::Platform::AppVersion::make(environmentProvider->appVersion())),
      deviceID_(LogField::Platform::DeviceID::make(environmentProvider->deviceID())),
      platformNetworkStatus_(
          LogField::Platform::PlatformNetworkStatus::make(environmentProvider->platformNetworkStatus())),
      os_(LogField::Platform::OS::make(environmentProvider->os())),
      osVersion_(LogField::Platform::OSVersion::make(environmentProvider->osVersion())),
      platformType_(std::move(platformType)),
      environmentProvider_(std::move(environmentProvider)) {}

std::vector<LogFieldPtr> LorimoNimboMacLogLineBase::userFields() const { return {sessionID_, userName_}; }

std::vector<LogFieldPtr> LorimoNimboMacLogLineBase::coreFields() const {
    return {coreEventSource_, clientTime_, schemaID_, coreEventType_, coreType_, serverTime_, coreComponent_};
}

std::vector<LogFieldPtr> LorimoNimboMacLogLineBase::platformFields() const {
    return {platformType_, osVersion_, deviceID_, os_, appLanguage_, platformNetworkStatus_, appVersion_};
}

std::shared_ptr<const LogField::Core::CoreType> MakeCoreType(CoreTypeValue value) {
    return std::make_shared<const LogField::Core::CoreType>(value);
}

std::shared_ptr<const LogField::Platform::PlatformType> MakeDesktopPlatformType() {
    return std::make_shared<const LogField::Platform::PlatformType>(PlatformTypeValue::desktop);
}

std::shared_ptr<const LogField::Core::SchemaID> MakeSchemaID(int64_t schemaID) {
    return std::make_shared<const LogField::Core::SchemaID>(schemaID);
}

std::shared_ptr<const LogField::Core::CoreEventType> MakeCoreEventType(CoreEventTypeValue value) {
    return std::make_shared<const LogField::Core::CoreEventType>(value);
}

std::shared_ptr<const LogField::Core::CoreEventSource> MakeLorimoNimboMacEventSource() {
    return std::make_shared<const LogField::Core::CoreEventSource>(CoreEventSourceValue::lorimoNimboMac);
}

}  // namespace lorimo::eventlog
