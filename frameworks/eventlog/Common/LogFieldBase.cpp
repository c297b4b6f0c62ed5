#include "frameworks/eventlog/Common/LogFieldBase.h"

#include <utility>

namespace lorimo::eventlog {

namespace {

template <class T>
std::optional<LogFieldValue> Wrap(std::optional<T> value) {
    if (!value) return std::nullopt;
    return LogFieldValue(std::in_place_type<T>, std::move(*value));
}

}  // namespace

LogFieldBase::LogFieldBase(std::string key, std::optional<std::string> value)
    : key_(std::move(key)), value_(Wrap(std::move(value))), type_(LogFieldType::string) {}

LogFieldBase::LogFieldBase(std::string key, std::optional<int64_t> value, LogFieldType type)
    : key_(std::move(key)), value_(Wrap(value)), type_(type) {}

LogFieldBase::LogFieldBase(std::string key, std::optional<float> value)
    : key_(std::move(key)), value_(Wrap(value)), type_(LogFieldType::float_) {}

LogFieldBase::LogFieldBase(std::string key, std::optional<bool> value)
    : key_(std::move(key)), value_(Wrap(value)), type_(LogFieldType::boolean) {}

std::shared_ptr<const LogFieldBase> LogFieldBase::makeString(std::string key, std::optional<std::string> value) {
    return adopt(new LogFieldBase(std::move(key), std::move(value)));
}

std::shared_ptr<const LogFieldBase> LogFieldBase::makeInt(std::string key, std::optional<int64_t> value) {
    return adopt(new LogFieldBase(std::move(key), value, LogFieldType::integer));
}

std::shared_ptr<const LogFieldBase> LogFieldBase::makeFloat(std::string key, std::optional<float> value) {
    return adopt(new LogFieldBase(std::move(key), value));
}

std::shared_ptr<const LogFieldBase> LogFieldBase::makeBool(std::string key, std::optional<bool> value) {
    return adopt(new LogFieldBase(std::move(key), value));
}

std::shared_ptr<const LogFieldBase> LogFieldBase::makeTimestampMillis(std::string key,
                                                                      std::optional<int64_t> millis) {
    return adopt(new LogFieldBase(std::move(key), millis, LogFieldType::long_));
}

std::shared_ptr<const LogFieldBase> LogFieldBase::adopt(const LogFieldBase* field) {
    return std::shared_ptr<const LogFieldBase>(field);
}

void LogFieldBase::appendJson(std::string& out) const {
    AppendJson(out, std::string_view(key_));
    out += ':';
    if (!value_) {
        out += "null";
        return;
    }
    std::visit(
        [&out](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                AppendJson(out, std::string_view(v));
            } else {
                AppendJson(out, v);
            }
        },
        *value_);
}

std::string LogFieldBase::jsonRepresentation() const {
    std::string out;
    appendJson(out);
    return out;
}

}  // namespace lorimo::eventlog
