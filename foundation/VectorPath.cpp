#include "foundation/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Flatten.h"

namespace lorimo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = kPi / 2;
constexpr double kDegToRad = 0.017453292519943295;

using Cmd = VectorPathCommand;

uint8_t Byte(Cmd c) { return static_cast<uint8_t>(c); }

glm::dvec2 Rotate(const glm::dvec2& w, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return glm::dvec2(w.x * c - w.y * s, w.x * s + w.y * c);
}

glm::dvec2 MapPoint(const glm::dmat3x2& m, const glm::dvec2& p) { return m[0] * p.x + m[1] * p.y + m[2]; }
glm::dvec2 MapVector(const glm::dmat3x2& m, const glm::dvec2& v) { return m[0] * v.x + m[1] * v.y; }

}  // namespace

// ---- segment bounds ----

Box2d LineSegmentBounds(const glm::dvec2& p0, const glm::dvec2& p1) {
    Box2d b(p0);
    b.Extend(p1);
    return b;
}

Box2d CubicBezierBounds(const glm::dvec2& p0, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3) {
    Box2d b(p0);
    b.Extend(p3);
    for (int axis = 0; axis < 2; ++axis) {
        const double a0 = p0[axis], a1 = p1[axis], a2 = p2[axis], a3 = p3[axis];
        const double lo = axis == 0 ? b.minX : b.minY;
        const double hi = axis == 0 ? b.maxX : b.maxY;
        if (a1 >= lo && a1 <= hi && a2 >= lo && a2 <= hi) continue;
        // Extremes lie where the derivative A·t² + B·t + C vanishes.
        const double A = 3.0 * (-a0 + 3.0 * a1 - 3.0 * a2 + a3);
        const double B = 6.0 * (a0 - 2.0 * a1 + a2);
        const double C = 3.0 * (a1 - a0);
        double roots[2];
        int count = 0;
        if (std::fabs(A) < 1e-12) {
            if (std::fabs(B) >= 1e-12) roots[count++] = -C / B;
        } else {
            const double D = B * B - 4.0 * A * C;
            if (D >= 0.0) {
                const double s = std::sqrt(D);
                roots[count++] = (-B + s) / (2.0 * A);
                roots[count++] = (-B - s) / (2.0 * A);
            }
        }
        for (int i = 0; i < count; ++i) {
            const double t = roots[i];
            if (!(t > 0.0 && t < 1.0)) continue;
            const double mt = 1.0 - t;
            const double v = mt * mt * mt * a0 + 3.0 * mt * mt * t * a1 + 3.0 * mt * t * t * a2 + t * t * t * a3;
            if (axis == 0)
                b.ExtendX(v);
            else
                b.ExtendY(v);
        }
    }
    return b;
}

Box2d QuadBezierBounds(const glm::dvec2& p0, const glm::dvec2& c, const glm::dvec2& p2) {
    return CubicBezierBounds(p0, p0 + (2.0 / 3.0) * (c - p0), p2 + (2.0 / 3.0) * (c - p2), p2);
}

Box2d CircularArcBounds(const glm::dvec2& start, const glm::dvec2& center, double sweep) {
    const glm::dvec2 w = start - center;
    const double r = std::sqrt(w.x * w.x + w.y * w.y);
    if (std::fabs(sweep) >= kTwoPi) return Box2d(center.x - r, center.y - r, center.x + r, center.y + r);
    Box2d b(start);
    if (!std::isfinite(sweep)) return b;
    b.Extend(center + Rotate(w, sweep));
    // The circle's axis points whose polar angle lies within the sweep, ends included.
    const double a0 = std::atan2(w.y, w.x);
    const double lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return b;
    for (int k = static_cast<int>(std::ceil(lo / kHalfPi)); k <= static_cast<int>(std::floor(hi / kHalfPi)); ++k) {
        switch (((k % 4) + 4) % 4) {
            case 0: b.Extend(glm::dvec2(center.x + r, center.y)); break;
            case 1: b.Extend(glm::dvec2(center.x, center.y + r)); break;
            case 2: b.Extend(glm::dvec2(center.x - r, center.y)); break;
            default: b.Extend(glm::dvec2(center.x, center.y - r)); break;
        }
    }
    return b;
}

