#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/views/EntityViews.h"
#include "engine/viewer/scene/views/ShapeStyles.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using testing::RecordingObserver;
using testing::RenderFixture;
using lorimo::test::LogCapture;

class ShapeViewsTest : public ::testing::Test {
protected:
    RenderFixture render;
    tl::StyleIndex styles;
};

TEST(ViewBaseTest, DefaultLoadTellsStartThenLoadedAndHitsTheBorder) {
    struct Box final : View {
        using View::View;
        Box2f GetBounds() const override { return Box2f(-1, -2, 3, 4); }
    };
    RecordingObserver observer;
    Box view(&observer);
    EXPECT_FALSE(view.IsLoaded());
    ViewLoadContext context;
    view.Load(context);
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_TRUE(observer.events[0].started);
    EXPECT_FALSE(observer.events[0].loadedFlag);
    EXPECT_FALSE(observer.events[1].started);
    EXPECT_TRUE(observer.events[1].loadedFlag) << "loaded before the observer hears of it";
    EXPECT_TRUE(view.IsLoaded() && view.IsReadyToShow());
    EXPECT_TRUE(view.HitTest(3, 4));
    EXPECT_TRUE(view.HitTest(-1, 0));
    EXPECT_FALSE(view.HitTest(3.01f, 0));

    Box silent(nullptr);
    silent.Load(context);
    EXPECT_TRUE(silent.IsLoaded());
}

