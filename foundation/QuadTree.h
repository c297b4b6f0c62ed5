#pragma once
// The geometry of a linear quadtree: the world box it covers, its depth, the finest cell grid and
// where each level starts in one flat node array of (4^depth - 1) / 3 entries. Owners keep the
// node storage themselves.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Bounds.h"

namespace lorimo {

class QuadTreeGrid {
public:
    static constexpr int kMaxDepth = 16;  // the node count still fits an int

    // Depth is kept within 1..kMaxDepth.
    QuadTreeGrid(const Box2d& bounds, int depth);

    Box2d bounds;
    int32_t depth;
    int32_t cellsPerSide;  // of the finest level
    double scaleX;         // cells per world unit
    double scaleY;
    glm::dvec2 offset;     // -bounds minimum
    std::vector<int> levelStarts;

    int NodeCount() const;
    // Finest-level cell of a point, clamped to the grid.
    glm::ivec2 CellOf(const glm::dvec2& p) const;
    // Node of the smallest cell that holds the whole box.
    int NodeIndexOf(const Box2d& box) const;
};

}  // namespace lorimo
