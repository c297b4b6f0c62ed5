#include <gtest/gtest.h>

#include <json/value.h>

#include <cstring>

#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/navigation/vemba/NavigationConfig.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer::vemba {
namespace {

using testing::RecordingActions;
using testing::World;

struct ControllerTest : ::testing::Test {
    World world;
    RecordingActions actions;
    NavigationController controller{actions, world.path, NavigationConfig()};
    std::vector<std::string> published;

    void SetUp() override {
        controller.GetFocusedObjectSignal().AddObserver(
            std::make_unique<StaticObserver<ZObject*, std::function<void(ZObject* const&)>>>(
                [this](ZObject* const& o) { published.push_back(testing::Name(o)); }));
    }
};

TEST_F(ControllerTest, PublishesTheFocusOncePerCallAndOnlyOnChange) {
    controller.Start(PathPosition(0, 0));
    EXPECT_EQ(published, (std::vector<std::string>{"overview"}));
    controller.HandleCommand(NavCommand::Step(true));
    controller.HandleCommand(NavCommand::Step(true));  // jet flight: still nothing focused
    EXPECT_EQ(published, (std::vector<std::string>{"overview", "null"}));
    EXPECT_TRUE(controller.IsInFlight());
    EXPECT_EQ(controller.GetActiveStateName(), "OnPathInJetFlight");
    controller.OnFlightEnded();
    EXPECT_EQ(published, (std::vector<std::string>{"overview", "null", "page1"}));
    EXPECT_FALSE(controller.IsInFlight());

    // Commands without an event, a rejected jump and a stray slideshow end publish nothing.
    published.clear();
    controller.HandleCommand(NavCommand::Up());
    controller.HandleCommand(NavCommand::ZoomIn());
    controller.HandleCommand(NavCommand::GoToPath(PathPosition(9, 0)));
    controller.OnSlideshowEnded();
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(controller.GetFocusedObject(), &world.page1);
}

TEST_F(ControllerTest, CommandsBecomeEvents) {
    controller.Start(PathPosition(0, 0));
    std::vector<PathPosition> moves;
    controller.GetPathPositionSignal().AddObserver(
        std::make_unique<StaticObserver<PathPosition, std::function<void(const PathPosition&)>>>(
            [&moves](const PathPosition& p) { moves.push_back(p); }));
    actions.Clear();
    // A path jump always flies in path navigation.
    controller.HandleCommand(NavCommand::GoToPath(PathPosition(2, 0)));
    EXPECT_EQ(actions.calls.at(1), "TransitionToObject(page2,PathNavigation,1)");
    EXPECT_EQ(moves, (std::vector<PathPosition>{PathPosition(2, 0)}));
    EXPECT_EQ(controller.GetFlightTarget(), &world.page2);
    EXPECT_EQ(controller.GetPreviousFocus(), &world.overview);
    EXPECT_EQ(controller.GetFlightMode(), NavigationMode::PathNavigation);

    actions.Clear();
    controller.HandleCommand(NavCommand::MoveCamera(Camera::FromPositionAndSize({7, 8}, {10, 10}, 0)));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"MoveCameraTo(7 8)"}));
    EXPECT_FALSE(controller.IsOnPath());
    EXPECT_EQ(controller.GetCurrentTopic(), &world.page2.GetTopic());

    actions.Clear();
    controller.HandleCommand(NavCommand::SetNavigationStateFocused(PathPosition(1, 1), &world.frame, false,
                                                                   TransitionType::Instant, 1.0f));
    EXPECT_EQ(controller.GetFocusedObject(), &world.frame);
    EXPECT_TRUE(controller.IsOnPath());
    EXPECT_EQ(controller.GetPathPosition(), PathPosition(1, 1));

    controller.HandleCommand(NavCommand::FlyToObject(&world.video, NavigationMode::SnapIn));
    EXPECT_EQ(controller.GetFlightMode(), NavigationMode::SnapIn);
    EXPECT_TRUE(controller.HasActiveVideo());
}

