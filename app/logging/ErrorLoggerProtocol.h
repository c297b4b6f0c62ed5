#pragma once

// The application's error sink: services report errors they recover from here, with or without
// extra information, and go on. Recording never fails towards the caller.

#include <map>
#include <string>

namespace lorimo::logging {

// An error as the services report it: where it comes from, its code and a readable description.
struct LoggedError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
};

class ErrorLoggerProtocol {
public:
    virtual ~ErrorLoggerProtocol() = default;
    virtual void record(const LoggedError& error, const std::map<std::string, std::string>& additionalInfo) = 0;
    virtual void record(const LoggedError& error) = 0;
};

}  // namespace lorimo::logging
