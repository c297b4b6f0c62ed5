#include "engine/render/geometry/GeometryHitTest.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/render/geometry/ShapeLevels.h"
#include "foundation/Log.h"

namespace lorimo::render::hittest {
namespace {

float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// An edge A->B of a counter-clockwise triangle passes P when P is on its inner side or near it.
bool EdgePasses(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, float tolerance) {
    if (Cross(b - a, p - a) >= 0.0f) return true;
    return HitTestSegment(p, a, b, tolerance);
}

}  // namespace

uint64_t HitTestEntryBytes(const std::vector<MeshBatch>& batches) {
    uint64_t bytes = 0;
    for (const MeshBatch& batch : batches)
        bytes += uint64_t(batch.mesh.GetVertexByteSize()) + uint64_t(batch.mesh.GetIndexByteSize()) +
                 batch.ranges.size() * sizeof(DrawRange);
    return bytes;
}

bool HitTestSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, float tolerance) {
    const glm::vec2 d = b - a;
    const glm::vec2 e = p - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 0.0f)) return std::sqrt(e.x * e.x + e.y * e.y) <= tolerance;  // a point
    const glm::vec2 u = d / length;
    const float s = e.x * u.x + e.y * u.y;
    if (s < -tolerance || s > length + tolerance) return false;
    const glm::vec2 off = e - s * u;
    return std::sqrt(off.x * off.x + off.y * off.y) <= tolerance;
}

bool HitTestTriangles(const glm::vec2& p, const MeshBatch& batch, float tolerance) {
    const Mesh& mesh = batch.mesh;
    const int32_t vertexCount = mesh.GetVertexCount();
    const int32_t indexCount = mesh.GetIndexCount();
    auto corner = [&](int32_t indexPosition, int32_t base, glm::vec2& out) {
        const int64_t v = int64_t(mesh.IndexAt(indexPosition)) + base;
        if (v < 0 || v >= vertexCount) return false;
        const float* xy = mesh.VertexAt<float>(int32_t(v));
        out = {xy[0], xy[1]};
        return true;
    };
    for (const DrawRange& range : batch.ranges) {
        // Hairlines share the batch as line lists: they have no area to hit.
        if (range.kind != uint8_t(PrimitiveType::Triangles)) continue;
        const int32_t first = range.indexStart;
        const int32_t end = range.indexStart + range.indexCount;
        for (int32_t i = first; i < end - 2; i += 3) {
            if (i < 0 || i + 2 >= indexCount) break;
            glm::vec2 a, b, c;
            if (!corner(i, range.vertexStart, a) || !corner(i + 1, range.vertexStart, b) ||
                !corner(i + 2, range.vertexStart, c))
                continue;
            // Either winding: the edge test wants the interior on the left.
            if (Cross(b - a, c - a) < 0.0f) std::swap(b, c);
            if (EdgePasses(p, a, b, tolerance) && EdgePasses(p, b, c, tolerance) && EdgePasses(p, c, a, tolerance))
                return true;
        }
    }
    return false;
}

// ---- the service and its cache ----

std::unique_ptr<GeometryHitTest> CreateGeometryHitTest() { return std::make_unique<GeometryHitTest>(); }

std::unique_ptr<IGeometryHitTest::Target> GeometryHitTest::CreateCachedTarget(
    std::shared_ptr<const Shape2DBuilder> shape, bool buildNow, int32_t level) {
    auto target = std::make_unique<CachedTarget>(*this, std::move(shape), level);
    if (buildNow) target->Build();
    return target;
}

std::unique_ptr<IGeometryHitTest::Target> GeometryHitTest::CreateContourBasedTarget(const Shape2DBuilder& shape,
                                                                                    int32_t level) {
    return std::make_unique<ContourBasedTarget>(shape, level);
}

bool GeometryHitTest::AddEntry(const CachedTarget* key, std::vector<MeshBatch> batches) {
    if (budget_ == 0 || entries_.count(key)) return false;
    const uint64_t bytes = HitTestEntryBytes(batches);
    while (used_ + bytes > budget_) {
        if (entries_.empty()) return false;
        EvictOldest();
    }
    recency_.push_front(key);
    Entry& entry = entries_[key];
    entry.batches = std::move(batches);
    entry.node = recency_.begin();
    entry.bytes = bytes;
    used_ += bytes;
    return true;
}

