#include "foundation/Transform.h"

#include <clocale>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/QuadTree.h"
#include "foundation/Ratio.h"
#include "foundation/Rect.h"
#include "foundation/RunningStats.h"
#include "foundation/SequenceNumber.h"
#include "foundation/Transform3D.h"

namespace lorimo {
namespace {

constexpr double kPi = 3.14159265358979323846;
using P = glm::dvec2;

void ExpectNear(const P& a, const P& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(SimilarityTransformTest, ApplyInverseAndCompose) {
    const SimilarityTransform t(P(1, 2), 2, kPi / 2);
    ExpectNear(t.Apply(P(1, 0)), P(1, 4));
    ExpectNear(t.ApplyToVector(P(1, 0)), P(0, 2));
    EXPECT_EQ(SimilarityTransform::Identity().Apply(P(3, -4)), P(3, -4));

    const SimilarityTransform ts[] = {t, {P(-3, 5), 0.25, -1.2}, {P(0, 0), 7, 3.0}};
    const P pts[] = {P(0, 0), P(1, -1), P(10, 3.5)};
    for (const auto& a : ts) {
        for (const auto& b : ts) {
            for (const P& p : pts) {
                ExpectNear(a.Inverse().Apply(a.Apply(p)), p, 1e-9);
                ExpectNear(a.InverseApply(a.Apply(p)), p, 1e-9);
                ExpectNear((a * b).Apply(p), a.Apply(b.Apply(p)), 1e-9);
                ExpectNear(a.InverseApplyToVector(a.ApplyToVector(p)), p, 1e-9);
                const glm::dmat3x2 m = a.ToMatrix();
                ExpectNear(m[0] * p.x + m[1] * p.y + m[2], a.Apply(p), 1e-9);
                ExpectNear(a.GetInverseLinearMatrix() * (a.GetLinearMatrix() * p), p, 1e-9);
            }
        }
    }

    P buf[3] = {P(1, 0), P(0, 1), P(2, 2)};
    t.ApplyToPoints(3, buf, buf);  // in place
    ExpectNear(buf[0], P(1, 4));
    t.InverseApplyToPoints(3, buf, buf);
    ExpectNear(buf[2], P(2, 2));
    t.ApplyToPoints(0, buf, buf);
    t.ApplyToPoints(-1, nullptr, nullptr);

    EXPECT_EQ(t, t);
    EXPECT_NE(t, SimilarityTransform(P(1, 2), 2, 0));
    const SimilarityTransform n(P(NAN, 0), 1, 0);
    EXPECT_NE(n, n);
}

TEST(SimilarityTransformTest, PrintsInTheCLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    const bool haveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::locale::global(haveGerman ? std::locale("de_DE.UTF-8") : std::locale::classic());
    std::ostringstream os;
    os << SimilarityTransform(P(1, 2), 1, 0) << " " << SimilarityTransform(P(0.5, -2.25), 1.0 / 3, 1e-7);
    std::ostringstream os3;
    os3 << Transform3D();
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(os.str(), "(x: 1, y: 2, s: 1, r: 0) (x: 0.5, y: -2.25, s: 0.333333, r: 1e-07)");
    EXPECT_EQ(os3.str(),
              "(trans: vec3(0.000000, 0.000000, 0.000000), scale: vec3(1.000000, 1.000000, 1.000000), rot: "
              "quat(1.000000, {0.000000, 0.000000, 0.000000}))");
}

TEST(OrientedBoxTest, CornersContainmentAndBounds) {
    const OrientedBox b(Box2d(0, 0, 2, 2), 0.0);
    P c[4];
    b.GetCorners(c);
    EXPECT_EQ(c[0], P(2, 2));
    EXPECT_EQ(c[1], P(2, 0));
    EXPECT_EQ(c[2], P(0, 0));
    EXPECT_EQ(c[3], P(0, 2));
    EXPECT_TRUE(b.Contains(P(2, 1)));
    EXPECT_FALSE(b.Contains(P(2.0001, 1)));
    EXPECT_TRUE(b.Contains(b));
    EXPECT_EQ(b.GetSize(), P(2, 2));

    const OrientedBox r(Box2d(-1, -1, 1, 1), kPi / 4);
    const Box2d bb = r.GetBoundingBox();
    EXPECT_NEAR(bb.maxX, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(bb.minY, -std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.GetRotation(), kPi / 4, 1e-15);
    EXPECT_TRUE(r.Contains(P(1.4, 0)));
    EXPECT_FALSE(r.Contains(P(1, 1)));

    // From a similarity transform: centre mapped, extents scaled.
    const OrientedBox t(Box2d(0, 0, 2, 4), SimilarityTransform(P(10, 0), 3, kPi / 2));
    ExpectNear(t.GetCenter(), P(4, 3));
    EXPECT_EQ(t.GetSize(), P(6, 12));
    const Box2d tb = t.GetBoundingBox();
    EXPECT_NEAR(tb.GetWidth(), 12, 1e-9);
    EXPECT_NEAR(tb.GetHeight(), 6, 1e-9);
}

TEST(OrientedBoxTest, Intersection) {
    auto box = [](P center, P half, double angle) {
        return OrientedBox(Box2d(center - half, center + half), angle);
    };
    struct Case {
        OrientedBox a, b;
        bool intersects;
    } cases[] = {
        {box(P(0, 0), P(1, 1), 0), box(P(2, 0), P(1, 1), 0), true},       // touching edges
        {box(P(0, 0), P(1, 1), 0), box(P(2.001, 0), P(1, 1), 0), false},
        {box(P(0, 0), P(1, 10), 0), box(P(0, 3.5), P(1, 1), kPi / 4), true},  // inside
        {box(P(0, 0), P(1, 1), 0), box(P(2.3, 0), P(1, 1), kPi / 4), true},   // a rotated corner reaches in
        {box(P(0, 0), P(1, 1), 0), box(P(2.5, 0), P(1, 1), kPi / 4), false},  // ... or just misses
        {box(P(0, 0), P(1, 1), 0), box(P(2.5, 2.5), P(1, 1), kPi / 4), false},  // only the axes of b separate
        {box(P(0, 0), P(1, 1), kPi / 4), box(P(2.5, 2.5), P(1, 1), 0), false},
        {box(P(0, 0), P(5, 0.1), 0.3), box(P(0, 0), P(5, 0.1), 0.3 + 1e-12), true},  // nearly parallel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
    }
}

TEST(Transform3DTest, MatrixScaleAboutAndEquality) {
    EXPECT_EQ(sizeof(Transform3D), 40u);
    Transform3D t(glm::vec3(1, 2, 3), glm::vec3(2, 2, 2));
    EXPECT_EQ(Transform3D(std::array<float, 3>{1, 2, 3}), Transform3D(glm::vec3(1, 2, 3)));
    t.rotation = glm::angleAxis(static_cast<float>(kPi / 2), glm::vec3(0, 0, 1));
    const glm::vec4 p = t.ToMatrix() * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 4, 1e-6);
    EXPECT_NEAR(p.z, 3, 1e-6);

    Transform3D s(glm::vec3(4, 4, 4));
    const Transform3D r = s.ScaleAbout(glm::vec3(2, 2, 2), glm::vec3(2, 3, 1));
    EXPECT_EQ(s, r);
    EXPECT_EQ(s.translation, glm::vec3(6, 8, 4));
    EXPECT_EQ(s.scale, glm::vec3(2, 3, 1));
    EXPECT_NE(s, Transform3D());
    Transform3D n;
    n.rotation.w = NAN;
    EXPECT_NE(n, n);
}

TEST(RunningStatsTest, WelfordSummary) {
    RunningStats s;
    s.Reset();
    for (double x : {10.0, 12.0, 14.0}) s.Add(x);
    StatsSummary sum = s.GetSummary();
    EXPECT_FLOAT_EQ(sum.mean, 12);
    EXPECT_FLOAT_EQ(sum.standardDeviation, 2);
    EXPECT_FLOAT_EQ(sum.minimum, 10);
    EXPECT_FLOAT_EQ(sum.maximum, 14);
    EXPECT_EQ(sum.count, 3);
    std::ostringstream os;
    os << sum;
    EXPECT_EQ(os.str(), "mean: 12ms, std: 2ms, count: 3");

    s.Reset();
    s.Add(5);
    EXPECT_EQ(s.GetSummary().standardDeviation, 0.0f);

    // Negative samples report their own maximum.
    s.Reset();
    s.Add(-3);
    s.Add(-5);
    EXPECT_EQ(s.GetSummary().maximum, -3.0f);
    EXPECT_EQ(s.GetSummary().minimum, -5.0f);
}

TEST(SmallValuesTest, RatioRectsAndSequence) {
    std::ostringstream os;
    os << Ratio{30000, 1001};
    EXPECT_EQ(os.str(), "Ratio(30000, 1001)");
    EXPECT_EQ(MakeRectFromSize(glm::ivec2(1920, 1080)), RectI(0, 0, 1920, 1080));
    EXPECT_EQ(MakeRectFromSize(glm::dvec2(2.5, 3)), RectD(0, 0, 2.5, 3));
    EXPECT_EQ(RectF(glm::vec2(0, 720), glm::vec2(1920, 360)) * 0.5f, RectF(0, 360, 960, 180));
    const int32_t a = NextSequenceNumber();
    EXPECT_GE(a, 1);
    EXPECT_EQ(NextSequenceNumber(), a + 1);
}

TEST(QuadTreeGridTest, LayoutAndPlacement) {
    const QuadTreeGrid g5(Box2d(0, 0, 100.9, 160), 5);
    EXPECT_EQ(g5.cellsPerSide, 16);
    EXPECT_EQ(g5.levelStarts, (std::vector<int>{0, 1, 5, 21, 85}));
    EXPECT_EQ(g5.NodeCount(), 341);
    EXPECT_DOUBLE_EQ(g5.scaleX, 0.16);
    EXPECT_DOUBLE_EQ(g5.scaleY, 0.1);
    EXPECT_EQ(QuadTreeGrid(Box2d(0, 0, 10, 10), 7).NodeCount(), 5461);
    EXPECT_EQ(QuadTreeGrid(Box2d(0, 0, 10, 10), 7).cellsPerSide, 64);

    const QuadTreeGrid g(Box2d(-80, -80, 80, 80), 5);  // 10 units a cell
    EXPECT_EQ(g.NodeIndexOf(Box2d(-79, -79, -75, -75)), 85);               // finest level, first cell
    EXPECT_EQ(g.NodeIndexOf(Box2d(1, 71, 9, 79)), 85 + 8 + (15 << 4));      // finest level
    EXPECT_EQ(g.NodeIndexOf(Box2d(-1, -1, 1, 1)), 0);                      // straddles the centre
    EXPECT_EQ(g.NodeIndexOf(Box2d(1, 1, 79, 79)), 1 + 1 + (1 << 1));       // level 1, upper right
    EXPECT_EQ(g.NodeIndexOf(Box2d(-500, -500, 500, 500)), 0);              // clamped to the grid
    EXPECT_EQ(g.NodeIndexOf(Box2d(-79, -79, -61, -75)), 21 + 0);           // two cells wide: level 3

    // Degenerate input stays usable.
    const QuadTreeGrid thin(Box2d(0, 0, 0.5, 0), 5);
    EXPECT_TRUE(std::isfinite(thin.scaleX) && std::isfinite(thin.scaleY));
    EXPECT_GE(thin.NodeIndexOf(Box2d(0, 0, 0.1, 0)), 0);
    const QuadTreeGrid bad(Box2d(0, 0, 10, 10), 0);
    EXPECT_EQ(bad.depth, 1);
    EXPECT_EQ(bad.NodeIndexOf(Box2d(1, 1, 2, 2)), 0);
}

}  // namespace
}  // namespace lorimo
