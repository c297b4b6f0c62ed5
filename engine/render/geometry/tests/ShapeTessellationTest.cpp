#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "engine/render/geometry/Tessellator.h"
#include "engine/render/geometry/tests/TriangleRaster.h"
#include "foundation/Log.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using Polygon = std::vector<glm::dvec2>;
using test::SampleGrid;

const Color kRed(1, 0, 0, 1);
const Color kBlue(0, 0, 1, 1);

Path2D PathOf(const std::vector<Polygon>& contours, uint8_t fillRule) {
    Path2D path;
    for (const Polygon& c : contours) {
        path.MoveTo(c[0]);
        for (size_t k = 1; k < c.size(); ++k) path.LineTo(c[k]);
        path.Close();
    }
    path.fillRule = fillRule;
    return path;
}

Polygon Square(double x0, double y0, double x1, double y1, bool ccw = true) {
    Polygon p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::reverse(p.begin(), p.end());
    return p;
}

Polygon Pentagram(glm::dvec2 c, double r, int pointsPerEdge = 1) {
    Polygon corners;
    for (int k = 0; k < 5; ++k) {
        const double a = 3.14159265358979 / 2 + k * 4 * 3.14159265358979 / 5;
        corners.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    Polygon p;
    for (int k = 0; k < 5; ++k)
        for (int s = 0; s < pointsPerEdge; ++s) {
            const double t = double(s) / pointsPerEdge;
            p.push_back(corners[size_t(k)] * (1 - t) + corners[size_t(k + 1) % 5] * t);
        }
    return p;
}

bool Inside(int winding, uint8_t fillRule) {
    switch (fillRule) {
        case 1: return winding != 0;
        case 2: return winding > 0;
        case 3: return winding < 0;
        default: return winding % 2 != 0;
    }
}

// Tessellates the contours under the rule and compares the triangle coverage of every sample with
// the winding rule at that sample; returns a description of the first disagreements.
std::string CheckFill(const std::vector<Polygon>& contours, uint8_t fillRule, const SampleGrid& grid,
                      TessJobResult* out = nullptr) {
    Shape2DBuilder shape = MakeSinglePathShape(PathOf(contours, fillRule), FillStyle(kRed), LineStyle());
    TessJobResult result = TessellateShape(shape, 20, 0.5);
    const auto counts = test::CoverageCounts(test::ResultTriangles(result), grid);
    const auto windings = test::Windings(contours, grid, 1e-3);
    // The tessellator measures winding so that the contours' total area is positive.
    const int sign = test::SignedArea(contours) < 0 ? -1 : 1;
    std::string failures;
    int checked = 0, bad = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        if (windings[s].nearEdge) continue;
        ++checked;
        const int want = Inside(sign * windings[s].winding, fillRule) ? 1 : 0;
        if (counts[s] != want && ++bad <= 5)
            failures += "sample (" + std::to_string(grid.X(int(s % size_t(grid.nx)))) + ", " +
                        std::to_string(grid.Y(int(s / size_t(grid.nx)))) + ") covered " + std::to_string(counts[s]) +
                        " times, winding " + std::to_string(windings[s].winding) + "; ";
    }
    if (checked < int(counts.size()) / 2) failures += "too few samples away from edges; ";
    if (bad) failures += std::to_string(bad) + " bad samples of " + std::to_string(checked);
    if (out) *out = std::move(result);
    return failures;
}

