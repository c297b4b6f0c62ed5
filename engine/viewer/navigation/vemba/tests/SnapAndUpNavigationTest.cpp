#include <gtest/gtest.h>

#include "engine/viewer/navigation/vemba/SmartNavigator.h"
#include "engine/viewer/navigation/vemba/UpNavigator.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"
#include "engine/viewer/session/PresentLogger.h"

namespace lorimo::viewer::vemba {
namespace {

using testing::FakeController;
using testing::World;

std::string Describe(const NavCommand& command) {
    if (command.GetType() == NavCommandType::None) return "None";
    if (const FlyToObjectCommand* fly = command.Get<FlyToObjectCommand>()) {
        std::ostringstream os;
        os << "FlyToObject(" << testing::Name(fly->object) << "," << fly->mode << ")";
        return os.str();
    }
    return NavCommandTypeName(command.GetType());
}

TEST(UpNavigatorTest, FliesOneLevelUpOrBack) {
    World world;
    FakeController controller;
    UpNavigator up(&controller);
    struct Case {
        const char* name;
        ZObject* focus;
        TopicNode* topic;
        NavigationMode flight;
        ZObject* previous;
        ZObject* target;
        std::string expected;
    } const cases[] = {
        {"overview focused", &world.overview, &world.overview.GetTopic(), NavigationMode::None, nullptr, nullptr,
         "None"},
        {"a frame: its topic", &world.frame, &world.page1.GetTopic(), NavigationMode::None, nullptr, nullptr,
         "FlyToObject(page1,FreeNavigation)"},
        {"a stack's page: past the stack", &world.chapterPage, &world.chapterPage.GetTopic(), NavigationMode::None,
         nullptr, nullptr, "FlyToObject(overview,FreeNavigation)"},
        {"no focus: the current topic", nullptr, &world.page2.GetTopic(), NavigationMode::None, nullptr, nullptr,
         "FlyToObject(page2,FreeNavigation)"},
        {"no focus and no topic", nullptr, nullptr, NavigationMode::None, nullptr, nullptr, "None"},
        {"an object of the overview", &world.loose, nullptr, NavigationMode::None,
         nullptr, nullptr, "FlyToObject(overview,FreeNavigation)"},
        {"flying into a child: back", nullptr, &world.page1.GetTopic(), NavigationMode::SnapIn, &world.page1,
         &world.frame, "FlyToObject(page1,FreeNavigation)"},
        {"flying elsewhere: the target's parent", nullptr, &world.page2.GetTopic(), NavigationMode::PathNavigation,
         &world.page2, &world.frame, "FlyToObject(page1,FreeNavigation)"},
        {"flying to the overview", nullptr, &world.page1.GetTopic(), NavigationMode::FreeNavigation, &world.page1,
         &world.overview, "None"},
        {"flying to nothing: the topic", nullptr, &world.page1.GetTopic(), NavigationMode::FreeNavigation,
         &world.page1, nullptr, "FlyToObject(page1,FreeNavigation)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.focus = c.focus;
        controller.topic = c.topic;
        controller.flightMode = c.flight;
        controller.previousFocus = c.previous;
        controller.flightTarget = c.target;
        EXPECT_EQ(Describe(up.Process(NavCommand::Up())), c.expected);
    }
    EXPECT_EQ(up.Process(NavCommand::Step(true)), NavCommand::Step(true));
    EXPECT_EQ(up.GetName(), "UpNavigator");
}

class CountingLogger final : public PresentLogger {
public:
    void LogNavigation(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

struct SmartNavigatorTest : ::testing::Test {
    World world;
    FakeController controller;
    testing::StubNavigation navigation{&world.scene, &world.path};
    CountingLogger logger;
    SmartNavigator smart{&controller, &navigation, &world.scene, &world.scene.GetCameraAnimator(), &logger};
    testing::BoxView frameView{Box2f(-40, -20, 40, 20)};

    void SetUp() override {
        world.overview.SetBoundsMode(TopicBoundsFixed{Box2d(-1000, -500, 1000, 500)});
        world.page1.SetBoundsMode(TopicBoundsFixed{Box2d(-100, -50, 100, 50)});
        world.page2.SetBoundsMode(TopicBoundsFixed{Box2d(-100, -50, 100, 50)});
        world.page2.SetTransform(SimilarityTransform({10, 0}, 1.0, 0));
        world.stack.SetBoundsMode(TopicBoundsFixed{Box2d(-100, -50, 100, 50)});
        world.chapterPage.SetBoundsMode(TopicBoundsFixed{Box2d(-100, -50, 100, 50)});
        world.frame.box = Box2f(-40, -20, 40, 20);
        world.frame.SetView(&frameView);
        world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({0, 0}, {200, 100}, 0));
        Focus(&world.page1);
    }
    void Focus(ZTopicContainer* topic) {
        controller.focus = topic;
        controller.topic = &topic->GetTopic();
    }
    std::string Zoom(double height) { return Describe(smart.Process(NavCommand::Zoom({0, 0}, {2 * height, height}))); }
};

TEST_F(SmartNavigatorTest, ZoomingInSnapsOntoFramesAndChildTopics) {
    world.scene.hits = {&world.frame};
    EXPECT_EQ(Zoom(100), "None") << "the height did not change";
    EXPECT_EQ(Zoom(50), "FlyToObject(frame,SnapIn)");  // 40 / 50 lies between 0.6 and 1
    EXPECT_EQ(logger.codes, (std::vector<int32_t>{10}));
    EXPECT_EQ(Zoom(80), "Zoom") << "40 / 80 is too far in";
    EXPECT_EQ(Zoom(40), "Zoom") << "exactly the frame's height never snaps in";

    // Near the view centre means within 0.2 of the view's diagonal (44.7) of the camera target.
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({40, 0}, {200, 100}, 0));
    EXPECT_EQ(Zoom(50), "FlyToObject(frame,SnapIn)");
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({45, 0}, {200, 100}, 0));
    EXPECT_EQ(Zoom(50), "Zoom");

    // A child topic's container snaps at once, whatever the ratio.
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({0, 0}, {200, 100}, 0));
    Focus(&world.overview);
    world.scene.hits = {&world.loose, &world.page2};
    EXPECT_EQ(Zoom(99), "FlyToObject(page2,SnapIn)");
    // A stack stands for its first page.
    world.scene.hits = {&world.stack};
    EXPECT_EQ(Zoom(99), "FlyToObject(chapterPage,SnapIn)");

