#include "engine/render/geometry/Mesh.h"

#include <cstring>

#include "engine/render/RenderPipelines.h"

namespace lorimo::render {

Mesh::Mesh(int32_t vertexType, int32_t vertexCount, int32_t indexCount, bool indices32)
    : type_(vertexType), stride_(render::GetVertexStride(vertexType)), indices32_(indices32 ? 1 : 0),
      indexStride_(indices32 ? 4 : 2) {
    vertices_.resize(size_t(vertexCount > 0 ? vertexCount : 0) * size_t(stride_));
    indices_.resize(size_t(indexCount > 0 ? indexCount : 0) * size_t(indexStride_));
}

void Mesh::SetVertexCount(int32_t n) { vertices_.resize(size_t(n > 0 ? n : 0) * size_t(stride_)); }
void Mesh::SetIndexCount(int32_t n) { indices_.resize(size_t(n > 0 ? n : 0) * size_t(indexStride_)); }
void Mesh::ReserveVertices(int32_t n) { vertices_.reserve(size_t(n > 0 ? n : 0) * size_t(stride_)); }
void Mesh::ReserveIndices(int32_t n) { indices_.reserve(size_t(n > 0 ? n : 0) * size_t(indexStride_)); }

void Mesh::AppendVertices(const void* data, int32_t n) {
    if (n <= 0 || stride_ <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    vertices_.insert(vertices_.end(), bytes, bytes + size_t(n) * size_t(stride_));
}

void Mesh::AppendIndex(uint32_t index) {
    uint8_t bytes[4];
    if (indices32_) {
        std::memcpy(bytes, &index, 4);
    } else {
        const uint16_t narrow = uint16_t(index);
        std::memcpy(bytes, &narrow, 2);
    }
    indices_.insert(indices_.end(), bytes, bytes + indexStride_);
}

void Mesh::AppendMesh(Mesh&& other) {
    if (IsEmpty()) {
        *this = std::move(other);
        other.Clear();
        return;
    }
    AppendMesh(static_cast<const Mesh&>(other));
}

void Mesh::AppendMesh(const Mesh& other) {
    if (IsEmpty()) {
        vertices_ = other.vertices_;
        indices_ = other.indices_;
        type_ = other.type_;
        stride_ = other.stride_;
        indices32_ = other.indices32_;
        indexStride_ = other.indexStride_;
        return;
    }
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    indices_.insert(indices_.end(), other.indices_.begin(), other.indices_.end());
}

void Mesh::AppendMeshWithIndexOffset(const Mesh& other, uint16_t k) {
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    const int32_t count = int32_t(other.indices_.size() / 2);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t index;
        std::memcpy(&index, other.indices_.data() + size_t(i) * 2, 2);
        AppendIndex(uint16_t(index + k));
    }
}

void Mesh::AppendPrimitiveVertices(const Mesh& other, int32_t first, int32_t n) {
    if (stride_ <= 0 || stride_ != other.stride_ || first < 0 || n <= 0) return;
    const int32_t available = other.GetIndexCount();
    const int32_t otherVertices = other.GetVertexCount();
    for (int32_t i = 0; i < n && first + i < available; ++i) {
        const uint32_t index = other.IndexAt(first + i);
        // An index past the other's vertices would read outside its array.
        if (index >= uint32_t(otherVertices)) continue;
        const int32_t next = GetVertexCount();
        AppendVertices(other.vertices_.data() + size_t(index) * size_t(stride_), 1);
        AppendIndex(uint32_t(next));
    }
}

Box2f Mesh::ComputeBounds(int32_t first, int32_t n) const {
    Box2f box;
    if (stride_ < 8) return box;
    const int32_t count = GetVertexCount();
    for (int32_t i = first < 0 ? 0 : first; i < first + n && i < count; ++i) {
        float xy[2];
        std::memcpy(xy, vertices_.data() + size_t(i) * size_t(stride_), sizeof xy);
        box.ExtendX(xy[0]);
        box.ExtendY(xy[1]);
    }
    return box;
}

namespace {

const uint16_t kQuadIndices[6] = {0, 1, 3, 3, 1, 2};

Mesh MeshOf(int32_t type, const float* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount) {
    Mesh mesh(type);
    mesh.AppendVertices(vertices, vertexCount);
    for (int32_t i = 0; i < indexCount; ++i) mesh.AppendIndex(indices[i]);
    return mesh;
}

}  // namespace

Mesh MakeUnitQuadMesh(float a, float b) {
    const float v[] = {a, a, b, a, b, b, a, b};
    return MeshOf(kVertexPosition2D, v, 4, kQuadIndices, 6);
}

Mesh MakeFullScreenQuadMesh() {
    const float v[] = {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1};
    return MeshOf(kVertexPosition2DTexCoord, v, 4, kQuadIndices, 6);
}

Mesh MakeQuadBatchMesh(int32_t n) {
    Mesh mesh(kVertexPosition3DInstance);
    mesh.ReserveVertices(4 * n);
    mesh.ReserveIndices(6 * n);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t j = 0; j < n; ++j) {
        for (const auto& c : corners) {
            const float v[4] = {c[0], c[1], 0.0f, float(j)};
            mesh.AppendVertices(v, 1);
        }
        const uint16_t base = uint16_t(4 * j);
        for (uint16_t k : kQuadIndices) mesh.AppendIndex(uint16_t(base + k));
    }
    return mesh;
}

Mesh MakeTexturedQuadMesh(float a, float b) {
    const float v[] = {a, a, 0, 0, b, a, 1, 0, b, b, 1, 1, a, b, 0, 1};
    return MeshOf(kVertexPosition2DTexCoord, v, 4, kQuadIndices, 6);
}

Mesh MakeFrameMesh() {
    const float v[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, -1, 1, 1, 1, 0, 0, 1, 1, -1, -1, 0, 1, 0, 0, 0, 1, 1, -1};
    const uint16_t i[] = {0, 2, 1, 1, 2, 3, 3, 2, 4, 4, 3, 5, 5, 4, 6, 6, 5, 7, 7, 6, 0, 0, 7, 1};
    return MeshOf(kVertexPosition3DOffset, v, 8, i, 24);
}

}  // namespace lorimo::render
