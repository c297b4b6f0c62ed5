#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <sstream>

#include "engine/runtime/Host.h"
#include "engine/viewer/navigation/NavigationSystem.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "engine/viewer/session/PresentLogger.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

// A full-screen player that reports into a shared log and answers from shared switches.
struct PlayerState {
    std::vector<std::string> log;
    bool playing = false;
    bool ended = false;
    bool visibleOnShow = true;
};

class FakePlayer final : public MediaPlayer {
public:
    FakePlayer(int32_t type, PlayerState& state) : MediaPlayer(type), state_(state) {
        state_.log.push_back("create " + std::to_string(type));
    }
    ~FakePlayer() override { state_.log.push_back("destroy"); }
    void Load(const std::string& path, int32_t startTimeMs) override {
        state_.log.push_back("load " + path + " " + std::to_string(startTimeMs));
    }
    void Play() override {
        state_.log.push_back("play");
        state_.playing = true;
    }
    void Stop() override {
        state_.log.push_back("stop");
        state_.playing = false;
    }
    void Show() override { visible_ = state_.visibleOnShow; }
    void Hide() override {
        state_.log.push_back("hide");
        visible_ = false;
    }
    bool IsVisible() override { return visible_; }
    bool IsPlaying() override { return state_.playing; }
    bool HasEnded() override { return state_.ended; }

private:
    PlayerState& state_;
    bool visible_ = false;
};

class FakeHost final : public HostInterface {
public:
    explicit FakeHost(PlayerState& state, bool givesPlayers) : state_(state), givesPlayers_(givesPlayers) {}
    void OpenURL(const std::string& url) override { opened.push_back(url); }
    std::unique_ptr<MediaPlayer> CreateMediaPlayer(int32_t type) override {
        if (!givesPlayers_) return nullptr;
        return std::make_unique<FakePlayer>(type, state_);
    }
    void SetClipboardText(const std::string&) override {}
    std::string GetClipboardText() override { return ""; }
    bool HasClipboardText() override { return false; }
    std::vector<std::string> opened;

private:
    PlayerState& state_;
    bool givesPlayers_;
};

