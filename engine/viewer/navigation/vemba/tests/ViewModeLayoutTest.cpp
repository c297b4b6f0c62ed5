#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/viewer/navigation/vemba/ViewModeLayout.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"

namespace lorimo::viewer {
namespace {

struct ViewModeLayoutTest : ::testing::Test {
    Scene scene;
    vemba::testing::RecordingActions navigation;
    ViewModeLayout layout{scene, navigation};

    void SetUp() override {
        scene.SetCamera(Camera::FromPositionAndSize({0, 0}, {1600, 900}, 0));
        layout.Init();
    }
    size_t Pauses() const {
        return static_cast<size_t>(std::count(navigation.calls.begin(), navigation.calls.end(), "PauseAllEmbeddedVideos"));
    }
};

TEST_F(ViewModeLayoutTest, InitShowsTheContentAlone) {
    const LayerValues& v = layout.GetValues();
    EXPECT_EQ(v.contentOpacity, 1.0f);
    EXPECT_EQ(v.backgroundOpacity, 1.0f);
    EXPECT_EQ(v.webcamOpacity, 0.0f);
    EXPECT_EQ(v.screenShareOpacity, 0.0f);
    EXPECT_EQ(v.screenSharePosition, glm::vec2(0, 0));
    EXPECT_EQ(v.screenShareSize, glm::vec2(0, 0));
    EXPECT_EQ(scene.GetContentOpacity(), 1.0f);
    EXPECT_EQ(scene.GetPresenterLayer().GetOpacity(), 0.0f);
    EXPECT_EQ(scene.GetContentLayer().GetOpacity(), 0.0f);
    EXPECT_FALSE(layout.GetScreenShareOpacity().has_value());
    EXPECT_FALSE(layout.IsAnimating());
    EXPECT_EQ(navigation.calls.size(), 0u);
}

TEST_F(ViewModeLayoutTest, LayersByModeWebcamAndSingleObject) {
    struct Case {
        ViewMode mode;
        bool webcam, single;
        float content, background, webcamOpacity, screenShare;
    } const cases[] = {
        {ViewMode::ContentOnly, true, false, 1, 1, 0, 0},
        {ViewMode::PresenterAndContent, true, false, 1, 1, 1, 0},
        {ViewMode::PresenterAndContent, true, true, 1, 0, 0, 0},
        {ViewMode::PresenterOnly, false, false, 0, 1, 1, 0},
        {ViewMode::Immersive, false, false, 1, 1, 0, 0},
        {ViewMode::PresenterAndScreenShare, true, true, 0, 0, 1, 1},
        {ViewMode::ScreenShareOnly, true, false, 0, 1, 0, 1},
        {ViewMode::ScreenShareImmersive, false, false, 0, 1, 0, 1},
        {static_cast<ViewMode>(9), false, false, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        layout.EnableWebcam(c.webcam);
        layout.SetSingleObjectShown(c.single, false, 0, 0);
        layout.SetViewMode(c.mode, false);
        const LayerValues& v = layout.GetValues();
        EXPECT_EQ(v.contentOpacity, c.content);
        EXPECT_EQ(v.backgroundOpacity, c.background);
        EXPECT_EQ(v.webcamOpacity, c.webcamOpacity);
        EXPECT_EQ(v.screenShareOpacity, c.screenShare);
        EXPECT_EQ(scene.GetPresenterLayer().GetOpacity(), c.webcamOpacity);
        EXPECT_EQ(scene.GetContentLayer().GetOpacity(), c.screenShare);
        EXPECT_EQ(scene.GetContentOpacity(), c.content);
    }
}

TEST_F(ViewModeLayoutTest, ScreenShareRectangles) {
    layout.SetScreenShareSize(1920, 1080);
    const ScreenShareRect& full = layout.GetFullScreenShareRect();
    EXPECT_NEAR(full.position.x, 32.0 / 1920, 1e-6);
    EXPECT_NEAR(full.position.y, 18.0 / 1080, 1e-6);
    EXPECT_NEAR(full.size.x, 1856.0 / 1920, 1e-6);
    EXPECT_NEAR(full.size.y, 1044.0 / 1080, 1e-6);
    EXPECT_FLOAT_EQ(full.cornerRadius, 0.006f);
    const ScreenShareRect& side = layout.GetSideScreenShareRect();
    EXPECT_NEAR(side.position.x, 0.446875, 1e-6);
    EXPECT_NEAR(side.position.y, 0.228125, 1e-6);
    EXPECT_NEAR(side.size.x, 0.54375, 1e-6);
    EXPECT_NEAR(side.size.y, 0.54375, 1e-6);

    // A side of 0 is a square share.
    layout.SetScreenShareSize(0, 500);
    EXPECT_NEAR(layout.GetFullScreenShareRect().size.x, 1044.0 / 1920, 1e-6);
    EXPECT_NEAR(layout.GetFullScreenShareRect().size.y, 1044.0 / 1080, 1e-6);

    // In a screen-share mode a new size moves the rectangle at once.
    layout.SetViewMode(ViewMode::ScreenShareOnly, false);
    layout.SetScreenShareSize(1920, 1080);
    EXPECT_NEAR(scene.GetContentLayer().GetSize().first, 1856.0 / 1920, 1e-6);
    EXPECT_NEAR(scene.GetContentLayer().GetPosition().second, 18.0 / 1080, 1e-6);
}

TEST_F(ViewModeLayoutTest, EnteringAContentHidingModePausesVideosOnce) {
    layout.SetViewMode(ViewMode::ScreenShareOnly, true);
    layout.SetViewMode(ViewMode::ScreenShareImmersive, true);
    layout.SetViewMode(ViewMode::PresenterOnly, false);
    EXPECT_EQ(Pauses(), 1u);
    layout.SetViewMode(ViewMode::Immersive, true);
    layout.SetViewMode(ViewMode::PresenterAndScreenShare, true);
    EXPECT_EQ(Pauses(), 2u);
}

TEST_F(ViewModeLayoutTest, FadesRunOnTheFrameClock) {
    layout.EnableWebcam(true);
    layout.SetViewMode(ViewMode::Immersive, true);
    EXPECT_TRUE(layout.IsAnimating());
    layout.Update(10.0);
    EXPECT_FLOAT_EQ(layout.GetValues().webcamOpacity, 0.0f);
    layout.Update(10.25);
    EXPECT_FLOAT_EQ(layout.GetValues().webcamOpacity, 0.5f);
    EXPECT_FLOAT_EQ(scene.GetPresenterLayer().GetOpacity(), 0.5f);
    layout.Update(10.5);
    layout.Update(10.6);
    EXPECT_FLOAT_EQ(layout.GetValues().webcamOpacity, 1.0f);
    EXPECT_FALSE(layout.IsAnimating());

    // A second animated switch to the same mode does nothing; an unanimated one re-applies.
    scene.GetPresenterLayer().SetOpacity(0.3f);
    layout.SetViewMode(ViewMode::Immersive, true);
    EXPECT_FLOAT_EQ(scene.GetPresenterLayer().GetOpacity(), 0.3f);
    EXPECT_FALSE(layout.IsAnimating());
    layout.SetViewMode(ViewMode::Immersive, false);
    EXPECT_FLOAT_EQ(scene.GetPresenterLayer().GetOpacity(), 1.0f);

    // A single object shown hides the webcam and background with the navigation's timing.
    layout.SetSingleObjectShown(true, true, 0.1f, 0.2f);
    layout.Update(20.0);
    layout.Update(20.1);
    EXPECT_FLOAT_EQ(layout.GetValues().backgroundOpacity, 1.0f);
    layout.Update(20.2);
    EXPECT_FLOAT_EQ(layout.GetValues().backgroundOpacity, 0.5f);
    // Switching the webcam sets it at once, even during the fade, and stops that fade.
    layout.EnableWebcam(false);
    EXPECT_FLOAT_EQ(layout.GetValues().backgroundOpacity, 0.0f);
    layout.EnableWebcam(true);
    EXPECT_FLOAT_EQ(layout.GetValues().webcamOpacity, 0.0f) << "hidden while one object is shown";
    layout.Update(20.25);
    EXPECT_FLOAT_EQ(layout.GetValues().backgroundOpacity, 0.0f);
}

TEST_F(ViewModeLayoutTest, ScreenShareMovesBetweenPlacesWithTheEasing) {
    layout.SetScreenShareSize(1920, 1080);
    layout.EnableWebcam(true);
    layout.SetViewMode(ViewMode::PresenterAndScreenShare, true);
    // Coming from a mode without the shared screen, the rectangle is placed at once.
    EXPECT_EQ(layout.GetValues().screenSharePosition, layout.GetSideScreenShareRect().position);
    layout.Update(0.0);
    layout.Update(1.0);
    EXPECT_FALSE(layout.IsAnimating());

    layout.SetViewMode(ViewMode::ScreenShareOnly, true);
    const glm::vec2 from = layout.GetSideScreenShareRect().position;
    const glm::vec2 to = layout.GetFullScreenShareRect().position;
    layout.Update(5.0);
    layout.Update(5.225);  // a quarter of the time
    EXPECT_LT(std::abs(layout.GetValues().screenSharePosition.x - from.x), 0.25f * std::abs(to.x - from.x))
        << "the easing starts slowly";
    layout.Update(5.45);  // half-way in time is half-way along the symmetric easing
    EXPECT_NEAR(layout.GetValues().screenSharePosition.x, (from.x + to.x) / 2, 1e-4);
    layout.Update(5.9);
    layout.Update(6.0);
    EXPECT_EQ(layout.GetValues().screenSharePosition, to);
    EXPECT_EQ(layout.GetValues().screenShareOpacity, 1.0f);
    EXPECT_EQ(layout.GetValues().contentOpacity, 0.0f);
    EXPECT_EQ(layout.GetValues().webcamOpacity, 0.0f);
    EXPECT_EQ(scene.GetContentLayer().GetCornerRadius(), 0.006f);
}

TEST_F(ViewModeLayoutTest, LoadStateSetsTheWebcamThenTheMode) {
    layout.LoadState(ViewMode::PresenterAndContent, true);
    EXPECT_EQ(layout.GetState(), std::make_pair(ViewMode::PresenterAndContent, true));
    EXPECT_TRUE(layout.IsAnimating());
    layout.Update(0.0);
    layout.Update(1.0);
    EXPECT_EQ(layout.GetValues().webcamOpacity, 1.0f);
}

}  // namespace
}  // namespace lorimo::viewer
