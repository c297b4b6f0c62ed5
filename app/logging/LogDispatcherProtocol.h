#pragma once

// The application's single sender of analytics and diagnostic events. A module builds one catalogue
// event with the dispatcher itself as the event's environment provider and hands it to log(); the
// dispatcher writes its text to the analytics or the developer log.

#include <memory>

#include "frameworks/eventlog/Common/LogLineBase.h"
#include "frameworks/eventlog/LorimoNimboMacLogLineBase.h"

namespace lorimo::logging {

class LogDispatcherProtocol : public eventlog::LorimoNimboMacLogEnvironmentProvider {
public:
    // Sends one event; never fails towards the caller.
    virtual void log(std::shared_ptr<const eventlog::LogLineBase> event) = 0;
};

}  // namespace lorimo::logging
