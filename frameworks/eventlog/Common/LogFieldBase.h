#pragma once
// One member of an event's JSON text: a key and a value, or no value (written as null). The field
// classes of the catalogue derive from LogFieldBase and fix the key; a field never changes after
// construction and is shared between the event that made it and the section lists it hands out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "frameworks/eventlog/Common/JSONRepresentable.h"

namespace lorimo::eventlog {

// Which initialiser built a field; kept with the field, never written.
enum class LogFieldType : uint8_t { string, integer, float_, boolean, long_ };

// Integers and millisecond times are both 64-bit; the field's type tells them apart.
using LogFieldValue = std::variant<std::string, int64_t, float, bool>;

class LogFieldProtocol : public JSONRepresentable {
public:
    virtual const std::string& key() const = 0;
    virtual const std::optional<LogFieldValue>& value() const = 0;
};

class LogFieldBase : public LogFieldProtocol {
public:
    static std::shared_ptr<const LogFieldBase> makeString(std::string key, std::optional<std::string> value);
    static std::shared_ptr<const LogFieldBase> makeInt(std::string key, std::optional<int64_t> value);
    static std::shared_ptr<const LogFieldBase> makeFloat(std::string key, std::optional<float> value);
    static std::shared_ptr<const LogFieldBase> makeBool(std::string key, std::optional<bool> value);
    static std::shared_ptr<const LogFieldBase> makeTimestampMillis(std::string key, std::optional<int64_t> millis);

    const std::string& key() const final { return key_; }
    const std::optional<LogFieldValue>& value() const final { return value_; }
    LogFieldType type() const { return type_; }

    // The member text: the quoted key, ":", then the value's JSON text or null.
    std::string jsonRepresentation() const final;
    void appendJson(std::string& out) const;

protected:
    LogFieldBase(std::string key, std::optional<std::string> value);
    LogFieldBase(std::string key, std::optional<int64_t> value, LogFieldType type);  // integer or long_
    LogFieldBase(std::string key, std::optional<float> value);
    LogFieldBase(std::string key, std::optional<bool> value);

    // Shares a new field. One shared form for every field class keeps the generated catalogue
    // from instantiating a control block per class.
    static std::shared_ptr<const LogFieldBase> adopt(const LogFieldBase* field);

private:
    std::string key_;
    std::optional<LogFieldValue> value_;
    LogFieldType type_;
};

using LogFieldPtr = std::shared_ptr<const LogFieldBase>;

}  // namespace lorimo::eventlog