class RecordingLogger final : public PresentLogger {
public:
    void LogNavigation(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

// A navigation system whose command handling moves a path cursor and records every command.
class TestNavigation final : public NavigationSystemBase {
public:
    using NavigationSystemBase::NavigablePositions;
    TestNavigation(Scene* scene, const ZPath* path, PresentLogger* logger)
        : NavigationSystemBase(scene, path, logger),
          cursor(path),
          focusIdSignal(focused, [](ZObject* const& o) { return o ? o->GetId() : std::string(); }) {
        for (int32_t s = 0; s < path->GetStepCount(); ++s) {
            for (int32_t a = 0; a <= path->GetActionCount(s); ++a) NavigablePositions().push_back(PathPosition(s, a));
        }
    }

    void HandleCommand(NavCommand& command) override {
        std::ostringstream os;
        os << command;
        handled.push_back(os.str());
        autoPlayingWhenHandled.push_back(IsAutoPlaying());
        if (command.GetType() == NavCommandType::StopAutoPlay) GetAutoPlayController().StopAutoPlay();
        if (const StepCommand* step = command.Get<StepCommand>()) cursor.Step(step->next);
        if (const GoToPathCommand* go = command.Get<GoToPathCommand>()) cursor.SetPosition(go->pathPosition);
        if (const StartAutoPlayCommand* start = command.Get<StartAutoPlayCommand>()) {
            GetAutoPlayController().StartAutoPlay(start->intervalMs);
        }
        if (command.GetType() == NavCommandType::StartAutoPlayWithVoiceover) {
            GetAutoPlayController().StartAutoPlayWithVoiceover();
        }
    }
    void PlayExternalVideo(ZObject&) override {}
    void Play(int kind, const std::string& url) { PlayVideo(kind, url, 250); }

    void StartAudioPlayback() override {}
    bool IsAudioPlaybackStarted() override { return false; }
    std::vector<IVideoPlaybackController*> GetVideoPlaybackControllers(const PathPosition&) override { return {}; }
    PathPosition GetPathPosition() override { return cursor.GetPosition(); }
    bool HasAudioAt(const PathPosition&) override { return false; }
    MappedSignal<std::string, ZObject*>& GetFocusObjectIdSignal() override { return focusIdSignal; }
    PathPosition GetStartPathPosition() override { return PathPosition(0, 0); }
    Signal<PathPosition>& GetPathPositionSignal() override { return cursor.position; }
    ViewMode GetViewMode() override { return ViewMode::ContentOnly; }
    void SaveState(Json::Value&) override {}
    void LoadState(const Json::Value&) override {}
    int GetStepAudioDuration(const PathPosition& p) override {
        return p.step < static_cast<int>(voiceover.size()) ? voiceover[static_cast<size_t>(p.step)] : 0;
    }
    bool IsStepAudioPlaying() override { return voiceoverPlaying; }
    ZObject* GetFocusedObject() override { return focused.Get(); }
    Signal<ZObject*>& GetFocusedObjectSignal() override { return focused; }
    void OnSceneObjectsChanged(const std::vector<ZObject*>&) override {}
    std::vector<bool> GetEntityVisibilityAt(const PathPosition&) override { return {}; }
    bool IsInFlight() override { return inFlight; }
    bool HasPathSounds() override { return false; }
    void SetScreenShareSize(int, int) override {}
    bool IsViewModeAnimating() override { return false; }
    ZObject* GetFocusObjectAt(const PathPosition& p) override {
        asked.push_back(p);
        return GetPath()->steps[static_cast<size_t>(p.step)].target;
    }

    PathCursor cursor;
    Signal<ZObject*> focused{nullptr};
    MappedSignal<std::string, ZObject*> focusIdSignal;
    std::vector<std::string> handled;
    std::vector<bool> autoPlayingWhenHandled;
    std::vector<int> voiceover;
    std::vector<PathPosition> asked;
    bool voiceoverPlaying = false;
    bool inFlight = false;
};

std::string Object(const std::string& kind, const std::string& id, double x) {
    return "<" + kind + "><id><string value=\"" + id + "\"/></id><localToWorld><transform2D x=\"" + std::to_string(x) +
           "\" y=\"0\" rotation=\"0\" scale=\"1\"/></localToWorld><width><double value=\"100\"/></width><height><double "
           "value=\"50\"/></height></" + kind + ">";
}

ZPathAction Fade() { return ZPathAction{FadeAction{true, {}}, "", {}}; }

class NavigationSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = testing::ReadDocument("<lorimo><zObjects><array>" + Object("zSquare", "A", 0) +
                                         Object("zSquare", "B", 1000) + "<zVideo><id><string value=\"V\"/></id><videoType><string value=\"video\"/></videoType></zVideo>" +
                                         "</array></zObjects></lorimo>");
        scene.SetDocument(document.get(), ViewerConfig());
        // Steps of 2 and 0 actions, and a last one of 3.
        path.steps.resize(3);
        path.steps[0].target = scene.GetEntityStore().Find("A");
        path.steps[0].presenterNote = "step zero";
        path.steps[0].actions = {Fade(), Fade()};
        path.steps[0].actions[0].narrativeText = "first action";
        path.steps[0].actions[1].narrativeText = "second action";
        path.steps[1].target = scene.GetEntityStore().Find("V");
        path.steps[1].presenterNote = "video step";
        path.steps[2].target = scene.GetEntityStore().Find("B");
        path.steps[2].actions = {Fade(), Fade(), Fade()};
        platform::SetHostFactory([this] { return std::make_shared<FakeHost>(player, givesPlayers); });
        platform::Init();
        navigation = std::make_unique<TestNavigation>(&scene, &path, &logger);
    }
    void TearDown() override {
        navigation.reset();
        platform::ReleaseHostInterface();
        platform::SetHostFactory(nullptr);
    }
    FakeHost& Host() { return static_cast<FakeHost&>(*platform::GetHostInterface()); }

