#include "foundation/JsonSchema.h"

#include <cstring>

#include "foundation/Log.h"

namespace lorimo {

namespace {

bool IsKnownType(Json::ValueType type) {
    return type >= Json::nullValue && type <= Json::objectValue;
}

}  // namespace

bool MatchObjectSchema(const Json::Value& object, const SchemaField* fields) {
    if (fields == nullptr) return true;
    for (const SchemaField* field = fields; field->name != nullptr; ++field) {
        const Json::Value* member = nullptr;
        if (object.isObject()) member = object.find(field->name, field->name + std::strlen(field->name));
        // An unknown type in a table cannot be tested (JsonCpp asserts on it); it matches nothing.
        const bool ok = member != nullptr && IsKnownType(field->type) && member->isConvertibleTo(field->type);
        if (!ok) {
            LogFormat(LOG_ERROR, "MatchObjectSchema: failed to match field: %s (%s)", field->name,
                      member ? "invalid key" : "missing key");
            return false;
        }
    }
    return true;
}

}  // namespace lorimo
