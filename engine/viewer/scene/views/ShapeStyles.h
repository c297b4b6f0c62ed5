#pragma once
// Renderer styles and outlines of the viewer's shape-like views: fills and borders of scene objects
// as renderer fill and line styles, the tint of an object as a colour transform, and the outlines
// of lines, rounded rectangles, triangles, ellipses, rings and arrows in the object's local frame
// (centred on the origin unless given a position).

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

// A connector of `distance` between its ends and `arcHeight` of bulge has its start and end half the
// arc height below the axis, so that the apex lies at (0, arcHeight / 2).
struct ArcEndPoints {
    glm::dvec2 start;
    glm::dvec2 end;
};
ArcEndPoints GetArcEndPoints(double distance, double arcHeight);
// A straight line, or the circular arc through both ends and the apex; empty when the ends coincide.
render::Path2D BuildLinePath(double distance, double arcHeight);
// A closed rectangle of the given size with corners of the given radius, each corner's radii capped
// at half the side they sit on.
render::Path2D BuildRoundedRectPath(double width, double height, double cornerRadius);
// The open outline of a triangle with its apex in the middle of the box's top edge.
render::Path2D BuildTrianglePath(double x, double y, double width, double height);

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
