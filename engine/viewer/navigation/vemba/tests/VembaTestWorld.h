#pragma once
// A small edition presentation built in code for the navigation tests: an overview topic with two
// pages (a frame in the first, an embedded video in the second), a stack chapter holding a page,
// a path over them, and a recording stand-in for the navigation system's actions.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/viewer/navigation/NavigationSystem.h"
#include "engine/viewer/navigation/vemba/NavigationActions.h"
#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer::vemba::testing {

// A scene object of any kind with a fixed local box.
struct Thing final : ZObject {
    Thing(Scene* scene, std::string id, int32_t type, Box2f localBox = Box2f(-50, -50, 50, 50),
          const SimilarityTransform& transform = {})
        : ZObject(scene, std::move(id), transform, Color(), type, 0.0), box(localBox) {}
    Box2f GetLocalBounds() const override { return box; }
    Box2f box;
};

inline void Adopt(ZObject& parent, ZObject& child) {
    child.SetParent(&parent);
    parent.AddChild(&child);
}

inline void AdoptTopic(ZTopicContainer& parent, ZTopicContainer& child) {
    Adopt(parent, child);
    child.GetTopic().SetParentTopic(&parent.GetTopic());
    parent.GetTopic().AddSubtopic(&child.GetTopic());
}

inline std::string Name(const ZObject* object) { return object ? object->GetId() : "null"; }

// A scene whose point query answers with a list the test sets.
struct HitScene final : Scene {
    std::vector<ZObject*> hits;
    std::vector<ZObject*> QueryObjectsAt(const glm::dvec2&) override { return hits; }
};

// A drawn view that is hit wherever its bounds are.
struct BoxView final : View {
    explicit BoxView(Box2f b) : bounds(b) {}
    Box2f GetBounds() const override { return bounds; }
    Box2f bounds;
};

// Path: 0 overview; 1 page1 [zoom to frame, fade in frame]; 2 page2; 3 page2 [zoom to video];
// 4 chapterPage.
struct World {
    HitScene scene;
    ZTopicContainer overview{&scene, "overview", kTopicPlain};
    ZTopicContainer page1{&scene, "page1", kTopicPage};
    ZTopicContainer page2{&scene, "page2", kTopicPage};
    ZTopicContainer stack{&scene, "stack", kTopicStackChapter};
    ZTopicContainer chapterPage{&scene, "chapterPage", kTopicPage};
    Thing frame{&scene, "frame", kZRectangleFrame};
    Thing video{&scene, "video", kZVideoEmbedded};
    Thing loose{&scene, "loose", kZImage};
    ZPath path;

    std::vector<ZObject*> All() {
        return {&overview, &page1, &page2, &stack, &chapterPage, &frame, &video, &loose};
    }

    World() {
        scene.SetOverviewTopic(&overview.GetTopic());
        int32_t index = 0;
        for (ZObject* o : All()) o->SetSceneIndex(index++);
        AdoptTopic(overview, page1);
        AdoptTopic(overview, page2);
        AdoptTopic(overview, stack);
        AdoptTopic(stack, chapterPage);
        Adopt(page1, frame);
        page1.GetTopic().AddContentObject(&frame);
        Adopt(page2, video);
        page2.GetTopic().AddContentObject(&video);
        Adopt(overview, loose);
        path.steps.emplace_back(&overview, "");
        path.steps.emplace_back(&page1, "");
        path.steps.back().actions.push_back({ZoomToAction{&frame}, "", {}});
        path.steps.back().actions.push_back({FadeAction{true, {&frame}}, "", {}});
        path.steps.emplace_back(&page2, "");
        path.steps.emplace_back(&page2, "");
        path.steps.back().actions.push_back({ZoomToAction{&video}, "", {}});
        path.steps.emplace_back(&chapterPage, "");
    }
};

// Records every call as text; the camera calls are those that move or fly the camera.
class RecordingActions final : public INavigationSystemActions {
public:
    std::vector<std::string> calls;
    int cameraCalls = 0;
    std::map<PathPosition, std::vector<ZObject*>> videosAt;

