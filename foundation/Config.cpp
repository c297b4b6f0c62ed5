#include "foundation/Config.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <type_traits>

#include "foundation/Log.h"

namespace lorimo {

namespace {

template <class T>
bool ReadPair(const Json::Value& value, std::pair<T, T>& out) {
    if (!value.isArray() || value.size() != 2) return false;
    const Json::Value& first = value[0u];
    const Json::Value& second = value[1u];
    if (!first.isNumeric() || !second.isNumeric()) return false;
    if constexpr (std::is_same_v<T, float>)
        out = {first.asFloat(), second.asFloat()};
    else
        out = {first.asDouble(), second.asDouble()};
    return true;
}

template <class V>
bool ReadMap(const Json::Value& value, std::map<std::string, V>& out) {
    if (!value.isObject()) return false;
    std::map<std::string, V> result;
    for (auto it = value.begin(); it != value.end(); ++it) {
        V element{};
        if (!ReadJsonValue(*it, element)) return false;
        result[it.name()] = std::move(element);
    }
    out = std::move(result);
    return true;
}

}  // namespace

bool ParseJsonText(const char* begin, const char* end, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["strictRoot"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(begin, end, &out, &errors);
    } catch (const std::exception&) {
        // The reader throws when nesting goes past its stack limit.
        return false;
    }
}

Json::Value& GetEngineConfig() {
    static Json::Value config;  // function-local static: construction is thread-safe
    return config;
}

bool ParseConfigText(Json::Value& config, const std::string& text) {
    if (!ParseJsonText(text.data(), text.data() + text.size(), config)) {
        LogFormat(LOG_ERROR, "Config file parsing failed");
        return false;
    }
    return true;
}

bool MergeConfigOverrides(Json::Value& config, const Json::Value& overrides) {
    if (!overrides.isObject()) return false;
    if (!config.isObject()) config = Json::Value(Json::objectValue);
    for (auto it = overrides.begin(); it != overrides.end(); ++it) config[it.name()] = *it;
    return true;
}

Json::Value ParseConfigData(const std::string& text) {
    if (text.empty()) return Json::Value(Json::objectValue);
    Json::Value parsed;
    if (!ParseJsonText(text.data(), text.data() + text.size(), parsed)) {
        LogFormat(LOG_WARN, "Couldn't parse config_data string '%s'", text);
        return Json::Value(Json::objectValue);
    }
    return parsed;
}

bool ReadJsonValue(const Json::Value& value, bool& out) {
    if (!value.isBool()) return false;
    out = value.asBool();
    return true;
}

bool ReadJsonValue(const Json::Value& value, int32_t& out) {
    // isInt also holds for reals without fraction inside the 32-bit range; asInt would throw
    // outside it, so such numbers read as absent.
    if (!value.isIntegral() || !value.isInt()) return false;
    out = value.asInt();
    return true;
}

bool ReadJsonValue(const Json::Value& value, float& out) {
    if (!value.isNumeric()) return false;
    out = value.asFloat();
    return true;
}

bool ReadJsonValue(const Json::Value& value, double& out) {
    if (!value.isNumeric()) return false;
    out = value.asDouble();
    return true;
}

bool ReadJsonValue(const Json::Value& value, std::pair<float, float>& out) {
    return ReadPair(value, out);
}

bool ReadJsonValue(const Json::Value& value, std::pair<double, double>& out) {
    return ReadPair(value, out);
}

bool ReadJsonValue(const Json::Value& value, std::string& out) {
    if (!value.isString()) return false;
    out = value.asString();
    return true;
}

bool ReadJsonValue(const Json::Value& value, std::map<std::string, int32_t>& out) {
    return ReadMap(value, out);
}

bool ReadJsonValue(const Json::Value& value, std::map<std::string, std::string>& out) {
    return ReadMap(value, out);
}

}  // namespace lorimo
