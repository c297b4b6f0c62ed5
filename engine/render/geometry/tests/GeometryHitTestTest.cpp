#include <gtest/gtest.h>

#include <memory>
#include <string>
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
    range.kind = uint8_t(PrimitiveType::Triangles);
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
    // Line lists (hairlines) in the same batch are not read as triangles.
    MeshBatch lines = Triangles({{0, 0}, {10, 0}, {10, 10}});
    lines.ranges[0].kind = uint8_t(PrimitiveType::Lines);
    EXPECT_FALSE(HitTestTriangles({7, 3}, lines, 0));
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

// Appends a closed rectangle, turning one way or the other.
void AddRectangle(Path2D& path, double x0, double y0, double x1, double y1, bool reversed) {
    path.MoveTo({x0, y0});
    if (reversed) {
        path.LineTo({x0, y1});
        path.LineTo({x1, y1});
        path.LineTo({x1, y0});
    } else {
        path.LineTo({x1, y0});
        path.LineTo({x1, y1});
        path.LineTo({x0, y1});
    }
    path.Close();
}

// A square ring (even-odd, hole 30..70) and an open horizontal stroke of width 10 from (150, 50)
// to (250, 50), butt at its start and square at its end; a hairline and an unstroked line
// elsewhere add nothing.
std::shared_ptr<Shape2DBuilder> RingAndStroke(bool reversedHole) {
    Shape2DBuilder builder;
    Path2D ring;
    AddRectangle(ring, 0, 0, 100, 100, false);
    AddRectangle(ring, 30, 30, 70, 70, reversedHole);
    ring.fillRule = kFillRuleEvenOdd;
    builder.AddPath(std::move(ring), Color(1, 0, 0, 1), LineStyle());

    Path2D line;
    line.MoveTo({150, 50});
    line.LineTo({250, 50});
    builder.AddPath(line, FillStyle(), LineStyle(Color(0, 0, 1, 1), kCapButt, kCapSquare, kJoinMiter, 10, 3));
    Path2D other;
    other.MoveTo({150, 150});
    other.LineTo({250, 150});
    builder.AddPath(other, FillStyle(), LineStyle(Color(0, 0, 1, 1), kCapRound, kCapRound, kJoinRound, 0, 3));
    builder.AddPath(other, FillStyle(), LineStyle(Color(0, 0, 1, 1), kCapRound, kCapRound, kJoinRound, -1, 3));
    return std::make_shared<Shape2DBuilder>(builder.Build());
}

TEST(GeometryHitTestTest, CachedAndContourTargetsAgreeOnFillsHolesAndStrokeEnds) {
    const struct {
        glm::vec2 p;
        float t;
        bool hit;
        const char* what;
    } cases[] = {
        {{10, 10}, 0, true, "inside the fill"},
        {{100, 50}, 0.01f, true, "on the fill's edge"},
        {{100.5f, 50}, 1, true, "half a unit outside, tolerance 1"},
        {{100.5f, 50}, 0.25f, false, "half a unit outside, tolerance 0.25"},
        {{50, 50}, 0, false, "in the hole"},
        {{50, 50}, 5, false, "in the hole, far from its edges"},
        {{31, 50}, 0, false, "just inside the hole"},
        {{31, 50}, 2, true, "just inside the hole, within the tolerance of its edge"},
        {{29, 50}, 0, true, "between the hole and the outer edge"},
        {{200, 50}, 0, true, "on the stroke's line"},
        {{200, 54.5f}, 0, true, "inside the stroke's width"},
        {{200, 56}, 0, false, "beside the stroke"},
        {{200, 56}, 2, true, "beside the stroke, within the tolerance"},
        {{148, 50}, 0, false, "before the butt start"},
        {{148, 50}, 3, true, "before the butt start, within the tolerance"},
        {{253, 50}, 0, true, "inside the square end cap"},
        {{254, 54}, 0, true, "in the square cap's corner"},
        {{256, 50}, 0, false, "beyond the square end cap"},
        {{200, 150}, 0, false, "on a hairline"},
        {{200, 150}, 0.5f, false, "on an unstroked line"},
    };
    for (bool reversedHole : {false, true}) {
        const std::shared_ptr<Shape2DBuilder> shape = RingAndStroke(reversedHole);
        auto service = CreateGeometryHitTest();
        auto cached = service->CreateCachedTarget(shape, true, 3);
        auto contours = service->CreateContourBasedTarget(*shape, 3);
        EXPECT_EQ(static_cast<ContourBasedTarget&>(*contours).GetContourSets().size(), 2u)
            << "the ring and the stroke outline";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reversedHole ? " (reversed hole)" : ""));
            EXPECT_EQ(cached->HitTest(c.p, c.t), c.hit) << "cached";
            EXPECT_EQ(contours->HitTest(c.p, c.t), c.hit) << "contours";
        }
    }
}

TEST(GeometryHitTestTest, EvictedTargetsAreRebuiltOnTheirNextTest) {
    const std::shared_ptr<Shape2DBuilder> shape = RingAndStroke(false);
    GeometryHitTest probe;
    auto measure = probe.CreateCachedTarget(shape, true, 2);
    const uint64_t bytes = probe.GetUsedBytes();
    ASSERT_GT(bytes, 0u);

    GeometryHitTest service(2 * bytes);
    auto a = service.CreateCachedTarget(shape, true, 2);
    auto b = service.CreateCachedTarget(shape, false, 2);
    EXPECT_EQ(service.GetEntryCount(), 1u) << "b builds on its first test";
    EXPECT_TRUE(b->HitTest({10, 10}, 0));
    EXPECT_TRUE(a->HitTest({10, 10}, 0));  // b is now the oldest
    auto c = service.CreateCachedTarget(shape, true, 2);
    EXPECT_EQ(service.FindEntry(static_cast<CachedTarget*>(b.get())), nullptr);
    EXPECT_NE(service.FindEntry(static_cast<CachedTarget*>(a.get())), nullptr);
    EXPECT_TRUE(b->HitTest({10, 10}, 0)) << "rebuilt";
    EXPECT_EQ(service.GetEntryCount(), 2u);
}

TEST(GeometryHitTestTest, LevelsAreClamped) {
    GeometryHitTest service;
    EXPECT_EQ(CachedTarget(service, nullptr, 7).GetLevel(), 4);
    EXPECT_EQ(CachedTarget(service, nullptr, -2).GetLevel(), 0);
}

}  // namespace
}  // namespace lorimo::render::hittest
