#include "engine/viewer/scene/SceneSpatialIndex.h"

#include <cmath>
#include <utility>

#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

SceneSpatialIndex::SceneSpatialIndex(const Box2d& bounds, int levels, BoundsFunction boundsOf)
    : grid_(bounds, levels), boundsOf_(std::move(boundsOf)) {
    cells_.resize(grid_.NodeCount());
    locations_.max_load_factor(1.0f);
}

void SceneSpatialIndex::Insert(ZObject* object) {
    const int cell = grid_.NodeIndexOf(boundsOf_(object));
    std::vector<ZObject*>& list = cells_[cell];
    locations_[object] = {cell, static_cast<int>(list.size())};
    list.push_back(object);
}

void SceneSpatialIndex::Remove(ZObject* object) {
    const auto it = locations_.find(object);
    if (it == locations_.end()) return;
    const auto [cell, index] = it->second;
    std::vector<ZObject*>& list = cells_[cell];
    if (index + 1 < static_cast<int>(list.size())) {
        ZObject* last = list.back();
        list[index] = last;
        locations_[last].second = index;
    }
    list.pop_back();
    locations_.erase(object);
}

std::pair<int, int> SceneSpatialIndex::GetLocation(const ZObject* object) const {
    const auto it = locations_.find(object);
    return it == locations_.end() ? std::pair<int, int>(-1, -1) : it->second;
}

void SceneSpatialIndex::TestCell(int cell, const Box2d& box, std::vector<ZObject*>& out) const {
    for (ZObject* object : cells_[cell]) {
        if (boundsOf_(object).Intersects(box)) out.push_back(object);
    }
}

void SceneSpatialIndex::Query(const Box2d& box, std::vector<ZObject*>& out) const {
    if (!box.Intersects(grid_.bounds)) return;
    const int levels = grid_.depth;
    const glm::ivec2 lo = grid_.CellOf(glm::dvec2(box.minX, box.minY));
    const glm::ivec2 hi = grid_.CellOf(glm::dvec2(box.maxX, box.maxY));
    int common = levels - 1;
    glm::ivec2 a = lo, b = hi;
    while (common > 0 && (a.x != b.x || a.y != b.y)) {
        a >>= 1;
        b >>= 1;
        --common;
    }
    // From the common level down, the cells on the rim of the covered range may hold objects
    // that stick out of the box; the cells inside it hold only objects that overlap it.
    for (int level = common; level < levels; ++level) {
        const int shift = levels - 1 - level;
        const int x0 = lo.x >> shift, x1 = hi.x >> shift;
        const int y0 = lo.y >> shift, y1 = hi.y >> shift;
        const int start = grid_.levelStarts[level];
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int cell = start + x + (y << level);
                if (y == y0 || y == y1 || x == x0 || x == x1) {
                    TestCell(cell, box, out);
                } else {
                    out.insert(out.end(), cells_[cell].begin(), cells_[cell].end());
                }
            }
        }
    }
    // Each coarser level has one cell around the range.
    for (int level = common - 1; level >= 0; --level) {
        a >>= 1;
        TestCell(grid_.levelStarts[level] + a.x + (a.y << level), box, out);
    }
}

std::vector<ZObject*> SceneSpatialIndex::QueryContained(const Box2d& box) const {
    std::vector<ZObject*> result;
    Query(box, result);
    size_t i = 0;
    while (i < result.size()) {
        if (box.Contains(boundsOf_(result[i]))) {
            ++i;
        } else {
            result[i] = result.back();
            result.pop_back();
        }
    }
    return result;
}

Box2d ScaleBoxAboutCenter(const Box2d& box, double factor) {
    if (factor == 0) return box;
    return box.ScaleAboutCenter(factor);
}

PlacedBox PlacedBoxOfObject(const ZObject& object, bool padded) {
    const SimilarityTransform& transform = object.GetTransform();
    if (transform.scale == 0) return PlacedBox();
    const Box2f b = object.GetBounds();
    Box2d box(b.minX, b.minY, b.maxX, b.maxY);
    if (padded) box = ScaleBoxAboutCenter(box, object.padding);
    return PlacedBox(transform, box);
}

PlacedBox FramePlacedBox(const ZObject& object, float aspect) {
    PlacedBox placed = PlacedBoxOfObject(object, true);
    if (placed.IsEmpty()) return placed;
    const glm::dvec2 size = FitSizeToAspectRatio(placed.box.GetSize(), aspect);
    placed.box = Box2d::FromCenterSize(placed.box.GetCenter(), size);
    return placed;
}

bool IsUsableFrame(const PlacedBox& placed) {
    return placed.transform.scale != 0 && !placed.IsEmpty() && placed.box.GetWidth() != 0 &&
           placed.box.GetHeight() != 0;
}

bool CameraForObject(const ZObject& object, float aspect, Camera& camera) {
    const PlacedBox placed = FramePlacedBox(object, aspect);
    if (!IsUsableFrame(placed)) return false;
    camera = CameraFromPlacedBox(placed);
    return true;
}

bool CameraForObjectWithRotation(const SceneEntity& entity, float aspect, double rotation, Camera& camera) {
    const OrientedBox world = entity.GetWorldBox();
    glm::dvec2 corners[4];
    world.GetCorners(corners);
    const double radians = rotation / kDegreesPerRadian;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    Box2d turned;
    for (const glm::dvec2& p : corners) turned.Extend(glm::dvec2(p.x * c - p.y * s, p.x * s + p.y * c));
    const glm::dvec2 size = FitSizeToAspectRatio(turned.GetSize(), aspect);
    if (!(size.x > 0 && size.y > 0)) return false;
    const glm::dvec2 centre = world.GetCenter();
    camera = Camera{centre.x, centre.y, static_cast<float>(rotation), size.x, size.y};
    return true;
}

}  // namespace lorimo::viewer
