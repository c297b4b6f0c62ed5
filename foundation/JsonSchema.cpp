#include "foundation/JsonSchema.h"

#include <cstring>
#include <locale>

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

bool GlobalLocaleReadsJsonNumbers(const char* caller) {
    const std::locale global;
    if (global == std::locale::classic()) return true;
    const auto& punct = std::use_facet<std::numpunct<char>>(global);
    if (punct.decimal_point() == '.' && punct.grouping().empty()) return true;
    LogFormat(LOG_ERROR, "%s: the process's C++ locale does not read JSON numbers", caller);
    return false;
}

}  // namespace lorimo