    std::unique_ptr<testing::MemoryDocument> document;
    Scene scene;
    ZPath path;
    PlayerState player;
    bool givesPlayers = true;
    RecordingLogger logger;
    std::unique_ptr<TestNavigation> navigation;
};

TEST_F(NavigationSystemTest, PublicOperationsBecomeCommands) {
    TestNavigation& n = *navigation;
    n.ZoomIn();
    n.StepForward();
    n.FlyToObject("B");
    n.FlyToObject("unknown");
    n.FlyToObject("");
    n.GoToEndPosition();
    n.GoToStartPosition();
    n.SetViewModeAnimated(ViewMode::PresenterOnly);
    n.Pan({1, 2});
    auto fly = [](ZObject* object) {
        std::ostringstream os;
        os << NavCommand::FlyToObject(object, NavigationMode::FreeNavigation);
        return os.str();
    };
    EXPECT_EQ(n.handled, (std::vector<std::string>{"BeginGesture()", "ZoomIn()", "EndGesture()", "Step(next)",
                                                   fly(scene.GetEntityStore().Find("B")),
                                                   fly(scene.GetOverviewEntity()), "GoToPath((2, 3))",
                                                   "GoToPath((0, 0))", "SetViewMode(mode=PresenterOnly, animated=true)",
                                                   "Pan(1, 2)"}));

    ZPath empty;
    TestNavigation none(&scene, &empty, nullptr);
    none.GoToStartPosition();
    none.GoToEndPosition();
    EXPECT_TRUE(none.handled.empty()) << "nothing to go to on a path without steps";
}

TEST_F(NavigationSystemTest, OnlyCommandsThatMoveTheViewStopAutoPlay) {
    TestNavigation& n = *navigation;
    for (int32_t code = 0; code <= 23; ++code) {
        n.GetAutoPlayController().StartAutoPlay(1000);
        ASSERT_TRUE(n.IsAutoPlaying());
        const NavCommand command(static_cast<NavCommandType>(code));
        n.ExecuteCommand(command);
        const bool stops = (code >= 1 && code <= 7) || (code >= 10 && code <= 13);
        EXPECT_EQ(n.IsAutoPlaying(), !stops && code != 15) << NavCommandTypeName(command.GetType());
        EXPECT_EQ(NavigationSystemBase::IsNavigatingCommand(command), stops);
        EXPECT_EQ(n.autoPlayingWhenHandled.back(), !stops) << "stopped before the command is handled";
    }
}

TEST_F(NavigationSystemTest, NavigableIndicesAndPresenterNotes) {
    TestNavigation& n = *navigation;
    // Navigable positions (0,0), (0,2), (1,0), (2,0) only.
    n.NavigablePositions() = {{0, 0}, {0, 2}, {1, 0}, {2, 0}};
    const struct {
        PathPosition position;
        int index;
        const char* note;
    } cases[] = {{{0, 0}, 0, "step zero"},  {{0, 1}, 0, "step zero"}, {{0, 2}, 1, "second action"},
                 {{0, 3}, 1, ""},           {{1, 0}, 2, "video step"}, {{5, 0}, 3, ""},
                 {{-1, 0}, -1, ""},         {{2, 3}, 3, ""}};
    test::LogCapture log;
    for (const auto& c : cases) {
        std::ostringstream name;
        name << c.position;
        EXPECT_EQ(n.GetNavigablePathPositionIndex(c.position), c.index) << name.str();
        EXPECT_EQ(n.GetPresenterNote(c.position), c.note) << name.str();
    }
    EXPECT_TRUE(log.empty()) << "positions off the path are refused before any lookup";
    EXPECT_EQ(n.GetNavigablePathPosition(7), PathPosition::Invalid());
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN NavigationSystemBase::GetNavigablePathPosition: invalid index: 7"});
    EXPECT_EQ(n.GetActionCount(2), 3);
    EXPECT_EQ(n.GetActionCount(-1), 0);
    EXPECT_EQ(n.GetActionCount(3), 0);
}

