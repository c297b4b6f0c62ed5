#pragma once
// The engine configuration: one flat JSON object per process (keys are whole dotted names such as
// "core.engine.job_system.number_of_workers"), read from a file that may hold comments, with
// entries the host may override. Components read their keys with GetJsonMember and keep their
// defaults when a key is absent, null or of another type.
//
// The typed readers never throw: each checks the JSON type before converting (JsonCpp's own
// conversions throw on a wrong type or a value out of range).

#include <json/value.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace lorimo {

class Path;

// The process-wide configuration value; null until something is read into it.
Json::Value& GetEngineConfig();

// Reads and parses the whole file into config. False (with one ERROR line) when the file does not
// exist, cannot be read or does not parse. The text ends at its first zero byte.
bool ReadConfigFile(Json::Value& config, const Path& path);

// Parses JSON text that may come from anywhere (a file, a server's answer) into out: comments
// allowed, any root, nesting bounded by the reader's stack limit. Never throws: text that is not
// JSON or nests too deep is false, and out then holds whatever the parser left in it.
bool ParseJsonText(const char* begin, const char* end, Json::Value& out);

// Parses text (comments allowed, any root) into config. False and one ERROR line when it does not
// parse; config then holds whatever the parser left in it.
bool ParseConfigText(Json::Value& config, const std::string& text);

// Copies every top-level member of overrides into config, replacing members of the same name
// whole. False when overrides is not an object. A config that is not an object has no keys; it
// becomes an object holding the overrides.
bool MergeConfigOverrides(Json::Value& config, const Json::Value& overrides);

// The host's config_data text as a JSON value: an empty object for empty text, or (with a WARN
// line) for text that does not parse.
Json::Value ParseConfigData(const std::string& text);

// Typed readers: true and out set when the value has the reader's type, false and out untouched
// otherwise.
//   bool: booleans only. int32_t: integral numbers (integers, reals without fraction) that fit in
//   32 bits. float, double: any number. pairs: an array of exactly two numbers. std::string:
//   strings only. maps: an object all of whose values the element reader accepts.
bool ReadJsonValue(const Json::Value& value, bool& out);
bool ReadJsonValue(const Json::Value& value, int32_t& out);
bool ReadJsonValue(const Json::Value& value, float& out);
bool ReadJsonValue(const Json::Value& value, double& out);
bool ReadJsonValue(const Json::Value& value, std::pair<float, float>& out);
bool ReadJsonValue(const Json::Value& value, std::pair<double, double>& out);
bool ReadJsonValue(const Json::Value& value, std::string& out);
bool ReadJsonValue(const Json::Value& value, std::map<std::string, int32_t>& out);
bool ReadJsonValue(const Json::Value& value, std::map<std::string, std::string>& out);

// The member key of object read as T: empty when the member is absent or null, when the typed
// reader refuses it, or when object is not an object (a value without members).
template <class T>
std::optional<T> GetJsonMember(const Json::Value& object, const std::string& key) {
    if (!object.isObject()) return std::nullopt;
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    if (member == nullptr || member->isNull()) return std::nullopt;
    T out{};
    if (!ReadJsonValue(*member, out)) return std::nullopt;
    return out;
}

}  // namespace lorimo
