#include "foundation/PointJson.h"

#include <json/value.h>

namespace lorimo {

void WritePointToJson(Json::Value& object, const glm::dvec2& point) {
    object["x"] = Json::Value(point.x);
    object["y"] = Json::Value(point.y);
}

void ReadPointFromJson(const Json::Value& value, glm::dvec2& point) {
    // JsonCpp throws on a wrong type: only numbers (and booleans, which convert) are read.
    auto member = [&](const char* name) {
        if (!value.isObject()) return 0.0;
        const Json::Value& m = value[name];
        return m.isNumeric() || m.isBool() ? m.asDouble() : 0.0;
    };
    point.x = member("x");
    point.y = member("y");
}

}  // namespace lorimo
