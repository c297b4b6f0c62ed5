#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/viewer/navigation/vemba/NavigationSM.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"

namespace lorimo::viewer::vemba {
namespace {

using testing::RecordingActions;
using testing::World;
using Calls = std::vector<std::string>;

struct MachineTest : ::testing::Test {
    World world;
    RecordingActions actions;
    NavigationConfig config;
    std::unique_ptr<NavigationSM> machine;

    void StartAt(const PathPosition& p) {
        machine = std::make_unique<NavigationSM>(actions, world.path, config);
        machine->Start(p);
        actions.Clear();
    }
    template <class E>
    void Send(const E& e) {
        machine->process_event(e);
    }
};

TEST_F(MachineTest, StartShowsThePositionAtOnce) {
    machine = std::make_unique<NavigationSM>(actions, world.path, config);
    machine->Start(PathPosition(1, 1));
    EXPECT_EQ(machine->GetActiveStateName(), "OnPathStopped");
    EXPECT_EQ(actions.calls, (Calls{"ShowTopic(page1,(1, 1),Instant)", "JumpCameraToObject(frame)"}));
    EXPECT_EQ(machine->focusedObject, &world.frame);
    EXPECT_EQ(machine->currentTopic, &world.page1.GetTopic());
    EXPECT_TRUE(machine->onPath);

    // A path without steps shows nothing and moves no camera.
    ZPath empty;
    RecordingActions quiet;
    NavigationSM idle(quiet, empty, config);
    idle.Start(PathPosition(0, 0));
    EXPECT_EQ(idle.GetActiveStateName(), "OnPathStopped");
    EXPECT_TRUE(quiet.calls.empty());
}

// (how to get there from a start position, event) -> (leaf, calls, position).
struct TransitionCase {
    const char* name;
    PathPosition start;
    std::function<void(MachineTest&)> before;
    std::function<void(MachineTest&)> event;
    const char* leaf;
    Calls calls;
    PathPosition end;
};

void Step(MachineTest& t, bool forward) { t.Send(EvStep(forward)); }

TEST_F(MachineTest, TransitionTable) {
    const auto none = [](MachineTest&) {};
    const auto fwd = [](MachineTest& t) { Step(t, true); };
    const auto back = [](MachineTest& t) { Step(t, false); };
    const auto jet = [](MachineTest& t) { Step(t, true), Step(t, true); };
    const auto slideshow = [](MachineTest& t) { Step(t, true), Step(t, true), Step(t, true); };
    const auto panned = [](MachineTest& t) { t.Send(EvFreeNavigation(PanCommand{{5, 6}})); };
    const TransitionCase cases[] = {
        {"step from rest", {0, 0}, none, fwd, "OnPathInNormalFlight",
         {"PauseAllEmbeddedVideos", "TransitionToObject(page1,PathNavigation,1)", "ShowTopic(page1,(1, 0),FlyToTopic)"},
         {1, 0}},
        {"second step flies jet", {0, 0}, fwd, fwd, "OnPathInJetFlight", {"TransitionToObject(page1,PathNavigation,3)"},
         {1, 0}},
        {"reverse in normal flight", {0, 0}, fwd, back, "OnPathInJetFlight",
         {"PauseAllEmbeddedVideos", "ShowTopic(overview,(0, 0),FlyToOverview)",
          "TransitionToObject(overview,PathNavigation,3)"},
         {0, 0}},
        {"third step cuts", {0, 0}, jet, fwd, "OnPathSlideshowMode",
         {"JumpCameraToObject(page1)", "ShowTopic(page1,(1, 0),Instant)", "StartSlideshowTimer"}, {1, 0}},
        {"reverse in jet flight cuts back", {1, 0}, jet, back, "OnPathSlideshowMode",
         {"JumpCameraToObject(page1)", "ShowTopic(page1,(1, 0),Instant)", "StartSlideshowTimer"}, {1, 0}},
        {"slideshow step re-arms the timer", {0, 0}, slideshow, fwd, "OnPathSlideshowMode",
         {"JumpCameraToObject(frame)", "ShowTopic(page1,(1, 1),Instant)", "StartSlideshowTimer"}, {1, 1}},
        {"slideshow reversed flies back", {0, 0}, slideshow, back, "OnPathInNormalFlight",
         {"PauseAllEmbeddedVideos", "TransitionToObject(overview,PathNavigation,1)",
          "ShowTopic(overview,(0, 0),FlyToOverview)"},
         {0, 0}},
        {"slideshow pause ends", {0, 0}, slideshow, [](MachineTest& t) { t.Send(EvSlidehowEnded()); },
         "OnPathStopped", {}, {1, 0}},
        {"slideshow at the end stops", {3, 0}, [](MachineTest& t) { Step(t, true), Step(t, true), Step(t, true), Step(t, true); },
         fwd, "OnPathStopped", {}, {4, 0}},
        {"flight ends", {0, 0}, fwd, [](MachineTest& t) { t.Send(EvFlightEnded()); }, "OnPathStopped", {}, {1, 0}},
        {"flight end at rest is dropped", {0, 0}, none, [](MachineTest& t) { t.Send(EvFlightEnded()); },
         "OnPathStopped", {}, {0, 0}},
        {"step past the end is dropped", {4, 0}, none, fwd, "OnPathStopped", {}, {4, 0}},
        {"free navigation leaves the path", {0, 0}, none, panned, "OffPathFreeNavigation", {"PanCameraTo(5 6)"},
         {0, 0}},
        {"zoom off the path", {0, 0}, panned,
         [](MachineTest& t) { t.Send(EvFreeNavigation(ZoomCommand{{1, 2}, {30, 40}})); }, "OffPathFreeNavigation",
         {"ZoomCameraTo(1 2,30 40)"}, {0, 0}},
        {"step back onto the path", {0, 0}, panned, fwd, "OnPathInNormalFlight",
         {"TransitionToObject(overview,PathNavigation,1)", "ShowTopic(overview,(0, 0),Action)"}, {0, 0}},
        {"invalid path jump is discarded", {0, 0}, none,
         [](MachineTest& t) { t.Send(EvGoToPath({9, 9}, NavigationMode::PathNavigation)); }, "OnPathStopped", {},
         {0, 0}},
        {"invalid state is discarded off the path", {0, 0}, panned,
         [](MachineTest& t) { t.Send(EvSetNavigationStateFree({1, 7}, Camera(), true, true)); },
         "OffPathFreeNavigation", {}, {0, 0}},
        {"fly to a topic on the path", {0, 0}, none,
         [](MachineTest& t) { t.Send(EvFlyToObject(&t.world.page2, NavigationMode::FreeNavigation)); },
         "OnPathInNormalFlight",
         {"PauseAllEmbeddedVideos", "TransitionToObject(page2,FreeNavigation,1)", "ShowTopic(page2,(2, 0),FlyToTopic)"},
         {2, 0}},
        {"fly to an object off the path", {0, 0}, none,
         [](MachineTest& t) { t.Send(EvFlyToObject(&t.world.frame, NavigationMode::FreeNavigation)); },
         "OffPathInFlight",
         {"PauseAllEmbeddedVideos", "ShowTopic(page1,(0, 0),FlyToTopic)", "TransitionToObject(frame,FreeNavigation,1)"},
         {0, 0}},
        {"off-path flight ends", {0, 0},
         [](MachineTest& t) { t.Send(EvFlyToObject(&t.world.loose, NavigationMode::FreeNavigation)); },
         [](MachineTest& t) { t.Send(EvFlightEnded()); }, "OffPathFreeNavigation", {}, {0, 0}},
        {"focused state, instant", {0, 0}, none,
         [](MachineTest& t) {
             t.Send(EvSetNavigationStateFocused({1, 1}, &t.world.frame, false, TransitionType::Instant, 1.0f));
         },
         "OnPathStopped",
         {"PauseAllEmbeddedVideos", "ShowTopic(page1,(1, 1),Instant)", "JumpCameraToObject(frame)"}, {1, 1}},
        {"focused state, instant, off the path", {0, 0}, none,
         [](MachineTest& t) {
             t.Send(EvSetNavigationStateFocused({0, 0}, &t.world.frame, false, TransitionType::Instant, 1.0f));
         },
         "OffPathFreeNavigation", {"ShowTopic(overview,(0, 0),Instant)", "JumpCameraToObject(frame)"}, {0, 0}},
        {"focused state with a flight off the path", {0, 0}, none,
         [](MachineTest& t) {
             t.Send(EvSetNavigationStateFocused({0, 0}, &t.world.frame, false, TransitionType::FreeNavigation, 2.0f));
         },
         "OffPathInFlight", {"ShowTopic(overview,(0, 0),Instant)", "TransitionToObject(frame,FreeNavigation,2)"},
         {0, 0}},
        {"focused state with a flight on the path", {0, 0}, none,
         [](MachineTest& t) {
             t.Send(EvSetNavigationStateFocused({2, 0}, &t.world.page2, true, TransitionType::PathNavigation, 1.0f));
         },
         "OnPathInNormalFlight",
         {"PauseAllEmbeddedVideos", "ShowTopic(page2,(2, 0),FlyToTopic)", "TransitionToObject(page2,PathNavigation,1)"},
         {2, 0}},
        {"free state jumps the camera", {0, 0}, none,
         [](MachineTest& t) { t.Send(EvSetNavigationStateFree({2, 0}, Camera::FromPositionAndSize({3, 4}, {10, 10}, 0), false, false)); },
         "OffPathFreeNavigation",
         {"PauseAllEmbeddedVideos", "ShowTopic(page2,(2, 0),Instant)", "JumpCameraTo(3 4)"}, {2, 0}},
        {"free state animates the camera", {2, 0}, none,
         [](MachineTest& t) { t.Send(EvSetNavigationStateFree({2, 0}, Camera::FromPositionAndSize({3, 4}, {10, 10}, 0), true, true)); },
         "OffPathFreeNavigation", {"MoveCameraTo(3 4)"}, {2, 0}},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartAt(c.start);
        c.before(*this);
        actions.Clear();
        c.event(*this);
        EXPECT_EQ(machine->GetActiveStateName(), c.leaf);
        EXPECT_EQ(actions.calls, c.calls);
        EXPECT_EQ(machine->Position(), c.end);
        EXPECT_EQ(machine->onPath, std::string(c.leaf).rfind("OnPath", 0) == 0);
    }
}

TEST_F(MachineTest, FlightTargetBecomesFocusedWhenTheFlightEnds) {
    StartAt(PathPosition(0, 0));
    Send(EvStep(true));
    EXPECT_EQ(machine->focusedObject, nullptr);
    EXPECT_EQ(machine->flightMode, NavigationMode::PathNavigation);
    EXPECT_EQ(machine->previousFocus, &world.overview);
    Send(EvStep(true));  // jet flight keeps the target
    EXPECT_EQ(machine->flightTarget, &world.page1);
    Send(EvFlightEnded());
    EXPECT_EQ(machine->focusedObject, &world.page1);
    EXPECT_EQ(machine->flightMode, NavigationMode::None);
    EXPECT_EQ(machine->GetActiveStateName(), "OnPathStopped");
}

TEST_F(MachineTest, ReversingDuringAFlightBackToWhereItStarted) {
    StartAt(PathPosition(0, 0));
    Send(EvStep(true));
    Send(EvStep(false));
    // Flying back to the object the flight left: the previous focus is the abandoned target.
    EXPECT_EQ(machine->flightTarget, &world.overview);
    EXPECT_EQ(machine->previousFocus, &world.page1);
}

TEST_F(MachineTest, EmbeddedVideoPlaysWhileFocusedAndPausesWhenLeft) {
    for (const bool focusChangePauses : {true, false}) {
        SCOPED_TRACE(focusChangePauses);
        config.focus_change_pauses_videos = focusChangePauses;
        actions.videosAt[PathPosition(3, 0)] = {&world.video};
        StartAt(PathPosition(3, 0));
        Send(EvStep(true));
        EXPECT_EQ(actions.calls, (Calls{"TransitionToObject(video,PathNavigation,1)", "ShowOnlyObject(video,Action)",
                                        "PauseOtherEmbeddedVideos(video)", "PlayEmbeddedVideo(video)"}));
        Send(EvFlightEnded());
        actions.Clear();
        Send(EvStep(false));
        // The video belongs to (3, 0): only the flag makes every focus change pause it.
        Calls expected{"TransitionToObject(page2,PathNavigation,1)"};
        if (focusChangePauses) expected.push_back("PauseEmbeddedVideo(video)");
        expected.push_back("ShowTopic(page2,(3, 0),Instant)");
        EXPECT_EQ(actions.calls, expected);
        EXPECT_EQ(machine->activeVideo, nullptr);
    }
}

TEST_F(MachineTest, FreeNavigationAwayFromAPlayingVideoShowsTheTopicAgain) {
    actions.videosAt[PathPosition(3, 1)] = {&world.video};
    StartAt(PathPosition(3, 1));
    EXPECT_EQ(machine->activeVideo, &world.video);
    Send(EvFreeNavigation(PanCommand{{1, 1}}));
    EXPECT_EQ(actions.calls,
              (Calls{"PanCameraTo(1 1)", "PauseEmbeddedVideo(video)", "ShowTopic(page2,(3, 1),Action)"}));
}

TEST_F(MachineTest, FadeKindByTopicChange) {
    const TopicNode* overview = &world.overview.GetTopic();
    const TopicNode* page1 = &world.page1.GetTopic();
    const TopicNode* page2 = &world.page2.GetTopic();
    const TopicNode* chapterPage = &world.chapterPage.GetTopic();
    ZTopicContainer sibling(&world.scene, "sibling", kTopicPage);
    testing::AdoptTopic(world.stack, sibling);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, page1, page1), FadeKind::Action);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(false, page1, page1), FadeKind::Instant);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, nullptr, nullptr), FadeKind::Action);
    // Siblings under the overview are not pages of one chapter.
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, page2, page1), FadeKind::FlyToTopic);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, &sibling.GetTopic(), chapterPage), FadeKind::PageFade);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, overview, page1), FadeKind::FlyToOverview);
    EXPECT_EQ(NavigationSM::ChooseFadeKind(true, nullptr, page1), FadeKind::FlyToOverview);
}

