#pragma once

// The crash reporter of the run, resolved once at launch and kept; creating it starts crash
// reporting. It declares nothing of its own.

namespace lorimo::logging {

class CrashReporterProtocol {
public:
    virtual ~CrashReporterProtocol() = default;
};

// The product-analytics service host; the launch logs the application-open event through it.
class AnalyticsServiceHostProtocol {
public:
    virtual ~AnalyticsServiceHostProtocol() = default;
    // The service's predefined application-open event "app_open", without parameters.
    virtual void logAppOpen() = 0;
};

}  // namespace lorimo::logging
