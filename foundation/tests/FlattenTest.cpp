#include "foundation/Flatten.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lorimo {
namespace {

constexpr double kPi = 3.14159265358979323846;
using P = glm::dvec2;

bool AllFinite(const FlattenPoints& pts) {
    for (const P& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

TEST(FlattenTest, CollinearBeziersGiveJustTheirEnds) {
    FlattenPoints q;
    FlattenQuadBezier(q, P(0, 0), P(5, 0), P(10, 0), 0.1);
    EXPECT_EQ(q, (FlattenPoints{P(0, 0), P(10, 0)}));

    FlattenPoints c;
    FlattenCubicBezier(c, P(0, 0), P(3, 3), P(6, 6), P(9, 9), 0.1);
    EXPECT_EQ(c, (FlattenPoints{P(0, 0), P(9, 9)}));
}

TEST(FlattenTest, CurvedBeziersStayNearTheCurve) {
    FlattenPoints c;
    const P p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    FlattenCubicBezier(c, p0, p1, p2, p3, 0.1);
    ASSERT_GT(c.size(), 8u);
    EXPECT_EQ(c.front(), p0);
    EXPECT_EQ(c.back(), p3);
    for (const P& p : c) {
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 75.0 + 1e-9);  // the curve's top
    }
    FlattenPoints q;
    FlattenQuadBezier(q, P(0, 0), P(50, 100), P(100, 0), 0.1);
    ASSERT_GT(q.size(), 4u);
    for (const P& p : q) EXPECT_LE(p.y, 50.0 + 1e-9);
}

TEST(FlattenTest, ArcPointCounts) {
    struct Case {
        double sweep, tolerance;
        size_t points;
    } cases[] = {
        {kPi / 2, 1, 5},  {kPi / 2, 0.1, 33}, {2 * kPi, 0.5, 27}, {-kPi / 2, 1, 5},
        {0.01, 10, 5},  // never fewer than four steps
    };
    for (const Case& c : cases) {
        FlattenPoints pts;
        const P end(std::cos(c.sweep), std::sin(c.sweep));
        FlattenCircularArc(pts, P(1, 0), P(0, 0), end, c.sweep, c.tolerance);
        EXPECT_EQ(pts.size(), c.points) << c.sweep << " " << c.tolerance;
        for (const P& p : pts) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
        EXPECT_EQ(pts.back(), end);  // the given end, not a rotated one

        FlattenPoints ell;
        FlattenEllipticalArc(ell, P(2, 0), P(0, 0), EllipseAxes{P(2, 0), P(0, 1)}, P(2 * end.x, end.y), c.sweep,
                             c.tolerance);
        EXPECT_EQ(ell.size(), c.points);
        for (const P& p : ell) EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-12);
    }
}

TEST(FlattenTest, DegenerateArcsProduceNothing) {
    FlattenPoints pts;
    FlattenCircularArc(pts, P(1, 0), P(0, 0), P(1, 0), 0.0, 0.1);          // sweep 0
    FlattenCircularArc(pts, P(1, 1), P(1, 1), P(1, 1), kPi, 0.1);          // start on the centre
    FlattenEllipticalArc(pts, P(1, 0), P(0, 0), EllipseAxes{P(0, 0), P(0, 0)}, P(2, 0), kPi, 0.1);  // zero axes
    FlattenEllipticalArc(pts, P(1, 0), P(0, 0), EllipseAxes{P(1, 0), P(2, 0)}, P(2, 0), kPi, 0.1);  // parallel
    EXPECT_TRUE(pts.empty());
}

TEST(FlattenTest, HostileTolerancesAndSweepsStayBounded) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double sweep, tolerance;
        bool drawn;
    } cases[] = {
        {kPi, 0.0, true},     {kPi, 1e-300, true},  {kPi, -1.0, true},   {kPi, nan, true},
        {1e12, 0.1, true},    {inf, 0.1, false},    {nan, 0.1, false},   {-inf, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sweep << " " << c.tolerance);
        FlattenPoints circ, ell;
        FlattenCircularArc(circ, P(1, 0), P(0, 0), P(-1, 0), c.sweep, c.tolerance);
        FlattenEllipticalArc(ell, P(1, 0), P(0, 0), EllipseAxes{P(1, 0), P(0, 3)}, P(-1, 0), c.sweep, c.tolerance);
        for (const FlattenPoints* pts : {&circ, &ell}) {
            EXPECT_LE(pts->size(), kMaxArcSteps + 1);
            EXPECT_EQ(pts->empty(), !c.drawn);
            EXPECT_TRUE(AllFinite(*pts));
        }
    }
    EXPECT_EQ(ArcStepCount(kPi, 0.0), kMaxArcSteps);

    // Non-finite control points: nothing rather than 2^17 NaN points.
    FlattenPoints q;
    FlattenQuadBezier(q, P(0, 0), P(nan, 1), P(2, 0), 0.1);
    FlattenCubicBezier(q, P(0, 0), P(1, inf), P(2, 1), P(3, 0), 0.1);
    FlattenCircularArc(q, P(0, 0), P(nan, 0), P(2, 0), 1.0, 0.1);
    EXPECT_TRUE(q.empty());

    // A zero angle tolerance on a curve is still bounded by the subdivision depth.
    FlattenPoints c;
    FlattenCubicBezier(c, P(0, 0), P(0, 1e6), P(1e6, 1e6), P(1e6, 0), 0.0);
    EXPECT_LE(c.size(), (1u << 17) + 2);
    EXPECT_TRUE(AllFinite(c));
}

