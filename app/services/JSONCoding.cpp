#include "app/services/JSONCoding.h"

#include <json/writer.h>

#include <QUrl>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "foundation/Config.h"

namespace lorimo::services {

namespace {

// An integer when the number has an exact signed 64-bit value as JSON wrote it.
Json::Value ObjectNumber(const Json::Value& number) {
    if (number.type() == Json::intValue) return Json::Value(number.asInt64());
    if (number.type() == Json::uintValue && number.asUInt64() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return Json::Value(static_cast<Json::Int64>(number.asUInt64()));
    return Json::Value(number.asDouble());
}

bool IsJSONValue(const Json::Value& value) {
    return value.type() != Json::realValue || std::isfinite(value.asDouble());
}

}  // namespace

std::string CodingPathText(const CodingPath& path) {
    std::string text;
    for (const JSONCodingKeys& key : path) text += (text.empty() ? "" : ".") + key.stringValue;
    return text;
}

Json::Value DecodeJSONDictionary(const Json::Value& object) {
    Json::Value result(Json::objectValue);
    if (!object.isObject()) return result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Json::Value& value = *it;
        Json::Value read;
        switch (value.type()) {
            case Json::booleanValue:
            case Json::stringValue: read = value; break;
            case Json::intValue:
            case Json::uintValue:
            case Json::realValue: read = ObjectNumber(value); break;
            case Json::objectValue: read = DecodeJSONDictionary(value); break;
            case Json::arrayValue: read = DecodeJSONArray(value); break;
            case Json::nullValue: break;
        }
        result[it.name()] = std::move(read);
    }
    return result;
}

Json::Value DecodeJSONArray(const Json::Value& array) {
    Json::Value result(Json::arrayValue);
    if (!array.isArray()) return result;
    for (const Json::Value& value : array) {
        switch (value.type()) {
            case Json::booleanValue:
            case Json::stringValue: result.append(value); break;
            case Json::intValue:
            case Json::uintValue:
            case Json::realValue: result.append(Json::Value(value.asDouble())); break;
            case Json::objectValue: result.append(DecodeJSONDictionary(value)); break;
            case Json::arrayValue: result.append(DecodeJSONArray(value)); break;
            case Json::nullValue: result.append(Json::Value()); break;
        }
    }
    return result;
}

namespace {

bool EncodeValue(const Json::Value& value, Json::Value& out, EncodingError* error, const CodingPath& path) {
    if (value.isArray()) {
        out = Json::Value(Json::arrayValue);
        return EncodeJSONArray(value, out, error, path);
    }
    if (value.isObject()) {
        out = Json::Value(Json::objectValue);
        return EncodeJSONDictionary(value, out, error, path);
    }
    if (!IsJSONValue(value)) {
        if (error) *error = EncodingError{path, "Invalid JSON value"};
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool EncodeJSONArray(const Json::Value& list, Json::Value& out, EncodingError* error, const CodingPath& path) {
    if (!out.isArray()) out = Json::Value(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        CodingPath elementPath = path;
        elementPath.emplace_back(static_cast<int64_t>(i));
        Json::Value element;
        const bool written = EncodeValue(list[i], element, error, elementPath);
        // A nested container keeps what it wrote before its failure.
        if (written || element.isArray() || element.isObject()) out.append(std::move(element));
        if (!written) return false;
    }
    return true;
}

bool EncodeJSONDictionary(const Json::Value& map, Json::Value& out, EncodingError* error, const CodingPath& path) {
    if (!out.isObject()) out = Json::Value(Json::objectValue);
    for (auto it = map.begin(); it != map.end(); ++it) {
        CodingPath memberPath = path;
        memberPath.emplace_back(it.name());
        Json::Value member;
        const bool written = EncodeValue(*it, member, error, memberPath);
        if (written || member.isArray() || member.isObject()) out[it.name()] = std::move(member);
        if (!written) return false;
    }
    return true;
}

std::string WriteCompactJSON(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool IsURLReference(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::StrictMode).isValid();
}

bool ParseJSONBody(const std::vector<uint8_t>& bytes, Json::Value& out) {
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    return ParseJsonText(begin, begin + bytes.size(), out);
}

RecordReader::RecordReader(const Json::Value& value, CodingPath path) : object_(value), path_(std::move(path)) {
    if (!value.isObject())
        error_ = DecodingError{DecodingError::typeMismatch, path_, "Expected to decode a dictionary"};
}

CodingPath RecordReader::childPath(const std::string& key) const {
    CodingPath path = path_;
    path.emplace_back(key);
    return path;
}

void RecordReader::fail(DecodingError::Kind kind, const std::string& key, std::string description) {
    if (!error_) error_ = DecodingError{kind, childPath(key), std::move(description)};
}

void RecordReader::fail(const DecodingError& error) {
    if (!error_) error_ = error;
}

const Json::Value* RecordReader::member(const char* key, bool required) {
    if (error_) return nullptr;
    const Json::Value* value = object_.find(key, key + std::char_traits<char>::length(key));
    if (!value || value->isNull()) {
        if (required)
            fail(value ? DecodingError::valueNotFound : DecodingError::keyNotFound, key,
                 value ? "Expected a value but found null" : "No value associated with the key");
        return nullptr;
    }
    return value;
}

std::optional<std::string> RecordReader::string(const char* key, bool required) {
    const Json::Value* value = member(key, required);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        fail(DecodingError::typeMismatch, key, "Expected a string");
        return std::nullopt;
    }
    return value->asString();
}

std::optional<bool> RecordReader::boolean(const char* key, bool required) {
    const Json::Value* value = member(key, required);
    if (!value) return std::nullopt;
    if (!value->isBool()) {
        fail(DecodingError::typeMismatch, key, "Expected a boolean");
        return std::nullopt;
    }
    return value->asBool();
}

std::optional<int64_t> RecordReader::integer(const char* key, bool required) {
    const Json::Value* value = member(key, required);
    if (!value) return std::nullopt;
    // isInt64 also holds for a whole number written with a fraction or exponent within range.
    if (!value->isNumeric() || value->isBool() || !value->isInt64()) {
        fail(value->isNumeric() && !value->isBool() ? DecodingError::dataCorrupted : DecodingError::typeMismatch, key,
             "Expected a signed 64-bit integer");
        return std::nullopt;
    }
    return value->asInt64();
}

std::optional<std::string> RecordReader::url(const char* key, bool required) {
    std::optional<std::string> text = string(key, required);
    if (text && !IsURLReference(*text)) {
        fail(DecodingError::dataCorrupted, key, "Invalid URL string");
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<std::string>> RecordReader::strings(const char* key, bool required) {
    const Json::Value* value = member(key, required);
    if (!value) return std::nullopt;
    std::vector<std::string> result;
    bool good = value->isArray();
    if (good) {
        for (const Json::Value& element : *value) {
            if (!element.isString()) {
                good = false;
                break;
            }
            result.push_back(element.asString());
        }
    }
    if (!good) {
        fail(DecodingError::typeMismatch, key, "Expected an array of strings");
        return std::nullopt;
    }
    return result;
}

}  // namespace lorimo::services
