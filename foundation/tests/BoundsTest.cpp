#include "foundation/Bounds.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lorimo {
namespace {

template <class T>
class BoundsTest : public ::testing::Test {};
using BoundsTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BoundsTest, BoundsTypes);

TYPED_TEST(BoundsTest, EmptyBoxIsNeutralForGrowing) {
    using B = TBounds2D<TypeParam>;
    using V = typename B::Vec;
    const TypeParam mx = std::numeric_limits<TypeParam>::max();
    B e;
    EXPECT_EQ(e, B(mx, mx, -mx, -mx));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(B::FromPoints(nullptr, 0).IsEmpty());

    const V p(3, -2);
    B one = B::FromPoints(&p, 1);
    EXPECT_EQ(one, B(p, p));
    EXPECT_FALSE(one.IsEmpty());
    EXPECT_EQ(one.GetArea(), TypeParam(0));

    const B b(1, 2, 5, 7);
    B grown;
    grown.Extend(b);
    EXPECT_EQ(grown, b);
    B same = b;
    same.Extend(B());
    EXPECT_EQ(same, b);

    // A NaN coordinate never wins the comparison.
    B n = b;
    n.Extend(V(std::numeric_limits<TypeParam>::quiet_NaN(), 100));
    EXPECT_EQ(n, B(1, 2, 5, 100));
}

TYPED_TEST(BoundsTest, ConstructionAndMeasures) {
    using B = TBounds2D<TypeParam>;
    using V = typename B::Vec;
    EXPECT_EQ(B(V(5, 6), V(1, 2)), B(5, 6, 1, 2));  // not reordered
    EXPECT_EQ(B(TypeParam(4)), B(4, 4, 4, 4));
    EXPECT_EQ(B(TypeParam(1), TypeParam(3)), B(1, 1, 3, 3));
    EXPECT_EQ(B::FromOriginSize(V(1, 2), V(3, 4)), B(1, 2, 4, 6));
    EXPECT_EQ(B::FromCenterSize(V(0, 0), V(2, 4)), B(-1, -2, 1, 2));

    const V pts[] = {V(2, 2), V(-1, 5), V(4, 0)};
    const B b = B::FromPoints(pts, 3);
    EXPECT_EQ(b, B(-1, 0, 4, 5));
    EXPECT_EQ(b.GetCenter(), V(1.5, 2.5));
    EXPECT_EQ(b.GetSize(), V(5, 5));
    EXPECT_EQ(b.GetArea(), TypeParam(25));

    V c[4];
    b.GetCorners(c);
    EXPECT_EQ(c[0], V(-1, 0));
    EXPECT_EQ(c[1], V(4, 0));
    EXPECT_EQ(c[2], V(4, 5));
    EXPECT_EQ(c[3], V(-1, 5));

    EXPECT_EQ(B(0, 0, 4, 0).GetAspectRatio(), TypeParam(0));
    EXPECT_EQ(B(0, 0, 4, 2).GetAspectRatio(), TypeParam(2));
    EXPECT_EQ(B(0, 0, -4, 2).GetAspectRatio(), TypeParam(0));
    EXPECT_EQ(B(0, 0, -4, -2).GetArea(), TypeParam(0));
}

TYPED_TEST(BoundsTest, ContainmentAndIntersection) {
    using B = TBounds2D<TypeParam>;
    using V = typename B::Vec;
    const B a(0, 0, 2, 2);
    EXPECT_TRUE(a.Contains(V(2, 1)));
    EXPECT_TRUE(a.Contains(V(0, 0)));
    EXPECT_FALSE(a.Contains(V(2.5, 1)));
    EXPECT_TRUE(a.Contains(a));
    EXPECT_FALSE(a.Contains(B(1, 1, 3, 2)));

    EXPECT_FALSE(a.Intersects(B(2, 0, 4, 2)));  // shares an edge only
    EXPECT_FALSE(a.Intersects(B(2, 2, 3, 3)));  // shares a corner only
    EXPECT_TRUE(a.Intersects(B(1, 1, 3, 3)));

    EXPECT_EQ(B::Intersection(a, B(1, -1, 3, 1)), B(1, 0, 2, 1));
    EXPECT_TRUE(B::Intersection(a, B(5, 5, 6, 6)).IsEmpty());
    B i = a;
    i.Intersect(B(1, 1, 3, 3));
    EXPECT_EQ(i, B(1, 1, 2, 2));
}

TYPED_TEST(BoundsTest, NewAndInPlaceTransforms) {
    using B = TBounds2D<TypeParam>;
    using V = typename B::Vec;
    const B a(0, 0, 2, 2);
    EXPECT_EQ(a.Inflate(1), B(-1, -1, 3, 3));
    EXPECT_EQ(a.Offset(V(1, 2)), B(1, 2, 3, 4));
    EXPECT_EQ(a.Scale(TypeParam(3)), B(0, 0, 6, 6));
    EXPECT_EQ(a.Scale(V(2, 3)), B(0, 0, 4, 6));
    EXPECT_EQ(a.ScaleAboutCenter(TypeParam(2)), B(-1, -1, 3, 3));
    EXPECT_EQ(a.ScaleAboutCenter(V(2, 1)), B(-1, 0, 3, 2));
    EXPECT_EQ(a, B(0, 0, 2, 2));  // the "new" forms left it alone

    B m = a;
    m.InflateInPlace(1);
    EXPECT_EQ(m, B(-1, -1, 3, 3));
    m.Move(V(1, 1));
    EXPECT_EQ(m, B(0, 0, 4, 4));
    m.SetMin(V(-5, -6));
    m.SetMax(V(7, 8));
    EXPECT_EQ(m, B(-5, -6, 7, 8));
    m.ExtendX(10);
    m.ExtendY(-10);
    EXPECT_EQ(m, B(-5, -10, 10, 8));
    m.SetZero();
    EXPECT_EQ(m, B(0, 0, 0, 0));
    m.MakeEmpty();
    EXPECT_TRUE(m.IsEmpty());
}

TEST(BoundsConversion, FloatBoxContainsDoubleBox) {
    const Box2d cases[] = {
        Box2d(0.1, 0.2, 0.3, 0.7),
        Box2d(-0.1, -0.2, -0.3e-10, 1e20 + 1),
        Box2d(1, 2, 3, 4),
        Box2d(-1e30, -3.3, 1e30, 3.3),
    };
    for (const Box2d& d : cases) {
        const Box2f f = ToFloatBounds(d);
        EXPECT_LE(static_cast<double>(f.minX), d.minX);
        EXPECT_LE(static_cast<double>(f.minY), d.minY);
        EXPECT_GE(static_cast<double>(f.maxX), d.maxX);
        EXPECT_GE(static_cast<double>(f.maxY), d.maxY);
        // and only by one float step at most
        EXPECT_GE(f.minX, std::nextafter(static_cast<float>(d.minX), -INFINITY));
        EXPECT_LE(f.maxX, std::nextafter(static_cast<float>(d.maxX), INFINITY));
    }
    EXPECT_EQ(ToFloatBounds(Box2d(1, 2, 3, 4)), Box2f(1, 2, 3, 4));  // exact values stay
    EXPECT_TRUE(ToFloatBounds(Box2d()).IsEmpty());
}

}  // namespace
}  // namespace lorimo
