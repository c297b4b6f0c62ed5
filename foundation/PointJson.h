#pragma once
// A double point stored as a JSON object with the members "x" and "y".

#include <glm/vec2.hpp>

namespace Json {
class Value;
}

namespace lorimo {

void WritePointToJson(Json::Value& object, const glm::dvec2& point);
// A missing member reads as 0.
void ReadPointFromJson(const Json::Value& value, glm::dvec2& point);

}  // namespace lorimo
