#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "engine/render/RenderPipelines.h"
#include "engine/render/geometry/Mesh.h"

namespace lorimo::render {
namespace {

std::vector<uint32_t> Indices(const Mesh& mesh) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < mesh.GetIndexCount(); ++i) out.push_back(mesh.IndexAt(i));
    return out;
}

std::vector<float> Floats(const Mesh& mesh) {
    std::vector<float> out(size_t(mesh.GetVertexByteSize()) / sizeof(float));
    std::memcpy(out.data(), mesh.GetVertexData(), out.size() * sizeof(float));
    return out;
}

TEST(MeshTest, StridesFollowTheVertexTypeAndUnknownTypesHoldNothing) {
    const int32_t strides[] = {8, 16, 16, 16, 20, 28, 16, 16};
    for (int32_t type = 0; type < 8; ++type) {
        Mesh mesh(type, 3, 5, type % 2 == 1);
        EXPECT_EQ(mesh.GetVertexStride(), strides[type]) << type;
        EXPECT_EQ(mesh.GetVertexCount(), 3);
        EXPECT_EQ(mesh.GetIndexCount(), 5);
        EXPECT_EQ(mesh.GetByteSize(), 3 * strides[type] + 5 * (type % 2 == 1 ? 4 : 2));
    }
    Mesh unknown(8, 3, 0);
    EXPECT_EQ(unknown.GetVertexStride(), 0);
    EXPECT_EQ(unknown.GetVertexCount(), 0);
    const float v[2] = {1, 2};
    unknown.AppendVertices(v, 1);
    EXPECT_TRUE(unknown.IsEmpty());
}

TEST(MeshTest, ResizingKeepsThePrefixAndZeroFills) {
    Mesh mesh(kVertexPosition2D, 0, 0);
    const float v[4] = {1, 2, 3, 4};
    mesh.AppendVertices(v, 2);
    mesh.SetVertexCount(3);
    EXPECT_EQ(Floats(mesh), (std::vector<float>{1, 2, 3, 4, 0, 0}));
    mesh.SetVertexCount(1);
    EXPECT_EQ(Floats(mesh), (std::vector<float>{1, 2}));
    mesh.ReserveVertices(100);
    EXPECT_EQ(mesh.GetVertexCount(), 1);
}

TEST(MeshTest, AppendMeshIntoAnEmptyMeshTakesTheOthersLayout) {
    Mesh target(kVertexPosition2D);
    Mesh stroke(kVertexStroke, 2, 3, true);
    *stroke.GetIndex32(2) = 70000;
    target.AppendMesh(std::move(stroke));
    EXPECT_EQ(target.GetVertexType(), kVertexStroke);
    EXPECT_TRUE(target.Uses32BitIndices());
    EXPECT_EQ(target.GetVertexCount(), 2);
    EXPECT_EQ(Indices(target), (std::vector<uint32_t>{0, 0, 70000}));

    // A non-empty mesh appends bytes as they are: indices are not offset.
    Mesh quad = MakeUnitQuadMesh(0, 1);
    quad.AppendMesh(MakeUnitQuadMesh(2, 3));
    EXPECT_EQ(quad.GetVertexCount(), 8);
    EXPECT_EQ(Indices(quad), (std::vector<uint32_t>{0, 1, 3, 3, 1, 2, 0, 1, 3, 3, 1, 2}));
}

TEST(MeshTest, AppendWithIndexOffsetWrapsIn16Bits) {
    Mesh mesh(kVertexPosition2D);
    Mesh other = MakeUnitQuadMesh(0, 1);
    mesh.AppendMeshWithIndexOffset(other, 4);
    mesh.AppendMeshWithIndexOffset(other, 65534);
    EXPECT_EQ(mesh.GetVertexCount(), 8);
    EXPECT_EQ(Indices(mesh), (std::vector<uint32_t>{4, 5, 7, 7, 5, 6, 65534, 65535, 1, 1, 65535, 0}));
}

TEST(MeshTest, AppendPrimitiveVerticesCopiesEachNamedVertex) {
    const float v[6] = {0, 0, 10, 0, 10, 10};
    Mesh wide(kVertexPosition2D, 0, 0, true);
    wide.AppendVertices(v, 3);
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 0u, 7u}) wide.AppendIndex(i);

    Mesh out(kVertexPosition2D, 1, 0, true);
    out.AppendPrimitiveVertices(wide, 3, 4);  // 2, 1, 0 and the stray 7
    EXPECT_EQ(out.GetVertexCount(), 4);
    EXPECT_EQ(Indices(out), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(Floats(out), (std::vector<float>{0, 0, 10, 10, 10, 0, 0, 0}));
}

TEST(MeshTest, BoundsOverVerticesAndOverNone) {
    Mesh frame = MakeFrameMesh();
    const Box2f all = frame.ComputeBounds(0, frame.GetVertexCount());
    EXPECT_EQ(all, Box2f(0, 0, 1, 1));
    EXPECT_EQ(frame.ComputeBounds(2, 2), Box2f(1, 0, 1, 0));
    const Box2f none = frame.ComputeBounds(0, 0);
    EXPECT_EQ(none.minX, FLT_MAX);
    EXPECT_EQ(none.maxY, -FLT_MAX);
}

TEST(MeshTest, BuiltInMeshes) {
    const Mesh unit = MakeUnitQuadMesh(0, 1);
    EXPECT_EQ(Floats(unit), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Indices(unit), (std::vector<uint32_t>{0, 1, 3, 3, 1, 2}));

    const Mesh full = MakeFullScreenQuadMesh();
    EXPECT_EQ(full.GetVertexType(), kVertexPosition2DTexCoord);
    EXPECT_EQ(Floats(full), (std::vector<float>{-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1}));

    const Mesh batch = MakeQuadBatchMesh(8);
    EXPECT_EQ(batch.GetVertexType(), kVertexPosition3DInstance);
    EXPECT_EQ(batch.GetVertexCount(), 32);
    EXPECT_EQ(batch.GetIndexCount(), 48);
    EXPECT_EQ(batch.IndexAt(42), 28u);
    EXPECT_EQ(batch.IndexAt(44), 31u);
    EXPECT_EQ(batch.VertexAt<float>(30)[3], 7.0f);
    EXPECT_EQ(batch.VertexAt<float>(30)[1], 1.0f);

    const Mesh textured = MakeTexturedQuadMesh(0, 1);
    EXPECT_EQ(Floats(textured), (std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1}));

    const Mesh frame = MakeFrameMesh();
    EXPECT_EQ(frame.GetVertexType(), kVertexPosition3DOffset);
    EXPECT_EQ(frame.GetVertexCount(), 8);
    EXPECT_EQ(frame.GetIndexCount(), 24);
    // Eight triangles, each joining one corner pair to the next: a closed band.
    EXPECT_EQ(frame.IndexAt(19), 6u);
    EXPECT_EQ(frame.IndexAt(23), 1u);
}

}  // namespace
}  // namespace lorimo::render