    // A zoom area larger than the view is no target when zooming in; one smaller is.
    Focus(&world.page1);
    testing::Thing area(&world.scene, "area", kZZoomArea, Box2f(-150, -75, 150, 75));
    testing::Adopt(world.page1, area);
    world.scene.hits = {&area};
    EXPECT_EQ(Zoom(90), "Zoom");
    area.box = Box2f(-70, -35, 70, 35);
    EXPECT_EQ(Zoom(90), "FlyToObject(area,SnapIn)");

    // While a snap-in flight runs, zooming in is dropped; zooming out is still looked at.
    controller.flightMode = NavigationMode::SnapIn;
    EXPECT_EQ(Zoom(90), "None");
    EXPECT_NE(Zoom(110), "None");
}

TEST_F(SmartNavigatorTest, ZoomingOutSnapsToTheTopicOrItsParent) {
    world.scene.hits = {};
    // Focused on the page: the target is the overview, too large at 150; the topic decision then
    // finds the page already inside the view and flies to its parent.
    EXPECT_EQ(Zoom(150), "FlyToObject(overview,SnapOut)");
    // Zoomed in on a frame of the page: back out to the page once the view nears its size, not
    // while the page is still far larger than the view.
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({0, 0}, {80, 40}, 0));
    controller.focus = &world.frame;
    EXPECT_EQ(Zoom(70), "FlyToObject(page1,SnapOut)");
    EXPECT_EQ(Zoom(60), "Zoom");

    // The overview container never snaps out past itself.
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({0, 0}, {2000, 1000}, 0));
    Focus(&world.overview);
    EXPECT_EQ(Zoom(1200), "Zoom");

    // A page of a stack chapter goes past the stack, when the parent is close enough.
    world.scene.GetCameraAnimator().SetCamera(Camera::FromPositionAndSize({0, 0}, {1300, 650}, 0));
    Focus(&world.chapterPage);
    EXPECT_EQ(Zoom(700), "FlyToObject(overview,SnapOut)");

    // While a snap-out flight runs, zooming out is dropped.
    controller.flightMode = NavigationMode::SnapOut;
    EXPECT_EQ(Zoom(800), "None");
    EXPECT_EQ(smart.GetName(), "SmartNavigator");
}

}  // namespace
}  // namespace lorimo::viewer::vemba
