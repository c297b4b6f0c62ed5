#pragma once
// Curve flattening (quadratic and cubic Beziers, circular and elliptical arcs) into point lists,
// and the conversion of SVG end-point arcs into centre form.
//
// Every flattener has a bounded output: Beziers stop subdividing after 16 levels, arcs take at most
// kMaxArcSteps steps whatever the tolerance or sweep, and input with a non-finite coordinate,
// sweep or axis frame appends nothing, so no NaN or infinite point ever leaves here.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace lorimo {

using FlattenPoints = std::vector<glm::dvec2>;

// The axes of an ellipse c + x·u + y·v.
struct EllipseAxes {
    glm::dvec2 u;
    glm::dvec2 v;
};

struct SvgArcCenterForm {
    glm::dvec2 center;
    glm::dvec2 radii;
    double startAngle = 0.0;
    double sweep = 0.0;  // radians, positive from the x axis towards the y axis
};

inline constexpr uint32_t kMaxArcSteps = 1u << 16;

// Number of equal steps an arc of the given sweep is cut into: |2·sweep| / tolerance, at least 4
// and at most kMaxArcSteps (a zero, negative or non-finite tolerance gives the most steps).
uint32_t ArcStepCount(double sweep, double tolerance);

void FlattenQuadBezier(FlattenPoints& points, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3,
                       double tolerance);
void FlattenCubicBezier(FlattenPoints& points, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3,
                        const glm::dvec2& p4, double tolerance);
void FlattenCircularArc(FlattenPoints& points, const glm::dvec2& start, const glm::dvec2& center,
                        const glm::dvec2& end, double sweep, double tolerance);
void FlattenEllipticalArc(FlattenPoints& points, const glm::dvec2& start, const glm::dvec2& center,
                          const EllipseAxes& axes, const glm::dvec2& end, double sweep, double tolerance);

// Local coordinates of `offset` in the frame (u, v); false when the frame is degenerate (the
// result would not be finite).
bool EllipseLocalCoordinates(const EllipseAxes& axes, const glm::dvec2& offset, glm::dvec2& local);

// SVG end-point arc (rotation phi in radians) to centre form, with radii corrected upwards when
// they are too small to reach the end point.
SvgArcCenterForm SvgArcToCenter(const glm::dvec2& p1, const glm::dvec2& radii, bool largeArc, bool sweepFlag,
                                const glm::dvec2& p2, double phi);

}  // namespace lorimo
