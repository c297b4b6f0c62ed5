#pragma once
// CPU geometry: a flat array of vertices of one layout plus 16-bit or 32-bit indices. Meshes are
// built on any thread (tessellation runs in jobs), moved, never shared, and handed to the mesh
// buffer pool on the main thread to reach the GPU.

#include <cstdint>
#include <vector>

#include "foundation/Bounds.h"

namespace lorimo::render {

// The layout of one vertex; GetVertexAttribs lists the attributes of each and GetVertexStride
// (RenderPipelines.h) gives its size, 0 outside the table.
enum VertexType : int32_t {
    kVertexPosition2D = 0,               // 8 bytes: position
    kVertexPosition3DColor = 1,          // 16: position xyz, colour RGBA8
    kVertexPosition3DInstance = 2,       // 16: position xyz, instance
    kVertexPosition2DTexCoord = 3,       // 16: position, texture coordinate
    kVertexPosition2DTexCoordColor = 4,  // 20: position, texture coordinate, colour RGBA8
    kVertexStroke = 5,                   // 28: position, two tangents, stroke length
    kVertexPosition2DOffsetIndex = 6,    // 16: position, offset, index
    kVertexPosition3DOffset = 7,         // 16: position xyz, offset
};

// One vertex of a stroke mesh (kVertexStroke).
struct StrokeVertex {
    float x, y;
    float tangent1[2];
    float tangent2[2];
    float strokeLength;
};
static_assert(sizeof(StrokeVertex) == 28);

class Mesh {
public:
    // Zero-filled arrays of the given counts.
    explicit Mesh(int32_t vertexType = kVertexPosition2D, int32_t vertexCount = 0, int32_t indexCount = 0,
                  bool indices32 = false);
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Resize keeping the prefix; new entries are zero.
    void SetVertexCount(int32_t n);
    void SetIndexCount(int32_t n);
    void ReserveVertices(int32_t n);
    void ReserveIndices(int32_t n);

    int32_t GetVertexCount() const { return stride_ > 0 ? int32_t(vertices_.size() / size_t(stride_)) : 0; }
    int32_t GetIndexCount() const { return int32_t(indices_.size() / size_t(indexStride_)); }
    int32_t GetVertexType() const { return type_; }
    int32_t GetVertexStride() const { return stride_; }
    bool Uses32BitIndices() const { return indices32_ != 0; }
    int32_t GetIndexStride() const { return indexStride_; }

    uint16_t* GetIndex(int32_t i) { return reinterpret_cast<uint16_t*>(indices_.data()) + i; }
    const uint16_t* GetIndex(int32_t i) const { return reinterpret_cast<const uint16_t*>(indices_.data()) + i; }
    uint32_t* GetIndex32(int32_t i) { return reinterpret_cast<uint32_t*>(indices_.data()) + i; }
    const uint32_t* GetIndex32(int32_t i) const { return reinterpret_cast<const uint32_t*>(indices_.data()) + i; }
    // The i-th index whatever its width.
    uint32_t IndexAt(int32_t i) const { return indices32_ ? *GetIndex32(i) : *GetIndex(i); }

    // Raw bytes of the vertex and index arrays.
    uint8_t* GetVertexData() { return vertices_.data(); }
    const uint8_t* GetVertexData() const { return vertices_.data(); }
    uint8_t* GetIndexData() { return indices_.data(); }
    const uint8_t* GetIndexData() const { return indices_.data(); }
    int32_t GetVertexByteSize() const { return int32_t(vertices_.size()); }
    int32_t GetIndexByteSize() const { return int32_t(indices_.size()); }
    // A vertex as its record type (the caller knows the layout).
    template <class V>
    V* VertexAt(int32_t i) {
        return reinterpret_cast<V*>(vertices_.data() + size_t(i) * size_t(stride_));
    }
    template <class V>
    const V* VertexAt(int32_t i) const {
        return reinterpret_cast<const V*>(vertices_.data() + size_t(i) * size_t(stride_));
    }

    int64_t GetByteSize() const { return int64_t(vertices_.size()) + int64_t(indices_.size()); }
    bool IsEmpty() const { return vertices_.empty() && indices_.empty(); }

    // n vertices of this mesh's layout.
    void AppendVertices(const void* data, int32_t n);
    // Appends one index in this mesh's width.
    void AppendIndex(uint32_t index);
    // Into an empty mesh: takes over the other's arrays, type, stride and index width. Otherwise
    // its vertex and index bytes are appended unchanged (the caller offsets the indices).
    void AppendMesh(Mesh&& other);
    void AppendMesh(const Mesh& other);
    // The other's vertices, then each of its indices read as 16 bits plus k (16-bit arithmetic).
    void AppendMeshWithIndexOffset(const Mesh& other, uint16_t k);
    // For the n indices of the other mesh (same layout) from position `first`: appends the vertex
    // each names and an index to the copy, so the primitives' corners come out one vertex each.
    // Indices that name no vertex of the other mesh are skipped.
    void AppendPrimitiveVertices(const Mesh& other, int32_t first, int32_t n);
    // The box of the first two floats of n vertices from `first`; empty for n = 0.
    Box2f ComputeBounds(int32_t first, int32_t n) const;

    void Clear() {
        vertices_.clear();
        indices_.clear();
    }

private:
    std::vector<uint8_t> vertices_;
    std::vector<uint8_t> indices_;
    int32_t type_;
    int32_t stride_;
    uint8_t indices32_;
    int32_t indexStride_;
};

// The built-in meshes every render system keeps (all indices 16-bit).
Mesh MakeUnitQuadMesh(float a, float b);
Mesh MakeFullScreenQuadMesh();
Mesh MakeQuadBatchMesh(int32_t n);
Mesh MakeTexturedQuadMesh(float a, float b);
Mesh MakeFrameMesh();

}  // namespace lorimo::render
