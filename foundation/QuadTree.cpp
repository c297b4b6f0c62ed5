#include "foundation/QuadTree.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace lorimo {

namespace {

// Cells per unit of extent. The extent is truncated to whole units first; an extent below one unit
// (or not a number) counts as one so that the scale stays finite.
double AxisScale(int cells, double extent) {
    double whole = std::trunc(extent);
    if (!(whole >= 1.0)) whole = 1.0;
    return cells / whole;
}

}  // namespace

QuadTreeGrid::QuadTreeGrid(const Box2d& b, int d) : bounds(b), depth(d) {
    if (depth < 1 || depth > kMaxDepth) {
        LogFormat(LOG_ERROR, "QuadTreeGrid::QuadTreeGrid: depth %d outside 1..%d", d, kMaxDepth);
        depth = std::clamp(depth, 1, kMaxDepth);
    }
    cellsPerSide = 1 << (depth - 1);
    scaleX = AxisScale(cellsPerSide, bounds.GetWidth());
    scaleY = AxisScale(cellsPerSide, bounds.GetHeight());
    offset = glm::dvec2(-bounds.minX, -bounds.minY);
    levelStarts.resize(depth);
    int start = 0;
    for (int k = 0; k < depth; ++k) {
        levelStarts[k] = start;
        start += 1 << (2 * k);
    }
}

int QuadTreeGrid::NodeCount() const { return levelStarts.back() + (1 << (2 * (depth - 1))); }

glm::ivec2 QuadTreeGrid::CellOf(const glm::dvec2& p) const {
    auto cell = [&](double coordinate, double offs, double scale) {
        const double c = std::trunc((coordinate + offs) * scale);
        if (!(c >= 0.0)) return 0;  // also NaN
        if (c > cellsPerSide - 1) return cellsPerSide - 1;
        return static_cast<int>(c);
    };
    return glm::ivec2(cell(p.x, offset.x, scaleX), cell(p.y, offset.y, scaleY));
}

int QuadTreeGrid::NodeIndexOf(const Box2d& box) const {
    glm::ivec2 lo = CellOf(glm::dvec2(box.minX, box.minY));
    glm::ivec2 hi = CellOf(glm::dvec2(box.maxX, box.maxY));
    int level = depth - 1;
    while (level > 0 && (lo.x != hi.x || lo.y != hi.y)) {
        lo >>= 1;
        hi >>= 1;
        --level;
    }
    return levelStarts[level] + lo.x + (lo.y << level);
}

}  // namespace lorimo