    void PanCameraTo(const glm::dvec2& p) override { Camera("PanCameraTo(" + Xy(p) + ")"); }
    void ZoomCameraTo(const glm::dvec2& c, const glm::dvec2& s) override {
        Camera("ZoomCameraTo(" + Xy(c) + "," + Xy(s) + ")");
    }
    void MoveCameraTo(const viewer::Camera& c) override { Camera("MoveCameraTo(" + Xy(c.GetPosition()) + ")"); }
    void JumpCameraTo(const viewer::Camera& c) override { Camera("JumpCameraTo(" + Xy(c.GetPosition()) + ")"); }
    void JumpCameraToObject(ZObject* o) override { Camera("JumpCameraToObject(" + Name(o) + ")"); }
    void TransitionToObject(ZObject* o, TransitionType type, float speed) override {
        std::ostringstream os;
        os << "TransitionToObject(" << Name(o) << "," << type << "," << speed << ")";
        Camera(os.str());
    }
    void ShowTopic(const TopicNode* topic, const PathPosition& p, FadeKind kind) override {
        std::ostringstream os;
        os << "ShowTopic(" << Name(GetOwner(topic)) << "," << p << "," << kind << ")";
        calls.push_back(os.str());
    }
    void ShowOnlyObject(ZObject* o, FadeKind kind) override {
        std::ostringstream os;
        os << "ShowOnlyObject(" << Name(o) << "," << kind << ")";
        calls.push_back(os.str());
    }
    void StartSlideshowTimer() override { calls.push_back("StartSlideshowTimer"); }
    void PlayEmbeddedVideo(ZObject* o) override { calls.push_back("PlayEmbeddedVideo(" + Name(o) + ")"); }
    void PauseEmbeddedVideo(ZObject* o) override { calls.push_back("PauseEmbeddedVideo(" + Name(o) + ")"); }
    void PauseAllEmbeddedVideos() override { calls.push_back("PauseAllEmbeddedVideos"); }
    void PauseOtherEmbeddedVideos(ZObject* o) override {
        calls.push_back("PauseOtherEmbeddedVideos(" + Name(o) + ")");
    }
    const std::vector<ZObject*>& GetVideoObjectsAt(const PathPosition& p) override { return videosAt[p]; }

    void Clear() {
        calls.clear();
        cameraCalls = 0;
    }

private:
    static std::string Xy(const glm::dvec2& v) {
        std::ostringstream os;
        os << v.x << " " << v.y;
        return os.str();
    }
    void Camera(const std::string& call) {
        calls.push_back(call);
        ++cameraCalls;
    }
};

// A controller whose answers the test sets.
struct FakeController final : INavigationController {
    ZObject* focus = nullptr;
    TopicNode* topic = nullptr;
    ZObject* flightTarget = nullptr;
    ZObject* previousFocus = nullptr;
    NavigationMode flightMode = NavigationMode::None;
    Signal<PathPosition> position{PathPosition(0, 0)};
    Signal<ZObject*> focusSignal{nullptr};

    void Start(const PathPosition&) override {}
    void HandleCommand(const NavCommand&) override {}
    void OnFlightEnded() override {}
    void OnSlideshowEnded() override {}
    PathPosition GetPathPosition() const override { return position.Get(); }
    Signal<PathPosition>& GetPathPositionSignal() override { return position; }
    TopicNode* GetCurrentTopic() const override { return topic; }
    ZObject* GetFocusedObject() const override { return focus; }
    Signal<ZObject*>& GetFocusedObjectSignal() override { return focusSignal; }
    ZObject* GetFlightTarget() const override { return flightTarget; }
    ZObject* GetPreviousFocus() const override { return previousFocus; }
    bool IsInFlight() const override { return flightMode != NavigationMode::None; }
    NavigationMode GetFlightMode() const override { return flightMode; }
    bool IsOnPath() const override { return true; }
};

// A navigation system base over a scene for the cameras it computes; everything else is inert.
class StubNavigation final : public NavigationSystemBase {
public:
    StubNavigation(Scene* scene, const ZPath* path)
        : NavigationSystemBase(scene, path, nullptr), cursor(path), focusIdSignal(focused, [](ZObject* const& o) {
              return o ? o->GetId() : std::string();
          }) {}
    void HandleCommand(NavCommand&) override {}
    void PlayExternalVideo(ZObject&) override {}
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
    ZObject* GetFocusedObject() override { return focused.Get(); }
    Signal<ZObject*>& GetFocusedObjectSignal() override { return focused; }
    void OnSceneObjectsChanged(const std::vector<ZObject*>&) override {}
    std::vector<bool> GetEntityVisibilityAt(const PathPosition&) override { return {}; }
    bool IsInFlight() override { return false; }
    bool HasPathSounds() override { return false; }
    void SetScreenShareSize(int, int) override {}
    bool IsViewModeAnimating() override { return false; }
    ZObject* GetFocusObjectAt(const PathPosition&) override { return nullptr; }

    PathCursor cursor;
    Signal<ZObject*> focused{nullptr};
    MappedSignal<std::string, ZObject*> focusIdSignal;
};

}  // namespace lorimo::viewer::vemba::testing
