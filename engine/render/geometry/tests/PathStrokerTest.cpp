#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/LineDashPattern.h"
#include "engine/render/geometry/PathStroker.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeStyles.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "engine/render/geometry/tests/TriangleRaster.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using Points = std::vector<glm::dvec2>;
const Color kBlack(0, 0, 0, 1);
constexpr double kPi = 3.14159265358979323846;

LineStyle Stroke(float width, int32_t startCap = kCapRound, int32_t endCap = kCapRound, int32_t join = kJoinRound) {
    return LineStyle(FillStyle(kBlack), startCap, endCap, join, width, 3.0f);
}

Contour Open(Points p) { return Contour{std::move(p), false}; }
Contour Closed(Points p) { return Contour{std::move(p), true}; }

Box2d Extents(const Contours& contours) {
    Box2d b;
    for (const Contour& c : contours)
        for (const glm::dvec2& p : c.points) b.Extend(p);
    return b;
}

double Area(const Contours& contours) {
    std::vector<Points> polygons;
    for (const Contour& c : contours) polygons.push_back(c.points);
    return std::fabs(test::SignedArea(polygons));
}

TEST(PathStrokerTest, OutlinesOfClosedAndOpenLines) {
    EXPECT_TRUE(PathStroker::GetStroke({Open({{0, 0}, {10, 0}})}, Stroke(0), 20).empty());
    EXPECT_TRUE(PathStroker::GetStroke({Open({{0, 0}, {10, 0}})}, Stroke(-1), 20).empty());
    EXPECT_TRUE(PathStroker::GetStroke({}, Stroke(2), 20).empty());

    // A closed square of width 2 with mitred corners: the outer and the inner boundary of a ring.
    const Contours ring = PathStroker::GetStroke({Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
                                                 Stroke(2, kCapRound, kCapRound, kJoinMiter), 20);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_TRUE(ring[0].closed && ring[1].closed);
    EXPECT_EQ(Extents(ring), Box2d(-1, -1, 11, 11));
    EXPECT_NEAR(Area(ring), 12 * 12 - 8 * 8, 1e-6);

    // Joins of the same ring on a fine grid: a bevel squares each outer corner off at the stroke's
    // half width from the corner point, a round join follows a quarter circle.
    const double cut = (std::sqrt(2.0) - 1) * (std::sqrt(2.0) - 1);
    EXPECT_NEAR(Area(PathStroker::GetStroke({Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
                                            Stroke(2, kCapRound, kCapRound, kJoinBevel), 1280)),
                80 - 4 * cut, 1e-3);
    EXPECT_NEAR(Area(PathStroker::GetStroke({Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
                                            Stroke(2, kCapRound, kCapRound, kJoinRound), 1280)),
                80 - 4 * (1 - kPi / 4), 0.01);
}

TEST(PathStrokerTest, EachEndOfAnOpenLineGetsItsOwnCap) {
    const double half = kPi / 2;  // a round cap of width 2 adds half a unit disc
    struct Case {
        int32_t start, end;
        double minX, maxX, area;
    } cases[] = {
        {kCapButt, kCapButt, 0, 10, 20},
        {kCapSquare, kCapSquare, -1, 11, 24},
        {kCapRound, kCapRound, -1, 11, 20 + 2 * half},
        {kCapButt, kCapSquare, 0, 11, 22},
        {kCapSquare, kCapButt, -1, 10, 22},
        {kCapRound, kCapButt, -1, 10, 20 + half},
        {kCapButt, kCapRound, 0, 11, 20 + half},
        {kCapRound, kCapSquare, -1, 11, 22 + half},
        {kCapSquare, kCapRound, -1, 11, 22 + half},
    };
    for (const Case& c : cases) {
        const Contours outline =
            PathStroker::GetStroke({Open({{0, 0}, {4, 0}, {10, 0}})}, Stroke(2, c.start, c.end), 1280);
        const std::string what = "caps " + std::to_string(c.start) + "/" + std::to_string(c.end);
        const Box2d e = Extents(outline);
        EXPECT_NEAR(e.minX, c.minX, 1e-6) << what;
        EXPECT_NEAR(e.maxX, c.maxX, 1e-6) << what;
        EXPECT_NEAR(e.minY, -1, 1e-6) << what;
        EXPECT_NEAR(e.maxY, 1, 1e-6) << what;
        EXPECT_NEAR(Area(outline), c.area, 0.02) << what;
    }

    // A piece shorter than the width: the round start cap must not reach past the butt end.
    const Contours shortPiece =
        PathStroker::GetStroke({Open({{0, 0}, {0.5, 0}})}, Stroke(4, kCapRound, kCapButt), 1280);
    EXPECT_NEAR(Extents(shortPiece).maxX, 0.5, 1e-6);
    EXPECT_NEAR(Extents(shortPiece).minX, -2, 1e-6);

    // A diagonal line: the square end cap follows the line's direction.
    const Contours diagonal =
        PathStroker::GetStroke({Open({{0, 0}, {3, 4}})}, Stroke(2, kCapButt, kCapSquare), 1280);
    EXPECT_NEAR(Area(diagonal), 2 * 6, 1e-3);
    EXPECT_NEAR(Extents(diagonal).maxY, 4 + 0.8 + 0.6, 1e-3);
}

TEST(PathStrokerTest, OutOfRangeContoursAreOmittedWithOneError) {
    lorimo::test::LogCapture log;
    const Contours outline = PathStroker::GetStroke(
        {Open({{0, 0}, {1e300, 0}}), Open({{0, 0}, {10, 0}}), Closed({{0, 0}, {NAN, 1}, {2, 2}})},
        Stroke(2, kCapButt, kCapButt), 20);
    EXPECT_EQ(Extents(outline), Box2d(0, -1, 10, 1));
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR PathStroker::GetStroke: out-of-range vertices detected in path "
                                                  "contours - omitted 2 paths out of 3"});

    // A width so large that no point leaves room for the outline: everything omitted, nothing thrown.
    lorimo::test::LogCapture again;
    EXPECT_TRUE(PathStroker::GetStroke({Open({{0, 0}, {10, 0}})}, Stroke(1e30f), 20).empty());
    EXPECT_EQ(again.Count("omitted 1 paths out of 1"), 1u);
}

size_t PointCount(const Contours& contours) {
    size_t n = 0;
    for (const Contour& c : contours) n += c.points.size();
    return n;
}

// Round joins and caps once took points growing with the square root of the width: a width of
// 1e11 took seconds and hundreds of megabytes. Every width now gives arcs of a bounded number of
// points, and the outline still reaches half the width out.
TEST(PathStrokerTest, RoundJoinsAndCapsOfAnyWidthHaveBoundedPoints) {
    struct Case {
        const char* name;
        Contour contour;
        int32_t startCap, endCap;
    };
    const Case cases[] = {
        {"open line, one cap kind", Open({{0, 0}, {10, 0}}), kCapRound, kCapRound},
        {"open line, caps of their own", Open({{0, 0}, {10, 0}}), kCapRound, kCapButt},
        {"closed triangle, round joins", Closed({{0, 0}, {10, 0}, {5, 8}}), kCapRound, kCapRound},
    };
    for (const Case& c : cases) {
        for (double width = 1e3; width <= 1e15; width *= 10) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
            const Contours outline =
                PathStroker::GetStroke({c.contour}, Stroke(float(width), c.startCap, c.endCap), 20);
            ASSERT_FALSE(outline.empty());
            // Two ends or three joins of at most 256 points a turn, plus the corners.
            EXPECT_LE(PointCount(outline), 3u * 256u + 16u);
            const Box2d box = Extents(outline);
            EXPECT_NEAR(box.maxY, width / 2, width * 0.01);
            EXPECT_NEAR(box.minY, -width / 2, width * 0.01);
        }
    }
}

