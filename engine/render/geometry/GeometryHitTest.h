#pragma once
// Picking vector shapes by their real outline. A service hands out one target per shape: a cached
// target tests the triangles its shape tessellates into, kept in a least-recently-used cache of
// bounded bytes that all cached targets of the service share; a contour target flattens its shape
// once into closed outlines (fills and stroke outlines) tested with the even-odd rule. Points and
// tolerances are in the shape's own coordinates. Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/PathStroker.h"
#include "engine/render/geometry/ShapeTessellation.h"

namespace lorimo::render::hittest {

class IGeometryHitTest {
public:
    class Target {
    public:
        virtual bool HitTest(const glm::vec2& point, float tolerance) = 0;
        virtual ~Target() = default;
    };

    virtual ~IGeometryHitTest() = default;
    // The target keeps the shape alive; `level` (clamped to 0..4) sets how finely it is tessellated.
    virtual std::unique_ptr<Target> CreateCachedTarget(std::shared_ptr<const Shape2DBuilder> shape, bool buildNow,
                                                       int32_t level) = 0;
    virtual std::unique_ptr<Target> CreateContourBasedTarget(const Shape2DBuilder& shape, int32_t level) = 0;
};

class CachedTarget;

class GeometryHitTest final : public IGeometryHitTest {
public:
    static constexpr uint64_t kDefaultBudget = 1048576;

    explicit GeometryHitTest(uint64_t budget = kDefaultBudget) : budget_(budget) {}
    // Cached targets must be destroyed first.
    ~GeometryHitTest() override = default;

    std::unique_ptr<Target> CreateCachedTarget(std::shared_ptr<const Shape2DBuilder> shape, bool buildNow,
                                               int32_t level) override;
    std::unique_ptr<Target> CreateContourBasedTarget(const Shape2DBuilder& shape, int32_t level) override;

    // False when the budget is 0, the key is present, or the entry alone exceeds the budget (the
    // cache is emptied trying); older entries are evicted to make room.
    bool AddEntry(const CachedTarget* key, std::vector<MeshBatch> batches);
    // Counts a lookup (and a hit); a found entry becomes the most recently used.
    const std::vector<MeshBatch>* FindEntry(const CachedTarget* key);
    void RemoveEntry(const CachedTarget* key);
    void EvictOldest();

    uint64_t GetUsedBytes() const { return used_; }
    uint64_t GetBudget() const { return budget_; }
    size_t GetEntryCount() const { return entries_.size(); }
    int32_t GetLookups() const { return lookups_; }
    int32_t GetHits() const { return hits_; }

private:
    struct Entry {
        std::vector<MeshBatch> batches;
        std::list<const CachedTarget*>::iterator node;
        uint64_t bytes = 0;
    };

    uint64_t used_ = 0;
    uint64_t budget_;
    std::list<const CachedTarget*> recency_;  // most recently used first
    std::unordered_map<const CachedTarget*, Entry> entries_;
    int32_t lookups_ = 0;
    int32_t hits_ = 0;
};

class CachedTarget final : public IGeometryHitTest::Target {
public:
    CachedTarget(GeometryHitTest& owner, std::shared_ptr<const Shape2DBuilder> shape, int32_t level);
    ~CachedTarget() override;

    // Tessellates the shape and stores the triangles in the owner's cache.
    bool Build();
    bool HitTest(const glm::vec2& point, float tolerance) override;
    int32_t GetLevel() const { return level_; }

private:
    GeometryHitTest& owner_;
    std::shared_ptr<const Shape2DBuilder> shape_;
    int32_t level_;
};

class ContourBasedTarget final : public IGeometryHitTest::Target {
public:
    ContourBasedTarget(const Shape2DBuilder& shape, int32_t level);

    bool HitTest(const glm::vec2& point, float tolerance) override;
    // Closed polylines one after another, each followed by a NaN separator point.
    const std::vector<std::vector<glm::vec2>>& GetContourSets() const { return sets_; }

private:
    void AddContours(const Contours& polylines);

    std::vector<std::vector<glm::vec2>> sets_;
};

std::unique_ptr<GeometryHitTest> CreateGeometryHitTest();

// Bytes a cache entry counts: vertices, indices and ranges of every batch.
uint64_t HitTestEntryBytes(const std::vector<MeshBatch>& batches);
// Whether the point lies within `tolerance` of the segment A-B.
bool HitTestSegment(const glm::vec2& point, const glm::vec2& a, const glm::vec2& b, float tolerance);
// Whether the point is inside a triangle of the batch's triangle ranges, or within `tolerance` of one.
bool HitTestTriangles(const glm::vec2& point, const MeshBatch& batch, float tolerance);

}  // namespace lorimo::render::hittest
