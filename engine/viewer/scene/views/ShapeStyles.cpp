#include "engine/viewer/scene/views/ShapeStyles.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/viewer/scene/SceneEntity.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

Color Rgb(const Color24& c, double alpha) { return Color::FromColor24(c, float(alpha)); }

// The circle of a connector's arc: radius 0 when it is straight.
struct ArcCircle {
    double radius = 0;
    glm::dvec2 center{0, 0};
};

ArcCircle ConnectorArc(double d, double a) {
    ArcCircle arc;
    if (d == 0 || a == 0) return arc;
    arc.radius = (d * d / (4 * std::fabs(a)) + std::fabs(a)) / 2;
    arc.center = glm::dvec2(0, a > 0 ? a / 2 - arc.radius : a / 2 + arc.radius);
    return arc;
}

glm::dvec2 TurnedUnit(const glm::dvec2& from, const glm::dvec2& to) {
    glm::dvec2 v = to - from;
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len >= 2.220446049250313e-16) v /= len;
    return glm::dvec2(-v.y, v.x);
}

}  // namespace

render::FillStyle CreateFillStyle(const HasFillComponent& fill, const RectI& box, float opacity) {
    const std::vector<render::GradientStop> stops = {
        {Rgb(fill.gradStartColor, fill.gradStartAlpha * double(opacity)), 0.0f},
        {Rgb(fill.gradEndColor, fill.gradEndAlpha * double(opacity)), 1.0f}};
    switch (fill.fillKind) {
    case HasFillComponent::kLinear:
        return render::FillStyle::MakeGradient(render::Matrix2D{}, stops, render::GradientSpread::Pad,
                                               render::GradientUnit::Ratio, 0, 0, 0, 1, 0);
    case HasFillComponent::kRadial: {
        const float hw = float(box.z) * 0.5f;
        const float hh = float(box.w) * 0.5f;
        const float cx = float(box.x) + hw;
        const float cy = float(box.y) + hh;
        return render::FillStyle::MakeGradient(render::Matrix2D{}, stops, render::GradientSpread::Pad,
                                               render::GradientUnit::Point, cx, cy, cx, cy,
                                               std::sqrt(hw * hw + hh * hh));
    }
    case HasFillComponent::kSolid:
        return render::FillStyle(Rgb(fill.color, fill.alpha * double(opacity)));
    default:
        Log(LOG_WARN, kLogChannel, "CreateFillStyle: unsupported fill style");
        return render::FillStyle(Color(0, 0, 0, 1));
    }
}

render::LineStyle CreateLineStyle(const HasBorderComponent& border) {
    render::LineStyle style;
    if (border.borderThickness >= 0)
        style = render::LineStyle(render::FillStyle(Rgb(border.borderColor, border.borderAlpha)), 0, 0, 0,
                                  float(border.borderThickness), 3.0f);
    return style;
}

double SmallerSideTwentieth(double width, double height) { return std::min(width, height) / 20; }

Cxform ColorFilterToColorTransform(const Color& tint) { return Cxform::Tint(tint.r, tint.g, tint.b, tint.a); }

ArcEndPoints GetArcEndPoints(double d, double a) { return {{-d / 2, -a / 2}, {d / 2, -a / 2}}; }

render::Path2D BuildLinePath(double d, double a) {
    render::Path2D path;
    const ArcEndPoints ends = GetArcEndPoints(d, a);
    if (ends.start == ends.end) return path;
    path.MoveTo(ends.start);
    const ArcCircle arc = ConnectorArc(d, a);
    if (arc.radius > 0) {
        const double sweep = 2 * std::acos(1 - std::fabs(a) / arc.radius) * kDegrees;
        path.ArcTo(arc.center, (d > 0) == (a > 0) ? -sweep : sweep);
    } else {
        path.LineTo(ends.end);
    }
    return path;
}

render::Path2D BuildRoundedRectPath(double w, double h, double r) {
    constexpr double kappa = 0.5522847498308;
    const double hw = w / 2, hh = h / 2;
    const double rx = std::min(r, hw), ry = std::min(r, hh);
    const double kx = kappa * rx, ky = kappa * ry;
    render::Path2D path;
    path.MoveTo({-hw + rx, -hh});
    path.LineTo({hw - rx, -hh});
    path.CubicTo({hw - rx + kx, -hh}, {hw, -hh + ry - ky}, {hw, -hh + ry});
    path.LineTo({hw, hh - ry});
    path.CubicTo({hw, hh - ry + ky}, {hw - rx + kx, hh}, {hw - rx, hh});
    path.LineTo({-hw + rx, hh});
    path.CubicTo({-hw + rx - kx, hh}, {-hw, hh - ry + ky}, {-hw, hh - ry});
    path.LineTo({-hw, -hh + ry});
    path.CubicTo({-hw, -hh + ry - ky}, {-hw + rx - kx, -hh}, {-hw + rx, -hh});
    path.Close();
    return path;
}

render::Path2D BuildTrianglePath(double x, double y, double w, double h) {
    render::Path2D path;
    path.MoveTo({x + w / 2, y});
    path.LineTo({x + w, y + h});
    path.LineTo({x, y + h});
    path.LineTo({x + w / 2, y});
    return path;
}

