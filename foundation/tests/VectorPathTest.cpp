#include "foundation/VectorPath.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lorimo {
namespace {

constexpr double kPi = 3.14159265358979323846;
using P = glm::dvec2;
using Cmd = VectorPathCommand;

std::vector<uint8_t> Cmds(std::initializer_list<Cmd> list) {
    std::vector<uint8_t> out;
    for (Cmd c : list) out.push_back(static_cast<uint8_t>(c));
    return out;
}

void ExpectBox(const Box2d& b, double x0, double y0, double x1, double y1, double eps = 1e-9) {
    EXPECT_NEAR(b.minX, x0, eps);
    EXPECT_NEAR(b.minY, y0, eps);
    EXPECT_NEAR(b.maxX, x1, eps);
    EXPECT_NEAR(b.maxY, y1, eps);
}

TEST(VectorPathTest, ImplicitMoveCloseAndBounds) {
    VectorPath a;
    a.LineTo(P(5, 0));
    EXPECT_EQ(a.commands, Cmds({Cmd::MoveTo, Cmd::LineTo}));
    EXPECT_EQ(a.points, (std::vector<P>{P(0, 0), P(5, 0)}));
    EXPECT_EQ(a.bounds, Box2d(0, 0, 5, 0));

    VectorPath b;
    b.MoveTo(P(1, 1));
    EXPECT_TRUE(b.bounds.IsEmpty());
    b.LineTo(P(3, 1));
    b.Close();
    EXPECT_EQ(b.points.back(), P(1, 1));
    EXPECT_EQ(b.bounds, Box2d(1, 1, 3, 1));
    b.MoveTo(P(100, 100));  // a trailing move adds nothing
    EXPECT_EQ(b.bounds, Box2d(1, 1, 3, 1));

    VectorPath c;
    EXPECT_EQ(c.GetCurrentPoint(), P(0, 0));
    EXPECT_EQ(c.commands, Cmds({Cmd::MoveTo}));

    VectorPath r;
    r.AddRectangle(P(0, 0), P(2, 1));
    EXPECT_EQ(r.commands, Cmds({Cmd::MoveTo, Cmd::LineTo, Cmd::LineTo, Cmd::LineTo, Cmd::Close}));
    EXPECT_EQ(r.points, (std::vector<P>{P(0, 0), P(2, 0), P(2, 1), P(0, 1), P(0, 0)}));

    VectorPath circle;
    circle.AddCircle(P(10, 20), 5);
    EXPECT_EQ(circle.commands.size(), 6u);
    ExpectBox(circle.bounds, 5, 15, 15, 25, 0.05);
}

TEST(VectorPathTest, CloseIfAtStart) {
    VectorPath closes;
    closes.MoveTo(P(0, 0));
    closes.LineTo(P(1, 0));
    closes.LineTo(P(0, 0));
    closes.CloseIfAtStart();
    EXPECT_EQ(closes.commands.back(), static_cast<uint8_t>(Cmd::Close));

    VectorPath open;
    open.MoveTo(P(0, 0));
    open.LineTo(P(1, 0));
    open.CloseIfAtStart();
    EXPECT_EQ(open.commands.back(), static_cast<uint8_t>(Cmd::LineTo));

    closes.CloseIfAtStart();  // already closed: no second Close
    EXPECT_EQ(closes.commands.size(), 4u);
}

TEST(VectorPathTest, SegmentBounds) {
    ExpectBox(CubicBezierBounds(P(0, 0), P(0, 10), P(10, 10), P(10, 0)), 0, 0, 10, 7.5);
    ExpectBox(CubicBezierBounds(P(0, 0), P(-5, 5), P(15, 5), P(10, 0)), -0.8094750192, 0, 10.8094750192, 3.75);
    ExpectBox(QuadBezierBounds(P(0, 0), P(5, 10), P(10, 0)), 0, 0, 10, 5);
    // Controls inside the end box need no root search.
    ExpectBox(CubicBezierBounds(P(0, 0), P(2, 1), P(3, 2), P(4, 4)), 0, 0, 4, 4);
    ExpectBox(CircularArcBounds(P(1, 0), P(0, 0), kPi / 2), 0, 0, 1, 1);
    ExpectBox(CircularArcBounds(P(1, 0), P(0, 0), -kPi / 2), 0, -1, 1, 0);
    ExpectBox(CircularArcBounds(P(0, 1), P(0, 0), kPi), -1, -1, 0, 1);
    ExpectBox(CircularArcBounds(P(3, 2), P(2, 2), 2.5 * kPi), 1, 1, 3, 3);
    // Ellipse with axes (2, 0), (0, 1): a half turn from (2, 0) passes the top.
    ExpectBox(EllipticalArcBounds(P(2, 0), P(0, 0), P(2, 0), P(0, 1), P(-2, 0), kPi), -2, 0, 2, 1);
    ExpectBox(EllipticalArcBounds(P(2, 0), P(0, 0), P(2, 0), P(0, 1), P(-2, 0), -kPi), -2, -1, 2, 0);
    // Rotated ellipse: the full turn's box is the ellipse's box.
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    const P u(2 * c, 2 * s), v(-s, c);
    const Box2d full = EllipticalArcBounds(P(0, 0) + u, P(0, 0), u, v, P(0, 0) + u, 2 * kPi);
    const double half = std::sqrt(4 * c * c + s * s);
    ExpectBox(full, -half, -half, half, half);
    // Degenerate axes: only the end points.
    ExpectBox(EllipticalArcBounds(P(1, 1), P(0, 0), P(0, 0), P(0, 0), P(2, 3), kPi), 1, 1, 2, 3);
    // The SVG form agrees with the converted elliptical arc; a negative sweep from (0, 0) to (2, 0)
    // runs through the top of the circle.
    ExpectBox(SvgArcBounds(P(0, 0), P(1, 1), false, false, P(2, 0), 0.0), 0, 0, 2, 1);
    ExpectBox(SvgArcBounds(P(0, 0), P(1, 1), false, true, P(2, 0), 0.0), 0, -1, 2, 0);
}

TEST(VectorPathTest, ArcTo) {
    VectorPath a;
    a.MoveTo(P(1, 0));
    a.ArcTo(P(0, 0), 90);
    EXPECT_EQ(a.commands, Cmds({Cmd::MoveTo, Cmd::ArcTo}));
    EXPECT_NEAR(a.points.back().x, 0, 1e-15);
    EXPECT_NEAR(a.points.back().y, 1, 1e-15);
    EXPECT_DOUBLE_EQ(a.points[2].x, kPi / 2);
    ExpectBox(a.bounds, 0, 0, 1, 1);

    VectorPath none;
    none.ArcTo(P(3, 3), 0);
    none.ArcTo(P(0, 0), 90);  // centre on the current point
    EXPECT_EQ(none.commands, Cmds({Cmd::MoveTo}));

    VectorPath wide;
    wide.MoveTo(P(1, 0));
    wide.ArcTo(P(0, 0), 450);
    ExpectBox(wide.bounds, -1, -1, 1, 1);
}

TEST(VectorPathTest, TransformTurnsArcsIntoEllipticalArcs) {
    VectorPath a;
    a.MoveTo(P(1, 0));
    a.ArcTo(P(0, 0), 90);
    a.flag = true;
    const glm::dmat3x2 scale2(P(2, 0), P(0, 2), P(0, 0));
    a.Transform(scale2);
    ASSERT_EQ(a.commands, Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}));
    EXPECT_EQ(a.points[2], P(2, 0));  // u
    EXPECT_EQ(a.points[3], P(0, 2));  // v
    EXPECT_DOUBLE_EQ(a.points[4].x, kPi / 2);
    ExpectBox(a.bounds, 0, 0, 2, 2);
    EXPECT_FALSE(a.flag);

    // A translation moves positions but not axes; non-uniform scale makes a real ellipse.
    VectorPath b;
    b.MoveTo(P(1, 0));
    b.ArcTo(P(0, 0), 180);
    b.LineTo(P(0, 0));
    b.Close();
    const glm::dmat3x2 m(P(3, 0), P(0, 1), P(10, 20));
    const VectorPathData t = static_cast<const VectorPathData&>(b).Transformed(m);
    ASSERT_EQ(t.commands, Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo, Cmd::LineTo, Cmd::Close}));
    EXPECT_EQ(t.points[0], P(13, 20));
    EXPECT_EQ(t.points[1], P(10, 20));  // centre
    EXPECT_EQ(t.points[2], P(3, 0));
    EXPECT_EQ(t.points[3], P(0, 1));
    EXPECT_EQ(t.points.back(), P(13, 20));  // the close returns to the mapped start
    ExpectBox(t.bounds, 7, 20, 13, 21);
    EXPECT_EQ(b.commands.size(), 4u);  // the source is untouched

    // Transforming twice composes like the matrices.
    VectorPath e = VectorPath::FromData(t);
    e.Transform(glm::dmat3x2(P(0, 1), P(-1, 0), P(0, 0)));  // quarter turn
    ExpectBox(e.bounds, -21, 7, -20, 13);
}

