#include <gtest/gtest.h>

#include <json/value.h>

#include <cmath>
#include <sstream>

#include "engine/viewer/navigation/NavCommand.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

std::string Text(const NavCommand& command) {
    std::ostringstream os;
    os << command;
    return os.str();
}

TEST(NavCommandTest, TextForms) {
    const Camera camera{1, 2, 90, 300, 200};
    const struct {
        NavCommand command;
        const char* text;
    } cases[] = {
        {NavCommand::Step(true), "Step(next)"},
        {NavCommand::Step(false), "Step(previous)"},
        {NavCommand::Up(), "Up()"},
        {NavCommand::StopVideoPlay(), "StopVideoPlay()"},
        {NavCommand(NavCommandType::SetCamera), "SetCamera(<empty>)"},
        {NavCommand::GoToPath({2, 1}), "GoToPath((2, 1))"},
        {NavCommand::FlyToObject(nullptr, NavigationMode::FreeNavigation), "FlyToObject([Overview], FreeNavigation)"},
        {NavCommand::Zoom({5, 6}, {200, 100}), "Zoom(sx=200, sy=100, cx=5, cy=6)"},
        {NavCommand::Pan({1.5, -2}), "Pan(1.5, -2)"},
        {NavCommand::MoveCamera(camera), "MoveCamera(Camera(px=1, py=2, r=90, sx=300, sy=200))"},
        {NavCommand::StartAutoPlay(3000), "StartAutoPlay(3000)"},
        {NavCommand::SeekVideo(-5), "SeekVideo(-5)"},
        {NavCommand::SetNavigationStateFocused({1, 0}, nullptr, true, TransitionType::Instant, 1.5f),
         "SetNavigationStateFocused(pp=(1, 0), ft=[Overview], as=true, tt=instant, sm=1.5)"},
        {NavCommand::SetNavigationStateFree({0, 2}, camera, false, true),
         "SetNavigationStateFree(pp=(0, 2), ca=Camera(px=1, py=2, r=90, sx=300, sy=200), as=false, ac=true)"},
        {NavCommand::SetViewMode(ViewMode::PresenterOnly, true), "SetViewMode(mode=PresenterOnly, animated=true)"},
        {NavCommand::EnableWebcam(false), "EnableWebcam(enable=false)"},
        {NavCommand(static_cast<NavCommandType>(99)), "()"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.command), c.text);
}

TEST(NavCommandTest, Equality) {
    auto* object = reinterpret_cast<ZObject*>(0x10);
    EXPECT_EQ(NavCommand::FlyToObject(object, NavigationMode::FreeNavigation),
              NavCommand::FlyToObject(object, NavigationMode::SnapIn))
        << "the mode does not count";
    EXPECT_NE(NavCommand::FlyToObject(object, NavigationMode::FreeNavigation),
              NavCommand::FlyToObject(nullptr, NavigationMode::FreeNavigation));
    EXPECT_NE((FlyToObjectCommand{object, NavigationMode::None}), (FlyToObjectCommand{object, NavigationMode::SnapIn}));
    EXPECT_EQ(NavCommand(NavCommandType::Step), NavCommand(NavCommandType::Step)) << "both payloads empty";
    EXPECT_NE(NavCommand(NavCommandType::Step), NavCommand::Step(true));
    EXPECT_NE(NavCommand::Step(true), NavCommand::Step(false));
    EXPECT_NE(NavCommand::Step(true), NavCommand::GoToPath({0, 0}));
    EXPECT_NE(NavCommand::Pan({NAN, 0}), NavCommand::Pan({NAN, 0})) << "NaN is unequal";
    EXPECT_EQ(NavCommand::Up(), NavCommand::Up());
    EXPECT_NE(NavCommand::SetNavigationStateFocused({1, 0}, nullptr, true, TransitionType::Instant, 1.5f),
              NavCommand::SetNavigationStateFocused({1, 0}, nullptr, true, TransitionType::Instant, 2.0f));
}