Box2d EllipticalArcBounds(const glm::dvec2& start, const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v,
                          const glm::dvec2& end, double sweep) {
    Box2d b(start);
    b.Extend(end);
    glm::dvec2 l;
    // Zero or parallel axes: only the two end points are known.
    if (!EllipseLocalCoordinates(EllipseAxes{u, v}, start - center, l)) return b;
    const double r = std::sqrt(l.x * l.x + l.y * l.y);
    const double theta0 = std::atan2(l.y, l.x);
    auto passed = [&](double alpha) {
        double d = alpha - theta0;
        if (d < 0.0)
            d += kTwoPi;
        else if (d > kTwoPi)
            d -= kTwoPi;
        return d <= sweep || -sweep >= kTwoPi - d;
    };
    const double ax = u.x == 0.0 ? kHalfPi : std::atan(v.x / u.x);
    const double ay = u.y == 0.0 ? kHalfPi : std::atan(v.y / u.y);
    for (double alpha : {ax, ax + kPi, ay, ay + kPi}) {
        if (passed(alpha)) b.Extend(center + r * (std::cos(alpha) * u + std::sin(alpha) * v));
    }
    return b;
}

Box2d SvgArcBounds(const glm::dvec2& start, const glm::dvec2& radii, bool largeArc, bool sweep, const glm::dvec2& end,
                   double rotation) {
    const SvgArcCenterForm f = SvgArcToCenter(start, radii, largeArc, sweep, end, rotation);
    const glm::dvec2 u = f.radii.x * glm::dvec2(std::cos(rotation), std::sin(rotation));
    const glm::dvec2 v = f.radii.y * glm::dvec2(-std::sin(rotation), std::cos(rotation));
    return EllipticalArcBounds(start, f.center, u, v, end, f.sweep);
}

// ---- data ----

VectorPathData VectorPathData::Transformed(const glm::dmat3x2& m) const {
    VectorPath path = VectorPath::FromData(*this);
    path.Transform(m);
    return std::move(static_cast<VectorPathData&>(path));
}

int VectorPath::CommandPointCount(uint8_t command) {
    static constexpr int kCounts[] = {1, 1, 2, 3, 3, 5, 1};
    return command <= 6 ? kCounts[command] : 0;
}

VectorPath VectorPath::FromData(VectorPathData data) {
    VectorPath path;
    static_cast<VectorPathData&>(path) = std::move(data);
    size_t index = 0;
    for (uint8_t c : path.commands) {
        if (c == Byte(Cmd::MoveTo) && index < path.points.size()) path.subpathStart = path.points[index];
        index += CommandPointCount(c);
    }
    return path;
}

// ---- building ----

void VectorPath::BeginSegment() {
    if (commands.empty()) {
        commands.push_back(Byte(Cmd::MoveTo));
        points.push_back(subpathStart);
    }
}

glm::dvec2 VectorPath::GetCurrentPoint() {
    BeginSegment();
    return points.empty() ? subpathStart : points.back();
}

void VectorPath::MoveTo(const glm::dvec2& p) {
    commands.push_back(Byte(Cmd::MoveTo));
    points.push_back(p);
    subpathStart = p;
}

void VectorPath::LineTo(const glm::dvec2& p) {
    const glm::dvec2 s = GetCurrentPoint();
    commands.push_back(Byte(Cmd::LineTo));
    points.push_back(p);
    bounds.Extend(LineSegmentBounds(s, p));
}

void VectorPath::QuadTo(const glm::dvec2& c, const glm::dvec2& p) {
    const glm::dvec2 s = GetCurrentPoint();
    commands.push_back(Byte(Cmd::QuadTo));
    points.push_back(c);
    points.push_back(p);
    bounds.Extend(QuadBezierBounds(s, c, p));
}

void VectorPath::CubicTo(const glm::dvec2& c1, const glm::dvec2& c2, const glm::dvec2& p) {
    const glm::dvec2 s = GetCurrentPoint();
    commands.push_back(Byte(Cmd::CubicTo));
    points.push_back(c1);
    points.push_back(c2);
    points.push_back(p);
    bounds.Extend(CubicBezierBounds(s, c1, c2, p));
}

void VectorPath::ArcTo(const glm::dvec2& center, double sweepDegrees) {
    const glm::dvec2 s = GetCurrentPoint();
    if (sweepDegrees == 0.0 || center == s) return;
    const double theta = sweepDegrees * kDegToRad;
    const glm::dvec2 end = center + Rotate(s - center, theta);
    commands.push_back(Byte(Cmd::ArcTo));
    points.push_back(center);
    points.push_back(glm::dvec2(theta, 0.0));
    points.push_back(end);
    bounds.Extend(CircularArcBounds(s, center, theta));
}

