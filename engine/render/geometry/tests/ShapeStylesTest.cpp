#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeStyles.h"

namespace lorimo::render {
namespace {

const Color kRed(1, 0, 0, 1);
const Color kGreen(0, 1, 0, 1);
const Color kBlue(0, 0, 1, 1);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ShapeStylesTest, GradientConstructionClampsSortsAndFillsIn) {
    // No stops draw opaque black.
    FillStyle empty = FillStyle::MakeLinearGradient({}, GradientSpread::Pad, GradientUnit::Point, 0, 0, 1, 1);
    ASSERT_EQ(empty.GetIndex(), FillStyle::kGradient);
    ASSERT_EQ(empty.GetGradient()->stops.size(), 1u);
    EXPECT_EQ(empty.GetGradient()->stops[0], (GradientStop{Color(0, 0, 0, 1), 0}));

    // Stable sort by offset; offsets clamped, NaN to 0.
    FillStyle sorted = FillStyle::MakeLinearGradient({{kRed, 0.8f}, {kBlue, 0.2f}, {kGreen, 0.2f}, {kRed, kNaN},
                                                      {kBlue, 7.0f}},
                                                     GradientSpread::Reflect, GradientUnit::Ratio, 0, 0, 1, 0);
    const std::vector<GradientStop> want{{kRed, 0.0f}, {kBlue, 0.2f}, {kGreen, 0.2f}, {kRed, 0.8f}, {kBlue, 1.0f}};
    EXPECT_EQ(sorted.GetGradient()->stops, want);

    // Ratio coordinates are clamped, point coordinates kept; the radius never goes negative.
    const FillStyle ratioFill =
        FillStyle::MakeLinearGradient({}, GradientSpread::Pad, GradientUnit::Ratio, -1, 0.5f, 2, 0.5f);
    const Gradient& ratio = *ratioFill.GetGradient();
    EXPECT_EQ(std::vector<float>({ratio.x0, ratio.y0, ratio.x1, ratio.y1}), std::vector<float>({0, 0.5f, 1, 0.5f}));
    const FillStyle pointFill =
        FillStyle::MakeLinearGradient({}, GradientSpread::Pad, GradientUnit::Point, -1, 0.5f, 2, 0.5f);
    const Gradient& point = *pointFill.GetGradient();
    EXPECT_EQ(std::vector<float>({point.x0, point.y0, point.x1, point.y1}), std::vector<float>({-1, 0.5f, 2, 0.5f}));
    const FillStyle radialFill =
        FillStyle::MakeRadialGradient({}, GradientSpread::Pad, GradientUnit::Point, 5, 6, -3, 1, 2);
    const Gradient& radial = *radialFill.GetGradient();
    EXPECT_EQ(std::vector<float>({radial.x0, radial.y0, radial.x1, radial.y1, radial.r}),
              std::vector<float>({1, 2, 5, 6, 0}));

    // The stored matrix is the inverse of the given one.
    const Matrix2D placement{2, 0, 0, 4, 10, 20};
    const FillStyle placedFill =
        FillStyle::MakeLinearGradient(placement, {}, GradientSpread::Pad, GradientUnit::Point, 0, 0, 1, 0);
    const Gradient& placed = *placedFill.GetGradient();
    EXPECT_EQ(placed.matrix, (Matrix2D{0.5f, 0, 0, 0.25f, -5, -5}));
    const glm::vec2 back = placed.matrix.Apply(placement.Apply({3, 7}));
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 7);

    // SetPoints writes as given whatever the unit.
    Gradient g = ratio;
    g.SetPoints(-5, 7, 9, -2);
    EXPECT_EQ(std::vector<float>({g.x0, g.y0, g.x1, g.y1}), std::vector<float>({-5, 7, 9, -2}));
}