TEST_F(MachineTest, PathPositionsForObjects) {
    StartAt(PathPosition(3, 1));
    EXPECT_EQ(machine->FindPathPositionForObject(&world.page1), PathPosition(1, 0)) << "a close topic: its step";
    EXPECT_EQ(machine->FindPathPositionForObject(&world.chapterPage), PathPosition(4, 0)) << "found further on";
    EXPECT_EQ(machine->FindPathPositionForObject(&world.video), PathPosition(3, 1));
    EXPECT_EQ(machine->FindPathPositionForObject(&world.frame), PathPosition::Invalid()) << "not in this step";
    EXPECT_EQ(machine->FindPathPositionForObject(&world.loose), PathPosition::Invalid());

    // A zoom area is looked for in the steps before too; the backward search runs on to the last
    // action position that focuses nothing new.
    testing::Thing area(&world.scene, "area", kZZoomArea);
    world.path.steps[1].actions[0] = {ZoomToAction{&area}, "", {}};
    EXPECT_EQ(machine->FindPathPositionForObject(&area), PathPosition(1, 2));

    // A topic that is not a child of the current one: the last position of its step showing it.
    StartAt(PathPosition(2, 0));
    machine->currentTopic = &world.chapterPage.GetTopic();
    EXPECT_EQ(machine->FindPathPositionForObject(&world.page1), PathPosition(1, 0));
    world.path.steps[1].actions[0] = {FadeAction{true, {}}, "", {}};
    EXPECT_EQ(machine->FindPathPositionForObject(&world.page1), PathPosition(1, 2));
}