TEST_F(NavigationSystemTest, HostPositionsAreCheckedAgainstThePath) {
    TestNavigation& n = *navigation;
    EXPECT_EQ(n.GetFocusObjectIdAt({0, 1}), "A");
    EXPECT_TRUE(n.HasFocusedExternalVideoAt({1, 0}));
    EXPECT_FALSE(n.HasFocusedExternalVideoAt({0, 0}));
    n.asked.clear();
    for (const PathPosition& bad : {PathPosition(9, 0), PathPosition(1, 1), PathPosition(-3, 0)}) {
        EXPECT_EQ(n.GetFocusObjectIdAt(bad), "");
        EXPECT_FALSE(n.HasFocusedExternalVideoAt(bad));
    }
    EXPECT_TRUE(n.asked.empty()) << "the subclass never sees a position off the path";
}

TEST_F(NavigationSystemTest, SetNavigationStateFocusedFallsBackToTheOverview) {
    test::LogCapture log;
    navigation->SetNavigationStateFocused({1, 0}, "nobody", true, TransitionType::FreeNavigation, 2.0f);
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN SetNavigationStateFocused: unknown object_id \"nobody\""});
    std::ostringstream expected;
    expected << NavCommand::SetNavigationStateFocused({1, 0}, scene.GetOverviewEntity(), true,
                                                      TransitionType::FreeNavigation, 2.0f);
    EXPECT_EQ(navigation->handled.back(), expected.str());

    // A free state grows the requested size to the aspect the camera is heading for.
    scene.GetCameraAnimator().SetCamera(Camera{0, 0, 0, 400, 200});
    navigation->SetNavigationStateFree({0, 1}, {5, 5}, {100, 100}, -90, false, true);
    EXPECT_EQ(navigation->handled.back(),
              "SetNavigationStateFree(pp=(0, 1), ca=Camera(px=5, py=5, r=270, sx=200, sy=100), as=false, ac=true)");
}

TEST_F(NavigationSystemTest, ExternalVideosPlayInTheHostPlayer) {
    TestNavigation& n = *navigation;
    std::vector<bool> visible;
    n.GetVideoVisibleSignal().Observe([&](const bool& v) { visible.push_back(v); });

    n.Play(1, "https://cdn.example/clip.mp4?token=secret");
    EXPECT_EQ(player.log, (std::vector<std::string>{"create 2", "load https://cdn.example/clip.mp4?token=secret 250", "play"}));
    EXPECT_EQ(logger.codes, std::vector<int32_t>{6});
    EXPECT_TRUE(n.IsVideoActive());
    n.Update(1.0);
    EXPECT_EQ(visible, std::vector<bool>{true});

    // A second video replaces the first: the old player goes before the new one loads.
    player.log.clear();
    n.SetPlayVideoOnOpen(false);
    n.Play(1, "http://cdn.example/other.mp4");
    EXPECT_EQ(player.log, (std::vector<std::string>{"create 2", "destroy", "load http://cdn.example/other.mp4 250"}));

    player.log.clear();
    n.StopVideo();
    EXPECT_EQ(player.log, (std::vector<std::string>{"stop", "hide", "destroy"}));
    EXPECT_FALSE(n.IsVideoActive());
    n.Update(2.0);
    EXPECT_EQ(visible, (std::vector<bool>{true, false}));

    // Refused: YouTube and Vimeo (this build plays files only) and links that are not web links.
    test::LogCapture log;
    player.log.clear();
    n.Play(0, "https://youtube.example/watch?v=abc");
    n.Play(2, "https://vimeo.example/1");
    n.Play(1, "file:///etc/passwd");
    n.Play(1, "/home/user/movie.mp4");
    EXPECT_TRUE(player.log.empty());
    EXPECT_EQ(log.All(),
              (std::vector<std::string>{
                  "WARN NavigationSystemBase::PlayVideo: YouTube videos cannot be played here: https://youtube.example/watch",
                  "WARN NavigationSystemBase::PlayVideo: Vimeo videos cannot be played here: https://vimeo.example/1",
                  "WARN NavigationSystemBase::PlayVideo: refused a video link that is not http or https: file:///etc/passwd",
                  "WARN NavigationSystemBase::PlayVideo: refused a video link that is not http or https: "
                  "/home/user/movie.mp4"}));
    EXPECT_EQ(logger.codes, (std::vector<int32_t>{6, 6}));
}

