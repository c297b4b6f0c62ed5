#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/images/ImageResourceManager.h"
#include "engine/runtime/InputEvent.h"
#include "engine/viewer/scene/views/CameoOverlayView.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"

namespace lorimo::viewer {
namespace {

using testing::FakeImage;
using testing::RecordingContext;

// A synthetic camera: a picture of a chosen size and a status the test sets.
class FakeCamera final : public ViewerVideoCameraController {
public:
    void SetStatusListener(IViewerVideoCameraStatusListener* l) override { listener = l; }
    bool IsMirrored() const override { return mirrored; }
    render::IRenderImage* GetCurrentImage() override { return picture; }
    void Tell(int32_t status) { listener->OnStatusChanged(status); }

    IViewerVideoCameraStatusListener* listener = nullptr;
    bool mirrored = false;
    render::IRenderImage* picture = nullptr;
};

class FakeMaps final : public common::ModelMaps {
public:
    render::IRenderImage* GetImage(const std::string& name, const Path& path) override {
        requests.push_back(name + " " + path.Text());
        return &shadow;
    }
    FakeImage shadow{593, 587};
    std::vector<std::string> requests;
};

class PositionRecorder final : public ICameoPositionObserver {
public:
    void OnCameoPositionChanged(float x, float y) override { told.push_back({x, y}); }
    std::vector<std::pair<float, float>> told;
};

InputEvent Mouse(uint64_t type, int32_t x, int32_t y, uint8_t buttons = kMouseButtonLeft) {
    InputEvent event(type);
    event.mouse.x = x;
    event.mouse.y = y;
    event.mouse.buttons = buttons;
    return event;
}

class CameoOverlayViewTest : public ::testing::Test {
protected:
    CameoOverlayViewTest() {
        cameo.Init(maps, Path(PathLocation::DEFAULT, "/app"));
        cameo.SetContentRect(RectI(0, 0, 1000, 600));
        cameo.SetCameraController(&camera);
        observerSlot = &observer;
        cameo.SetPositionObserver(&observerSlot);
    }
    ~CameoOverlayViewTest() override {
        cameo.ReleaseBlackImage();
        images.ReleaseAll();
    }
    // Runs the camera up to full size on the test's clock.
    void GrowFully() {
        camera.Tell(1);
        Tick(0.0);
        Tick(0.6);
    }
    void Tick(double t) {
        now = t;
        cameo.Update(now);
    }

    render::ImageResourceManager images;
    FakeMaps maps;
    FakeCamera camera;
    PositionRecorder observer;
    ICameoPositionObserver* observerSlot = nullptr;
    CameoOverlayView cameo{images};
    double now = 0;
};

TEST_F(CameoOverlayViewTest, InitFindsTheShadowAndMakesABlackPicture) {
    ASSERT_EQ(maps.requests.size(), 1u);
    EXPECT_EQ(maps.requests[0], "__cameo-shadow /app/images/cameo-shadow.png");
    EXPECT_EQ(camera.listener, &cameo);
    EXPECT_FALSE(cameo.IsVisible()) << "radius 0 until the camera runs";
}

TEST_F(CameoOverlayViewTest, GrowsWithTheCameraAndShrinksWhenItStops) {
    camera.Tell(1);
    Tick(0.0);
    EXPECT_FLOAT_EQ(cameo.GetRadiusFraction(), 0.0f);
    EXPECT_TRUE(cameo.NeedsRedraw()) << "an animation is running";
    Tick(0.25);
    const float half = cameo.GetRadiusFraction();
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 0.0815f);
    Tick(0.5);
    EXPECT_FLOAT_EQ(cameo.GetRadiusFraction(), 0.0815f);
    EXPECT_TRUE(cameo.IsVisible());
    // Content 1000 x 600 at the origin, position (0, 1): r 81.5, inset 86.5.
    EXPECT_FLOAT_EQ(cameo.GetRadius(), 81.5f);
    EXPECT_FLOAT_EQ(cameo.GetCenter().x, 86.5f);
    EXPECT_FLOAT_EQ(cameo.GetCenter().y, 513.5f);

