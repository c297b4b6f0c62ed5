// Background outlines: line boxes grown by a padding and united into polygons by Clipper, which
// works in 64-bit integers; coordinates go over as 16.16 fixed point.

#include <cmath>

#include <polyclipping/clipper.hpp>

#include "engine/text/layout/TextLayout.h"

namespace lorimo {

namespace {

constexpr double kFixedOne = 65536.0;
// Clipper refuses coordinates beyond 2^62; boxes are kept well inside that.
constexpr double kLargestCoordinate = 70368744177664.0;  // 2^46

ClipperLib::cInt ToFixed(float value) {
    return static_cast<ClipperLib::cInt>(static_cast<double>(value) * kFixedOne);
}

bool IsUsable(float value) { return std::isfinite(value) && std::fabs(value) < kLargestCoordinate; }

}  // namespace

std::vector<OutlinePolygon> TextLayout::GetOutlines(const std::vector<Box2f>& boxes, const OutlinePadding& padding) {
    ClipperLib::Clipper clipper(0);
    for (const Box2f& box : boxes) {
        const float x0 = box.minX - padding.left;
        const float y0 = box.minY - padding.top;
        const float x1 = box.maxX + padding.right;
        const float y1 = box.maxY + padding.bottom;
        // A box with coordinates no line can have (infinite, NaN, astronomically far) is left out
        // rather than handed to Clipper, which would throw or misread it.
        if (!IsUsable(x0) || !IsUsable(y0) || !IsUsable(x1) || !IsUsable(y1)) continue;
        const ClipperLib::IntPoint a(ToFixed(x0), ToFixed(y0));
        const ClipperLib::IntPoint b(ToFixed(x1), ToFixed(y0));
        const ClipperLib::IntPoint c(ToFixed(x1), ToFixed(y1));
        const ClipperLib::IntPoint d(ToFixed(x0), ToFixed(y1));
        clipper.AddPath(ClipperLib::Path{a, b, c, d, a}, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero);

    std::vector<OutlinePolygon> result;
    result.reserve(solution.size());
    for (const ClipperLib::Path& path : solution) {
        OutlinePolygon polygon;
        polygon.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path) {
            polygon.emplace_back(static_cast<float>(static_cast<double>(p.X) / kFixedOne),
                                 static_cast<float>(static_cast<double>(p.Y) / kFixedOne));
        }
        result.push_back(std::move(polygon));
    }
    return result;
}

}  // namespace lorimo