TEST(ShapeStylesTest, EqualityComparesEveryMemberWithFloatSemantics) {
    const FillStyle red(kRed);
    EXPECT_EQ(FillStyle(), FillStyle());
    EXPECT_NE(FillStyle(), red);
    EXPECT_EQ(red, FillStyle(kRed));
    EXPECT_NE(red, FillStyle(kBlue));
    EXPECT_NE(FillStyle(Color(kNaN, 0, 0, 1)), FillStyle(Color(kNaN, 0, 0, 1)));
    EXPECT_EQ(FillStyle(Color(-0.0f, 0, 0, 1)), FillStyle(Color(0.0f, 0, 0, 1)));

    const FillStyle v = FillStyle::MakeVerticalGradient(kRed, kBlue);
    EXPECT_EQ(v, FillStyle::MakeVerticalGradient(kRed, kBlue));
    EXPECT_NE(v, FillStyle::MakeHorizontalGradient(kRed, kBlue));
    EXPECT_NE(v, FillStyle::MakeVerticalGradient(kRed, kGreen));
    EXPECT_NE(v, red) << "different alternatives";

    BitmapFillDef bitmap(3, nullptr, BitmapWrapMode::Clamp, Matrix2D{});
    BitmapFillDef other = bitmap;
    EXPECT_EQ(FillStyle(bitmap), FillStyle(other));
    other.wrapMode = BitmapWrapMode::Repeat;
    EXPECT_NE(FillStyle(bitmap), FillStyle(other));

    const LineStyle base(red, kCapButt, kCapSquare, kJoinMiter, 2.0f, 4.0f);
    EXPECT_EQ(base, LineStyle(red, kCapButt, kCapSquare, kJoinMiter, 2.0f, 4.0f));
    struct Change {
        const char* what;
        void (*apply)(LineStyle&);
    };
    const Change changes[] = {
        {"fill", [](LineStyle& s) { s.fill = FillStyle(); }},
        {"width", [](LineStyle& s) { s.width = 3; }},
        {"non-scaling", [](LineStyle& s) { s.nonScalingStroke = true; }},
        {"miter", [](LineStyle& s) { s.miterLimit = 5; }},
        {"start cap", [](LineStyle& s) { s.startCap = kCapRound; }},
        {"end cap", [](LineStyle& s) { s.endCap = kCapRound; }},
        {"join", [](LineStyle& s) { s.join = kJoinBevel; }},
        {"dashes", [](LineStyle& s) { s.dashes = {1, 2}; }},
        {"dash offset", [](LineStyle& s) { s.dashOffset = 0.5f; }},
        {"scale", [](LineStyle& s) { s.scale = 2; }},
    };
    for (const Change& c : changes) {
        LineStyle changed = base;
        c.apply(changed);
        EXPECT_NE(base, changed) << c.what;
        EXPECT_FALSE(base == changed) << c.what;
    }
    LineStyle nan1 = base, nan2 = base;
    nan1.dashes = nan2.dashes = {1, kNaN};
    EXPECT_NE(nan1, nan2);
    EXPECT_NE(nan1, nan1);
    LineStyle shorter = base, longer = base;
    shorter.dashes = {1};
    longer.dashes = {1, 0};
    EXPECT_NE(shorter, longer);
}

TEST(ShapeStylesTest, LineStyleConstructorsAndDefaults) {
    const LineStyle none;
    EXPECT_EQ(none.width, -1.0f);
    EXPECT_FALSE(none.fill.HasFill());
    EXPECT_EQ(none.miterLimit, 3.0f);
    EXPECT_EQ(none.scale, 1.0f);
    EXPECT_FALSE(none.nonScalingStroke);

    const LineStyle solid(kRed, 2.0f);
    EXPECT_TRUE(solid.nonScalingStroke);
    EXPECT_EQ(*solid.fill.GetSolidColor(), kRed);

    const LineStyle dashed(kRed, LineDash{{4, 2}, 1.5f}, 3.0f);
    EXPECT_FALSE(dashed.nonScalingStroke);
    EXPECT_EQ(dashed.dashes, std::vector<float>({4, 2}));
    EXPECT_EQ(dashed.dashOffset, 1.5f);
    EXPECT_TRUE(LineStyle(kRed, LineDash{{4, 2}, 1.5f}, 3.0f, true).nonScalingStroke);
}

