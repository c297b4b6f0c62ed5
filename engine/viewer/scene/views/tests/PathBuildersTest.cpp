#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/viewer/scene/views/ShapeStyles.h"

namespace lorimo::viewer {
namespace {

using Cmd = VectorPathCommand;

std::vector<Cmd> Commands(const VectorPath& path) {
    std::vector<Cmd> out;
    for (uint8_t c : path.commands) out.push_back(Cmd(c));
    return out;
}

void ExpectNear(const glm::dvec2& actual, const glm::dvec2& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(PathBuildersTest, ArcEndPointsSitHalfTheArcBelowTheAxis) {
    const struct {
        double distance, arcHeight;
        glm::dvec2 start, end;
    } cases[] = {
        {100, 20, {-50, -10}, {50, -10}},
        {100, 0, {-50, 0}, {50, 0}},
        {-40, -6, {20, 3}, {-20, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.arcHeight);
        const ArcEndPoints ends = GetArcEndPoints(c.distance, c.arcHeight);
        ExpectNear(ends.start, c.start);
        ExpectNear(ends.end, c.end);
    }
}

TEST(PathBuildersTest, LineIsEmptyStraightOrAnArcThroughTheApex) {
    const render::Path2D empty = BuildLinePath(0, 20);
    EXPECT_TRUE(empty.commands.empty());
    EXPECT_TRUE(empty.bounds.IsEmpty());

    const render::Path2D straight = BuildLinePath(100, 0);
    EXPECT_EQ(Commands(straight), (std::vector<Cmd>{Cmd::MoveTo, Cmd::LineTo}));
    ExpectNear(straight.points.at(0), {-50, 0});
    ExpectNear(straight.points.at(1), {50, 0});

    // Every direction of travel and of bulge: the arc starts on S, ends on E and reaches the apex
    // (0, a/2) on the side the arc height points to, never the long way round the circle.
    for (double d : {100.0, -100.0}) {
        for (double a : {20.0, -20.0}) {
            SCOPED_TRACE(testing::Message() << d << " " << a);
            const render::Path2D arc = BuildLinePath(d, a);
            ASSERT_EQ(Commands(arc), (std::vector<Cmd>{Cmd::MoveTo, Cmd::ArcTo}));
            ExpectNear(arc.points.front(), {-d / 2, -a / 2});
            ExpectNear(arc.points.back(), {d / 2, -a / 2}, 1e-6);
            EXPECT_NEAR(a > 0 ? arc.bounds.maxY : arc.bounds.minY, a / 2, 1e-6);
            EXPECT_NEAR(a > 0 ? arc.bounds.minY : arc.bounds.maxY, -a / 2, 1e-6);
            EXPECT_NEAR(arc.bounds.minX, -50, 1e-6);
            EXPECT_NEAR(arc.bounds.maxX, 50, 1e-6);
        }
    }
}

glm::dvec2 CubicAt(const glm::dvec2& p0, const glm::dvec2& c1, const glm::dvec2& c2, const glm::dvec2& p1, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

TEST(PathBuildersTest, RoundedRectangleCornersAreQuarterEllipsesCappedAtHalfTheSide) {
    const struct {
        double width, height, radius, rx, ry;
    } cases[] = {
        {100, 40, 10, 10, 10},
        {100, 40, 30, 30, 20},  // radius beyond half the height: elliptical corners
        {40, 40, 100, 20, 20},  // a circle
        {60, 30, 0, 0, 0},      // sharp corners
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r" << c.radius);
        const render::Path2D path = BuildRoundedRectPath(c.width, c.height, c.radius);
        ASSERT_EQ(Commands(path), (std::vector<Cmd>{Cmd::MoveTo, Cmd::LineTo, Cmd::CubicTo, Cmd::LineTo, Cmd::CubicTo,
                                                    Cmd::LineTo, Cmd::CubicTo, Cmd::LineTo, Cmd::CubicTo, Cmd::Close}));
        const double hw = c.width / 2, hh = c.height / 2;
        EXPECT_NEAR(path.bounds.minX, -hw, 1e-9);
        EXPECT_NEAR(path.bounds.maxX, hw, 1e-9);
        EXPECT_NEAR(path.bounds.minY, -hh, 1e-9);
        EXPECT_NEAR(path.bounds.maxY, hh, 1e-9);
        ExpectNear(path.points[0], {-hw + c.rx, -hh});
        // The points: move, line, then (c1, c2, end) per cubic with a line before each but the first.
        const size_t cubicStarts[] = {2, 6, 10, 14};
        const glm::dvec2 cornerCentres[] = {
            {hw - c.rx, -hh + c.ry}, {hw - c.rx, hh - c.ry}, {-hw + c.rx, hh - c.ry}, {-hw + c.rx, -hh + c.ry}};
        for (int corner = 0; corner < 4; ++corner) {
            const size_t i = cubicStarts[corner];
            const glm::dvec2 p = CubicAt(path.points[i - 1], path.points[i], path.points[i + 1], path.points[i + 2], 0.5);
            const glm::dvec2 q = p - cornerCentres[corner];
            if (c.rx == 0) {
                ExpectNear(q, {0, 0});
            } else {
                // The curve's midpoint lies on the corner's ellipse to the usual cubic accuracy.
                EXPECT_NEAR(q.x * q.x / (c.rx * c.rx) + q.y * q.y / (c.ry * c.ry), 1.0, 1e-3);
                EXPECT_NEAR(std::fabs(q.x) / c.rx, std::sqrt(0.5), 1e-3);
            }
        }
        ExpectNear(path.points[17], {-hw + c.rx, -hh});
    }
}

TEST(PathBuildersTest, TriangleIsAnOpenOutlineFromTheTopMiddle) {
    const render::Path2D path = BuildTrianglePath(-30, -20, 60, 40);
    EXPECT_EQ(Commands(path), (std::vector<Cmd>{Cmd::MoveTo, Cmd::LineTo, Cmd::LineTo, Cmd::LineTo}));
    const std::vector<glm::dvec2> expected = {{0, -20}, {30, 20}, {-30, 20}, {0, -20}};
    ASSERT_EQ(path.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectNear(path.points[i], expected[i]);
}

}  // namespace
}  // namespace lorimo::viewer
