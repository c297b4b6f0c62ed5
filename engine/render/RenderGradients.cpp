// Gradient fills: the gradient's points and stops become the uniforms of one of the three gradient
// pipelines. Points live in gradient space (the gradient's matrix maps geometry coordinates there);
// ratio points are fractions of the filled box first.

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeStyles.h"

namespace lorimo::render {
namespace {

constexpr int32_t kMaxGradientStops = 16;

struct SimpleGradientFragment {
    float color0[4];
    float color1[4];
    float ratios[4];  // ratio 0, ratio 1, focal value, 0
    float points[4];  // start x, y, end x, y
};
static_assert(sizeof(SimpleGradientFragment) == 64);

struct LinearGradientVertex {
    float transform[16];
    float mapping[16];
};
static_assert(sizeof(LinearGradientVertex) == 128);

struct GradientVertex {
    float transform[16];
    float column0[4];
    float column1[4];
    float translation[4];
};
static_assert(sizeof(GradientVertex) == 112);

struct ComplexGradientFragment {
    float colors[kMaxGradientStops][4];
    float ratios[kMaxGradientStops];
    float points[4];
    float parameters[4];  // stop count, focal value, kind 2, kind 1
};
static_assert(sizeof(ComplexGradientFragment) == 352);

// Start and end point in gradient space and the focal value: 0 for a linear gradient, the focal
// point's place along the axis from the centre for a radial one, NaN for a radial gradient whose
// focal point is its centre.
struct GradientAxis {
    glm::vec2 start;
    glm::vec2 end;
    float focal;
};

GradientAxis AxisOf(const Gradient& g, const Box2f& box) {
    const auto place = [&](glm::vec2 p) {
        if (g.unit != GradientUnit::Ratio) return p;
        const glm::vec2 inBox(box.minX + p.x * (box.maxX - box.minX), box.minY + p.y * (box.maxY - box.minY));
        return g.matrix.Apply(inBox);
    };
    if (!(g.r > 0)) return {place({g.x0, g.y0}), place({g.x1, g.y1}), 0.0f};
    const glm::vec2 centre(g.x1, g.y1), focalPoint(g.x0, g.y0);
    const glm::vec2 d = focalPoint - centre;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 0)) return {place(centre), place(centre + glm::vec2(g.r, 0)), std::numeric_limits<float>::quiet_NaN()};
    const glm::vec2 direction = d / length;
    return {place(centre), place(centre + direction * g.r), length / g.r};
}

void CopyColor(const Color& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void MappingColumns(const Matrix2D& m, GradientVertex& v) {
    v.column0[0] = m.a;
    v.column0[1] = m.b;
    v.column1[0] = m.c;
    v.column1[1] = m.d;
    v.translation[0] = m.tx;
    v.translation[1] = m.ty;
}

}  // namespace

void RenderSystem::SetGradientFill(RenderCommandList& list, const float transform[16], const Box2f& box,
                                   const Gradient& gradient, const PipelineSettings& state) {
    const GradientAxis axis = AxisOf(gradient, box);
    // Point gradients are already in gradient space; ratio points were mapped there above, and
    // the geometry goes there through the matrix in both cases.
    const Matrix2D& m = gradient.matrix;
    const size_t stops = gradient.stops.size();

    if (stops == 2 && gradient.spread == GradientSpread::Pad) {
        SimpleGradientFragment fragment{};
        CopyColor(gradient.stops[0].color, fragment.color0);
        CopyColor(gradient.stops[1].color, fragment.color1);
        fragment.ratios[0] = gradient.stops[0].offset;
        fragment.ratios[1] = gradient.stops[1].offset;
        fragment.ratios[2] = axis.focal;
        fragment.points[0] = axis.start.x;
        fragment.points[1] = axis.start.y;
        fragment.points[2] = axis.end.x;
        fragment.points[3] = axis.end.y;
        if (axis.focal == 0) {
            LinearGradientVertex vertex{};
            std::memcpy(vertex.transform, transform, sizeof vertex.transform);
            const float mapping[16] = {m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1};
            std::memcpy(vertex.mapping, mapping, sizeof mapping);
            list.SetPipeline(GetRenderPipeline(kPipelineSimpleLinearGradient), state);
            SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
        } else {
            GradientVertex vertex{};
            std::memcpy(vertex.transform, transform, sizeof vertex.transform);
            MappingColumns(m, vertex);
            list.SetPipeline(GetRenderPipeline(kPipelineSimpleRadialGradient), state);
            SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
        }
        return;
    }

    ComplexGradientFragment fragment{};
    const int32_t count = stops < size_t(kMaxGradientStops) ? int32_t(stops) : kMaxGradientStops;
    for (int32_t i = 0; i < kMaxGradientStops; ++i) {
        // Slots past the stops repeat the last one used.
        const GradientStop* stop = count > 0 ? &gradient.stops[size_t(i < count ? i : count - 1)] : nullptr;
        if (stop) {
            CopyColor(stop->color, fragment.colors[i]);
            fragment.ratios[i] = stop->offset;
        }
    }
    fragment.points[0] = axis.start.x;
    fragment.points[1] = axis.start.y;
    fragment.points[2] = axis.end.x;
    fragment.points[3] = axis.end.y;
    fragment.parameters[0] = float(count);
    fragment.parameters[1] = (count > 1 && axis.focal == 0) ? -1.0f : axis.focal;
    fragment.parameters[2] = gradient.spread == GradientSpread::Repeat ? 1.0f : 0.0f;
    fragment.parameters[3] = gradient.spread == GradientSpread::Reflect ? 1.0f : 0.0f;
    GradientVertex vertex{};
    std::memcpy(vertex.transform, transform, sizeof vertex.transform);
    MappingColumns(m, vertex);
    list.SetPipeline(GetRenderPipeline(kPipelineComplexGradient), state);
    SetUniforms(list, &vertex, sizeof vertex, &fragment, sizeof fragment);
}

}  // namespace lorimo::render