TEST(ShapeStylesTest, TextForms) {
    EXPECT_EQ(ToString(*FillStyle::MakeVerticalGradient(kRed, kBlue).GetGradient()),
              "Gradient(x0=0, y0=0, x1=0, y1=1, r=0, spread=pad, unit=ratiostops={(o=0, c=Color(1, 0, 0, 1)), "
              "(o=1, c=Color(0, 0, 1, 1))}");
    Gradient odd;
    odd.spread = GradientSpread(9);
    odd.unit = GradientUnit::Point;
    EXPECT_EQ(ToString(odd), "Gradient(x0=0, y0=0, x1=0, y1=0, r=0, spread=, unit=pointstops={}");
    const BitmapFillDef bitmap(1, nullptr, BitmapWrapMode::Clamp, Matrix2D{});
    EXPECT_NE(ToString(bitmap).find(", wrap_mode=clamp)"), std::string::npos) << ToString(bitmap);
    EXPECT_EQ(ToString(bitmap).rfind("BitmapFillDef(image_model=", 0), 0u);
}

TEST(ShapeStylesTest, TransformBoxAndColourOperations) {
    EXPECT_TRUE(TransformBox(Box2f(), Matrix2D{2, 0, 0, 2, 5, 5}).IsEmpty());
    // A quarter turn about the origin: (x, y) -> (-y, x).
    EXPECT_EQ(TransformBox(Box2f(0, 0, 2, 1), Matrix2D{0, 1, -1, 0, 10, 0}), Box2f(9, 0, 10, 2));

    Cxform x(glm::vec4(1, 1, 1, 0.5f), glm::vec4(0.5f, 0, 0, 0));
    const FillStyle tinted = FillStyle::ApplyColorTransform(FillStyle(Color(0.8f, 0.2f, 0.2f, 1)), x);
    EXPECT_EQ(*tinted.GetSolidColor(), Color(1, 0.2f, 0.2f, 0.5f));
    const FillStyle grad = FillStyle::ApplyColorTransform(FillStyle::MakeHorizontalGradient(kRed, kBlue), x);
    EXPECT_EQ(grad.GetGradient()->stops[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(grad.GetGradient()->stops[1].color, Color(0.5f, 0, 1, 0.5f));
    const FillStyle bitmap(BitmapFillDef(1, nullptr, BitmapWrapMode::Repeat, Matrix2D{}));
    EXPECT_EQ(FillStyle::ApplyColorTransform(bitmap, x), bitmap);
    EXPECT_FALSE(FillStyle::ApplyColorTransform(FillStyle(), x).HasFill());

    EXPECT_EQ(FillStyle::GetColor(FillStyle(kGreen)), kGreen);
    EXPECT_EQ(FillStyle::GetColor(FillStyle::MakeHorizontalGradient(kRed, kBlue)), kRed);
    EXPECT_EQ(FillStyle::GetColor(bitmap), Color(0, 0, 0, 1));
    EXPECT_EQ(FillStyle::GetColor(FillStyle()), Color(0, 0, 0, 1));
    EXPECT_EQ(FillStyle::GetColor(FillStyle(Gradient())), Color(0, 0, 0, 1)) << "a gradient without stops";
}

Path2D Rect(double x0, double y0, double x1, double y1) {
    Path2D p;
    p.AddRectangle({x0, y0}, {x1, y1});
    return p;
}

TEST(Shape2DBuilderTest, StylesAreSharedByEqualityAndIndicesStayStable) {
    Shape2DBuilder b;
    b.AddPath(Rect(0, 0, 1, 1), FillStyle(kRed), LineStyle());
    b.AddPath(Rect(0, 0, 1, 1), FillStyle(kRed), LineStyle(kBlue, 1));
    ASSERT_EQ(b.fillStyles.size(), 1u);
    ASSERT_EQ(b.lineStyles.size(), 2u);
    EXPECT_EQ(b.paths[0].fillStyle, 0);
    EXPECT_EQ(b.paths[1].fillStyle, 0);
    EXPECT_EQ(b.paths[0].lineStyle, 0);
    EXPECT_EQ(b.paths[1].lineStyle, 1);
    EXPECT_EQ(b.FindOrAddFillStyle(FillStyle()), 1);
    EXPECT_EQ(b.FindOrAddFillStyle(FillStyle()), 1) << "two empty fills are equal";
    EXPECT_EQ(b.FindOrAddFillStyle(FillStyle(Color(kNaN, 0, 0, 1))), 2);
    EXPECT_EQ(b.FindOrAddFillStyle(FillStyle(Color(kNaN, 0, 0, 1))), 3) << "NaN never matches";
}

TEST(Shape2DBuilderTest, BoundsIncludeScalingStrokesOnly) {
    struct Case {
        LineStyle line;
        Box2d want;
    } cases[] = {
        {LineStyle(FillStyle(kRed), 0, 0, 0, 4, 3), Box2d(-2, -2, 12, 12)},
        {LineStyle(), Box2d(0, 0, 10, 10)},
        {LineStyle(kRed, 4), Box2d(0, 0, 10, 10)},  // non-scaling
        {LineStyle(FillStyle(kRed), 0, 0, 0, 0, 3), Box2d(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        const Shape2DBuilder built = MakeSinglePathShape(Rect(0, 0, 10, 10), FillStyle(kRed), c.line);
        EXPECT_EQ(built.bounds, c.want) << c.line.width;
    }
    EXPECT_TRUE(Shape2DBuilder().Build().bounds.IsEmpty());

    Shape2DBuilder two;
    two.AddPath(Rect(0, 0, 1, 1), FillStyle(kRed), LineStyle());
    two.AddPath(Rect(5, -3, 6, 2), FillStyle(kRed), LineStyle());
    EXPECT_EQ(two.Build().bounds, Box2d(0, -3, 6, 2));
}

TEST(Shape2DBuilderTest, AppendRemapsStyles) {
    Shape2DBuilder other;
    other.AddPath(Rect(0, 0, 1, 1), FillStyle(kRed), LineStyle());
    other.AddPath(Rect(0, 0, 2, 2), FillStyle(kBlue), LineStyle(kGreen, 1));
    other = other.Build();

    Shape2DBuilder empty;
    empty.Append(other);
    EXPECT_EQ(empty.fillStyles, other.fillStyles);
    EXPECT_EQ(empty.paths.size(), 2u);
    EXPECT_EQ(empty.bounds, other.bounds);

    Shape2DBuilder b;
    b.AddPath(Rect(0, 0, 3, 3), FillStyle(kBlue), LineStyle(kGreen, 1));
    b.AppendCopy(other);
    ASSERT_EQ(b.fillStyles, std::vector<FillStyle>({FillStyle(kBlue), FillStyle(kRed)}));
    ASSERT_EQ(b.lineStyles, std::vector<LineStyle>({LineStyle(kGreen, 1), LineStyle()}));
    ASSERT_EQ(b.paths.size(), 3u);
    EXPECT_EQ(b.paths[1].fillStyle, 1);
    EXPECT_EQ(b.paths[1].lineStyle, 1);
    EXPECT_EQ(b.paths[2].fillStyle, 0);
    EXPECT_EQ(b.paths[2].lineStyle, 0);
    EXPECT_EQ(b.paths[2].path.points, other.paths[1].path.points);

    int count = 0;
    b.ForEachPath([&](Shape2DPath& p) { p.path.Transform(glm::dmat3x2(2, 0, 0, 2, 0, 0)); ++count; });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(b.paths[0].path.bounds, Box2d(0, 0, 6, 6));
}

}  // namespace
}  // namespace lorimo::render
