#pragma once
// One event: four sections of fields (user, core, platform, body) written as one line of compact
// JSON, {"user":{...},"core":{...},"platform":{...},"body":{...}}. Subclasses supply the sections;
// the text and the analytics test are the same for every event.

#include <string>
#include <vector>

#include "frameworks/eventlog/Common/JSONRepresentable.h"
#include "frameworks/eventlog/Common/LogFieldBase.h"

namespace lorimo::eventlog {

class LogLineBase : public JSONRepresentable {
public:
    // Each section in writing order; the base has none.
    virtual std::vector<LogFieldPtr> userFields() const;
    virtual std::vector<LogFieldPtr> coreFields() const;
    virtual std::vector<LogFieldPtr> platformFields() const;
    virtual std::vector<LogFieldPtr> bodyFields() const;

    // Built anew on every read, reading each section once in the order user, core, platform, body.
    // Keys are neither sorted nor checked for repeats.
    std::string jsonRepresentation() const final;

    // True exactly when the first core field of class LogField::Core::CoreType holds the text
    // "LorimoNimboAnalytics"; later core type fields do not count.
    bool isAnalyticsLog() const;
};

}  // namespace lorimo::eventlog