void VectorPath::EllipticalArcTo(const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v,
                                 const glm::dvec2& end, double sweepRadians) {
    const glm::dvec2 s = GetCurrentPoint();
    commands.push_back(Byte(Cmd::EllipticalArcTo));
    points.push_back(center);
    points.push_back(u);
    points.push_back(v);
    points.push_back(glm::dvec2(sweepRadians, 0.0));
    points.push_back(end);
    bounds.Extend(EllipticalArcBounds(s, center, u, v, end, sweepRadians));
}

void VectorPath::EllipticalArcTo(const glm::dvec2& center, const glm::dvec2& u, const glm::dvec2& v,
                                 double sweepDegrees) {
    const glm::dvec2 s = GetCurrentPoint();
    glm::dvec2 l;
    // With zero or parallel axes the end point is not finite: no arc rather than NaN points.
    if (!EllipseLocalCoordinates(EllipseAxes{u, v}, s - center, l)) return;
    const double theta = sweepDegrees * kDegToRad;
    const glm::dvec2 r = Rotate(l, theta);
    EllipticalArcTo(center, u, v, center + r.x * u + r.y * v, theta);
}

void VectorPath::SvgArcTo(const glm::dvec2& radii, bool largeArc, bool sweep, const glm::dvec2& end,
                          double rotationDegrees) {
    const glm::dvec2 s = GetCurrentPoint();
    const double phi = rotationDegrees * kDegToRad;
    const SvgArcCenterForm f = SvgArcToCenter(s, radii, largeArc, sweep, end, phi);
    const glm::dvec2 u = f.radii.x * glm::dvec2(std::cos(phi), std::sin(phi));
    const glm::dvec2 v = f.radii.y * glm::dvec2(-std::sin(phi), std::cos(phi));
    EllipticalArcTo(f.center, u, v, end, f.sweep);
}

void VectorPath::Close() {
    const glm::dvec2 s = GetCurrentPoint();
    commands.push_back(Byte(Cmd::Close));
    points.push_back(subpathStart);
    bounds.Extend(LineSegmentBounds(s, subpathStart));
}

void VectorPath::CloseIfAtStart() {
    if (points.empty() || commands.empty()) return;
    const uint8_t last = commands.back();
    if (last == Byte(Cmd::MoveTo) || last == Byte(Cmd::Close)) return;
    const glm::dvec2& p = points.back();
    if (p.x == subpathStart.x && p.y == subpathStart.y) Close();
}

void VectorPath::AddRectangle(const glm::dvec2& p0, const glm::dvec2& p1) {
    MoveTo(p0);
    LineTo(glm::dvec2(p1.x, p0.y));
    LineTo(p1);
    LineTo(glm::dvec2(p0.x, p1.y));
    Close();
}

void VectorPath::AddCircle(const glm::dvec2& c, double r) {
    const double k1 = 0.9986807328103561 * r;
    const double k2 = 0.5533963180572063 * r;
    MoveTo(glm::dvec2(c.x, c.y - r));
    CubicTo(glm::dvec2(c.x + k2, c.y - k1), glm::dvec2(c.x + k1, c.y - k2), glm::dvec2(c.x + r, c.y));
    CubicTo(glm::dvec2(c.x + k1, c.y + k2), glm::dvec2(c.x + k2, c.y + k1), glm::dvec2(c.x, c.y + r));
    CubicTo(glm::dvec2(c.x - k2, c.y + k1), glm::dvec2(c.x - k1, c.y + k2), glm::dvec2(c.x - r, c.y));
    CubicTo(glm::dvec2(c.x - k1, c.y - k2), glm::dvec2(c.x - k2, c.y - k1), glm::dvec2(c.x, c.y - r));
    Close();
}

