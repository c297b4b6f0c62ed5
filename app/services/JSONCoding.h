#pragma once
// Reading and writing JSON one way everywhere: the free-form value (Json::Value) read from and
// written to JSON with fixed rules, and the strict reader of service records.
//
// Free-form objects keep integers as integers; free-form arrays read every number as a double and
// keep null. Records are read strictly: keys match exactly, unlisted keys are ignored, an optional
// member may be missing or null, a present value of the wrong kind fails the whole record, and an
// enumeration text outside its list fails with CodingError::unknownValue. JSON text itself comes
// through lorimo::ParseJsonText (bounded nesting, never throws).

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lorimo::services {

// A key that accepts any key text: made from a text, no integer; made from an integer, the integer
// and its decimal text.
struct JSONCodingKeys {
    std::string stringValue;
    std::optional<int64_t> intValue;

    explicit JSONCodingKeys(std::string string) : stringValue(std::move(string)) {}
    explicit JSONCodingKeys(int64_t integer) : stringValue(std::to_string(integer)), intValue(integer) {}
    bool operator==(const JSONCodingKeys& other) const = default;
};

using CodingPath = std::vector<JSONCodingKeys>;
// "meta.tags.0.text": the path as one text, for messages and tests.
std::string CodingPathText(const CodingPath& path);

enum class CodingError { unknownValue };

struct DecodingError {
    enum Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted, unknownValue };
    Kind kind = dataCorrupted;
    CodingPath codingPath;
    std::string debugDescription;
};

struct EncodingError {
    CodingPath codingPath;
    std::string debugDescription;  // "Invalid JSON value"
};

// The members of a JSON object as a free-form object: booleans, strings, integers (a number with an
// exact signed 64-bit value), doubles (any other number), nested objects and arrays (read by
// DecodeJSONArray) and null. Never fails on an object; anything else gives an empty object.
Json::Value DecodeJSONDictionary(const Json::Value& object);
// The elements of a JSON array as a free-form array: every number as a double, nested objects by
// DecodeJSONDictionary, nested arrays by this function, null kept. One entry per element.
Json::Value DecodeJSONArray(const Json::Value& array);

// Writes a free-form array (or object) element by element into out (made an array or object):
// a value that is no JSON value (a number that is not finite) stops the writing with
// "Invalid JSON value" and a path ending in that element's key; what was written before stays.
bool EncodeJSONArray(const Json::Value& list, Json::Value& out, EncodingError* error, const CodingPath& path = {});
bool EncodeJSONDictionary(const Json::Value& map, Json::Value& out, EncodingError* error,
                          const CodingPath& path = {});
// Compact JSON text (no spaces or line breaks), UTF-8 as is.
std::string WriteCompactJSON(const Json::Value& value);

// Whether the text parses as a URL reference in strict mode (so text with spaces does not).
bool IsURLReference(const std::string& text);

// The strict reader of one record's JSON object. Each getter reads one member; after the first
// failure every further getter does nothing and returns an empty value, and error() holds that
// first failure with its path, so a record reads its members in order and checks ok() at the end.
class RecordReader {
public:
    // A value that is not an object fails at once.
    explicit RecordReader(const Json::Value& value, CodingPath path = {});

    bool ok() const { return !error_; }
    const std::optional<DecodingError>& error() const { return error_; }
    void fail(DecodingError::Kind kind, const std::string& key, std::string description);
    void fail(const DecodingError& error);

    std::optional<std::string> string(const char* key, bool required = true);
    std::optional<bool> boolean(const char* key, bool required = true);
    std::optional<int64_t> integer(const char* key, bool required = true);
    // A string that must parse as a URL reference.
    std::optional<std::string> url(const char* key, bool required = true);
    // A string matched exactly against an enumeration's texts by `parse`; no match is unknownValue.
    template <class E>
    std::optional<E> enumeration(const char* key, std::optional<E> (*parse)(const std::string&),
                                 bool required = true) {
        std::optional<std::string> text = string(key, required);
        if (!text) return std::nullopt;
        std::optional<E> value = parse(*text);
        if (!value) fail(DecodingError::unknownValue, key, "Unknown value \"" + *text + "\"");
        return value;
    }
    // A nested record read by T::read(RecordReader&); its failure fails this record.
    template <class T>
    std::optional<T> record(const char* key, bool required = true) {
        const Json::Value* value = member(key, required);
        if (!value) return std::nullopt;
        RecordReader nested(*value, childPath(key));
        std::optional<T> result = nested.ok() ? T::read(nested) : std::nullopt;
        if (!nested.ok()) {
            fail(*nested.error());
            return std::nullopt;
        }
        return result;
    }
    // A JSON array of nested records.
    template <class T>
    std::optional<std::vector<T>> records(const char* key, bool required = true) {
        const Json::Value* value = member(key, required);
        if (!value) return std::nullopt;
        if (!value->isArray()) {
            fail(DecodingError::typeMismatch, key, "Expected an array");
            return std::nullopt;
        }
        std::vector<T> result;
        CodingPath path = childPath(key);
        for (Json::ArrayIndex i = 0; i < value->size(); ++i) {
            CodingPath elementPath = path;
            elementPath.emplace_back(static_cast<int64_t>(i));
            RecordReader nested((*value)[i], elementPath);
            std::optional<T> element = nested.ok() ? T::read(nested) : std::nullopt;
            if (!nested.ok()) {
                fail(*nested.error());
                return std::nullopt;
            }
            result.push_back(std::move(*element));
        }
        return result;
    }
    // A JSON array of strings.
    std::optional<std::vector<std::string>> strings(const char* key, bool required = true);
    // The present, non-null value of a key, whatever its kind (null: missing or null, and when
    // required, a failure).
    const Json::Value* member(const char* key, bool required);

    const Json::Value& object() const { return object_; }
    const CodingPath& path() const { return path_; }
    CodingPath childPath(const std::string& key) const;

private:
    const Json::Value& object_;
    CodingPath path_;
    std::optional<DecodingError> error_;
};

// Reads the record T from a JSON value; nothing, and the first failure in error, when it fails.
template <class T>
std::optional<T> DecodeRecord(const Json::Value& value, DecodingError* error = nullptr) {
    RecordReader reader(value);
    std::optional<T> result = reader.ok() ? T::read(reader) : std::nullopt;
    if (!reader.ok()) {
        if (error) *error = *reader.error();
        return std::nullopt;
    }
    return result;
}
// A service answer's bytes as JSON, through lorimo::ParseJsonText (bounded nesting, never throws).
bool ParseJSONBody(const std::vector<uint8_t>& bytes, Json::Value& out);

}  // namespace lorimo::services
