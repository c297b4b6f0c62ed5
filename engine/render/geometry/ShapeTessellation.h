#pragma once
// Tessellation of a whole shape for one level of detail: fills become triangles, strokes become
// triangles (offset outlines), screen-space stroke meshes or hairlines. Meshes are merged per vertex
// type into batches with 16-bit indices; each draw range names the style it is drawn with (fill
// style i is i, line style j is the fill style count + j). A pure function of its input: it runs
// on worker threads and on the main thread alike.

#include <cstdint>
#include <vector>

#include "engine/render/backend/RenderTypes.h"
#include "engine/render/geometry/Mesh.h"
#include "foundation/Bounds.h"

namespace lorimo::render {

class Shape2DBuilder;
class Tessellator;

struct DrawRange {
    uint8_t kind = 0;          // PrimitiveType: 3 triangle list, 1 line list
    int32_t vertexStart = 0;   // base vertex in the batch; the range's indices are relative to it
    int32_t indexStart = 0;
    int32_t indexCount = 0;
    int32_t style = 0;
    Box2f bounds;
};

struct MeshBatch {
    Mesh mesh;
    std::vector<DrawRange> ranges;
};

struct TessJobResult {
    static constexpr int32_t kVertexLimit = 65536;  // what one 16-bit index range can address
    std::vector<MeshBatch> batches;  // in order of first use of each vertex type
};

// Tessellates every path: curves flattened with the curve (angle) tolerance, strokes offset on a
// grid tied to the stroke precision.
TessJobResult TessellateShape(const Shape2DBuilder& shape, double strokePrecision, double curveTolerance);

// Adds a mesh to the batch of its vertex type, extending the last range when it has the same kind
// and style and room; meshes with 32-bit indices are cut into 16-bit chunks. Empty meshes are ignored.
void AddMesh(TessJobResult& result, Mesh mesh, PrimitiveType kind, int32_t style);

// The triangles of the last polygon step: one Position2D vertex per tessellator vertex, three
// indices per element, 32-bit indices from 65536 vertices on.
Mesh MeshFromTessellation(const Tessellator& tessellator);

}  // namespace lorimo::render
