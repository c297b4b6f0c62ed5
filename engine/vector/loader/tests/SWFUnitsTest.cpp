#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/vector/loader/SWFContent.h"
#include "engine/vector/loader/SWFUnits.h"

namespace lorimo::xvg {
namespace {

TEST(SWFUnitsTest, SnapTruncatesTowardZeroAndRoundGoesAwayFromZero) {
    struct Case {
        float in, snapped, rounded;
    };
    for (const Case& c : {Case{0.07f, 0.05f, 0.05f}, Case{-0.07f, -0.05f, -0.05f}, Case{0.125f, 0.1f, 0.15f},
                          Case{-0.125f, -0.1f, -0.15f}, Case{3.0f, 3.0f, 3.0f}}) {
        EXPECT_FLOAT_EQ(SnapToTwips(c.in), c.snapped) << c.in;
        EXPECT_FLOAT_EQ(RoundToTwips(c.in), c.rounded) << c.in;
    }
    EXPECT_FLOAT_EQ(TwipsToPixels(30.0f), 1.5f);
}

TEST(SWFUnitsTest, MatrixRecordBecomesTransformInTheChosenUnit) {
    swf::MATRIX m;
    m.scaleX = Fixed::FromRaw(65536);
    m.scaleY = Fixed::FromRaw(65536);
    m.translateX = 200;
    m.translateY = -40;
    EXPECT_EQ(SWFMatrixToTransform(m, 20.0f), (Transform2Df{1, 0, 0, 1, 10, -2}));
    EXPECT_EQ(SWFMatrixToTransform(m, 1.0f), (Transform2Df{1, 0, 0, 1, 200, -40}));

    m.scaleX = Fixed::FromRaw(32768);
    m.rotateSkew0 = Fixed::FromRaw(-65536);
    m.rotateSkew1 = Fixed::FromRaw(131072);
    m.scaleY = Fixed::FromRaw(-16384);
    EXPECT_EQ(SWFMatrixToTransform(m, 20.0f), (Transform2Df{0.5f, -1.0f, 2.0f, -0.25f, 10, -2}));
    EXPECT_EQ(TransformToTwips(Transform2Df{2, 0, 0, 2, 1.5f, -2}), (Transform2Df{2, 0, 0, 2, 30, -40}));
}

render::Shape2DBuilder StyledSquare(float lineWidth) {
    render::Path2D path;
    path.AddRectangle({0, 0}, {10, 10});
    render::BitmapFillDef bitmap(7, nullptr, render::BitmapWrapMode::Clamp, render::Matrix2D{});
    render::LineStyle line(render::FillStyle(bitmap), 0, 0, 0, lineWidth, 3.0f);
    render::Shape2DBuilder b;
    b.AddPath(std::move(path), render::FillStyle(bitmap), line);
    return b;
}

TEST(SWFUnitsTest, ApplyTransformMovesPointsFillsAndStrokeWidths) {
    struct Case {
        Transform2Dd t;
        float width;
        float expectedWidth;
    };
    const Case cases[] = {
        {{2, 0, 0, 2, 0, 0}, 3.0f, 6.0f},
        {{2, 0, 0, 1, 0, 0}, 2.0f, std::sqrt(10.0f)},
        {{1, 0, 0, 1, 10, 0}, 4.0f, 4.0f},
        {{2, 0, 0, 2, 0, 0}, -1.0f, -1.0f},  // no stroke
        {{2, 0, 0, 2, 0, 0}, 0.0f, 0.0f},    // hairline
    };
    for (const Case& c : cases) {
        render::Shape2DBuilder b = StyledSquare(c.width);
        ApplyTransform(b, c.t);
        ASSERT_EQ(b.paths.size(), 1u);
        const glm::dvec2 corner = b.paths[0].path.points[2];
        EXPECT_DOUBLE_EQ(corner.x, 10 * c.t.a + c.t.tx);
        EXPECT_DOUBLE_EQ(corner.y, 10 * c.t.d + c.t.ty);
        EXPECT_NEAR(b.lineStyles[0].width, c.expectedWidth, 1e-5f) << c.width;

        // The fill matrix maps the moved shape back into the same bitmap pixels.
        const render::Matrix2D fill = b.fillStyles[0].GetBitmapFill()->matrix;
        const glm::vec2 back = fill.Apply({float(corner.x), float(corner.y)});
        EXPECT_FLOAT_EQ(back.x, 10.0f);
        EXPECT_FLOAT_EQ(back.y, 10.0f);
        const render::Matrix2D lineFill = b.lineStyles[0].fill.GetBitmapFill()->matrix;
        if (c.width > 0.0f)
            EXPECT_EQ(lineFill, fill);
        else
            EXPECT_EQ(lineFill, render::Matrix2D{});  // a hairline or absent stroke keeps its fill
    }

    render::Shape2DBuilder moved = StyledSquare(1.0f);
    ApplyTransform(moved, {1, 0, 0, 1, 10, 0});
    EXPECT_EQ(moved.fillStyles[0].GetBitmapFill()->matrix, (render::Matrix2D{1, 0, 0, 1, -10, 0}));
}

TEST(SWFUnitsTest, ApplyTransformLeavesSolidFillsAndMovesGradients) {
    render::Shape2DBuilder b;
    render::Path2D path;
    path.AddRectangle({0, 0}, {1, 1});
    const render::FillStyle solid(Color(1, 0, 0, 1));
    b.AddPath(std::move(path), solid, render::LineStyle());
    render::Path2D second;
    second.AddRectangle({0, 0}, {1, 1});
    b.AddPath(std::move(second),
              render::FillStyle::MakeLinearGradient({{Color(0, 0, 0, 1), 0}, {Color(1, 1, 1, 1), 1}},
                                                    render::GradientSpread::Pad, render::GradientUnit::Point, 0, 0,
                                                    100, 0),
              render::LineStyle());
    ApplyTransform(b, {0.5, 0, 0, 0.5, 0, 0});
    EXPECT_EQ(b.fillStyles[0], solid);
    EXPECT_EQ(b.fillStyles[1].GetGradient()->matrix, (render::Matrix2D{2, 0, 0, 2, 0, 0}));
}

SWFInstance Placed(SWFInstanceKind kind, int32_t id, float tx, float ty, uint16_t depth = 1) {
    SWFInstance i;
    i.kind = kind;
    i.characterId = id;
    i.matrix.tx = tx;
    i.matrix.ty = ty;
    i.depth = depth;
    return i;
}

TEST(SWFUnitsTest, BoundsOfTheMainTimelineAreInPixels) {
    SWFContent content;
    content.images[3] = SWFImageDef{Path(PathLocation::NONE), 100, 50};
    content.displayList = {Placed(SWFInstanceKind::Image, 3, 10, 20)};
    Box2f b = CalculateSWFBounds(content);
    EXPECT_EQ(b, Box2f(10, 20, 110, 70));

    content.sprites[9] = {Placed(SWFInstanceKind::Image, 3, 10, 20)};
    content.displayList = {Placed(SWFInstanceKind::Sprite, 9, 5, 0)};
    EXPECT_EQ(CalculateSWFBounds(content), Box2f(15, 20, 115, 70));

    // Shapes and texts give their twip bounds; a scaled placement scales them.
    content.shapes[4] = SWFShapeDef{{}, 4, Box2f(0, 0, 2000, 1000)};
    content.texts[5] = SWFTextDef{{}, {}, Box2f(-200, -200, 0, 0), 5};
    SWFInstance scaled = Placed(SWFInstanceKind::Shape, 4, 1, 1);
    scaled.matrix.a = 2;
    content.displayList = {scaled, Placed(SWFInstanceKind::Text, 5, 0, 0, 2),
                           Placed(SWFInstanceKind::None, 77, 500, 500, 3),
                           Placed(SWFInstanceKind::Shape, 404, 900, 900, 4)};  // missing definition
    EXPECT_EQ(CalculateSWFBounds(content), Box2f(-10, -10, 201, 51));
}

TEST(SWFUnitsTest, BoundsOfNothingDrawableStayEmptyAndCyclesTerminate) {
    SWFContent content;
    Box2f empty = CalculateSWFBounds(content);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FLOAT_EQ(empty.minX, std::numeric_limits<float>::max() / 20.0f);

    // A sprite that places itself and one that places its parent: each path is walked once.
    content.images[3] = SWFImageDef{Path(PathLocation::NONE), 10, 10};
    content.sprites[1] = {Placed(SWFInstanceKind::Image, 3, 0, 0), Placed(SWFInstanceKind::Sprite, 1, 5, 0),
                          Placed(SWFInstanceKind::Sprite, 2, 0, 5)};
    content.sprites[2] = {Placed(SWFInstanceKind::Sprite, 1, 100, 0)};
    content.displayList = {Placed(SWFInstanceKind::Sprite, 1, 0, 0)};
    EXPECT_EQ(CalculateSWFBounds(content), Box2f(0, 0, 10, 10));
}

}  // namespace
}  // namespace lorimo::xvg
