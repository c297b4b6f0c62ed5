#pragma once
// Conversions between world space, the camera's normalised space (the visible rectangle spans -1
// to +1 on both axes, centre at 0) and viewport pixels, and the fitting of pixel rectangles to an
// aspect ratio. Viewports are (x, y, width, height); their y axis is not flipped: normalised -1
// is the top edge. Normalised values are floats, world values doubles.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer {

glm::vec2 WorldToNormalized(const Camera& camera, const glm::dvec2& point);
glm::vec2 WorldVectorToNormalized(const Camera& camera, const glm::dvec2& vector);
glm::dvec2 NormalizedToWorld(const Camera& camera, const glm::vec2& point);
glm::dvec2 NormalizedVectorToWorld(const Camera& camera, const glm::vec2& vector);

glm::vec2 NormalizedToViewport(const glm::vec2& point, const glm::ivec4& viewport);
glm::vec2 NormalizedVectorToViewport(const glm::vec2& vector, const glm::ivec4& viewport);
glm::vec2 ViewportToNormalized(const glm::vec2& pixel, const glm::ivec4& viewport);
glm::vec2 ViewportVectorToNormalized(const glm::vec2& vector, const glm::ivec4& viewport);

glm::vec2 WorldToViewport(const glm::dvec2& point, const Camera& camera, const glm::ivec4& viewport);
glm::vec2 WorldVectorToViewport(const glm::dvec2& vector, const Camera& camera, const glm::ivec4& viewport);
glm::dvec2 ViewportToWorld(const glm::vec2& pixel, const Camera& camera, const glm::ivec4& viewport);
glm::dvec2 ViewportVectorToWorld(const glm::vec2& vector, const Camera& camera, const glm::ivec4& viewport);

// The largest centred part of the rectangle with the aspect numerator : denominator (integer
// arithmetic); a width or height that would be 0 or less becomes 1.
glm::ivec4 FitRectToAspectRatio(const glm::ivec4& rect, const glm::ivec2& aspect);
// The same for an aspect given as width / height.
glm::ivec4 FitRectToAspectRatio(const glm::ivec4& rect, float aspect);

}  // namespace lorimo::viewer
