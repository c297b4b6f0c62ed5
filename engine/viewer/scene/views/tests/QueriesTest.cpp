#include <gtest/gtest.h>

#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/views/SceneQueries.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using testing::FakeImage;
using testing::RecordingContext;

class Sized final : public ZObject {
public:
    Sized(double w, double h, double scale = 1) : ZObject(nullptr, "s", SimilarityTransform({0, 0}, scale, 0), Color(), kZLine, 0), w_(float(w)), h_(float(h)) {}
    Box2f GetLocalBounds() const override { return Box2f(0, 0, w_, h_); }

private:
    float w_, h_;
};

TEST(SceneQueriesTest, ZoomTargetsByFittedWidth) {
    const Camera camera{0, 0, 0, 100, 100};
    Sized a(50, 10), b(120, 10), c(200, 10), d(120, 10);
    const std::vector<ZObject*> objects{&a, &b, &c, &d};
    EXPECT_EQ(FindLargerZoomTarget(camera, objects), &b) << "the first of the narrowest larger ones";
    EXPECT_EQ(FindSmallerZoomTarget(camera, objects), &a);
    EXPECT_EQ(FindObjectAtViewSize(camera, objects), nullptr);
    Sized exact(10, 100);
    EXPECT_EQ(FindObjectAtViewSize(camera, {&a, &exact}), &exact) << "a tall object is as wide as its height";
    EXPECT_EQ(FindLargerZoomTarget(camera, {}), nullptr);
    EXPECT_EQ(FindSmallerZoomTarget(camera, {&c}), nullptr);

    Sized scaled(100, 100, 2);
    EXPECT_NEAR(FittedWidth(Camera{0, 0, 0, 160, 90}, scaled), 355.5556, 1e-4);
}

TEST(SceneQueriesTest, AncestorsStepsAndLocks) {
    Sized root(1, 1), middle(1, 1), leaf(1, 1), other(1, 1);
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    EXPECT_EQ(CountParentSteps(&root, &leaf), 2);
    EXPECT_EQ(CountParentSteps(&leaf, &leaf), 0);
    EXPECT_EQ(CountParentSteps(&other, &leaf), 3) << "the step that reached null counts";
    EXPECT_TRUE(IsAncestorOf(&root, &leaf));
    EXPECT_FALSE(IsAncestorOf(&leaf, &root));
    EXPECT_FALSE(IsAncestorOf(&leaf, &leaf));
    EXPECT_FALSE(IsAncestorOf(nullptr, &leaf));
    other.SetParent(&other);
    EXPECT_TRUE(IsAncestorOf(&other, &other)) << "only an object that is its own parent";
    EXPECT_FALSE(IsAncestorOf(&root, &other)) << "a parent cycle ends";

    EXPECT_FALSE(IsObjectLocked(nullptr));
    EXPECT_FALSE(IsObjectLocked(&root)) << "no lockable component";
    tl::StyleIndex styles;
    tl::ZBracketFrame document;
    ZBracketFrame frame(nullptr, document, document.style(styles));
    EXPECT_FALSE(IsObjectLocked(&frame));
    frame.locked = true;
    EXPECT_TRUE(IsObjectLocked(&frame));
}

struct LayerCase {
    const char* name;
    int fit;
    float ax, ay;
    bool flipped;
    float radius;
};

SceneLayerParams MakeLayer(const LayerCase& c) {
    SceneLayerParams layer;
    layer.SetPosition({0.25f, 0.0f});
    layer.SetSize({0.5f, 1.0f});
    layer.SetFitMode(c.fit);
    layer.SetAnchor({c.ax, c.ay});
    layer.SetFlipped(c.flipped);
    layer.SetCornerRadius(c.radius);
    layer.SetOpacity(0.5f);
    layer.SetColor(Color(0.1f, 0.2f, 0.3f, 0.8f));
    layer.SetVisible(true);
    layer.SetOption(2);
    return layer;
}