TEST(ShapeTessellationTest, FillRulesOverNestedAndCrossingContours) {
    const SampleGrid grid{-1, -1, 0.23, 100, 100};  // covers -1 .. 22
    struct Shape {
        const char* name;
        std::vector<Polygon> contours;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(0.5, 20.5);
    Polygon scribble;
    for (int k = 0; k < 40; ++k) scribble.emplace_back(coord(random), coord(random));
    const Shape shapes[] = {
        {"nested squares, same orientation", {Square(0, 0, 20, 20), Square(5, 5, 15, 15)}},
        {"nested squares, opposite orientation", {Square(0, 0, 20, 20), Square(5, 5, 15, 15, false)}},
        {"three levels deep", {Square(0, 0, 20, 20), Square(3, 3, 17, 17), Square(6, 6, 14, 14, false)}},
        {"clockwise square beside a larger anticlockwise one", {Square(0, 0, 14, 20), Square(16, 2, 20, 8, false)}},
        {"pentagram", {Pentagram({10, 10}, 10)}},
        {"pentagram in a square", {Pentagram({10, 10}, 9), Square(0, 0, 20, 20, false)}},
        {"overlapping squares", {Square(0, 0, 12, 12), Square(8, 8, 20, 20), Square(4, 10, 16, 14, false)}},
        {"random self-crossing polygon", {scribble}},
    };
    for (const Shape& shape : shapes)
        for (uint8_t rule : {0, 1, 2, 3, 9})
            EXPECT_EQ(CheckFill(shape.contours, rule, grid), "") << shape.name << ", fill rule " << int(rule);
}

TEST(ShapeTessellationTest, SeventyThousandVerticesAreCutIntoSixteenBitRanges) {
    const SampleGrid grid{0, 0, 0.71, 141, 141};
    // A self-crossing pentagram whose edges carry 14,000 points each.
    const std::vector<Polygon> pentagram{Pentagram({50, 50}, 48, 14000)};
    for (uint8_t rule : {0, 1}) EXPECT_EQ(CheckFill(pentagram, rule, grid), "") << "fill rule " << int(rule);

    // A simple ten-pointed star of 70,000 points, all of them on its outline.
    Polygon corners, star;
    for (int k = 0; k < 10; ++k) {
        const double a = k * 3.14159265358979 / 5, r = k % 2 ? 20 : 48;
        corners.emplace_back(50 + r * std::cos(a), 50 + r * std::sin(a));
    }
    for (int k = 0; k < 10; ++k)
        for (int s = 0; s < 7000; ++s)
            star.push_back(corners[size_t(k)] + (corners[size_t(k + 1) % 10] - corners[size_t(k)]) * (s / 7000.0));
    TessJobResult result;
    EXPECT_EQ(CheckFill({star}, 1, grid, &result), "");
    ASSERT_EQ(result.batches.size(), 1u);
    const MeshBatch& batch = result.batches[0];
    EXPECT_FALSE(batch.mesh.Uses32BitIndices());
    EXPECT_GE(batch.mesh.GetVertexCount(), 70000);
    ASSERT_GE(batch.ranges.size(), 2u);
    int32_t previousStart = -1, indexEnd = 0;
    for (const DrawRange& r : batch.ranges) {
        EXPECT_EQ(r.kind, uint8_t(PrimitiveType::Triangles));
        EXPECT_EQ(r.style, 0);
        EXPECT_GT(r.vertexStart, previousStart);
        EXPECT_EQ(r.indexStart, indexEnd) << "ranges follow each other in the index array";
        uint32_t highest = 0;
        for (int32_t k = 0; k < r.indexCount; ++k) highest = std::max(highest, batch.mesh.IndexAt(r.indexStart + k));
        EXPECT_LT(highest, 65536u);
        EXPECT_LT(r.vertexStart + int32_t(highest), batch.mesh.GetVertexCount());
        EXPECT_FALSE(r.bounds.IsEmpty());
        previousStart = r.vertexStart;
        indexEnd = r.indexStart + r.indexCount;
    }
    EXPECT_EQ(batch.ranges[1].vertexStart, 65536) << "the second chunk starts at its own vertices";
}

TEST(ShapeTessellationTest, RangesMergeBySameStyleAndSplitByStyle) {
    EXPECT_TRUE(TessellateShape(Shape2DBuilder().Build(), 20, 0.5).batches.empty());
    Shape2DBuilder noCommands;
    noCommands.AddPath(Path2D(), FillStyle(kRed), LineStyle(FillStyle(kRed), 0, 0, 0, 2, 3));
    EXPECT_TRUE(TessellateShape(noCommands.Build(), 20, 0.5).batches.empty());

    // One square: one batch, one triangle range of six indices with the square's bounds.
    TessJobResult square =
        TessellateShape(MakeSinglePathShape(PathOf({Square(1, 2, 3, 5)}, 1), FillStyle(kRed), LineStyle()), 20, 0.5);
    ASSERT_EQ(square.batches.size(), 1u);
    EXPECT_EQ(square.batches[0].mesh.GetVertexType(), kVertexPosition2D);
    ASSERT_EQ(square.batches[0].ranges.size(), 1u);
    const DrawRange& r = square.batches[0].ranges[0];
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.indexCount, 6);
    EXPECT_EQ(r.style, 0);
    EXPECT_EQ(r.bounds, Box2f(1, 2, 3, 5));

    // Two 100-vertex polygons of one fill share a range; of two fills they get one range each.
    auto circle = [](double cx) {
        Polygon p;
        for (int k = 0; k < 100; ++k) p.emplace_back(cx + 5 * std::cos(k * 0.0628318), 5 * std::sin(k * 0.0628318));
        return p;
    };
    Shape2DBuilder same;
    same.AddPath(PathOf({circle(0)}, 0), FillStyle(kRed), LineStyle());
    same.AddPath(PathOf({circle(20)}, 0), FillStyle(kRed), LineStyle());
    TessJobResult merged = TessellateShape(same.Build(), 20, 0.5);
    ASSERT_EQ(merged.batches.size(), 1u);
    ASSERT_EQ(merged.batches[0].ranges.size(), 1u);
    EXPECT_EQ(merged.batches[0].ranges[0].indexCount, 2 * 98 * 3);
    EXPECT_EQ(merged.batches[0].ranges[0].bounds, Box2f(-5, -5, 25, 5));
    EXPECT_EQ(test::CoverageCounts(test::ResultTriangles(merged), SampleGrid{19.5, -0.5, 0.1, 10, 10}),
              std::vector<int>(100, 1))
        << "the second polygon's indices are offset to its own vertices";

    Shape2DBuilder two;
    two.AddPath(PathOf({circle(0)}, 0), FillStyle(kRed), LineStyle());
    two.AddPath(PathOf({circle(20)}, 0), FillStyle(kBlue), LineStyle());
    TessJobResult split = TessellateShape(two.Build(), 20, 0.5);
    ASSERT_EQ(split.batches.size(), 1u);
    ASSERT_EQ(split.batches[0].ranges.size(), 2u);
    EXPECT_EQ(split.batches[0].ranges[1].style, 1);
    EXPECT_EQ(split.batches[0].ranges[1].vertexStart, 100);
}