    camera.Tell(1);
    Tick(0.6);
    EXPECT_FLOAT_EQ(cameo.GetRadiusFraction(), 0.0815f) << "a second start animates nothing";

    camera.Tell(3);
    Tick(0.7);
    Tick(1.2);
    EXPECT_FLOAT_EQ(cameo.GetRadiusFraction(), 0.0f);
    EXPECT_FALSE(cameo.IsVisible());
    Tick(1.3);
    EXPECT_FALSE(cameo.NeedsRedraw());

    camera.Tell(2);
    camera.Tell(5);
    Tick(1.4);
    EXPECT_FALSE(cameo.NeedsRedraw()) << "stopped to stopped starts nothing";
    camera.Tell(0);
    camera.Tell(8);
    Tick(1.5);
    EXPECT_FALSE(cameo.NeedsRedraw());
}

TEST_F(CameoOverlayViewTest, ShrinkStartsFromWhereTheGrowthWas) {
    camera.Tell(1);
    Tick(0.0);
    Tick(0.25);
    const float mid = cameo.GetRadiusFraction();
    camera.Tell(4);
    Tick(0.3);
    EXPECT_NEAR(cameo.GetRadiusFraction(), mid, 1e-6) << "no jump";
    Tick(0.8);
    EXPECT_FLOAT_EQ(cameo.GetRadiusFraction(), 0.0f);
}

TEST_F(CameoOverlayViewTest, PressesInsideOnlyAndNothingWhileHidden) {
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 86, 513))) << "hidden: not consumed";
    GrowFully();
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 86, 513, kMouseButtonRight)));
    // On the shadow, outside the disc: below-right of the bubble's square corner.
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 86 + 70, 513 + 70)));
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseMove, 300, 300)));
    EXPECT_EQ(cameo.GetCursor(), std::make_pair(false, 0));
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseMove, 100, 500))) << "hovering is not consumed";
    EXPECT_EQ(cameo.GetCursor(), std::make_pair(true, 3));
    EXPECT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 100, 500)));
    EXPECT_EQ(cameo.GetCursor(), std::make_pair(true, 4));
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseWheel, 100, 500)));
}

TEST_F(CameoOverlayViewTest, DragClampsAndGlidesBack) {
    GrowFully();
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 86, 513)));
    // Far past the bottom-left corner: the centre stops at t * W = 81.5 from both edges.
    EXPECT_TRUE(cameo.HandleInput(Mouse(kInputMouseMove, -500, 2000)));
    EXPECT_FLOAT_EQ(cameo.GetCenter().x, 81.5f);
    EXPECT_FLOAT_EQ(cameo.GetCenter().y, 518.5f);
    const auto [px, py] = cameo.GetPosition();
    EXPECT_LT(px, 0.0f) << "beyond the inset the position leaves 0..1";
    EXPECT_GT(py, 1.0f);

    EXPECT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonUp, -500, 2000)));
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0], std::make_pair(0.0f, 1.0f)) << "the observer hears the clamped place at once";
    EXPECT_FALSE(cameo.IsDragging());
    Tick(1.0);
    Tick(1.1);
    const float midway = cameo.GetPosition().first;
    EXPECT_LT(midway, 0.0f);
    EXPECT_GT(midway, px);
    Tick(1.2);
    EXPECT_EQ(cameo.GetPosition(), std::make_pair(0.0f, 1.0f)) << "back in 0.2 s";
    EXPECT_FLOAT_EQ(cameo.GetCenter().x, 86.5f);
}

