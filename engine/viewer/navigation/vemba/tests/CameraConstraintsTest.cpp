#include <gtest/gtest.h>

#include <cmath>

#include "engine/viewer/navigation/vemba/CameraConstraints.h"
#include "engine/viewer/navigation/vemba/NavigationConfig.h"
#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"

namespace lorimo::viewer {
namespace {

using vemba::testing::RecordingActions;
using vemba::testing::StubNavigation;
using vemba::testing::World;

TEST(PlacedBoxTest, Operations) {
    PlacedBox empty;
    empty.Extend(PlacedBox());
    EXPECT_TRUE(empty.IsEmpty());
    PlacedBoxF emptyF;
    emptyF.Extend(PlacedBoxF());
    EXPECT_TRUE(emptyF.IsEmpty());

    // An axis-aligned box grows to the hull of a box turned by a quarter of pi.
    PlacedBox square(Box2d(-1, -1, 1, 1), 0.0);
    square.Extend(PlacedBox(Box2d(-1, -1, 1, 1), M_PI / 4));
    EXPECT_NEAR(square.box.minX, -M_SQRT2, 1e-12);
    EXPECT_NEAR(square.box.maxY, M_SQRT2, 1e-12);
    // Seen from the turned box, the first box's corners land on its axes.
    PlacedBox turned(Box2d(-1, -1, 1, 1), M_PI / 4);
    turned.Extend(PlacedBox(Box2d(-1, -1, 1, 1), 0.0));
    EXPECT_NEAR(turned.box.maxX, M_SQRT2, 1e-12);

    for (const double rotation : {0.0, 0.7, 2.0}) {
        const PlacedBox placed(SimilarityTransform({5, 6}, 3.0, rotation), Box2d(0, 0, 2, 1));
        EXPECT_EQ(placed.GetWorldSize(), glm::dvec2(6, 3));
        const glm::dvec2 back = placed.ToLocal(placed.ToWorld({1.5, -2}));
        EXPECT_NEAR(back.x, 1.5, 1e-12);
        EXPECT_NEAR(back.y, -2, 1e-12);
    }
    const PlacedBoxF floatBox(SimilarityTransform({5, 6}, 3.0, 1.0), Box2f(0, 0, 2, 1));
    EXPECT_EQ(floatBox.GetWorldSize(), glm::vec2(6, 3));

    const PlacedBox moved(SimilarityTransform({10, 0}, 2.0, M_PI / 2), Box2d(0, 0, 2, 1));
    const auto corners = moved.GetWorldCorners();
    EXPECT_NEAR(corners[1].x, 10, 1e-12);  // (2, 0) turned onto the y axis and doubled
    EXPECT_NEAR(corners[1].y, 4, 1e-12);
    EXPECT_NEAR(moved.GetWorldCenter().x, 9, 1e-12);
    EXPECT_NEAR(moved.GetWorldCenter().y, 2, 1e-12);

    EXPECT_EQ(moved.ScaledAboutCenter(1.0).box, moved.box);
    EXPECT_EQ(moved.ScaledAboutCenter(0.0).box, Box2d(1, 0.5, 1, 0.5));
    EXPECT_EQ(moved.ScaledAboutCenter(2.0).box, Box2d(-1, -0.5, 3, 1.5));
    EXPECT_EQ(moved.ScaledAboutCenter(2.0).transform, moved.transform);
}

struct BaseConstraintsTest : ::testing::Test {
    CameraAnimator animator;
    CameraConstraintsBase constraints{&animator};
    void SetUp() override {
        constraints.SetBounds({0, 0}, {1000, 1000});
        constraints.SetSizeLimits({100, 100}, {2000, 2000});
        animator.SetCamera(Camera::FromPositionAndSize({0, 0}, {500, 500}, 0));
    }
};

TEST_F(BaseConstraintsTest, PansStayNearTheBounds) {
    const struct {
        glm::dvec2 size, target, expected;
    } cases[] = {
        {{500, 500}, {600, 0}, {300, 0}},       // e = 100 + 500
        {{500, 500}, {-100, 2000}, {-100, 300}},
        {{1500, 1500}, {600, 0}, {400, 0}},     // larger than the bounds: keep covering them
        {{500, 500}, {10, -20}, {10, -20}},
    };
    for (const auto& c : cases) {
        animator.SetCamera(Camera::FromPositionAndSize({0, 0}, c.size, 0));
        EXPECT_EQ(constraints.Process(NavCommand::Pan(c.target)), NavCommand::Pan(c.expected));
    }
    EXPECT_EQ(constraints.GetName(), "CameraConstraints");
}

TEST_F(BaseConstraintsTest, ZoomsOvershootDuringAGestureAndSpringBack) {
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({1, 2}, {10, 10})), NavCommand::Zoom({1, 2}, {100, 100}));
    // The minimum fitted to the requested aspect.
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({0, 0}, {40, 20})), NavCommand::Zoom({0, 0}, {200, 100}));
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({0, 0}, {9000, 9000})), NavCommand::Zoom({0, 0}, {2000, 2000}));

    constraints.SetZoomSpringFactors(1, 2);
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({0, 0}, {10, 10})), NavCommand::Zoom({0, 0}, {50, 50}));
    animator.SetCamera(Camera::FromPositionAndSize({20, 0}, {50, 50}, 30));
    EXPECT_EQ(constraints.Process(NavCommand::EndGesture()),
              NavCommand::MoveCamera(Camera::FromPositionAndSize({20, 0}, {100, 100}, 30)));

    // Panned past the bounds: back to the edge.
    animator.SetCamera(Camera::FromPositionAndSize({600, 0}, {500, 500}, 0));
    EXPECT_EQ(constraints.Process(NavCommand::EndGesture()),
              NavCommand::MoveCamera(Camera::FromPositionAndSize({250, 0}, {500, 500}, 0)));

    animator.SetCamera(Camera::FromPositionAndSize({100, -100}, {500, 500}, 0));
    EXPECT_EQ(constraints.Process(NavCommand::EndGesture()).GetType(), NavCommandType::None);
    EXPECT_EQ(constraints.Process(NavCommand::Step(true)), NavCommand::Step(true));
}