void VectorPath::Transform(const glm::dmat3x2& m) {
    const std::vector<uint8_t> oldCommands = std::move(commands);
    const std::vector<glm::dvec2> oldPoints = std::move(points);
    commands.clear();
    points.clear();
    bounds.MakeEmpty();
    flag = false;
    subpathStart = glm::dvec2(0.0);

    size_t i = 0;
    for (uint8_t c : oldCommands) {
        const int count = CommandPointCount(c);
        if (count == 0) continue;  // unknown byte: no points to consume
        if (i + count > oldPoints.size()) break;
        const glm::dvec2* p = &oldPoints[i];
        i += count;
        switch (static_cast<Cmd>(c)) {
            case Cmd::MoveTo: MoveTo(MapPoint(m, p[0])); break;
            case Cmd::LineTo: LineTo(MapPoint(m, p[0])); break;
            case Cmd::QuadTo: QuadTo(MapPoint(m, p[0]), MapPoint(m, p[1])); break;
            case Cmd::CubicTo: CubicTo(MapPoint(m, p[0]), MapPoint(m, p[1]), MapPoint(m, p[2])); break;
            case Cmd::ArcTo:
                // A circle under a general linear map is an ellipse with the matrix columns as axes.
                EllipticalArcTo(MapPoint(m, p[0]), m[0], m[1], MapPoint(m, p[2]), p[1].x);
                break;
            case Cmd::EllipticalArcTo:
                EllipticalArcTo(MapPoint(m, p[0]), MapVector(m, p[1]), MapVector(m, p[2]), MapPoint(m, p[4]), p[3].x);
                break;
            case Cmd::Close: Close(); break;
        }
    }
}

// ---- flattening ----

std::vector<VectorPathPolyline> VectorPath::Flatten(double tolerance) const {
    std::vector<VectorPathPolyline> result;
    if (commands.empty()) return result;
    result.emplace_back();
    glm::dvec2 current(0.0, 0.0);
    size_t i = 0;
    for (uint8_t c : commands) {
        const int count = CommandPointCount(c);
        if (count == 0) continue;
        if (i + count > points.size()) break;
        const glm::dvec2* p = &points[i];
        i += count;
        std::vector<glm::dvec2>& line = result.back().points;
        switch (static_cast<Cmd>(c)) {
            case Cmd::MoveTo:
                if (!line.empty()) result.emplace_back();
                break;
            case Cmd::LineTo:
                if (line.empty()) line.push_back(current);
                line.push_back(p[0]);
                break;
            case Cmd::QuadTo: FlattenQuadBezier(line, current, p[0], p[1], tolerance); break;
            case Cmd::CubicTo: FlattenCubicBezier(line, current, p[0], p[1], p[2], tolerance); break;
            case Cmd::ArcTo:
            case Cmd::EllipticalArcTo: {
                const size_t before = line.size();
                if (c == Byte(Cmd::ArcTo))
                    FlattenCircularArc(line, current, p[0], p[2], p[1].x, tolerance);
                else
                    FlattenEllipticalArc(line, current, p[0], EllipseAxes{p[1], p[2]}, p[4], p[3].x, tolerance);
                // A degenerate arc (zero radius or axes, no sweep) still joins its ends, as SVG draws it.
                const glm::dvec2& end = p[count - 1];
                if (line.size() == before && end != current && std::isfinite(end.x) && std::isfinite(end.y) &&
                    std::isfinite(current.x) && std::isfinite(current.y)) {
                    if (line.empty()) line.push_back(current);
                    line.push_back(end);
                }
                break;
            }
            case Cmd::Close:
                if (line.empty()) line.push_back(current);
                line.push_back(p[0]);
                result.back().closed = true;
                result.emplace_back();
                break;
        }
        current = p[count - 1];
    }

    for (VectorPathPolyline& polyline : result) {
        std::vector<glm::dvec2>& pts = polyline.points;
        if (pts.empty()) continue;
        // Drop points that repeat the last kept one, but always end where the polyline ended.
        const glm::dvec2 last = pts.back();
        const size_t n = pts.size();
        bool lastKept = n == 1;
        size_t kept = 1;
        for (size_t k = 1; k < n; ++k) {
            const glm::dvec2 d = pts[k] - pts[kept - 1];
            if (d.x * d.x + d.y * d.y >= 1e-24) {
                pts[kept++] = pts[k];
                if (k == n - 1) lastKept = true;
            }
        }
        pts.resize(kept);
        if (!lastKept) pts.push_back(last);
    }
    if (result.back().points.empty()) result.pop_back();
    return result;
}

bool IsCollinearPolyline(const std::vector<glm::dvec2>& points) {
    if (points.size() < 3) return false;
    for (size_t i = 0; i + 2 < points.size(); ++i) {
        const glm::dvec2 &a = points[i], &b = points[i + 1], &c = points[i + 2];
        if (!(std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) < 1e-30)) return false;
    }
    return true;
}

}  // namespace lorimo