struct ArcCase {
    P p1;
    P radii;
    bool largeArc, sweep;
    P p2;
    P center, outRadii;
    double startAngle, sweepAngle;
};

TEST(SvgArcToCenterTest, CenterFormTable) {
    const ArcCase cases[] = {
        {P(0, 0), P(1, 1), false, true, P(2, 0), P(1, 0), P(1, 1), kPi, kPi},
        {P(0, 0), P(1, 1), false, false, P(2, 0), P(1, 0), P(1, 1), kPi, -kPi},
        {P(0, 0), P(1, 1), false, true, P(4, 0), P(2, 0), P(2, 2), kPi, kPi},  // radii scaled up
        {P(1, 0), P(1, 1), false, true, P(0, 1), P(0, 0), P(1, 1), 0, kPi / 2},
        {P(1, 0), P(1, 1), true, true, P(0, 1), P(1, 1), P(1, 1), -kPi / 2, 3 * kPi / 2},
        {P(1, 0), P(1, 1), false, false, P(0, 1), P(1, 1), P(1, 1), -kPi / 2, -kPi / 2},
        {P(1, 0), P(-1, -1), false, true, P(0, 1), P(0, 0), P(1, 1), 0, kPi / 2},  // negative radii
        {P(0, 0), P(0, 5), false, true, P(2, 2), P(1, 1), P(0, 0), 0, 0},          // zero radius
        {P(3, 4), P(5, 5), true, true, P(3, 4), P(3, 4), P(0, 0), 0, 0},           // same end points
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y << " "
                                          << c.largeArc << c.sweep);
        const SvgArcCenterForm f = SvgArcToCenter(c.p1, c.radii, c.largeArc, c.sweep, c.p2, 0.0);
        EXPECT_NEAR(f.center.x, c.center.x, 1e-12);
        EXPECT_NEAR(f.center.y, c.center.y, 1e-12);
        EXPECT_NEAR(f.radii.x, c.outRadii.x, 1e-12);
        EXPECT_NEAR(f.radii.y, c.outRadii.y, 1e-12);
        EXPECT_NEAR(f.startAngle, c.startAngle, 1e-12);
        EXPECT_NEAR(f.sweep, c.sweepAngle, 1e-12);
    }
}

TEST(SvgArcToCenterTest, RotatedEllipseEndsOnBothPoints) {
    const P p1(3, 1), p2(-1, 4), radii(8, 4);
    const double phi = 0.6;
    for (bool large : {false, true}) {
        for (bool sweep : {false, true}) {
            const SvgArcCenterForm f = SvgArcToCenter(p1, radii, large, sweep, p2, phi);
            auto at = [&](double a) {
                const P local(f.radii.x * std::cos(a), f.radii.y * std::sin(a));
                return f.center + P(std::cos(phi) * local.x - std::sin(phi) * local.y,
                                    std::sin(phi) * local.x + std::cos(phi) * local.y);
            };
            const P s = at(f.startAngle), e = at(f.startAngle + f.sweep);
            EXPECT_NEAR(s.x, p1.x, 1e-9);
            EXPECT_NEAR(s.y, p1.y, 1e-9);
            EXPECT_NEAR(e.x, p2.x, 1e-9);
            EXPECT_NEAR(e.y, p2.y, 1e-9);
            EXPECT_EQ(f.sweep > 0, sweep);
            EXPECT_EQ(std::fabs(f.sweep) > kPi, large);
        }
    }
}

}  // namespace
}  // namespace lorimo
