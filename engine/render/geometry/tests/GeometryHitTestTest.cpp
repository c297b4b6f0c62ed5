#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/geometry/GeometryHitTest.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render::hittest {
namespace {

// A batch of triangles given by their corners, one range.
MeshBatch Triangles(const std::vector<glm::vec2>& corners, bool clockwise = false) {
    MeshBatch batch;
    batch.mesh = Mesh(kVertexPosition2D);
    for (size_t i = 0; i < corners.size(); i += 3) {
        const glm::vec2 tri[3] = {corners[i], clockwise ? corners[i + 2] : corners[i + 1],
                                  clockwise ? corners[i + 1] : corners[i + 2]};
        batch.mesh.AppendVertices(tri, 3);
    }
    DrawRange range;
    range.vertexStart = 0;
    range.indexStart = 0;
    range.indexCount = int32_t(corners.size());
    for (uint32_t i = 0; i < corners.size(); ++i) batch.mesh.AppendIndex(i);
    batch.ranges.push_back(range);
    return batch;
}

TEST(GeometryHitTestTest, SegmentsAreThickenedByTheToleranceAlongAndAcross) {
    const glm::vec2 a(0, 0), b(10, 0);
    const struct {
        glm::vec2 p;
        float t;
        bool hit;
    } cases[] = {
        {{5, 0}, 0, true},      {{5, 0.5f}, 1, true},    {{5, 0.5f}, 0.25f, false}, {{-0.9f, 0.5f}, 1, true},
        {{-1.1f, 0}, 1, false},  // beyond the end along the line by more than the tolerance
        {{10.9f, 0.9f}, 1, true}, {{11.5f, 0}, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTestSegment(c.p, a, b, c.t), c.hit) << c.p.x << "," << c.p.y << " t " << c.t;
    EXPECT_TRUE(HitTestSegment({3, 4}, a, a, 5)) << "a degenerate segment is its point";
    EXPECT_FALSE(HitTestSegment({3, 4}, a, a, 4.9f));
}

TEST(GeometryHitTestTest, TrianglesHitInsideOnEdgesAndWithinTheTolerance) {
    // The square (0,0)-(10,10) as two triangles, in both windings.
    const std::vector<glm::vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
    for (bool clockwise : {false, true}) {
        const MeshBatch batch = Triangles(square, clockwise);
        const struct {
            glm::vec2 p;
            float t;
            bool hit;
        } cases[] = {
            {{5, 5}, 0, true},      {{10, 5}, 0, true},    {{0, 0}, 0, true},       {{10.5f, 5}, 1, true},
            {{10.5f, 5}, 0.25f, false}, {{5, -0.5f}, 1, true}, {{5, 11.5f}, 1, false}, {{-5, 5}, 1, false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(HitTestTriangles(c.p, batch, c.t), c.hit)
                << c.p.x << "," << c.p.y << " t " << c.t << (clockwise ? " clockwise" : "");
    }
    // Indices that name no vertex are skipped, not read.
    MeshBatch broken = Triangles({{0, 0}, {10, 0}, {10, 10}});
    *broken.mesh.GetIndex(2) = 40;
    EXPECT_FALSE(HitTestTriangles({7, 3}, broken, 0));
}

MeshBatch BatchOfBytes(int32_t vertices) { return Triangles(std::vector<glm::vec2>(size_t(vertices), {0, 0})); }

TEST(GeometryHitTestTest, TheCacheKeepsTheMostRecentlyTestedEntriesWithinItsBudget) {
    std::vector<MeshBatch> probe;
    probe.push_back(BatchOfBytes(30));
    const uint64_t entryBytes = HitTestEntryBytes(probe);
    EXPECT_EQ(entryBytes, 30u * 8 + 30 * 2 + sizeof(DrawRange));

    GeometryHitTest service(3 * entryBytes);
    std::vector<std::unique_ptr<CachedTarget>> targets;
    for (int i = 0; i < 4; ++i) targets.push_back(std::make_unique<CachedTarget>(service, nullptr, i));
    auto add = [&](int i) {
        std::vector<MeshBatch> batches;
        batches.push_back(BatchOfBytes(30));
        return service.AddEntry(targets[size_t(i)].get(), std::move(batches));
    };
    EXPECT_TRUE(add(0));
    EXPECT_TRUE(add(1));
    EXPECT_TRUE(add(2));
    EXPECT_FALSE(add(2)) << "a key already present";
    EXPECT_NE(service.FindEntry(targets[0].get()), nullptr);  // 1 is now the oldest
    EXPECT_TRUE(add(3));
    EXPECT_EQ(service.FindEntry(targets[1].get()), nullptr);
    EXPECT_NE(service.FindEntry(targets[2].get()), nullptr);
    EXPECT_EQ(service.GetLookups(), 3);
    EXPECT_EQ(service.GetHits(), 2);
    EXPECT_EQ(service.GetUsedBytes(), 3 * entryBytes);

    // Destroying a target removes its entry.
    targets[3].reset();
    EXPECT_EQ(service.GetEntryCount(), 2u);
    EXPECT_EQ(service.GetUsedBytes(), 2 * entryBytes);

    // An entry larger than the whole budget empties the cache and is refused.
    std::vector<MeshBatch> huge;
    huge.push_back(BatchOfBytes(201));
    EXPECT_FALSE(service.AddEntry(targets[1].get(), std::move(huge)));
    EXPECT_EQ(service.GetEntryCount(), 0u);
    EXPECT_EQ(service.GetUsedBytes(), 0u);

    GeometryHitTest none(0);
    CachedTarget target(none, nullptr, 0);
    EXPECT_FALSE(none.AddEntry(&target, {}));
    lorimo::test::LogCapture log;
    EXPECT_FALSE(target.HitTest({0, 0}, 1));
    EXPECT_TRUE(log.Contains("ERROR GeometryHitTest CachedTarget creation failed"));
}

TEST(GeometryHitTestTest, LevelsAreClamped) {
    GeometryHitTest service;
    EXPECT_EQ(CachedTarget(service, nullptr, 7).GetLevel(), 4);
    EXPECT_EQ(CachedTarget(service, nullptr, -2).GetLevel(), 0);
}

}  // namespace
}  // namespace lorimo::render::hittest