TEST(VectorPathTest, FromDataFindsTheSubpathStart) {
    VectorPath a;
    a.MoveTo(P(1, 1));
    a.LineTo(P(2, 2));
    a.MoveTo(P(5, 6));
    a.QuadTo(P(7, 7), P(8, 6));
    VectorPath b = VectorPath::FromData(a);
    EXPECT_EQ(b.subpathStart, P(5, 6));
    b.Close();
    EXPECT_EQ(b.points.back(), P(5, 6));
    EXPECT_EQ(VectorPath::FromData(VectorPathData{}).subpathStart, P(0, 0));
    EXPECT_EQ(VectorPath::CommandPointCount(5), 5);
    EXPECT_EQ(VectorPath::CommandPointCount(7), 0);
}

TEST(VectorPathTest, SvgArcTo) {
    VectorPath a;
    a.MoveTo(P(0, 0));
    a.SvgArcTo(P(1, 1), false, true, P(2, 0), 0);
    ASSERT_EQ(a.commands, Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}));
    EXPECT_EQ(a.points[1], P(1, 0));
    ExpectBox(a.bounds, 0, -1, 2, 0);  // positive sweep: from angle pi through 3pi/2

    // Rotation 90 degrees swaps the roles of the radii.
    VectorPath r;
    r.MoveTo(P(0, 0));
    r.SvgArcTo(P(2, 1), false, true, P(0, 4), 90);
    ExpectBox(r.bounds, 0, 0, 1, 4);
}