TEST_F(NavigationSystemTest, NoPlayerFromTheHostIsAnError) {
    givesPlayers = false;
    platform::Init();
    test::LogCapture log;
    navigation->Play(1, "https://cdn.example/a.mp4?sig=1");
    EXPECT_EQ(log.All(), std::vector<std::string>{
                             "ERROR NavigationSystemBase::PlayVideo: couldn't create media player for https://cdn.example/a.mp4"});
    EXPECT_FALSE(navigation->IsVideoActive());
    navigation->OpenUrl("https://example.com/");
    EXPECT_EQ(Host().opened, std::vector<std::string>{"https://example.com/"});
}

TEST_F(NavigationSystemTest, EntityVisibilityAndCameras) {
    TestNavigation& n = *navigation;
    ZObject* a = scene.GetEntityStore().Find("A");
    a->SetOpacity(0.0f);
    std::vector<bool> flags = n.GetEntityVisibility();
    ASSERT_EQ(flags.size(), scene.GetEntityStore().Size());
    EXPECT_FALSE(flags[static_cast<size_t>(a->GetSceneIndex())]);
    flags.assign(flags.size(), false);
    flags[static_cast<size_t>(a->GetSceneIndex())] = true;
    n.SetEntityVisibility(flags);
    EXPECT_EQ(a->GetOpacity(), 1.0f);
    EXPECT_EQ(scene.GetEntityStore().Find("B")->GetOpacity(), 0.0f);

    scene.GetCameraAnimator().SetCamera(Camera{0, 0, 0, 200, 100});
    const Camera framed = n.ComputeObjectCamera(scene.GetEntityStore().Find("B"));
    EXPECT_NEAR(framed.x, 1000, 1e-9);
    EXPECT_FLOAT_EQ(framed.GetAspectRatio(), 2.0f);
    EXPECT_EQ(n.ComputePathPositionCamera({2, 1}, 2.0f), framed);
    const Camera fitted = n.ComputeFittedObjectCamera(scene.GetEntityStore().Find("B"), 1.0f);
    EXPECT_NEAR(fitted.sizeX, fitted.sizeY, 1e-9);
    EXPECT_EQ(n.ComputeObjectCamera(nullptr, 1.0f), n.ComputeOverviewCamera(1.0f));

    // Refit only when something is focused and no flight runs.
    n.RefitCameraToFocus();
    EXPECT_EQ(scene.GetCamera(), (Camera{0, 0, 0, 200, 100}));
    n.focused.Set(scene.GetEntityStore().Find("B"));
    EXPECT_EQ(n.GetFocusedObjectId(), "B");
    EXPECT_EQ(n.GetFocusObjectIdSignal().Get(), "B");
    n.RefitCameraToFocus();
    EXPECT_EQ(scene.GetCamera(), framed);
}

// ---- Auto-play ----