TEST_F(ShapeViewsTest, BracketGeometryAndHits) {
    tl::ZBracketFrame frameDocument;
    ZBracketFrame frame(nullptr, frameDocument, frameDocument.style(styles));
    frame.width = 200;
    frame.height = 70;
    frame.thickness = 10;
    BracketView view(render.scene, render.models, frame, nullptr);
    EXPECT_DOUBLE_EQ(view.GetLineWidth(), 3.5);
    EXPECT_DOUBLE_EQ(view.GetArmLength(), 10);
    EXPECT_EQ(frame.GetView(), &view);
    EXPECT_EQ(frame.GetBounds(), Box2f(-100, -35, 100, 35)) << "the shape's bounds";
    struct Case {
        float x, y;
        bool hit;
    };
    for (const Case& c : {Case{-98, 0, true}, Case{0, 0, false}, Case{-95, 35, true}, Case{-70, 35, false},
                          Case{98, 0, true}, Case{-101, 0, false}, Case{-96, 0, false}, Case{-91, -34, true}})
        EXPECT_EQ(view.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F(ShapeViewsTest, EllipseRingHits) {
    struct Case {
        double thickness;
        float distance;
        bool hit;
    };
    for (const Case& c : {Case{50, 7, true}, Case{50, 3, false}, Case{50, 10, true}, Case{50, 10.5f, false},
                          Case{100, 0, true}, Case{150, 5, true}, Case{0, 5, false}, Case{0, 10, false}}) {
        tl::ZCircle circleDocument;
        ZCircle circle(nullptr, circleDocument, circleDocument.style(styles));
        circle.radius = 10;
        circle.thickness = c.thickness;
        EllipseView view(render.scene, render.models, circle, nullptr);
        // Along a diagonal, so both radii matter.
        const float d = c.distance / std::sqrt(2.0f);
        EXPECT_EQ(view.HitTest(d, -d), c.hit) << "thickness " << c.thickness << " distance " << c.distance;
    }
}

TEST_F(ShapeViewsTest, EllipseFromShapeUsesHalfWidthAndHeight) {
    tl::ZShape shapeDocument;
    ZShape shape(nullptr, shapeDocument, shapeDocument.style(styles));
    shape.width = 40;
    shape.height = 20;
    shape.thickness = 100;
    EllipseView view(render.scene, render.models, shape, nullptr);
    EXPECT_TRUE(view.HitTest(19.9f, 0));
    EXPECT_FALSE(view.HitTest(0, 10.1f));
    EXPECT_TRUE(view.HitTest(0, 9.9f));
    const Box2f bounds = view.GetBounds();
    EXPECT_NEAR(bounds.minX, -20, 0.01);
    EXPECT_NEAR(bounds.maxY, 10, 0.01);
}

TEST_F(ShapeViewsTest, CustomPathIsStretchedToTheObjectBox) {
    tl::ZShape document;
    document.setShapeType(tl::ShapeType("custom"));
    auto svg = std::make_unique<tl::SvgPath>();
    svg->setD("M0 0 L10 0 L10 5 Z");
    document.setCustomShape(tl::UniquePtr<tl::ShapeData>(std::move(svg)));
    ZShape shape(nullptr, document, document.style(styles));
    shape.width = 100;
    shape.height = 100;
    const render::Shape2DBuilder built = BuildCustomShape(shape);
    ASSERT_EQ(built.paths.size(), 1u);
    const std::vector<glm::dvec2>& points = built.paths[0].path.points;
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points[0], glm::dvec2(-50, -50));
    EXPECT_EQ(points[1], glm::dvec2(50, -50));
    EXPECT_EQ(points[2], glm::dvec2(50, 50)) << "scaled by 10 across and 20 down";
    CustomShapeView view(render.scene, render.models, shape, nullptr);
    EXPECT_EQ(view.GetBounds(), Box2f(-50, -50, 50, 50));
}

TEST_F(ShapeViewsTest, CustomPathWithoutAreaOrUnreadableIsEmpty) {
    for (const char* text : {"M0 0 L10 0", "not a path", ""}) {
        tl::ZShape document;
        auto svg = std::make_unique<tl::SvgPath>();
        svg->setD(text);
        document.setCustomShape(tl::UniquePtr<tl::ShapeData>(std::move(svg)));
        ZShape shape(nullptr, document, document.style(styles));
        shape.width = 100;
        shape.height = 100;
        EXPECT_TRUE(BuildCustomShape(shape).paths.empty()) << text;
        CustomShapeView view(render.scene, render.models, shape, nullptr);
        EXPECT_EQ(view.GetBounds(), Box2f(0, 0, 1, 1)) << "an empty shape answers the unit box";
    }
}

TEST_F(ShapeViewsTest, ArrowWithNaNGeometryWarnsAndDrawsNothing) {
    tl::ZArrow arrowDocument;
    ZArrow arrow(nullptr, arrowDocument, arrowDocument.style(styles));
    arrow.arcHeight = std::numeric_limits<double>::quiet_NaN();
    arrow.startEndDistance = 100;
    arrow.thickness = 4;
    LogCapture log;
    ArrowView view(render.scene, render.models, arrow, render.hitTest, nullptr);
    EXPECT_EQ(log.Count("WARN CreateArrowShape: NaN values in ZArrow " + arrow.GetId()), 1u);
    EXPECT_EQ(view.GetBounds(), Box2f(0, 0, 1, 1));
    EXPECT_FALSE(view.HitTest(0, 0));
}

TEST_F(ShapeViewsTest, StraightArrowHitsItsShaftAndHead) {
    tl::ZArrow arrowDocument;
    ZArrow arrow(nullptr, arrowDocument, arrowDocument.style(styles));
    arrow.startEndDistance = 100;
    arrow.arcHeight = 0;
    arrow.thickness = 4;
    ArrowView view(render.scene, render.models, arrow, render.hitTest, nullptr);
    const Box2f bounds = view.GetBounds();
    EXPECT_NEAR(bounds.maxX, 50, 1e-3) << "the tip sits on the end point";
    EXPECT_NEAR(bounds.minX, -50, 1e-3);
    EXPECT_NEAR(bounds.maxY, 8, 1e-3) << "the head is four half-thicknesses wide";
    EXPECT_TRUE(view.HitTest(0, 0));
    EXPECT_TRUE(view.HitTest(-49, 1.5f));
    EXPECT_FALSE(view.HitTest(0, 3));
    EXPECT_TRUE(view.HitTest(40, 3)) << "inside the head";
    EXPECT_FALSE(view.HitTest(51, 0));
}

TEST(ShapeStylesTest, FillsAndBorders) {
    HasFillComponent fill;
    fill.fillKind = HasFillComponent::kSolid;
    fill.color = Color24{255, 0, 51};
    // Alpha times opacity, clamped.
    for (auto [alpha, opacity, expected] : {std::tuple{1.5, 1.0f, 1.0f}, std::tuple{-0.2, 1.0f, 0.0f},
                                            std::tuple{0.5, 0.5f, 0.25f}}) {
        fill.alpha = alpha;
        const render::FillStyle style = CreateFillStyle(fill, RectI(0, 0, 0, 0), opacity);
        ASSERT_NE(style.GetSolidColor(), nullptr);
        EXPECT_FLOAT_EQ(style.GetSolidColor()->a, expected) << alpha;
        EXPECT_FLOAT_EQ(style.GetSolidColor()->g, 0.0f);
        EXPECT_FLOAT_EQ(style.GetSolidColor()->b, 0.2f);
    }
    fill.fillKind = HasFillComponent::kRadial;
    const render::FillStyle radial = CreateFillStyle(fill, RectI(10, 20, 60, 80), 1.0f);
    ASSERT_NE(radial.GetGradient(), nullptr);
    EXPECT_FLOAT_EQ(radial.GetGradient()->x1, 40);
    EXPECT_FLOAT_EQ(radial.GetGradient()->y1, 60);
    EXPECT_FLOAT_EQ(radial.GetGradient()->r, 50);
    fill.fillKind = 7;
    LogCapture log;
    EXPECT_EQ(*CreateFillStyle(fill, RectI(0, 0, 0, 0), 1.0f).GetSolidColor(), Color(0, 0, 0, 1));
    EXPECT_EQ(log.Count("WARN CreateFillStyle: unsupported fill style"), 1u);

    HasBorderComponent border;
    border.borderThickness = 0;
    border.borderAlpha = 1;
    EXPECT_EQ(CreateLineStyle(border).width, 0.0f);
    EXPECT_TRUE(CreateLineStyle(border).fill.HasFill());
    border.borderThickness = -1;
    EXPECT_FALSE(CreateLineStyle(border).fill.HasFill());
    EXPECT_EQ(CreateLineStyle(border).width, -1.0f);
}

// An object whose drawing is mirrored, as flipped images are.
class FlippedObject final : public ZObject {
public:
    FlippedObject(bool flipped) : ZObject(nullptr, "f", kZImage), flipped_(flipped) {}
    Box2f GetLocalBounds() const override { return Box2f(-1, -1, 1, 1); }
    bool IsFlipped() const override { return flipped_; }
    HasShadowComponent* GetShadowComponent() override { return shadow_.get(); }
    std::unique_ptr<HasShadowComponent> shadow_;

private:
    bool flipped_;
};

class GroupView final : public EntityView {
public:
    GroupView(render::Scene& scene, ZObject& object) : EntityView(object, nullptr) {
        SetRenderEntity(scene.CreateEntityGroup());
    }
    Box2f GetBounds() const override { return Box2f(0, 0, 30, 40); }
};

TEST_F(ShapeViewsTest, EntityFollowsTheObject) {
    for (bool flipped : {false, true}) {
        FlippedObject object(flipped);
        object.SetTransform(SimilarityTransform({5, 6}, 2, 0));
        object.SetColorFilter(Color(1, 0, 0, 0.5f));
        GroupView view(render.scene, object);
        render::Entity* entity = view.GetRenderEntity();
        const render::Affine2D m = entity->GetTransform();
        EXPECT_DOUBLE_EQ(m.a, flipped ? -2 : 2);
        EXPECT_DOUBLE_EQ(m.d, 2);
        EXPECT_DOUBLE_EQ(m.tx, 5);
        EXPECT_EQ(entity->GetColorTransform(), Cxform::Tint(1, 0, 0, 0.5f));

        object.ClearTransformChanged();
        object.ClearColorFilterChanged();
        entity->SetVisible(false);
        object.SetOpacity(0.25f);
        view.Update();
        EXPECT_TRUE(entity->IsVisible()) << "visibility is pushed every frame";
        EXPECT_FLOAT_EQ(entity->GetOpacity(), 0.25f);
        object.SetTransform(SimilarityTransform({1, 1}, 1, 0));
        view.Update();
        EXPECT_DOUBLE_EQ(entity->GetTransform().tx, 1);
        EXPECT_FALSE(object.IsTransformChanged());
        render.scene.DestroyEntity(entity);
    }
}

TEST_F(ShapeViewsTest, AViewLeavesItsObjectWhenItGoes) {
    tl::ZCircle circleDocument;
    ZCircle circle(nullptr, circleDocument, circleDocument.style(styles));
    circle.radius = 10;
    {
        EllipseView view(render.scene, render.models, circle, nullptr);
        EXPECT_EQ(circle.GetView(), &view);
    }
    EXPECT_EQ(circle.GetView(), nullptr) << "the object answers its own bounds again, not a dead view's";
    EXPECT_EQ(circle.GetBounds(), circle.GetLocalBounds());
}

TEST_F(ShapeViewsTest, ShadowScalesWithTheBoundsDiagonal) {
    FlippedObject object(false);
    object.shadow_ = std::make_unique<HasShadowComponent>(tl::ZShape().style(styles));
    object.shadow_->enabled = true;
    object.shadow_->offsetX = 1;
    object.shadow_->radius = 2;
    object.shadow_->alpha = 0.5f;
    GroupView view(render.scene, object);
    render::Entity* entity = view.GetRenderEntity();
    // Bounds 30 x 40: diagonal 50, scale 50 / sqrt(2).
    const float s = 50.0f / 1.4142135f;
    ASSERT_NE(entity->GetShadow(), nullptr);
    EXPECT_FLOAT_EQ(entity->GetShadow()->offset.x, s);
    EXPECT_FLOAT_EQ(entity->GetShadow()->blurRadius, 2 * s);
    EXPECT_FLOAT_EQ(entity->GetShadow()->alpha, 0.5f);
    object.shadow_->enabled = false;
    view.UpdateShadow(entity, 10);
    EXPECT_EQ(entity->GetShadow(), nullptr);
    render.scene.DestroyEntity(entity);
}

}  // namespace
}  // namespace lorimo::viewer