std::vector<std::pair<double, double>> PieceSpans(const Contours& pieces) {
    std::vector<std::pair<double, double>> spans;
    for (const Contour& p : pieces) {
        EXPECT_FALSE(p.closed);
        spans.emplace_back(std::round(p.points.front().x * 1e6) / 1e6, std::round(p.points.back().x * 1e6) / 1e6);
    }
    return spans;
}

TEST(PathStrokerTest, DashesAreCutAlongEachContour) {
    using Spans = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        std::vector<float> dashes;
        float offset, scale;
        Spans want;
    } cases[] = {
        {"dash and gap", {4, 2}, 0, 1, {{0, 4}, {6, 10}}},
        {"offset into the gap", {4, 2}, 5, 1, {{1, 5}, {7, 10}}},
        {"negative offset", {4, 2}, -1, 1, {{1, 5}, {7, 10}}},
        {"odd pattern repeats once", {4}, 0, 1, {{0, 4}, {8, 10}}},
        {"three entries, negative offset", {1, 2, 3}, -1, 1, {{1, 2}, {4, 7}, {8, 10}}},
        {"scaled", {2, 1}, 0.5f, 2, {{0, 3}, {5, 9}}},
        {"whole periods of offset", {4, 2}, 6e6f + 5, 1, {{1, 5}, {7, 10}}},
        {"zero-length gaps still end dashes", {3, 0}, 0, 1, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
        {"zeros", {0, 0}, 0, 1, {}},
        {"zeros with an offset", {0, 0, 0}, 5, 1, {}},
        {"negative and non-numeric entries", {-3, NAN}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        LineStyle style = Stroke(1);
        style.dashes = c.dashes;
        style.dashOffset = c.offset;
        style.scale = c.scale;
        EXPECT_EQ(PieceSpans(CutDashes({Open({{0, 0}, {10, 0}})}, style)), c.want) << c.name;
    }

    // A pattern far finer than its path is not cut into millions of pieces: the stroke stays solid.
    {
        lorimo::test::LogCapture log;
        LineStyle fine = Stroke(1);
        fine.dashes = {0.5f, 0.5f};
        const Contours solid = CutDashes({Open({{0, 0}, {1e7, 0}})}, fine);
        ASSERT_EQ(solid.size(), 1u);
        EXPECT_EQ(solid[0].points, (Points{{0, 0}, {1e7, 0}}));
        EXPECT_EQ(log.Count("WARN PathStroker: dash pattern too fine for its path"), 1u);
    }

    // Dashes run round corners, and every contour starts the pattern afresh.
    LineStyle style = Stroke(1);
    style.dashes = {4, 10};
    const Contours pieces = CutDashes({Open({{0, 0}, {3, 0}, {3, 3}}), Closed({{0, 5}, {1, 5}, {1, 6}, {0, 5}})}, style);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].points, (Points{{0, 0}, {3, 0}, {3, 1}}));
    EXPECT_EQ(pieces[1].points.front(), glm::dvec2(0, 5));
    EXPECT_EQ(pieces[1].points[1], glm::dvec2(1, 5));
}

