#pragma once
// Sample shapes with every kind of style, shared by the stream tests and the fuzz seed writer.

#include <cmath>

#include "engine/render/geometry/Shape2DBuilder.h"

namespace lorimo::render::test {

inline Shape2DBuilder SampleShape() {
    Shape2DBuilder shape;
    Path2D square;
    square.AddRectangle({0, 0}, {10, 10});
    square.fillRule = kFillRuleNonZero;
    shape.AddPath(std::move(square), FillStyle(Color(1, 0.5f, 0.25f, 0.75f)), LineStyle());

    Path2D curve;
    curve.MoveTo({0, 0});
    curve.QuadTo({5, 10}, {10, 0});
    curve.CubicTo({12, -5}, {15, 5}, {20, 0});
    curve.ArcTo({25, 0}, 90);
    curve.Close();
    LineStyle dashed(FillStyle::MakeRadialGradient(Matrix2D{2, 0, 0, 2, 1, 1}, {{Color(1, 0, 0, 1), 0.25f}},
                                                   GradientSpread::Reflect, GradientUnit::Point, 5, 5, 3, 4, 4),
                     kCapButt, kCapSquare, kJoinMiter, 2.5f, 4.0f);
    dashed.dashes = {4, 2, 1};
    dashed.dashOffset = 1.5f;
    dashed.scale = 2.0f;
    shape.AddPath(std::move(curve), FillStyle::MakeVerticalGradient(Color(0, 0, 0, 1), Color(1, 1, 1, 1)), dashed);

    Path2D circle;
    circle.AddCircle({30, 30}, 5);
    circle.fillRule = kFillRuleNegative;
    shape.AddPath(std::move(circle),
                  FillStyle(BitmapFillDef(7, nullptr, BitmapWrapMode::Clamp, Matrix2D{1, 0.5f, 0, 1, 3, 4})),
                  LineStyle(Color(0, 0, 1, 1), 1.0f));
    Path2D hairline;
    hairline.MoveTo({-5, -5});
    hairline.LineTo({-1, -2});
    shape.AddPath(std::move(hairline), FillStyle(), LineStyle(FillStyle(Color(0, 1, 0, 1)), 0, 0, 0, 0.0f, 3.0f));
    return shape.Build();
}

}  // namespace lorimo::render::test