TEST_F(CameoOverlayViewTest, ReleaseInsideTheRangeStartsNoGlide) {
    GrowFully();
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonDown, 86, 513)));
    // Centre (499.5, 313.5) over the inset spans 827 x 427 starting at 86.5.
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseMove, 86 + 413, 513 - 200)));
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonUp, 86 + 413, 513 - 200)));
    const auto position = cameo.GetPosition();
    EXPECT_NEAR(position.first, 413.0f / 827, 1e-5);
    EXPECT_NEAR(position.second, 227.0f / 427, 1e-5);
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0], position);
    Tick(5.0);
    EXPECT_EQ(cameo.GetPosition(), position);
    EXPECT_FALSE(cameo.HandleInput(Mouse(kInputMouseButtonUp, 0, 0))) << "not dragging";
}

TEST_F(CameoOverlayViewTest, DrawsShadowAndTheCroppedPicture) {
    GrowFully();
    FakeImage picture(1280, 720);
    camera.picture = &picture;
    RecordingContext context;
    cameo.Draw(context);
    ASSERT_EQ(context.draws.size(), 2u);
    const auto& shadow = context.draws[0];
    EXPECT_EQ(shadow.kind, "image");
    // s = 81.5 / 200; the shadow starts 100 s left of the square (at 5), which the content
    // rectangle cuts at 0.
    const float s = 81.5f / 200;
    EXPECT_FLOAT_EQ(shadow.x, 0);
    EXPECT_NEAR(shadow.source.minX, (100 * s - 5) / (593 * s), 1e-5);
    EXPECT_NEAR(shadow.y, 432 - 64 * s, 1e-3);
    EXPECT_NEAR(shadow.y + shadow.h, 600, 1e-3) << "cut at the content's bottom";
    const auto& bubble = context.draws[1];
    EXPECT_EQ(bubble.kind, "rounded");
    EXPECT_EQ(bubble.image, &picture);
    EXPECT_NEAR(bubble.source.minX, 0.21875, 1e-6) << "the middle 720 x 720";
    EXPECT_NEAR(bubble.source.GetWidth(), 0.5625, 1e-6);
    EXPECT_FLOAT_EQ(bubble.radius, 81.5f);
    EXPECT_FLOAT_EQ(bubble.w, 163.0f);

    camera.mirrored = true;
    context.draws.clear();
    cameo.Draw(context);
    EXPECT_NEAR(context.draws[1].source.minX, 0.78125, 1e-6);
    EXPECT_NEAR(context.draws[1].source.maxX, 0.21875, 1e-6);

    camera.Tell(3);
    context.draws.clear();
    cameo.Draw(context);
    ASSERT_EQ(context.draws.size(), 2u);
    EXPECT_NE(context.draws[1].image, &picture) << "the black disc while shrinking";
    EXPECT_EQ(context.draws[1].source, Box2f(0, 0, 1, 1));
}

TEST_F(CameoOverlayViewTest, ContentNarrowerThanTheBubbleKeepsAFinitePosition) {
    GrowFully();
    // 100 wide: the inset (8.65) leaves a span, but the bubble's clamp range is inverted.
    cameo.SetContentRect(RectI(0, 0, 100, 10));
    const glm::vec2 c = cameo.GetCenter();
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonDown, int32_t(c.x), int32_t(c.y))));
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseMove, 500, 500)));
    ASSERT_TRUE(cameo.HandleInput(Mouse(kInputMouseButtonUp, 500, 500)));
    const auto [x, y] = cameo.GetPosition();
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    // Content with no width at all: the drag leaves the position as it was.
    cameo.SetContentRect(RectI(0, 0, 0, 0));
    EXPECT_FALSE(cameo.IsVisible() && cameo.HandleInput(Mouse(kInputMouseButtonDown, 0, 0)));
}

TEST_F(CameoOverlayViewTest, DefaultPositionAboveALogo) {
    cameo.SetDefaultPosition(true);
    EXPECT_EQ(cameo.GetPosition(), std::make_pair(0.0f, 0.8f));
    cameo.SetDefaultPosition(false);
    EXPECT_EQ(cameo.GetPosition(), std::make_pair(0.0f, 1.0f));
}

}  // namespace
}  // namespace lorimo::viewer