TEST(PathStrokerTest, StrokeVertexMeshes) {
    const Mesh open = MakeStrokeVertexMesh(Open({{0, 0}, {2, 0}, {2, 3}}));
    ASSERT_EQ(open.GetVertexType(), kVertexStroke);
    ASSERT_EQ(open.GetVertexCount(), 12);
    std::vector<uint32_t> indices;
    for (int32_t i = 0; i < open.GetIndexCount(); ++i) indices.push_back(open.IndexAt(i));
    EXPECT_EQ(indices, std::vector<uint32_t>({1, 4, 3, 4, 6, 3, 5, 8, 7, 8, 10, 7}));
    const StrokeVertex* v = open.VertexAt<StrokeVertex>(0);
    EXPECT_EQ(std::vector<float>({v->tangent1[0], v->tangent1[1], v->tangent2[0], v->tangent2[1]}),
              std::vector<float>({1, 0, 1, 0}));
    const StrokeVertex* corner = open.VertexAt<StrokeVertex>(4 + 2);  // third vertex of the corner: (-out, -in)
    EXPECT_EQ(std::vector<float>({corner->x, corner->y, corner->tangent1[0], corner->tangent1[1], corner->tangent2[0],
                                  corner->tangent2[1], corner->strokeLength}),
              std::vector<float>({2, 0, 0, -1, -1, 0, 0}));

    // A closed square given with its closing point: that point goes, the first point's vertices repeat.
    const Mesh closed = MakeStrokeVertexMesh(Closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    EXPECT_EQ(closed.GetVertexCount(), 20);
    EXPECT_EQ(closed.GetIndexCount(), 24);
    EXPECT_EQ(closed.IndexAt(23), 15u);
    EXPECT_EQ(closed.IndexAt(22), 18u);
    const StrokeVertex* first = closed.VertexAt<StrokeVertex>(0);
    EXPECT_EQ(std::vector<float>({first->tangent1[0], first->tangent1[1], first->tangent2[0], first->tangent2[1]}),
              std::vector<float>({0, -1, 1, 0}))
        << "in from the last point, out to the second";

    EXPECT_EQ(MakeStrokeVertexMesh(Open({{1, 1}, {1, 1.00001}})).GetVertexCount(), 0);
    EXPECT_EQ(MakeStrokeVertexMesh(Closed({{1, 1}})).GetVertexCount(), 0);

    // Past 16-bit indices a long contour takes 32-bit ones instead of wrapping round.
    Points many;
    for (int i = 0; i < 20000; ++i) many.emplace_back(i, (i % 2) * 3);
    const Mesh big = MakeStrokeVertexMesh(Open(many));
    EXPECT_TRUE(big.Uses32BitIndices());
    EXPECT_EQ(big.IndexAt(big.GetIndexCount() - 2), uint32_t(4 * 19998 + 6));
}

TEST(PathStrokerTest, HairlinesAreLineLists) {
    TessJobResult result;
    MakeHairlineMesh(result, {Open({{0, 0}, {1, 0}, {1, 1}})}, 4);
    MakeHairlineMesh(result, {Closed({{0, 0}, {1, 0}, {1, 1}})}, 5);
    ASSERT_EQ(result.batches.size(), 1u);
    const MeshBatch& batch = result.batches[0];
    ASSERT_EQ(batch.ranges.size(), 2u);
    EXPECT_EQ(batch.ranges[0].kind, uint8_t(PrimitiveType::Lines));
    EXPECT_EQ(batch.ranges[0].style, 4);
    std::vector<uint32_t> indices;
    for (int32_t i = 0; i < batch.mesh.GetIndexCount(); ++i) indices.push_back(batch.mesh.IndexAt(i));
    EXPECT_EQ(indices, std::vector<uint32_t>({0, 1, 1, 2, 0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(batch.ranges[1].vertexStart, 3);

    lorimo::test::LogCapture log;
    TessJobResult skipped;
    MakeHairlineMesh(skipped, {Open(Points(32768, glm::dvec2(1, 2))), Open(Points(32767, glm::dvec2(1, 2)))}, 0);
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN Hairline stroke requires 32bit indices (32768 lines). Ignoring."});
    ASSERT_EQ(skipped.batches.size(), 1u);
    EXPECT_EQ(skipped.batches[0].mesh.GetVertexCount(), 32767);
}

TEST(PathStrokerTest, ShapeStrokesByWidthAndFlag) {
    Path2D square;
    square.AddRectangle({0, 0}, {10, 10});
    auto tessellate = [&](const LineStyle& line) {
        Shape2DBuilder shape;
        shape.AddPath(Path2D(square), FillStyle(), line);
        return TessellateShape(shape.Build(), 20, 0.5);
    };
    EXPECT_TRUE(tessellate(LineStyle()).batches.empty()) << "width -1: no stroke";
    LineStyle zeros = Stroke(2);
    zeros.dashes = {0, 0};
    EXPECT_TRUE(tessellate(zeros).batches.empty()) << "a pattern of zeros draws nothing";

    const TessJobResult hairline = tessellate(Stroke(0));
    ASSERT_EQ(hairline.batches.size(), 1u);
    EXPECT_EQ(hairline.batches[0].ranges[0].kind, uint8_t(PrimitiveType::Lines));
    EXPECT_EQ(hairline.batches[0].ranges[0].style, 1) << "after the one fill style";

    const TessJobResult screen = tessellate(LineStyle(kBlack, 3));
    ASSERT_EQ(screen.batches.size(), 1u);
    EXPECT_EQ(screen.batches[0].mesh.GetVertexType(), kVertexStroke);

    // A mitred stroke of width 2 covers exactly the ring between the squares grown and shrunk by 1.
    const TessJobResult wide = tessellate(Stroke(2, kCapRound, kCapRound, kJoinMiter));
    const test::SampleGrid grid{-2, -2, 0.13, 110, 110};
    const auto counts = test::CoverageCounts(test::ResultTriangles(wide), grid);
    const std::vector<Points> ring{{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, {{1, 1}, {1, 9}, {9, 9}, {9, 1}}};
    const auto windings = test::Windings(ring, grid, 1e-3);
    int bad = 0;
    for (size_t s = 0; s < counts.size(); ++s)
        if (!windings[s].nearEdge && counts[s] != (windings[s].winding != 0 ? 1 : 0)) ++bad;
    EXPECT_EQ(bad, 0);

    // Dashed: four dashes of 5 on a perimeter of 40 with gaps of 5, butt ends, cover half the ring.
    LineStyle dashed = Stroke(2, kCapButt, kCapButt, kJoinMiter);
    dashed.dashes = {5, 5};
    const auto dashedCounts = test::CoverageCounts(test::ResultTriangles(tessellate(dashed)), grid);
    int covered = 0, ringSamples = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        EXPECT_LE(dashedCounts[s], 1);
        covered += dashedCounts[s];
        ringSamples += counts[s];
    }
    EXPECT_NEAR(double(covered) / ringSamples, 0.5, 0.03);
}

TEST(PathStrokerTest, DashTextureTexels) {
    auto lit = [](const std::vector<float>& dashes) {
        const image::ImageDataPtr pixels = LineDashPattern::BuildPixels(dashes);
        std::vector<int> runs;  // first and one-past-last texel of every lit run
        const uint8_t* t = pixels->Pixels();
        for (int i = 0; i < LineDashPattern::kTextureWidth; ++i) {
            const bool on = t[4 * i] == 255, before = i > 0 && t[4 * (i - 1)] == 255;
            EXPECT_TRUE(t[4 * i] == t[4 * i + 1] && t[4 * i] == t[4 * i + 2] && t[4 * i] == t[4 * i + 3]);
            if (on != before) runs.push_back(i);
        }
        if (t[4 * 511] == 255) runs.push_back(512);
        return runs;
    };
    EXPECT_EQ(lit({1, 1}), std::vector<int>({0, 256}));
    EXPECT_EQ(lit({1, 3}), std::vector<int>({0, 128}));
    EXPECT_EQ(lit({1}), std::vector<int>({0, 256})) << "an odd pattern pairs with itself";
    // Doubled to 1 2 3 1 2 3 (period 12): dashes over [0, 1), [3, 6) and [7, 9).
    EXPECT_EQ(lit({1, 2, 3}), std::vector<int>({0, 43, 128, 256, 299, 384}));
    EXPECT_EQ(lit({0, 0}), std::vector<int>()) << "nothing to divide by";
    EXPECT_EQ(lit({}), std::vector<int>());
    EXPECT_EQ(lit({-5, 1, 5, 1}), std::vector<int>({0, 256})) << "negative lengths stay inside the texture";
    EXPECT_EQ(lit({1e30f, 1}), std::vector<int>({0, 512}));
    EXPECT_EQ(LineDashPattern(0, {1, 2, 3}).GetTotalLength(), 12.0f);
}

}  // namespace
}  // namespace lorimo::render