TEST(NavCommandTest, ZoomInOutPreprocessorZoomsAboutTheFollowedAnchor) {
    CameraAnimator camera;
    camera.SetCamera(Camera{5, 6, 0, 1000, 500});
    vemba::ZoomInOutPreprocessor preprocessor(&camera);
    EXPECT_EQ(preprocessor.GetName(), "ZoomInOutPreprocessor");
    const NavCommand in = preprocessor.Process(NavCommand::ZoomIn());
    ASSERT_EQ(in.GetType(), NavCommandType::Zoom);
    EXPECT_EQ(in.Get<ZoomCommand>()->center, glm::dvec2(5, 6));
    EXPECT_NEAR(in.Get<ZoomCommand>()->size.x, 1000 / 1.4, 1e-9);

    camera.SpringZoomTo({1, 2}, in.Get<ZoomCommand>()->size);
    const NavCommand out = preprocessor.Process(NavCommand::ZoomOut());
    EXPECT_EQ(out.Get<ZoomCommand>()->center, glm::dvec2(1, 2)) << "the anchor being followed";
    EXPECT_NEAR(out.Get<ZoomCommand>()->size.x, 1000, 1e-9);
    EXPECT_NEAR(out.Get<ZoomCommand>()->size.y, 500, 1e-9);
    EXPECT_EQ(preprocessor.Process(NavCommand::Up()), NavCommand::Up());
}

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

TEST(NavStateJsonTest, RoundTripsAndChecksTypes) {
    Json::Value json;
    CameraToJson(json, Camera{1.5, -2, 90, 300, 200});
    Camera camera;
    ASSERT_TRUE(CameraFromJson(json, camera));
    EXPECT_EQ(camera, (Camera{1.5, -2, 90, 300, 200}));

    ASSERT_TRUE(CameraFromJson(Parse(R"({"position": {"x": 3, "y": 4}, "rotation": -90, "size": {"x": 10}})"), camera));
    EXPECT_EQ(camera, (Camera{3, 4, 270, 10, 0})) << "a missing member reads as 0; the rotation is normalised";

    const Camera before = camera;
    for (const char* bad : {R"({"position": [1, 2]})", R"({"position": {"x": "1"}})", R"({"rotation": true})",
                            R"({"size": 5})", "[]", "\"camera\""}) {
        EXPECT_FALSE(CameraFromJson(Parse(bad), camera)) << bad;
        EXPECT_EQ(camera, before) << bad;
    }

    PathPositionToJson(json, PathPosition(3, 2));
    PathPosition position;
    ASSERT_TRUE(PathPositionFromJson(json, position));
    EXPECT_EQ(position, PathPosition(3, 2));
    EXPECT_EQ(json["step"], Json::Value(3));
    EXPECT_EQ(json["action"], Json::Value(2));
    for (const char* bad : {R"({"step": 1.5})", R"({"step": "1"})", R"({"action": 99999999999})", "7"}) {
        EXPECT_FALSE(PathPositionFromJson(Parse(bad), position)) << bad;
        EXPECT_EQ(position, PathPosition(3, 2));
    }
}

TEST(NavStateJsonTest, ViewModes) {
    test::LogCapture log;
    const struct {
        ViewMode mode;
        const char* text;
    } modes[] = {{ViewMode::ContentOnly, "contentOnly"},
                 {ViewMode::PresenterAndContent, "presenterAndContent"},
                 {ViewMode::PresenterOnly, "presenterOnly"},
                 {ViewMode::PresenterAndScreenShare, "presenterAndScreenShare"},
                 {ViewMode::ScreenShareOnly, "screenShareOnly"}};
    for (const auto& m : modes) {
        Json::Value json;
        ViewModeToJson(json, m.mode);
        EXPECT_EQ(json.asString(), m.text);
        ViewMode back = ViewMode::Immersive;
        EXPECT_TRUE(ViewModeFromJson(json, back));
        EXPECT_EQ(back, m.mode);
    }
    EXPECT_TRUE(log.empty());

    Json::Value state(Json::objectValue);
    ViewModeToJson(state["viewMode"], ViewMode::Immersive);
    EXPECT_EQ(state["viewMode"], Json::Value(""));
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR NavigationState serialization: invalid viewMode: 3"});
    log.clear();

    ViewMode mode = ViewMode::PresenterOnly;
    EXPECT_FALSE(ViewModeFromJson(state["viewMode"], mode));
    EXPECT_FALSE(ViewModeFromJson(Json::Value("ContentOnly"), mode)) << "case-sensitive";
    EXPECT_FALSE(ViewModeFromJson(Json::Value(2), mode));
    EXPECT_EQ(mode, ViewMode::PresenterOnly);
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "ERROR NavigationState serialization: invalid viewMode serialization: ",
                             "ERROR NavigationState serialization: invalid viewMode serialization: ContentOnly",
                             "ERROR NavigationState serialization: invalid viewMode serialization: 2"}));
}

}  // namespace
}  // namespace lorimo::viewer