render::Path2D BuildEllipsePath(double rx, double ry, double p) {
    render::Path2D path;
    if (!(rx > 0) || !(ry > 0)) return path;
    auto ellipse = [&path](double x, double y) {
        path.MoveTo({0, -y});
        path.CubicTo({4 * x / 3, -y}, {4 * x / 3, y}, {0, y});
        path.CubicTo({-4 * x / 3, y}, {-4 * x / 3, -y}, {0, -y});
        path.Close();
    };
    const bool circle = rx == ry;
    if (circle) {
        path.MoveTo({-rx, 0});
        path.ArcTo({0, 0}, 360);
        path.Close();
    } else {
        ellipse(rx, ry);
    }
    if (p > 0 && p < 100) {
        const double k = std::min(rx, ry) * p / 100;
        if (circle) {
            path.MoveTo({(1 - p / 100) * rx, 0});
            path.ArcTo({0, 0}, -360);
            path.Close();
        } else {
            ellipse(rx - k, ry - k);
        }
    }
    return path;
}

void AppendArcThrough(VectorPath& path, const glm::dvec2& b, const glm::dvec2& d) {
    const glm::dvec2 a = path.GetCurrentPoint();
    glm::dvec2 center(0, 0);
    const double den = 2 * (a.x * (b.y - d.y) + b.x * (d.y - a.y) + d.x * (a.y - b.y));
    if (den != 0) {
        const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, d2 = d.x * d.x + d.y * d.y;
        center.x = (a2 * (b.y - d.y) + b2 * (d.y - a.y) + d2 * (a.y - b.y)) / den;
        center.y = (a2 * (d.x - b.x) + b2 * (a.x - d.x) + d2 * (b.x - a.x)) / den;
    }
    double angleA = std::atan2(a.y - center.y, a.x - center.x);
    const double angleD = std::atan2(d.y - center.y, d.x - center.x);
    const double k = (d - b).x * (b - a).y - (d - b).y * (b - a).x;
    if (k < 0 && angleD < angleA) angleA -= 2 * kPi;
    if (k >= 0 && angleD > angleA) angleA += 2 * kPi;
    path.ArcTo(center, (angleD - angleA) * kDegrees);
}

render::Path2D BuildArrowPath(double d, double a, double w) {
    const double h = w / 2, t = std::fabs(d);
    const double C = d >= 0 ? 1 : -1;
    const double f = d > 0 ? a : -a;
    const double g = f > 0 ? 1 : -1;
    const ArcCircle arc = ConnectorArc(d, a);
    const glm::dvec2 S(-d / 2, -a / 2), E(d / 2, -a / 2);
    const double e = -C * f / 2;

    auto angleTo = [&](const glm::dvec2& end, double along) {
        if (f == 0) return 0.0;
        const glm::dvec2 v = end - arc.center;
        const double rho = std::sqrt(v.x * v.x + v.y * v.y);
        if (rho == 0) return 0.0;
        double phi = -g * kPi / 2 + g * std::asin(std::clamp(along / (2 * rho), -1.0, 1.0)) + std::atan2(v.y, v.x);
        if (C < 0) phi = kPi - phi;
        return phi;
    };
    std::vector<glm::dvec2> head = {{t - 7.2 * h, -h}, {t - 8 * h, -4 * h}, {t - 6 * h, -4 * h}, {t, 0},
                                    {t - 6 * h, 4 * h}, {t - 8 * h, 4 * h}, {t - 7.2 * h, h}};
    const double phi = angleTo(E, 7.2 * h);
    for (glm::dvec2& p : head)
        p = glm::dvec2((std::cos(phi) * (p.x - t) - std::sin(phi) * p.y + t / 2) * C,
                       std::sin(phi) * (p.x - t) + std::cos(phi) * p.y + e);
    std::vector<glm::dvec2> tail = {{0.6 * h, h}, {0, h}, {0, 0.4 * h}, {0, -0.4 * h}, {0, -h}, {0.6 * h, -h}};
    const double psi = angleTo(S, 0.4 * h);
    for (glm::dvec2& p : tail)
        p = glm::dvec2((std::cos(psi) * p.x - std::sin(psi) * p.y - t / 2) * C,
                       std::sin(psi) * p.x + std::cos(psi) * p.y + e);
    if (C < 0) {
        std::reverse(head.begin(), head.end());
        std::reverse(tail.begin(), tail.end());
    }
    render::Path2D path;
    path.MoveTo(head[0]);
    path.LineTo(head[1]);
    path.QuadTo(head[2], head[3]);
    path.QuadTo(head[4], head[5]);
    path.LineTo(head[6]);
    if (a == 0)
        path.LineTo(tail[0]);
    else
        AppendArcThrough(path, arc.center + (g * arc.radius + h) * TurnedUnit(tail[0], head[6]), tail[0]);
    path.QuadTo(tail[1], tail[2]);
    path.LineTo(tail[3]);
    path.QuadTo(tail[4], tail[5]);
    if (a == 0)
        path.LineTo(head[0]);
    else
        AppendArcThrough(path, arc.center + (g * arc.radius - h) * TurnedUnit(tail[5], head[0]), head[0]);
    path.Close();
    return path;
}

void AdjustArrowGradient(render::FillStyle& fill, double d, double a) {
    (void)a;
    render::Gradient* gradient = fill.GetGradient();
    if (!gradient) return;
    if (gradient->r == 0 && gradient->stops.size() >= 2) {
        std::swap(gradient->stops[0].color.a, gradient->stops[1].color.a);
        if (d < 0) std::swap(gradient->stops[0].color, gradient->stops[1].color);
    }
    gradient->SetPoints(float(std::min(-d / 2, d / 2)), 0.0f, float(std::max(-d / 2, d / 2)), 0.0f);
    gradient->unit = render::GradientUnit::Point;
}

}  // namespace lorimo::viewer