TEST(EditionConstraintsTest, LimitsFollowTheTopicAndWaitForFlights) {
    World world;
    world.overview.SetBoundsMode(TopicBoundsFixed{Box2d(-1000, -500, 1000, 500)});
    world.page1.SetBoundsMode(TopicBoundsFixed{Box2d(-100, -50, 100, 50)});
    world.page2.SetTransform(SimilarityTransform({400, 0}, 2.0, 0));
    world.page2.SetBoundsMode(TopicBoundsFixed{Box2d(-10, -10, 10, 10)});
    vemba::testing::Thing visual(&world.scene, "visual", kZImage, Box2f(-5, -5, 5, 5),
                                 SimilarityTransform({40, 0}, 1.0, 0));
    vemba::testing::Adopt(world.page2, visual);
    world.page2.GetTopic().AddVisualObject(&visual);
    RecordingActions actions;
    vemba::NavigationController controller(actions, world.path, vemba::NavigationConfig());
    StubNavigation navigation(&world.scene, &world.path);
    CameraAnimator& animator = world.scene.GetCameraAnimator();
    animator.SetCamera(Camera::FromPositionAndSize({0, 0}, {200, 100}, 0));

    // Before a topic is shown the overview rules.
    vemba::CameraConstraints constraints(&animator, &controller, &navigation);
    EXPECT_EQ(constraints.GetMaxSize(), glm::dvec2(6000, 3000));
    EXPECT_EQ(constraints.GetBoundsSize(), glm::dvec2(12000, 6000));

    controller.Start(PathPosition(1, 0));
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({0, 0}, {1000, 500})), NavCommand::Zoom({0, 0}, {210, 105}));
    EXPECT_NEAR(constraints.GetBoundsSize().x, 220, 1e-9);
    EXPECT_NEAR(constraints.GetBoundsSize().y, 110, 1e-9);
    EXPECT_EQ(constraints.GetBoundsCenter(), glm::dvec2(0, 0));

    controller.HandleCommand(NavCommand::GoToPath(PathPosition(2, 0)));
    EXPECT_EQ(constraints.Process(NavCommand::Zoom({0, 0}, {1000, 500})), NavCommand::Zoom({0, 0}, {1000, 500}));
    controller.OnFlightEnded();
    // Page 2 fitted to 2:1 spans x 360..440 and grows, in its own frame, to its visual object
    // fitted to 2:1 at x 30..50: x 30..440 and 40 high.
    constraints.Process(NavCommand::Pan({0, 0}));
    EXPECT_NEAR(constraints.GetMaxSize().x, 1.05 * 410, 1e-9);
    EXPECT_NEAR(constraints.GetMaxSize().y, 1.05 * 40, 1e-9);
    EXPECT_NEAR(constraints.GetBoundsCenter().x, 235, 1e-9);

    // A change of aspect alone recomputes too: at 1:1 page 2 spans 380..420, the object 35..45.
    animator.SetCamera(Camera::FromPositionAndSize({0, 0}, {100, 100}, 0));
    constraints.Process(NavCommand::Pan({0, 0}));
    EXPECT_NEAR(constraints.GetMaxSize().x, 1.05 * 385, 1e-9);
}

}  // namespace
}  // namespace lorimo::viewer