TEST_F(MachineTest, NoHandlerMeansNoEffect) {
    StartAt(PathPosition(0, 0));
    Send(EvSlideshowJump(true));
    Send(EvStartOffPathFlight(&world.frame, NavigationMode::FreeNavigation));
    Send(EvStartPathFlight(&world.frame, true, TransitionType::PathNavigation, NavigationMode::PathNavigation,
                           FadeKind::Action));
    Send(EvSlidehowEnded());
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(machine->GetActiveStateName(), "OnPathStopped");
}

// Random event sequences: onPath follows the active state, a running flight leaves nothing focused, and an
// event with an invalid position causes no call at all.
TEST_F(MachineTest, RandomSequencesKeepTheInvariants) {
    std::mt19937 random(61);
    ZObject* objects[] = {&world.overview, &world.page1, &world.page2, &world.frame, &world.video,
                          &world.loose, &world.chapterPage, &world.stack};
    for (int run = 0; run < 40; ++run) {
        StartAt(PathPosition(static_cast<int32_t>(random() % 5), 0));
        for (int i = 0; i < 60; ++i) {
            const PathPosition position(static_cast<int32_t>(random() % 7) - 1, static_cast<int32_t>(random() % 4));
            const bool valid = world.path.IsValidPosition(position);
            ZObject* object = objects[random() % std::size(objects)];
            actions.Clear();
            bool positional = false;
            switch (random() % 9) {
                case 0: Send(EvStep(true)); break;
                case 1: Send(EvStep(false)); break;
                case 2: Send(EvGoToPath(position, NavigationMode::PathNavigation)), positional = true; break;
                case 3: Send(EvFlyToObject(object, NavigationMode::SnapIn)); break;
                case 4: Send(EvFreeNavigation(PanCommand{{1, 2}})); break;
                case 5: Send(EvFlightEnded()); break;
                case 6: Send(EvSlidehowEnded()); break;
                case 7:
                    Send(EvSetNavigationStateFocused(position, object, random() % 2 == 0,
                                                     static_cast<TransitionType>(random() % 3), 1.0f));
                    positional = true;
                    break;
                default:
                    Send(EvSetNavigationStateFree(position, Camera(), random() % 2 == 0, random() % 2 == 0));
                    positional = true;
                    break;
            }
            const std::string leaf = machine->GetActiveStateName();
            ASSERT_FALSE(leaf.empty());
            ASSERT_EQ(machine->onPath, leaf.rfind("OnPath", 0) == 0) << leaf;
            if (machine->flightMode != NavigationMode::None) {
                ASSERT_EQ(machine->focusedObject, nullptr);
            }
            if (positional && !valid) {
                ASSERT_TRUE(actions.calls.empty()) << position;
            }
            ASSERT_TRUE(world.path.IsValidPosition(machine->Position()));
        }
    }
}

}  // namespace
}  // namespace lorimo::viewer::vemba
