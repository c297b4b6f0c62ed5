#pragma once
// 2-D vector paths: drawing commands over double points with a tight, incrementally kept bounding
// box. VectorPathData is the stored value; VectorPath adds the start of the current subpath and the
// drawing operations.

#include <cstdint>
#include <vector>

#include <glm/mat3x2.hpp>
#include <glm/vec2.hpp>

#include "foundation/Bounds.h"

namespace lorimo {

enum class VectorPathCommand : uint8_t {
    MoveTo = 0,
    LineTo = 1,
    QuadTo = 2,
    CubicTo = 3,
    ArcTo = 4,            // centre; (sweep radians, 0); end
    EllipticalArcTo = 5,  // centre; axis u; axis v; (sweep radians, 0); end
    Close = 6,            // the subpath start the closing line returns to
};

struct VectorPathData {
    std::vector<uint8_t> commands;
    std::vector<glm::dvec2> points;
    Box2d bounds;  // starts empty
    // Carried along for the renderer's shape records; no path operation sets or reads it.
    bool flag = false;

    // A copy mapped by the column-major 2x3 matrix m.
    VectorPathData Transformed(const glm::dmat3x2& m) const;
};

struct VectorPathPolyline {
    std::vector<glm::dvec2> points;
    bool closed = false;
};

class VectorPath : public VectorPathData {
public:
    glm::dvec2 subpathStart{0.0, 0.0};

    VectorPath() = default;
    // The subpath start becomes the point of the last MoveTo, or (0, 0).
    static VectorPath FromData(VectorPathData data);
    static int CommandPointCount(uint8_t command);

    void MoveTo(const glm::dvec2& p);
    void LineTo(const glm::dvec2& p);
    void QuadTo(const glm::dvec2& c, const glm::dvec2& p);
    void CubicTo(const glm::dvec2& c1, const glm::dvec2& c2, const glm::dvec2& p);
    // Circular arc about `center` from the current point.
    void ArcTo(const glm::dvec2& center, double sweepDegrees);
    // The stored form: the end point is given.
    void EllipticalArcTo(const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v, const glm::dvec2& end,
                         double sweepRadians);
    // The end point follows from the current point and the sweep.
    void EllipticalArcTo(const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v, double sweepDegrees);
    void SvgArcTo(const glm::dvec2& radii, bool largeArc, bool sweep, const glm::dvec2& end, double rotationDegrees);
    void Close();
    void CloseIfAtStart();
    void AddRectangle(const glm::dvec2& p0, const glm::dvec2& p1);
    void AddCircle(const glm::dvec2& center, double radius);

    // The last stored point; on an empty path this first performs the implicit move to the subpath start.
    glm::dvec2 GetCurrentPoint();

    void Transform(const glm::dmat3x2& m);
    // Polylines within `tolerance`; a degenerate arc (zero radius, axes or sweep) flattens to its chord.
    std::vector<VectorPathPolyline> Flatten(double tolerance) const;

private:
    void BeginSegment();
};

bool IsCollinearPolyline(const std::vector<glm::dvec2>& points);

// Tight bounds of single segments (curve extrema, not control hulls).
Box2d LineSegmentBounds(const glm::dvec2& p0, const glm::dvec2& p1);
Box2d QuadBezierBounds(const glm::dvec2& p0, const glm::dvec2& c, const glm::dvec2& p2);
Box2d CubicBezierBounds(const glm::dvec2& p0, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3);
Box2d CircularArcBounds(const glm::dvec2& start, const glm::dvec2& center, double sweepRadians);
Box2d EllipticalArcBounds(const glm::dvec2& start, const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v,
                          const glm::dvec2& end, double sweepRadians);
// Bounds of an SVG end-point arc (rotation in radians), as if converted into an elliptical arc.
Box2d SvgArcBounds(const glm::dvec2& start, const glm::dvec2& radii, bool largeArc, bool sweep, const glm::dvec2& end,
                   double rotationRadians);

}  // namespace lorimo