TEST_F(ControllerTest, CommandsWithoutTheirPayloadAreRefused) {
    controller.Start(PathPosition(0, 0));
    actions.Clear();
    published.clear();
    test::LogCapture log;
    const NavCommand refused[] = {
        NavCommand(NavCommandType::Step),
        NavCommand(NavCommandType::GoToPath, PanCommand{}),
        NavCommand(NavCommandType::Pan, ZoomCommand{}),
        NavCommand(NavCommandType::SetNavigationStateFree, SetNavigationStateFocusedCommand{}),
        NavCommand::FlyToObject(nullptr, NavigationMode::FreeNavigation),
    };
    for (const NavCommand& command : refused) controller.HandleCommand(command);
    EXPECT_EQ(log.Count("WARN NavigationController::HandleCommand: refused"), std::size(refused));
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(controller.GetActiveStateName(), "OnPathStopped");
}

TEST(NavigationStateTest, JsonRoundTrip) {
    NavigationState byId;
    byId.path = PathPosition(3, 1);
    byId.focus = std::string("page-7");
    byId.viewMode = ViewMode::PresenterOnly;
    byId.isWebcamEnabled = true;
    NavigationState byCamera;
    byCamera.path = PathPosition(1, 0);
    Camera camera = Camera::FromPositionAndSize({12.5, -3}, {1600, 900}, 370.0f);
    byCamera.focus = camera;

    for (const NavigationState& state : {byId, byCamera}) {
        Json::Value json;
        NavigationStateToJson(json, state);
        NavigationState back;
        ASSERT_TRUE(NavigationStateFromJson(json, back));
        EXPECT_EQ(back.path, state.path);
        EXPECT_EQ(back.viewMode, state.viewMode);
        EXPECT_EQ(back.isWebcamEnabled, state.isWebcamEnabled);
        if (const Camera* c = std::get_if<Camera>(&back.focus)) {
            EXPECT_EQ(c->GetPosition(), camera.GetPosition());
            EXPECT_EQ(c->GetSize(), camera.GetSize());
            EXPECT_FLOAT_EQ(c->rotation, 10.0f);
        } else {
            EXPECT_EQ(back, state);
        }
    }

    // Both keys: the id wins.
    Json::Value both;
    NavigationStateToJson(both, byCamera);
    both["focus_object"] = "frame";
    NavigationState read;
    ASSERT_TRUE(NavigationStateFromJson(both, read));
    EXPECT_EQ(std::get<std::string>(read.focus), "frame");

    // An empty focus writes neither key and reads back as the default camera.
    NavigationState empty;
    empty.path = PathPosition(0, 0);
    Json::Value json;
    NavigationStateToJson(json, empty);
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"isWebcamEnabled", "path", "viewMode"}));
    ASSERT_TRUE(NavigationStateFromJson(json, read));
    EXPECT_EQ(std::get<Camera>(read.focus), Camera());
    EXPECT_EQ(read.path, PathPosition(0, 0));
}

TEST(NavigationStateTest, WrongTypesAndUnusableCamerasAreRefused) {
    test::LogCapture log;
    NavigationState kept;
    kept.path = PathPosition(2, 0);
    kept.focus = std::string("kept");
    const char* const refused[] = {
        R"({"path": {"step": 1, "action": 0}, "camera": {"position": {"x": 1, "y": 2}, "rotation": 0}})",
        R"({"path": {"step": 1, "action": 0}, "camera": {"size": {"x": 0, "y": 10}}})",
        R"({"path": {"step": 1, "action": 0}, "camera": {"size": {"x": 10, "y": -1}}})",
        R"({"path": {"step": 1, "action": 0}, "camera": "wide"})",
        R"({"path": {"step": 1, "action": 0}, "focus_object": 42})",
        R"({"path": "start", "focus_object": "a"})",
        R"({"path": {"step": 1, "action": 0}, "focus_object": "a", "isWebcamEnabled": "yes"})",
        R"([1, 2])",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Json::Value json;
        ASSERT_TRUE(ParseJsonText(text, text + std::strlen(text), json));
        NavigationState state = kept;
        EXPECT_FALSE(NavigationStateFromJson(json, state));
        EXPECT_EQ(state, kept);
    }
    EXPECT_EQ(log.Count("WARN NavigationStateFromJson: refused"), std::size(refused));

    // A null id reads as an empty id; a missing flag as false.
    Json::Value json(Json::objectValue);
    json["focus_object"] = Json::Value();
    NavigationState state = kept;
    state.isWebcamEnabled = true;
    ASSERT_TRUE(NavigationStateFromJson(json, state));
    EXPECT_EQ(std::get<std::string>(state.focus), "");
    EXPECT_FALSE(state.isWebcamEnabled);
}

}  // namespace
}  // namespace lorimo::viewer::vemba