TEST(LayerDrawingTest, CoverAndContain) {
    // A 1920 x 1080 image in a 400 x 400 target: viewport 800 x 400, layer at x 0.25 of width 0.5.
    FakeImage image(1920, 1080);
    const RectI viewport(0, 0, 800, 400);
    {
        RecordingContext context;
        DrawLayerImage(context, image, MakeLayer({"cover", 1, 0.5f, 0.5f, false, 0}), viewport);
        ASSERT_EQ(context.draws.size(), 1u);
        const auto& d = context.draws[0];
        EXPECT_EQ(d.kind, "rounded");
        EXPECT_FLOAT_EQ(d.x, 200);
        EXPECT_FLOAT_EQ(d.w, 400);
        EXPECT_FLOAT_EQ(d.h, 400);
        EXPECT_NEAR(d.source.minX, 0.21875, 1e-6);
        EXPECT_NEAR(d.source.GetWidth(), 0.5625, 1e-6);
        EXPECT_NEAR(d.source.minY, 0, 1e-6);
        EXPECT_NEAR(d.source.GetHeight(), 1, 1e-6);
        EXPECT_EQ(d.cxform, Cxform::FromAlpha(0.5f));
        EXPECT_EQ(d.option, 2);
    }
    {
        RecordingContext context;
        DrawLayerImage(context, image, MakeLayer({"contain", 0, 0.5f, 0.5f, false, 0}), viewport);
        ASSERT_EQ(context.draws.size(), 3u);
        EXPECT_EQ(context.draws[0].kind, "fill");
        EXPECT_FLOAT_EQ(context.draws[0].y, 0);
        EXPECT_FLOAT_EQ(context.draws[0].w, 400);
        EXPECT_FLOAT_EQ(context.draws[0].h, 87.5f);
        EXPECT_FLOAT_EQ(context.draws[0].color.a, 0.4f) << "the bar's alpha times the opacity";
        EXPECT_FLOAT_EQ(context.draws[1].y, 312.5f);
        const auto& d = context.draws[2];
        EXPECT_FLOAT_EQ(d.x, 200);
        EXPECT_FLOAT_EQ(d.y, 87.5f);
        EXPECT_FLOAT_EQ(d.w, 400);
        EXPECT_FLOAT_EQ(d.h, 225);
        EXPECT_EQ(d.source, Box2f(0, 0, 1, 1));
    }
}

TEST(LayerDrawingTest, AnchorsFlipsBarsAndRadius) {
    // A tall image in a square target leaves bars left and right.
    FakeImage tall(100, 200);
    const RectI viewport(10, 20, 800, 400);
    struct Expect {
        LayerCase layer;
        size_t draws;
        float x, w;  // the image's box
    };
    // Target: x 210, 400 x 400. Contain at anchor x 0.5 draws 200 wide centred: 310.
    for (const Expect& e : {Expect{{"centre", 0, 0.5f, 0.5f, false, 0}, 3, 310, 200},
                            Expect{{"flipped centre", 0, 0.5f, 0.5f, true, 0}, 3, 510, -200},
                            // Anchor 0: the anchor box is twice the target, centred on its left edge
                            // (210); the image stays 200 x 400 and the bars stay where they were.
                            Expect{{"left anchor", 0, 0.0f, 0.5f, false, 0}, 3, 110, 200},
                            // Flipped, anchor 0.2 acts as 0.8: anchor point 530, drawn from its right edge.
                            Expect{{"flipped 0.2", 0, 0.2f, 0.5f, true, 0}, 3, 630, -200},
                            Expect{{"rounded", 0, 0.5f, 0.5f, false, 0.01f}, 1, 310, 200}}) {
        RecordingContext context;
        DrawLayerImage(context, tall, MakeLayer(e.layer), viewport);
        ASSERT_EQ(context.draws.size(), e.draws) << e.layer.name;
        const auto& d = context.draws.back();
        EXPECT_FLOAT_EQ(d.x, e.x) << e.layer.name;
        EXPECT_FLOAT_EQ(d.w, e.w) << e.layer.name;
        if (e.draws == 3) {
            EXPECT_FLOAT_EQ(context.draws[0].x, 210) << e.layer.name;
            EXPECT_FLOAT_EQ(context.draws[0].w, 100) << e.layer.name;
            EXPECT_FLOAT_EQ(context.draws[1].x, 510) << e.layer.name;
        }
    }
    RecordingContext context;
    DrawLayerImage(context, tall, MakeLayer({"flipped cover", 1, 0.5f, 0.5f, true, 0}), viewport);
    ASSERT_EQ(context.draws.size(), 1u);
    EXPECT_FLOAT_EQ(context.draws[0].source.minX, 1.0f) << "the texture runs backwards";
    EXPECT_FLOAT_EQ(context.draws[0].source.maxX, 0.0f);
    EXPECT_FLOAT_EQ(context.draws[0].source.minY, 0.25f);
}

TEST(LayerDrawingTest, NothingForHiddenTransparentOrEmpty) {
    FakeImage image(10, 10), empty(0, 10);
    const RectI viewport(0, 0, 100, 100);
    RecordingContext context;
    SceneLayerParams layer = MakeLayer({"contain", 0, 0.5f, 0.5f, false, 0});
    layer.SetOpacity(0.0f);
    DrawLayerImage(context, image, layer, viewport);
    layer.SetOpacity(1.0f);
    layer.SetVisible(false);
    DrawLayerImage(context, image, layer, viewport);
    layer.SetVisible(true);
    DrawLayerImage(context, empty, layer, viewport);
    layer.SetSize({0.0f, 1.0f});
    DrawLayerImage(context, image, layer, viewport);
    EXPECT_TRUE(context.draws.empty());
}

}  // namespace
}  // namespace lorimo::viewer