TEST_F(NavigationSystemTest, AutoPlayAdvancesKeepsTheRemainderAndLoops) {
    TestNavigation& n = *navigation;
    AutoPlayController& autoPlay = n.GetAutoPlayController();
    autoPlay.StartAutoPlay(0);
    EXPECT_FALSE(autoPlay.IsAutoPlaying());

    n.StartAutoPlay(3000);
    EXPECT_EQ(n.GetAutoPlayInterval(), 3000);
    n.Update(10.0);  // the first update: dt 0
    n.Update(11.0);
    n.Update(12.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 0));
    n.Update(13.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 1));
    n.Update(20.0);  // 7 s in one frame: one advance, 1 s carried over
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 2));
    n.Update(21.9);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 2));
    n.Update(22.5);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(1, 0));
    EXPECT_TRUE(n.IsAutoPlaying()) << "its own steps do not stop it";

    // A flight holds the timer.
    n.inFlight = true;
    n.Update(40.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(1, 0));
    n.inFlight = false;

    // At the last position plain auto-play goes back to the start.
    n.cursor.SetPosition(PathPosition(2, 3));
    n.Update(43.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 0));
    EXPECT_EQ(n.handled.back(), "GoToPath((0, 0))");
}

TEST_F(NavigationSystemTest, AutoPlayWaitsForVideosThenAdvancesAtOnce) {
    TestNavigation& n = *navigation;
    n.StartAutoPlay(1000);
    n.Update(0.0);
    n.Play(1, "https://cdn.example/clip.mp4");
    n.Update(5.0);
    n.Update(9.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 0)) << "waiting for the video";
    player.ended = true;
    n.Update(9.01);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 1)) << "the end advances without waiting for the interval";
    n.StopVideo();
    n.Update(9.5);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 1)) << "the timer starts again from 0";
    n.Update(10.02);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 2));
    // Plain auto-play pauses while a voice-over plays.
    n.voiceoverPlaying = true;
    n.Update(20.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 2));
}

TEST_F(NavigationSystemTest, VoiceoverAutoPlayFollowsTheRecordingAndStopsAtTheEnd) {
    TestNavigation& n = *navigation;
    n.voiceover = {9000, 2000, 0};
    std::vector<int32_t> intervals;
    n.GetAutoPlayIntervalSignal().Observe([&](const int32_t& v) { intervals.push_back(v); });
    n.StartAutoPlayWithVoiceover();
    EXPECT_EQ(n.GetAutoPlayInterval(), 3000) << "9000 ms over a step and its 2 actions";
    n.Update(0.0);
    n.Update(5.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 0)) << "waits for the voice-over to begin";
    n.voiceoverPlaying = true;
    n.Update(5.5);
    n.Update(8.5);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(0, 1));
    n.cursor.SetPosition(PathPosition(0, 2));
    n.voiceoverPlaying = false;
    n.Update(8.6);
    n.voiceoverPlaying = true;
    n.Update(11.6);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(1, 0));
    EXPECT_EQ(n.GetAutoPlayInterval(), 4000) << "2000 ms on a step without actions: at least 4000";
    n.cursor.SetPosition(PathPosition(2, 3));
    n.voiceoverPlaying = false;
    n.Update(20.0);
    EXPECT_FALSE(n.IsAutoPlaying()) << "voice-over auto-play stops at the end";
    EXPECT_EQ(n.GetAutoPlayInterval(), 0);
    EXPECT_EQ(intervals, (std::vector<int32_t>{3000, 4000, 0}));

    // Without a recording the interval is 4000 and the timer does not wait for one to begin.
    n.cursor.SetPosition(PathPosition(2, 0));
    n.StartAutoPlayWithVoiceover();
    EXPECT_EQ(n.GetAutoPlayInterval(), 4000);
    n.Update(28.0);
    EXPECT_EQ(n.GetPathPosition(), PathPosition(2, 1));
}

}  // namespace
}  // namespace lorimo::viewer
