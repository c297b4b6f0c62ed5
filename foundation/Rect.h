#pragma once
// Rectangles given as (x, y, width, height). glm supplies construction from four components or
// from a position and a size (RectF(pos, size)), comparison and scaling.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace lorimo {

using RectI = glm::ivec4;
using RectF = glm::vec4;
using RectD = glm::dvec4;

inline RectI MakeRectFromSize(const glm::ivec2& size) { return RectI(0, 0, size.x, size.y); }
inline RectF MakeRectFromSize(const glm::vec2& size) { return RectF(0.0f, 0.0f, size.x, size.y); }
inline RectD MakeRectFromSize(const glm::dvec2& size) { return RectD(0.0, 0.0, size.x, size.y); }

}  // namespace lorimo
