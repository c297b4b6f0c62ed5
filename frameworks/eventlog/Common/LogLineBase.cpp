#include "frameworks/eventlog/Common/LogLineBase.h"

#include <typeinfo>

#include "frameworks/eventlog/LogFields.h"

namespace lorimo::eventlog {

namespace {

void AppendSection(std::string& out, const char* name, const std::vector<LogFieldPtr>& fields) {
    out += '"';
    out += name;
    out += "\":{";
    bool first = true;
    for (const LogFieldPtr& field : fields) {
        if (!first) out += ',';
        first = false;
        field->appendJson(out);
    }
    out += '}';
}

}  // namespace

std::vector<LogFieldPtr> LogLineBase::userFields() const { return {}; }
std::vector<LogFieldPtr> LogLineBase::coreFields() const { return {}; }
std::vector<LogFieldPtr> LogLineBase::platformFields() const { return {}; }
std::vector<LogFieldPtr> LogLineBase::bodyFields() const { return {}; }

std::string LogLineBase::jsonRepresentation() const {
    std::string out;
    out.reserve(768);
    out += '{';
    AppendSection(out, "user", userFields());
    out += ',';
    AppendSection(out, "core", coreFields());
    out += ',';
    AppendSection(out, "platform", platformFields());
    out += ',';
    AppendSection(out, "body", bodyFields());
    out += '}';
    return out;
}

bool LogLineBase::isAnalyticsLog() const {
    for (const LogFieldPtr& field : coreFields()) {
        if (typeid(*field) != typeid(LogField::Core::CoreType)) continue;
        const auto& value = field->value();
        const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
        return text && *text == "LorimoNimboAnalytics";
    }
    return false;
}

}  // namespace lorimo::eventlog
