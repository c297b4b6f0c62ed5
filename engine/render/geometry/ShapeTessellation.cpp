#include "engine/render/geometry/ShapeTessellation.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/geometry/PathStroker.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/Tessellator.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

constexpr int32_t kLimit = TessJobResult::kVertexLimit;

MeshBatch& FindOrAddBatch(TessJobResult& result, int32_t vertexType) {
    for (MeshBatch& batch : result.batches)
        if (batch.mesh.GetVertexType() == vertexType) return batch;
    result.batches.push_back(MeshBatch{Mesh(vertexType), {}});
    return result.batches.back();
}

// Cuts a mesh with 32-bit indices into ranges of at most kLimit vertices with 16-bit indices.
// Primitives whose corners fall into different chunks are copied into an overflow mesh (their
// corners then lie next to each other) and cut again.
void Split(MeshBatch& batch, const Mesh& mesh, PrimitiveType kind, int32_t style) {
    const int32_t per = kind == PrimitiveType::Lines ? 2 : 3;
    const int32_t vertexCount = mesh.GetVertexCount();
    const int32_t chunkCount = (vertexCount + kLimit - 1) / kLimit;
    std::vector<std::vector<uint16_t>> chunks(static_cast<size_t>(chunkCount));
    Mesh overflow(mesh.GetVertexType(), 0, 0, true);
    const int32_t indexCount = mesh.GetIndexCount() - mesh.GetIndexCount() % per;
    for (int32_t first = 0; first < indexCount; first += per) {
        const uint32_t c = mesh.IndexAt(first) / uint32_t(kLimit);
        bool same = mesh.IndexAt(first) < uint32_t(vertexCount);
        for (int32_t k = 1; k < per && same; ++k) {
            const uint32_t index = mesh.IndexAt(first + k);
            same = index < uint32_t(vertexCount) && index / uint32_t(kLimit) == c;
        }
        if (same) {
            for (int32_t k = 0; k < per; ++k) chunks[c].push_back(uint16_t(mesh.IndexAt(first + k) - c * kLimit));
        } else {
            overflow.AppendPrimitiveVertices(mesh, first, per);
        }
    }
    const int32_t stride = mesh.GetVertexStride();
    for (int32_t c = 0; c < chunkCount; ++c) {
        if (chunks[size_t(c)].empty()) continue;
        const int32_t first = c * kLimit;
        const int32_t n = std::min(kLimit, vertexCount - first);
        DrawRange range;
        range.kind = uint8_t(kind);
        range.vertexStart = batch.mesh.GetVertexCount();
        range.indexStart = batch.mesh.GetIndexCount();
        range.indexCount = int32_t(chunks[size_t(c)].size());
        range.style = style;
        batch.mesh.AppendVertices(mesh.GetVertexData() + size_t(first) * size_t(stride), n);
        range.bounds = batch.mesh.ComputeBounds(range.vertexStart, n);
        batch.mesh.ReserveIndices(batch.mesh.GetIndexCount() + range.indexCount);
        for (uint16_t index : chunks[size_t(c)]) batch.mesh.AppendIndex(index);
        batch.ranges.push_back(range);
    }
    // The overflow holds whole primitives on consecutive vertices: the next round leaves at most
    // the few that cross a chunk border, and the round after that none.
    if (overflow.GetVertexCount() > 0) Split(batch, overflow, kind, style);
}

// Contours with a point no float can hold (or no number at all) are left out of a fill.
bool IsDrawableContour(const std::vector<glm::dvec2>& points) {
    for (const glm::dvec2& p : points)
        if (!(std::fabs(p.x) <= double(FLT_MAX) && std::fabs(p.y) <= double(FLT_MAX))) return false;
    return true;
}

void TessellateFill(TessJobResult& result, Tessellator& tess, const Contours& contours, uint8_t fillRule,
                    int32_t style, size_t& omitted) {
    const TessWindingRule rule = WindingRuleFromFillRule(fillRule);
    bool any = false;
    for (const Contour& c : contours) {
        if (IsCollinearPolyline(c.points)) continue;
        if (!IsDrawableContour(c.points)) {
            ++omitted;
            continue;
        }
        tess.AddContour(c.points);
        any = true;
    }
    if (!any) return;
    if (!tess.Tessellate(rule, TessElementType::BoundaryContours) || tess.GetElementCount() == 0) return;
    const std::vector<uint32_t> elements = tess.GetElements();
    const std::vector<glm::dvec2> vertices = tess.GetVertices();
    for (size_t e = 0; e + 1 < elements.size(); e += 2)
        tess.AddContour(vertices.data() + elements[e], elements[e + 1]);
    // The boundary comes back with the filled side on the left, whatever the winding rule picked;
    // a negative rule would find no negative winding in it and fill nothing.
    const TessWindingRule second = rule == TessWindingRule::Negative ? TessWindingRule::NonZero : rule;
    if (tess.Tessellate(second, TessElementType::Polygons))
        AddMesh(result, MeshFromTessellation(tess), PrimitiveType::Triangles, style);
}

