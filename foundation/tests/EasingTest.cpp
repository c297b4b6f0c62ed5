#include "foundation/Easing.h"

#include <cmath>

#include <gtest/gtest.h>
#include <json/value.h>

#include "foundation/PointJson.h"

namespace lorimo {
namespace {

struct EasingCase {
    double x1, y1, x2, y2;
    double startSlope, endSlope, minOut, maxOut;
    double x, y;  // one evaluation
};

TEST(CubicBezierEasingTest, CurveTable) {
    const EasingCase cases[] = {
        {0, 0, 1, 1, 1, 1, 0, 1, 0.3, 0.3},
        {0, 0, 1, 1, 1, 1, 0, 1, -1, -1},
        {0, 0, 1, 1, 1, 1, 0, 1, 2, 2},
        {0.42, 0, 0.58, 1, 0, 0, 0, 1, 0.5, 0.5},
        {0.25, 0.1, 0.25, 1, 0.4, 0, 0, 1, 0.5, 0.8024033877399112},
        {0.5, -0.5, 0.5, 1.5, -1, -1, -0.0809475, 1.0809475, 0.5, 0.5},
        {0.5, -0.5, 0.5, 1.5, -1, -1, -0.0809475, 1.0809475, -2, 2},   // start slope extends below 0
        {0.5, -0.5, 0.5, 1.5, -1, -1, -0.0809475, 1.0809475, 3, -1},  // end slope above 1
        {0.42, 0, 1, 1, 0, 1.7241379310344827, 0, 1, 1, 1},  // end slope from the first control
    };
    for (const EasingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " @" << c.x);
        const CubicBezierEasing e(c.x1, c.y1, c.x2, c.y2);
        EXPECT_DOUBLE_EQ(e.StartSlope(), c.startSlope);
        EXPECT_DOUBLE_EQ(e.EndSlope(), c.endSlope);
        EXPECT_NEAR(e.MinOutput(), c.minOut, 1e-6);
        EXPECT_NEAR(e.MaxOutput(), c.maxOut, 1e-6);
        EXPECT_NEAR(e.Evaluate(c.x), c.y, 1e-4);
    }
}

TEST(CubicBezierEasingTest, ParameterSearchMeetsTheTolerance) {
    const CubicBezierEasing curves[] = {{0.42, 0, 0.58, 1}, {0.25, 0.1, 0.25, 1}, {0.9, 0.1, 0.1, 0.9},
                                        {0, 0, 0, 1}, {1, 0, 1, 1}};
    for (const CubicBezierEasing& e : curves) {
        for (int i = 0; i <= 100; ++i) {
            const double x = i / 100.0;
            const double t = e.FindParameterForX(x, 1e-7);
            EXPECT_NEAR(e.CurveX(t), x, 1e-6) << x;
            EXPECT_GE(e.CurveY(t), e.MinOutput() - 1e-9);
            EXPECT_LE(e.CurveY(t), e.MaxOutput() + 1e-9);
        }
        // A tolerance that can never be met still returns (the search is bounded).
        const double t = e.FindParameterForX(0.37, 0.0);
        EXPECT_NEAR(e.CurveX(t), 0.37, 1e-9);
    }
}

TEST(CubicBezierEasingTest, ControlPointsAndSlopes) {
    const CubicBezierEasing e(0.25, 0.1, 0.75, 0.9);
    EXPECT_DOUBLE_EQ(e.FirstControlX(), 0.25);
    EXPECT_DOUBLE_EQ(e.FirstControlY(), 0.1);
    EXPECT_NEAR(e.SecondControlX(), 0.75, 1e-15);
    EXPECT_NEAR(e.SecondControlY(), 0.9, 1e-15);
    // The slope is the derivative of the evaluated output.
    for (double x : {0.1, 0.5, 0.8}) {
        const double h = 1e-4;
        const double numeric = (e.EvaluateWithTolerance(x + h, 1e-13) - e.EvaluateWithTolerance(x - h, 1e-13)) / (2 * h);
        EXPECT_NEAR(e.SlopeAt(x), numeric, 1e-4) << x;
    }
    const CubicBezierEasing linear(0.3, 0.3, 0.7, 0.7);
    EXPECT_NEAR(linear.SlopeAt(-5), 1.0, 1e-9);  // clamped into the curve
}

TEST(PointJsonTest, RoundTripAndMissingMembers) {
    Json::Value v(Json::objectValue);
    v["x"] = "replace me";
    WritePointToJson(v, glm::dvec2(1.5, -2.25));
    EXPECT_TRUE(v["x"].isDouble());
    glm::dvec2 p(9, 9);
    ReadPointFromJson(v, p);
    EXPECT_EQ(p, glm::dvec2(1.5, -2.25));

    Json::Value partial(Json::objectValue);
    partial["y"] = 4;
    ReadPointFromJson(partial, p);
    EXPECT_EQ(p, glm::dvec2(0, 4));

    // Values of the wrong type read as 0 instead of throwing.
    Json::Value wrong(Json::objectValue);
    wrong["x"] = "text";
    wrong["y"] = Json::Value(Json::arrayValue);
    ReadPointFromJson(wrong, p);
    EXPECT_EQ(p, glm::dvec2(0, 0));
    ReadPointFromJson(Json::Value("not an object"), p);
    EXPECT_EQ(p, glm::dvec2(0, 0));
}

}  // namespace
}  // namespace lorimo