TEST(VectorPathTest, FlattenPolylines) {
    VectorPath a;
    a.MoveTo(P(0, 0));
    a.LineTo(P(0, 0));
    a.LineTo(P(1, 0));
    a.MoveTo(P(9, 9));
    auto lines = a.Flatten(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<P>{P(0, 0), P(1, 0)}));
    EXPECT_FALSE(lines[0].closed);

    VectorPath sq;
    sq.AddRectangle(P(0, 0), P(1, 1));
    lines = sq.Flatten(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
    EXPECT_EQ(lines[0].points.size(), 5u);

    VectorPath arc;
    arc.MoveTo(P(1, 0));
    arc.ArcTo(P(0, 0), 90);
    lines = arc.Flatten(1.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.size(), 5u);

    VectorPath two;
    two.AddRectangle(P(0, 0), P(1, 1));
    two.AddCircle(P(5, 5), 1);
    lines = two.Flatten(0.1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].closed);
    for (const P& p : lines[1].points) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 1.0, 0.01);

    EXPECT_TRUE(VectorPath().Flatten(0.1).empty());

    // The last point survives cleaning even when it repeats its predecessor closely.
    VectorPath tiny;
    tiny.MoveTo(P(0, 0));
    tiny.LineTo(P(1, 0));
    tiny.LineTo(P(1, 1e-13));
    lines = tiny.Flatten(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<P>{P(0, 0), P(1, 0), P(1, 1e-13)}));
}

TEST(VectorPathTest, DegenerateArcsFlattenToTheirChord) {
    // A zero-radius SVG arc is stored with zero axes; drawn, it is the straight line to its end.
    VectorPath a;
    a.MoveTo(P(0, 0));
    a.SvgArcTo(P(0, 5), false, true, P(4, 0), 0);
    a.LineTo(P(4, 4));
    EXPECT_EQ(a.points[2], P(0, 0));
    ExpectBox(a.bounds, 0, 0, 4, 4);
    const auto lines = a.Flatten(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<P>{P(0, 0), P(4, 0), P(4, 4)}));

    // Degree form with parallel axes: no NaN end point is stored.
    VectorPath b;
    b.MoveTo(P(1, 0));
    b.EllipticalArcTo(P(0, 0), P(1, 0), P(2, 0), 90.0);
    EXPECT_EQ(b.commands.size(), 1u);
}

TEST(VectorPathTest, HostileTolerancesStayBoundedAndFinite) {
    VectorPath a;
    a.MoveTo(P(1, 0));
    a.ArcTo(P(0, 0), 1e9);
    a.CubicTo(P(0, 50), P(50, 50), P(50, 0));
    a.EllipticalArcTo(P(25, 0), P(25, 0), P(0, 10), -3600);
    for (double tol : {0.0, 1e-300, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const auto lines = a.Flatten(tol);
        size_t total = 0;
        for (const auto& l : lines) {
            total += l.points.size();
            for (const P& p : l.points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        EXPECT_LE(total, 3 * (1u << 17));
    }
}

TEST(VectorPathTest, CollinearPolylines) {
    EXPECT_FALSE(IsCollinearPolyline({P(0, 0), P(1, 1)}));
    EXPECT_TRUE(IsCollinearPolyline({P(0, 0), P(1, 1), P(2, 2)}));
    EXPECT_FALSE(IsCollinearPolyline({P(0, 0), P(1, 1), P(2, 2), P(3, 2)}));
}

}  // namespace
}  // namespace lorimo