void TessellateOutline(TessJobResult& result, Tessellator& tess, const Contours& outline, int32_t style) {
    bool any = false;
    for (const Contour& c : outline) {
        if (c.points.empty()) continue;
        tess.AddContour(c.points);
        any = true;
    }
    if (!any) return;
    if (tess.Tessellate(TessWindingRule::Odd, TessElementType::Polygons))
        AddMesh(result, MeshFromTessellation(tess), PrimitiveType::Triangles, style);
}

void TessellateStroke(TessJobResult& result, Tessellator& tess, const Contours& contours, const LineStyle& line,
                      int32_t style, double precision) {
    if (line.width == -1.0f) return;
    if (line.nonScalingStroke) {
        for (const Contour& c : contours) AddMesh(result, MakeStrokeVertexMesh(c), PrimitiveType::Triangles, style);
        return;
    }
    if (line.width == 0.0f) {
        MakeHairlineMesh(result, contours, style);
        return;
    }
    if (line.dashes.empty()) {
        TessellateOutline(result, tess, PathStroker::GetStroke(contours, line, precision), style);
        return;
    }
    // A pattern of zeros (or of nothing drawable) cuts no pieces and draws nothing.
    TessellateOutline(result, tess, PathStroker::GetStroke(CutDashes(contours, line), line, precision), style);
}

}  // namespace

void AddMesh(TessJobResult& result, Mesh mesh, PrimitiveType kind, int32_t style) {
    if (mesh.GetVertexCount() == 0 || mesh.GetIndexCount() == 0) return;
    MeshBatch& batch = FindOrAddBatch(result, mesh.GetVertexType());
    if (mesh.Uses32BitIndices()) {
        Split(batch, mesh, kind, style);
        return;
    }
    const Box2f bounds = mesh.ComputeBounds(0, mesh.GetVertexCount());
    const int32_t before = batch.mesh.GetVertexCount();
    if (!batch.ranges.empty() && before + mesh.GetVertexCount() < kLimit && batch.ranges.back().kind == uint8_t(kind) &&
        batch.ranges.back().style == style) {
        DrawRange& last = batch.ranges.back();
        last.indexCount += mesh.GetIndexCount();
        last.bounds.Extend(bounds);
        batch.mesh.AppendMeshWithIndexOffset(mesh, uint16_t(before - last.vertexStart));
        return;
    }
    DrawRange range;
    range.kind = uint8_t(kind);
    range.vertexStart = before;
    range.indexStart = batch.mesh.GetIndexCount();
    range.indexCount = mesh.GetIndexCount();
    range.style = style;
    range.bounds = bounds;
    batch.ranges.push_back(range);
    batch.mesh.AppendMesh(std::move(mesh));
}

Mesh MeshFromTessellation(const Tessellator& tess) {
    const int32_t vertexCount = tess.GetVertexCount();
    const bool wide = vertexCount >= kLimit;
    Mesh mesh(kVertexPosition2D, vertexCount, 0, wide);
    const std::vector<glm::dvec2>& vertices = tess.GetVertices();
    for (int32_t i = 0; i < vertexCount; ++i) {
        float* v = mesh.VertexAt<float>(i);
        v[0] = float(vertices[size_t(i)].x);
        v[1] = float(vertices[size_t(i)].y);
    }
    const std::vector<uint32_t>& elements = tess.GetElements();
    mesh.ReserveIndices(int32_t(elements.size()));
    for (uint32_t index : elements) mesh.AppendIndex(index);
    return mesh;
}

TessJobResult TessellateShape(const Shape2DBuilder& shape, double strokePrecision, double curveTolerance) {
    TessJobResult result;
    Tessellator tess;
    if (!tess.IsValid()) return result;
    const int32_t fillCount = int32_t(shape.fillStyles.size());
    size_t omitted = 0, total = 0;
    for (const Shape2DPath& entry : shape.paths) {
        if (entry.path.commands.empty()) continue;
        const Contours contours = entry.path.Flatten(curveTolerance);
        if (contours.empty()) continue;
        if (entry.fillStyle >= 0 && entry.fillStyle < fillCount && shape.fillStyles[size_t(entry.fillStyle)].HasFill()) {
            total += contours.size();
            TessellateFill(result, tess, contours, entry.path.fillRule, entry.fillStyle, omitted);
        }
        if (entry.lineStyle >= 0 && size_t(entry.lineStyle) < shape.lineStyles.size())
            TessellateStroke(result, tess, contours, shape.lineStyles[size_t(entry.lineStyle)],
                             fillCount + entry.lineStyle, strokePrecision);
    }
    if (omitted > 0)
        LogFormat(LOG_ERROR, "Tessellator: out-of-range vertices detected in fill contours - omitted %s paths out of %s",
                  omitted, total);
    return result;
}

}  // namespace lorimo::render