const std::vector<MeshBatch>* GeometryHitTest::FindEntry(const CachedTarget* key) {
    ++lookups_;
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    ++hits_;
    recency_.splice(recency_.begin(), recency_, found->second.node);
    return &found->second.batches;
}

void GeometryHitTest::RemoveEntry(const CachedTarget* key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return;
    used_ -= found->second.bytes;
    recency_.erase(found->second.node);
    entries_.erase(found);
}

void GeometryHitTest::EvictOldest() {
    if (recency_.empty()) return;
    RemoveEntry(recency_.back());
}

// ---- cached targets ----

CachedTarget::CachedTarget(GeometryHitTest& owner, std::shared_ptr<const Shape2DBuilder> shape, int32_t level)
    : owner_(owner), shape_(std::move(shape)), level_(level < 0 ? 0 : level >= kShapeLevelCount ? kShapeLevelCount - 1 : level) {}

CachedTarget::~CachedTarget() { owner_.RemoveEntry(this); }

bool CachedTarget::Build() {
    const ShapeLevelParams& params = GetShapeLevelParams(level_);
    TessJobResult result;
    if (shape_) result = TessellateShape(*shape_, float(params.strokePrecision), float(params.curveTolerance));
    return owner_.AddEntry(this, std::move(result.batches));
}

bool CachedTarget::HitTest(const glm::vec2& point, float tolerance) {
    const std::vector<MeshBatch>* batches = owner_.FindEntry(this);
    if (!batches) {
        if (!Build()) {
            LogMessage(LOG_ERROR, kLogChannel, "GeometryHitTest CachedTarget creation failed");
            return false;
        }
        batches = owner_.FindEntry(this);
        if (!batches) return false;
    }
    for (const MeshBatch& batch : *batches) {
        if (batch.mesh.GetVertexType() != kVertexPosition2D) continue;
        if (HitTestTriangles(point, batch, tolerance)) return true;
    }
    return false;
}

// ---- contour targets ----

ContourBasedTarget::ContourBasedTarget(const Shape2DBuilder& shape, int32_t level) {
    const ShapeLevelParams& params = GetShapeLevelParams(level);
    for (const Shape2DPath& path : shape.paths) {
        const Contours polylines = path.path.Flatten(params.curveTolerance);
        const bool filled = path.fillStyle >= 0 && size_t(path.fillStyle) < shape.fillStyles.size() &&
                            shape.fillStyles[size_t(path.fillStyle)].HasFill();
        if (filled) AddContours(polylines);
        if (path.lineStyle < 0 || size_t(path.lineStyle) >= shape.lineStyles.size()) continue;
        const LineStyle& line = shape.lineStyles[size_t(path.lineStyle)];
        if (line.width == -1.0f || line.width == 0.0f || line.nonScalingStroke) continue;
        AddContours(PathStroker::GetStroke(polylines, line, params.strokePrecision));
    }
}

void ContourBasedTarget::AddContours(const Contours& polylines) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<glm::vec2> set;
    for (const Contour& polyline : polylines) {
        if (polyline.points.empty()) continue;
        for (const glm::dvec2& p : polyline.points) set.emplace_back(float(p.x), float(p.y));
        const glm::dvec2& first = polyline.points.front();
        const glm::dvec2& last = polyline.points.back();
        if (last != first) set.emplace_back(float(first.x), float(first.y));
        set.emplace_back(nan, nan);
    }
    if (!set.empty()) sets_.push_back(std::move(set));
}

bool ContourBasedTarget::HitTest(const glm::vec2& p, float tolerance) {
    for (const std::vector<glm::vec2>& set : sets_) {
        if (set.size() == 1) continue;
        if (tolerance > 0.0f) {
            for (size_t i = 0; i + 1 < set.size(); ++i)
                if (!std::isnan(set[i].x) && !std::isnan(set[i + 1].x) && HitTestSegment(p, set[i], set[i + 1], tolerance))
                    return true;
        }
        bool inside = false;
        for (size_t i = 0; i + 1 < set.size(); ++i) {
            const glm::vec2& a = set[i];
            const glm::vec2& b = set[i + 1];
            if (std::isnan(a.x) || std::isnan(b.x)) continue;
            if ((p.y < b.y) != (p.y < a.y) && p.x >= (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace lorimo::render::hittest