TEST(ShapeTessellationTest, DegenerateAndOutOfRangeFills) {
    // Three collinear points fill nothing; neither does a two-point contour.
    EXPECT_TRUE(TessellateShape(MakeSinglePathShape(PathOf({{{0, 0}, {1, 1}, {2, 2}}}, 0), FillStyle(kRed), LineStyle()),
                                20, 0.5)
                    .batches.empty());
    EXPECT_TRUE(
        TessellateShape(MakeSinglePathShape(PathOf({{{0, 0}, {1, 1}}}, 0), FillStyle(kRed), LineStyle()), 20, 0.5)
            .batches.empty());
    // No fill style, no fill.
    EXPECT_TRUE(
        TessellateShape(MakeSinglePathShape(PathOf({Square(0, 0, 1, 1)}, 0), FillStyle(), LineStyle()), 20, 0.5)
            .batches.empty());

    // A contour with an absurd point is dropped with one error line; the rest is drawn.
    lorimo::test::LogCapture log;
    const Polygon absurd{{0, 0}, {1e300, 0}, {5, 5}};
    const Polygon infinite{{0, 0}, {HUGE_VAL, 0}, {5, 5}};
    TessJobResult result = TessellateShape(
        MakeSinglePathShape(PathOf({absurd, Square(0, 0, 2, 2), infinite}, 1), FillStyle(kRed), LineStyle()), 20, 0.5);
    ASSERT_EQ(result.batches.size(), 1u);
    EXPECT_EQ(result.batches[0].ranges[0].bounds, Box2f(0, 0, 2, 2));
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR Tessellator: out-of-range vertices detected in fill contours - "
                                                  "omitted 2 paths out of 3"});
}

TEST(ShapeTessellationTest, AFailedStepWarnsOnceAndTheTessellatorRecovers) {
    Tessellator tess;
    ASSERT_TRUE(tess.IsValid());
    lorimo::test::LogCapture log;
    const Polygon huge{{0, 0}, {1e200, 0}, {0, 1e200}};
    tess.AddContour(huge);
    EXPECT_FALSE(tess.Tessellate(TessWindingRule::Odd, TessElementType::Polygons));
    tess.AddContour(huge);
    EXPECT_FALSE(tess.Tessellate(TessWindingRule::Odd, TessElementType::Polygons));
    EXPECT_LE(log.Count("WARN Tessellator: tessellation failure"), 1u);
    EXPECT_EQ(log.All().size(), log.Count("WARN Tessellator: tessellation failure"));

    tess.AddContour(Square(0, 0, 1, 1));
    ASSERT_TRUE(tess.Tessellate(TessWindingRule::NonZero, TessElementType::Polygons));
    EXPECT_EQ(tess.GetElementCount(), 2);
    EXPECT_EQ(tess.GetVertexCount(), 4);
    tess.AddContour(Square(0, 0, 1, 1));
    tess.AddContour(Square(2, 0, 3, 1));
    ASSERT_TRUE(tess.Tessellate(TessWindingRule::NonZero, TessElementType::BoundaryContours));
    ASSERT_EQ(tess.GetElementCount(), 2);
    EXPECT_EQ(tess.GetElements(), std::vector<uint32_t>({0, 4, 4, 4}));
}

}  // namespace
}  // namespace lorimo::render
