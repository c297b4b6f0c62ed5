#pragma once
// Renderer styles and outlines of the viewer's shape-like views: fills and borders of scene objects
// as renderer fill and line styles, the tint of an object as a colour transform, and the outlines
// of ellipses, rings and arrows in the object's local frame (centred on the origin).

#include <glm/vec2.hpp>

#include "engine/render/geometry/Path2D.h"
#include "engine/render/geometry/ShapeStyles.h"
#include "foundation/Color.h"
#include "foundation/Rect.h"

namespace lorimo::viewer {

struct HasFillComponent;
struct HasBorderComponent;

// `box` (x, y, width, height) places radial fills only; `opacity` multiplies the alphas. An unknown
// fill kind logs a warning and gives opaque black.
render::FillStyle CreateFillStyle(const HasFillComponent& fill, const RectI& box, float opacity);
// No stroke for a negative thickness.
render::LineStyle CreateLineStyle(const HasBorderComponent& border);
double SmallerSideTwentieth(double width, double height);
// The render colour transform of a scene object's tint (its alpha is the tint strength).
Cxform ColorFilterToColorTransform(const Color& tint);

// An ellipse (a circle when the radii are equal) with, for 0 < percentage < 100, an inner outline
// of both radii reduced by min(rx, ry) * percentage / 100. Empty for a non-positive radius.
render::Path2D BuildEllipsePath(double radiusX, double radiusY, double ringPercentage);

// The closed outline of an arrow from the start to the end point of a connector of the given
// distance and arc height, with a shaft of the given thickness.
render::Path2D BuildArrowPath(double distance, double arcHeight, double thickness);
// Appends an arc from the path's current point through `via` to `end`.
void AppendArcThrough(VectorPath& path, const glm::dvec2& via, const glm::dvec2& end);
// Turns a gradient fill along the arrow's axis; other fills are left alone.
void AdjustArrowGradient(render::FillStyle& fill, double distance, double arcHeight);

}  // namespace lorimo::viewer
