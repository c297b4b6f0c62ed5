#include "foundation/Flatten.h"

#include <algorithm>
#include <cmath>

namespace lorimo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kCollinearEpsilon = 1e-30;
constexpr int kMaxSubdivisionLevel = 16;

bool Finite(const glm::dvec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Fold(double angle) {
    angle = std::fabs(angle);
    return angle >= kPi ? kTwoPi - angle : angle;
}

double SquaredDistance(const glm::dvec2& a, const glm::dvec2& b) {
    const glm::dvec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Adaptive subdivision of one Bezier curve into the caller's point list.
class CurveFlattener {
public:
    CurveFlattener(FlattenPoints& points, double angleTolerance)
        : points_(points), angleTolerance_(angleTolerance) {}

    void Quad(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, int level);
    void Cubic(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, const glm::dvec2& p4, int level);

private:
    FlattenPoints& points_;
    const double distanceToleranceSquared_ = 0.25;
    const double angleTolerance_;
};

void CurveFlattener::Quad(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, int level) {
    if (level > kMaxSubdivisionLevel) return;
    const glm::dvec2 p12 = (p1 + p2) * 0.5;
    const glm::dvec2 p23 = (p2 + p3) * 0.5;
    const glm::dvec2 p123 = (p12 + p23) * 0.5;
    const double dx = p3.x - p1.x, dy = p3.y - p1.y;
    const double d = std::fabs((p2.x - p3.x) * dy - (p2.y - p3.y) * dx);

    if (d > kCollinearEpsilon) {
        if (d * d <= distanceToleranceSquared_ * (dx * dx + dy * dy)) {
            if (angleTolerance_ < kCollinearEpsilon) {
                points_.push_back(p123);
                return;
            }
            const double a = Fold(std::atan2(p3.y - p2.y, p3.x - p2.x) - std::atan2(p2.y - p1.y, p2.x - p1.x));
            if (a < angleTolerance_) {
                points_.push_back(p123);
                return;
            }
        }
    } else {
        const double len = dx * dx + dy * dy;
        double e;
        if (len == 0.0) {
            e = SquaredDistance(p2, p1);
        } else {
            const double u = ((p2.x - p1.x) * dx + (p2.y - p1.y) * dy) / len;
            if (u > 0.0 && u < 1.0) return;  // the control point lies between the ends
            e = u <= 0.0 ? SquaredDistance(p2, p1) : SquaredDistance(p2, p3);
        }
        if (e < distanceToleranceSquared_) {
            points_.push_back(p2);
            return;
        }
    }
    Quad(p1, p12, p123, level + 1);
    Quad(p123, p23, p3, level + 1);
}

void CurveFlattener::Cubic(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, const glm::dvec2& p4,
                           int level) {
    if (level > kMaxSubdivisionLevel) return;
    const glm::dvec2 p12 = (p1 + p2) * 0.5;
    const glm::dvec2 p23 = (p2 + p3) * 0.5;
    const glm::dvec2 p34 = (p3 + p4) * 0.5;
    const glm::dvec2 p123 = (p12 + p23) * 0.5;
    const glm::dvec2 p234 = (p23 + p34) * 0.5;
    const glm::dvec2 p1234 = (p123 + p234) * 0.5;
    const double dx = p4.x - p1.x, dy = p4.y - p1.y;
    const double len = dx * dx + dy * dy;
    const double d2 = std::fabs((p2.x - p4.x) * dy - (p2.y - p4.y) * dx);
    const double d3 = std::fabs((p3.x - p4.x) * dy - (p3.y - p4.y) * dx);
    const bool d2Counts = d2 > kCollinearEpsilon;
    const bool d3Counts = d3 > kCollinearEpsilon;

    if (!d2Counts && !d3Counts) {
        // All four points on one line.
        double e2, e3;
        if (len == 0.0) {
            e2 = SquaredDistance(p2, p1);
            e3 = SquaredDistance(p3, p4);
        } else {
            const double u2 = ((p2.x - p1.x) * dx + (p2.y - p1.y) * dy) / len;
            const double u3 = ((p3.x - p1.x) * dx + (p3.y - p1.y) * dy) / len;
            if (u2 > 0.0 && u2 < 1.0 && u3 > 0.0 && u3 < 1.0) return;
            auto distance = [&](const glm::dvec2& p, double u) {
                if (u <= 0.0) return SquaredDistance(p, p1);
                if (u >= 1.0) return SquaredDistance(p, p4);
                return SquaredDistance(p, p1 + u * glm::dvec2(dx, dy));
            };
            e2 = distance(p2, u2);
            e3 = distance(p3, u3);
        }
        if (e2 > e3) {
            if (e2 < distanceToleranceSquared_) {
                points_.push_back(p2);
                return;
            }
        } else if (e3 < distanceToleranceSquared_) {
            points_.push_back(p3);
            return;
        }
    } else if (!d2Counts) {
        if (d3 * d3 <= distanceToleranceSquared_ * len) {
            if (angleTolerance_ < kCollinearEpsilon) {
                points_.push_back(p23);
                return;
            }
            const double a = Fold(std::atan2(p4.y - p3.y, p4.x - p3.x) - std::atan2(p3.y - p2.y, p3.x - p2.x));
            if (a < angleTolerance_) {
                points_.push_back(p2);
                points_.push_back(p3);
                return;
            }
        }
    } else if (!d3Counts) {
        if (d2 * d2 <= distanceToleranceSquared_ * len) {
            if (angleTolerance_ < kCollinearEpsilon) {
                points_.push_back(p23);
                return;
            }
            const double a = Fold(std::atan2(p3.y - p2.y, p3.x - p2.x) - std::atan2(p2.y - p1.y, p2.x - p1.x));
            if (a < angleTolerance_) {
                points_.push_back(p2);
                points_.push_back(p3);
                return;
            }
        }
    } else {
        if ((d2 + d3) * (d2 + d3) <= distanceToleranceSquared_ * len) {
            if (angleTolerance_ < kCollinearEpsilon) {
                points_.push_back(p23);
                return;
            }
            const double k = std::atan2(p3.y - p2.y, p3.x - p2.x);
            const double a1 = Fold(k - std::atan2(p2.y - p1.y, p2.x - p1.x));
            const double a2 = Fold(std::atan2(p4.y - p3.y, p4.x - p3.x) - k);
            if (a1 + a2 < angleTolerance_) {
                points_.push_back(p23);
                return;
            }
        }
    }
    Cubic(p1, p12, p123, p1234, level + 1);
    Cubic(p1234, p234, p34, p4, level + 1);
}

}  // namespace

uint32_t ArcStepCount(double sweep, double tolerance) {
    double f = std::fabs(2.0 * sweep) / tolerance;
    // Catches NaN, infinity, negative and oversized counts alike.
    if (!(f >= 0.0 && f < static_cast<double>(kMaxArcSteps - 1))) f = static_cast<double>(kMaxArcSteps - 1);
    return std::max<uint32_t>(static_cast<uint32_t>(f) + 1, 4);
}

void FlattenQuadBezier(FlattenPoints& points, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3,
                       double tolerance) {
    if (!Finite(p1) || !Finite(p2) || !Finite(p3)) return;
    points.push_back(p1);
    CurveFlattener(points, tolerance).Quad(p1, p2, p3, 0);
    points.push_back(p3);
}

void FlattenCubicBezier(FlattenPoints& points, const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3,
                        const glm::dvec2& p4, double tolerance) {
    if (!Finite(p1) || !Finite(p2) || !Finite(p3) || !Finite(p4)) return;
    points.push_back(p1);
    CurveFlattener(points, tolerance).Cubic(p1, p2, p3, p4, 0);
    points.push_back(p4);
}

void FlattenCircularArc(FlattenPoints& points, const glm::dvec2& start, const glm::dvec2& center,
                        const glm::dvec2& end, double sweep, double tolerance) {
    if (!Finite(start) || !Finite(center) || !Finite(end) || !std::isfinite(sweep)) return;
    glm::dvec2 w = start - center;
    const double r = std::sqrt(w.x * w.x + w.y * w.y);
    if (!(std::fabs(r * sweep) > 1e-12)) return;

    const uint32_t n = ArcStepCount(sweep, tolerance);
    const double a = sweep / n;
    const double ca = std::cos(a), sa = std::sin(a);
    points.reserve(points.size() + n + 1);
    points.push_back(start);
    for (uint32_t i = 1; i < n; ++i) {
        w = glm::dvec2(w.x * ca - w.y * sa, w.x * sa + w.y * ca);
        points.push_back(center + w);
    }
    points.push_back(end);
}

bool EllipseLocalCoordinates(const EllipseAxes& axes, const glm::dvec2& offset, glm::dvec2& local) {
    const glm::dvec2& u = axes.u;
    const glm::dvec2& v = axes.v;
    const double invDet = 1.0 / (u.x * v.y - v.x * u.y);
    const glm::dvec2 l((v.y * offset.x - v.x * offset.y) * invDet, (u.x * offset.y - u.y * offset.x) * invDet);
    if (!Finite(l)) return false;
    local = l;
    return true;
}

void FlattenEllipticalArc(FlattenPoints& points, const glm::dvec2& start, const glm::dvec2& center,
                          const EllipseAxes& axes, const glm::dvec2& end, double sweep, double tolerance) {
    if (!Finite(start) || !Finite(center) || !Finite(end) || !Finite(axes.u) || !Finite(axes.v) ||
        !std::isfinite(sweep))
        return;
    glm::dvec2 l;
    if (!EllipseLocalCoordinates(axes, start - center, l)) return;  // zero or parallel axes
    if (!(std::fabs(std::sqrt(l.x * l.x + l.y * l.y) * sweep) > 1e-12)) return;

    const uint32_t n = ArcStepCount(sweep, tolerance);
    const double a = sweep / n;
    const double ca = std::cos(a), sa = std::sin(a);
    points.reserve(points.size() + n + 1);
    points.push_back(start);
    for (uint32_t i = 1; i < n; ++i) {
        l = glm::dvec2(l.x * ca - l.y * sa, l.x * sa + l.y * ca);
        points.push_back(center + l.x * axes.u + l.y * axes.v);
    }
    points.push_back(end);
}

SvgArcCenterForm SvgArcToCenter(const glm::dvec2& p1, const glm::dvec2& radii, bool largeArc, bool sweepFlag,
                                const glm::dvec2& p2, double phi) {
    SvgArcCenterForm r;
    if (radii.x == 0.0 || radii.y == 0.0) {
        r.center = (p1 + p2) * 0.5;
        r.radii = glm::dvec2(0.0);
        return r;
    }
    if (p1.x == p2.x && p1.y == p2.y) {
        r.center = p1;
        r.radii = glm::dvec2(0.0);
        return r;
    }
    double rx = std::fabs(radii.x), ry = std::fabs(radii.y);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = (p1.x - p2.x) * 0.5, hy = (p1.y - p2.y) * 0.5;
    const double x1 = cosPhi * hx + sinPhi * hy;
    const double y1 = cosPhi * hy - sinPhi * hx;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);

    double cx = 0.0, cy = 0.0;
    if (lambda > 1.0) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    } else {
        const double rx2 = rx * rx, ry2 = ry * ry;
        const double q = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
        double k = q > 0.0 ? std::sqrt(q) : 0.0;
        if (largeArc == sweepFlag) k = -k;
        cx = k * rx * y1 / ry;
        cy = -k * ry * x1 / rx;
    }
    r.center = glm::dvec2(cosPhi * cx - sinPhi * cy + (p1.x + p2.x) * 0.5,
                          sinPhi * cx + cosPhi * cy + (p1.y + p2.y) * 0.5);

    const glm::dvec2 a((x1 - cx) / rx, (y1 - cy) / ry);
    const glm::dvec2 b((-x1 - cx) / rx, (-y1 - cy) / ry);
    const double lenA = std::sqrt(a.x * a.x + a.y * a.y);
    const double lenB = std::sqrt(b.x * b.x + b.y * b.y);
    double start = std::acos(std::clamp(a.x / lenA, -1.0, 1.0));
    if (a.y < 0.0) start = -start;
    double sweep = std::acos(std::clamp((a.x * b.x + a.y * b.y) / (lenA * lenB), -1.0, 1.0));
    if (std::signbit(a.x * b.y - a.y * b.x)) sweep = -sweep;
    if (!sweepFlag && sweep > 0.0)
        sweep -= kTwoPi;
    else if (sweepFlag && sweep < 0.0)
        sweep += kTwoPi;

    r.radii = glm::dvec2(rx, ry);
    r.startAngle = start;
    r.sweep = sweep;
    return r;
}

}  // namespace lorimo
