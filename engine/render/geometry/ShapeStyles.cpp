#include "engine/render/geometry/ShapeStyles.h"

#include <algorithm>
#include <cmath>

#include "foundation/FormatString.h"

namespace lorimo::render {

namespace {

float Clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

bool FloatsEqual(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace

Matrix2D Matrix2D::Inverse() const {
    const float det = a * d - b * c;
    Matrix2D m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

Box2f TransformBox(const Box2f& box, const Matrix2D& m) {
    if (box.IsEmpty()) return box;
    glm::vec2 corners[4];
    box.GetCorners(corners);
    Box2f out;
    for (const glm::vec2& p : corners) out.Extend(m.Apply(p));
    return out;
}

bool Gradient::operator==(const Gradient& o) const {
    return matrix == o.matrix && stops == o.stops && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 &&
           r == o.r && spread == o.spread && unit == o.unit;
}

BitmapFillDef::BitmapFillDef(int32_t k, RenderModel* model, BitmapWrapMode wrap, const Matrix2D& imageTransform)
    : kind(k), matrix(imageTransform.Inverse()), imageModel(model), wrapMode(wrap) {}

FillStyle FillStyle::MakeGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                  GradientSpread spread, GradientUnit unit, float x0, float y0, float x1, float y1,
                                  float r) {
    Gradient g;
    g.stops = stops;
    for (GradientStop& s : g.stops) s.offset = Clamp01(s.offset);
    if (g.stops.empty()) g.stops.push_back(GradientStop{Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f});
    std::stable_sort(g.stops.begin(), g.stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    if (unit == GradientUnit::Point) {
        g.SetPoints(x0, y0, x1, y1);
    } else {
        g.SetPoints(Clamp01(x0), Clamp01(y0), Clamp01(x1), Clamp01(y1));
    }
    g.r = std::max(0.0f, r);
    g.matrix = matrix.Inverse();
    g.spread = spread;
    g.unit = unit;
    return FillStyle(std::move(g));
}

FillStyle FillStyle::MakeLinearGradient(const std::vector<GradientStop>& stops, GradientSpread spread,
                                        GradientUnit unit, float x0, float y0, float x1, float y1) {
    return MakeGradient(Matrix2D(), stops, spread, unit, x0, y0, x1, y1, 0.0f);
}

FillStyle FillStyle::MakeLinearGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                        GradientSpread spread, GradientUnit unit, float x0, float y0, float x1,
                                        float y1) {
    return MakeGradient(matrix, stops, spread, unit, x0, y0, x1, y1, 0.0f);
}

FillStyle FillStyle::MakeRadialGradient(const std::vector<GradientStop>& stops, GradientSpread spread,
                                        GradientUnit unit, float x1, float y1, float r, float x0, float y0) {
    return MakeGradient(Matrix2D(), stops, spread, unit, x0, y0, x1, y1, r);
}

FillStyle FillStyle::MakeRadialGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                        GradientSpread spread, GradientUnit unit, float x1, float y1, float r,
                                        float x0, float y0) {
    return MakeGradient(matrix, stops, spread, unit, x0, y0, x1, y1, r);
}

FillStyle FillStyle::MakeVerticalGradient(const Color& top, const Color& bottom) {
    return MakeLinearGradient({{top, 0.0f}, {bottom, 1.0f}}, GradientSpread::Pad, GradientUnit::Ratio, 0.0f, 0.0f,
                              0.0f, 1.0f);
}

FillStyle FillStyle::MakeHorizontalGradient(const Color& left, const Color& right) {
    return MakeLinearGradient({{left, 0.0f}, {right, 1.0f}}, GradientSpread::Pad, GradientUnit::Ratio, 0.0f, 0.0f,
                              1.0f, 0.0f);
}

FillStyle FillStyle::ApplyColorTransform(const FillStyle& style, const Cxform& cxform) {
    FillStyle out = style;
    if (std::holds_alternative<Color>(out.value_)) {
        Color& c = std::get<Color>(out.value_);
        c = Cxform::Apply(cxform, c);
    } else if (Gradient* g = out.GetGradient()) {
        for (GradientStop& s : g->stops) s.color = Cxform::Apply(cxform, s.color);
    }
    return out;
}

Color FillStyle::GetColor(const FillStyle& style) {
    if (const Color* c = style.GetSolidColor()) return *c;
    if (const Gradient* g = style.GetGradient())
        if (!g->stops.empty()) return g->stops.front().color;
    return Color(0.0f, 0.0f, 0.0f, 1.0f);
}

LineStyle::LineStyle(FillStyle f, int32_t start, int32_t end, int32_t j, float w, float miter)
    : fill(std::move(f)), width(w), miterLimit(miter), startCap(start), endCap(end), join(j) {}

LineStyle::LineStyle(const Color& color, float w) : fill(color), width(w), nonScalingStroke(true) {}

LineStyle::LineStyle(const Color& color, const LineDash& dash, float w, bool nonScaling)
    : fill(color), width(w), nonScalingStroke(nonScaling), dashes(dash.dashes), dashOffset(dash.offset) {}

bool LineStyle::operator==(const LineStyle& o) const {
    return fill == o.fill && width == o.width && nonScalingStroke == o.nonScalingStroke &&
           miterLimit == o.miterLimit && startCap == o.startCap && endCap == o.endCap && join == o.join &&
           FloatsEqual(dashes, o.dashes) && dashOffset == o.dashOffset && scale == o.scale;
}

const char* GradientSpreadName(GradientSpread spread) {
    switch (spread) {
        case GradientSpread::Pad: return "pad";
        case GradientSpread::Reflect: return "reflect";
        case GradientSpread::Repeat: return "repeat";
    }
    return "";
}

const char* GradientUnitName(GradientUnit unit) {
    switch (unit) {
        case GradientUnit::Ratio: return "ratio";
        case GradientUnit::Point: return "point";
    }
    return "";
}

std::string ToString(const GradientStop& stop) {
    return FormatString("(o=%s, c=%s)", stop.offset, stop.color);
}

std::string ToString(const Gradient& g) {
    std::string out = FormatString("Gradient(x0=%s, y0=%s, x1=%s, y1=%s, r=%s, spread=%s, unit=%s", g.x0, g.y0, g.x1,
                                   g.y1, g.r, GradientSpreadName(g.spread), GradientUnitName(g.unit));
    out += "stops={";
    for (size_t i = 0; i < g.stops.size(); ++i) {
        if (i) out += ", ";
        out += ToString(g.stops[i]);
    }
    out += "}";
    return out;
}

std::string ToString(const BitmapFillDef& bitmap) {
    return FormatString("BitmapFillDef(image_model=%p, wrap_mode=%s)", static_cast<const void*>(bitmap.imageModel),
                        bitmap.wrapMode == BitmapWrapMode::Repeat  ? "repeat"
                        : bitmap.wrapMode == BitmapWrapMode::Clamp ? "clamp"
                                                                   : "");
}

}  // namespace lorimo::render
