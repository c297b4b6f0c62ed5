#include "engine/viewer/navigation/vemba/NavigationSM.h"

#include <algorithm>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state.hpp>

#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer::vemba {

namespace mpl = boost::mpl;

namespace {

// The object a position focuses by itself: the step's target at action 0, the target of the
// zoom-to action just performed, else nothing.
ZObject* FocusEntry(const ZPath& path, const PathPosition& p) {
    if (!path.IsValidPosition(p)) return nullptr;
    const PathStep& step = path.steps[static_cast<size_t>(p.step)];
    if (p.action == 0) return step.target;
    const ZoomToAction* zoom = std::get_if<ZoomToAction>(&step.actions[static_cast<size_t>(p.action - 1)].kind);
    return zoom ? zoom->target : nullptr;
}

PathPosition BackwardSearch(const ZPath& path, const PathPosition& from, const PathPosition& to, const ZObject* object) {
    if (!path.IsValidPosition(from) || !path.IsValidPosition(to) || from < to) return PathPosition::Invalid();
    PathPosition found = PathPosition::Invalid();
    for (PathPosition p = from; p.IsValid() && !(p < to); p = path.GetPrecedingPosition(p)) {
        if (FocusEntry(path, p) == object) {
            found = p;
            break;
        }
    }
    if (!found.IsValid()) return found;
    // Actions after the focusing position that focus nothing of their own still show the object.
    for (;;) {
        const PathPosition next = path.GetFollowingPosition(found);
        if (!next.IsValid() || next > from || FocusEntry(path, next) != nullptr) break;
        found = next;
    }
    return found;
}

PathPosition ForwardSearch(const ZPath& path, const PathPosition& from, const PathPosition& to, const ZObject* object) {
    if (!path.IsValidPosition(from) || !path.IsValidPosition(to) || from > to) return PathPosition::Invalid();
    for (PathPosition p = from; p.IsValid() && !(p > to); p = path.GetFollowingPosition(p)) {
        if (FocusEntry(path, p) == object) return p;
    }
    return PathPosition::Invalid();
}

int32_t TopicType(const TopicNode* topic) { return topic->GetTag(); }

}  // namespace

// ---- states ----

struct OnPath;
struct OnPathStopped;
struct OnPathInFlight;
struct OnPathInNormalFlight;
struct OnPathInJetFlight;
struct OnPathSlideshowMode;
struct OffPath;
struct OffPathInFlight;
struct OffPathFreeNavigation;

struct RootState : sc::simple_state<RootState, NavigationSM, OnPath> {
    using reactions = mpl::list<sc::custom_reaction<EvSetNavigationStateFocused>,
                                sc::custom_reaction<EvSetNavigationStateFree>>;
    sc::result react(const EvSetNavigationStateFocused& e);
    sc::result react(const EvSetNavigationStateFree& e);
};

struct OnPath : sc::state<OnPath, RootState, OnPathStopped> {
    using reactions = mpl::list<sc::custom_reaction<EvStep>, sc::custom_reaction<EvGoToPath>,
                                sc::custom_reaction<EvFlyToObject>, sc::custom_reaction<EvFreeNavigation>>;
    explicit OnPath(my_context context) : my_base(context) { outermost_context().onPath = true; }
    // Runs when the state is left, not when the machine is destroyed.
    void exit() { outermost_context().onPath = false; }

    sc::result react(const EvStep& e);
    sc::result react(const EvGoToPath& e);
    sc::result react(const EvFlyToObject& e);
    sc::result react(const EvFreeNavigation& e);

    // After the cursor moved from `oldPosition`: the new topic and a flight to the new focus.
    void StartPathFlight(const PathPosition& oldPosition, NavigationMode mode);
};

struct OnPathStopped : sc::simple_state<OnPathStopped, OnPath> {};

struct OnPathInFlight : sc::simple_state<OnPathInFlight, OnPath, OnPathInNormalFlight> {
    using reactions = mpl::list<sc::custom_reaction<EvStartPathFlight>, sc::custom_reaction<EvFlightEnded>>;
    sc::result react(const EvStartPathFlight& e);
    sc::result react(const EvFlightEnded& e);
    bool forward = true;
};

struct OnPathInNormalFlight : sc::simple_state<OnPathInNormalFlight, OnPathInFlight> {
    using reactions = sc::custom_reaction<EvStep>;
    sc::result react(const EvStep& e);
};

struct OnPathInJetFlight : sc::simple_state<OnPathInJetFlight, OnPathInFlight> {
    using reactions = sc::custom_reaction<EvStep>;
    sc::result react(const EvStep& e);
};

struct OnPathSlideshowMode : sc::simple_state<OnPathSlideshowMode, OnPath> {
    using reactions = mpl::list<sc::custom_reaction<EvStep>, sc::custom_reaction<EvSlideshowJump>,
                                sc::custom_reaction<EvSlidehowEnded>>;
    sc::result react(const EvStep& e);
    sc::result react(const EvSlideshowJump& e);
    sc::result react(const EvSlidehowEnded& e);
    bool forward = true;
};

struct OffPath : sc::simple_state<OffPath, RootState, OffPathFreeNavigation> {
    using reactions = mpl::list<sc::custom_reaction<EvStep>, sc::custom_reaction<EvGoToPath>,
                                sc::custom_reaction<EvFlyToObject>, sc::custom_reaction<EvFreeNavigation>>;
    sc::result react(const EvStep& e);
    sc::result react(const EvGoToPath& e);
    sc::result react(const EvFlyToObject& e);
    sc::result react(const EvFreeNavigation& e);
};

struct OffPathInFlight : sc::simple_state<OffPathInFlight, OffPath> {
    using reactions = mpl::list<sc::custom_reaction<EvStartOffPathFlight>, sc::custom_reaction<EvFlightEnded>>;
    sc::result react(const EvStartOffPathFlight& e);
    sc::result react(const EvFlightEnded& e);
};

struct OffPathFreeNavigation : sc::simple_state<OffPathFreeNavigation, OffPath> {};

// ---- the machine ----

NavigationSM::NavigationSM(INavigationSystemActions& contextActions, const ZPath& zpath,
                           const NavigationConfig& configuration)
    : actions(&contextActions), path(&zpath), pathCursor(&zpath), config(configuration) {}

void NavigationSM::Start(const PathPosition& position) {
    initiate();
    if (path->GetStepCount() == 0) return;
    // A restart may cut a flight short; the camera jump below ends it without its completion.
    flightMode = NavigationMode::None;
    pathCursor.position.Set(position);
    currentTopic = TopicAt(*path, Position());
    focusedObject = FocusObjectAt(*path, Position());
    ShowFocus(focusedObject, currentTopic, Position(), FadeKind::Instant);
    actions->JumpCameraToObject(focusedObject);
}

std::string NavigationSM::GetActiveStateName() const {
    if (terminated()) return "";
    if (state_cast<const OnPathStopped*>()) return "OnPathStopped";
    if (state_cast<const OnPathInNormalFlight*>()) return "OnPathInNormalFlight";
    if (state_cast<const OnPathInJetFlight*>()) return "OnPathInJetFlight";
    if (state_cast<const OnPathSlideshowMode*>()) return "OnPathSlideshowMode";
    if (state_cast<const OffPathInFlight*>()) return "OffPathInFlight";
    if (state_cast<const OffPathFreeNavigation*>()) return "OffPathFreeNavigation";
    return "";
}

void NavigationSM::SetCurrentTopic(TopicNode* topic) {
    if (topic != currentTopic) actions->PauseAllEmbeddedVideos();
    currentTopic = topic;
}

void NavigationSM::RememberFlightTarget(ZObject* object) {
    if (flightMode == NavigationMode::None) {
        previousFocus = focusedObject;
    } else if (previousFocus == object) {
        previousFocus = flightTarget;
    }
    flightTarget = object;
}

bool NavigationSM::FocusObject(ZObject* object, NavigationMode mode, TransitionType transitionType,
                               float speedMultiplier) {
    if (object && object == focusedObject) return false;
    if (transitionType == TransitionType::Instant) {
        focusedObject = object;
        flightMode = NavigationMode::None;
        actions->JumpCameraToObject(object);
        return false;
    }
    RememberFlightTarget(object);
    focusedObject = nullptr;
    flightMode = mode;
    actions->TransitionToObject(object, transitionType, speedMultiplier);
    return true;
}

void NavigationSM::StopActiveVideo(const PathPosition& position) {
    if (!activeVideo) return;
    bool pause = config.focus_change_pauses_videos;
    if (!pause) {
        const std::vector<ZObject*>& kept = actions->GetVideoObjectsAt(position);
        pause = std::find(kept.begin(), kept.end(), activeVideo) == kept.end();
    }
    if (pause) actions->PauseEmbeddedVideo(activeVideo);
    activeVideo = nullptr;
}

void NavigationSM::ShowFocus(ZObject* object, const TopicNode* topic, const PathPosition& position,
                             FadeKind fadeKind) {
    if (object && object->GetType() == kZVideoEmbedded) {
        activeVideo = object;
        actions->ShowOnlyObject(object, fadeKind);
        actions->PauseOtherEmbeddedVideos(object);
        actions->PlayEmbeddedVideo(object);
        return;
    }
    StopActiveVideo(position);
    actions->ShowTopic(topic, position, fadeKind);
}

FadeKind NavigationSM::ChooseFadeKind(bool forward, const TopicNode* newTopic, const TopicNode* oldTopic) {
    if (newTopic == oldTopic) return forward ? FadeKind::Action : FadeKind::Instant;
    if (newTopic && oldTopic && oldTopic->GetParentTopic() && TopicType(oldTopic->GetParentTopic()) != 0 &&
        newTopic->GetParentTopic() == oldTopic->GetParentTopic()) {
        return FadeKind::PageFade;
    }
    return newTopic && TopicType(newTopic) != 0 ? FadeKind::FlyToTopic : FadeKind::FlyToOverview;
}

void NavigationSM::MoveToPathPosition(const PathPosition& newPosition, bool animate) {
    const PathPosition oldPosition = Position();
    pathCursor.SetPosition(newPosition);
    const bool changed = oldPosition != Position();
    TopicNode* oldTopic = currentTopic;
    SetCurrentTopic(TopicAt(*path, Position()));
    FadeKind fadeKind = FadeKind::Instant;
    if (animate) {
        fadeKind = ChooseFadeKind(!(Position() < oldPosition), currentTopic, oldTopic);
        if (fadeKind != FadeKind::Instant && !changed) return;
    }
    StopActiveVideo(Position());
    actions->ShowTopic(currentTopic, Position(), fadeKind);
}

PathPosition NavigationSM::FindPathPositionForObject(ZObject* object) const {
    const ZPath& p = *path;
    const PathPosition current = Position();
    const int32_t s = current.step;
    const int32_t type = object->GetType();
    if (type == kZTopicContainer) {
        const TopicNode* topic = &static_cast<const ZTopicContainer*>(object)->GetTopic();
        const ZObject* owner = GetOwner(topic);
        const TopicNode* parent = topic->GetParentTopic();
        const bool close = parent == currentTopic ||
                           (topic->GetTag() == kTopicPage && parent && parent->GetParentTopic() == currentTopic);
        if (p.IsValidPosition(PathPosition(s, 0)) && p.IsValidPosition(PathPosition(0, 0))) {
            for (int32_t i = s; i >= 0; --i) {
                if (p.steps[static_cast<size_t>(i)].target != owner) continue;
                if (close) return PathPosition(i, 0);
                const PathPosition end = p.GetStepEndPosition(i);
                return BackwardSearch(p, end < current ? end : current, PathPosition(i, 0), owner);
            }
        }
        const int32_t last = p.GetLastStepIndex();
        if (p.IsValidPosition(PathPosition(s + 1, 0)) && p.IsValidPosition(PathPosition(last, 0)) && last > s) {
            for (int32_t i = s + 1; i <= last; ++i) {
                if (p.steps[static_cast<size_t>(i)].target == owner) return PathPosition(i, 0);
            }
        }
        return PathPosition::Invalid();
    }
    if (type == kZZoomArea || type == kZSmartObjectFrame) {
        PathPosition found = BackwardSearch(p, current, PathPosition(s, 0), object);
        if (!found.IsValid()) found = ForwardSearch(p, current, p.GetStepEndPosition(s), object);
        if (!found.IsValid()) found = BackwardSearch(p, p.GetStepEndPosition(s - 1), PathPosition(0, 0), object);
        if (!found.IsValid()) found = ForwardSearch(p, PathPosition(s + 1, 0), p.GetLastPosition(), object);
        return found;
    }
    return BackwardSearch(p, current, PathPosition(s, 0), object);
}

// ---- reactions ----

sc::result RootState::react(const EvSetNavigationStateFocused& e) {
    NavigationSM& m = outermost_context();
    if (!m.pathCursor.IsValidPosition(e.pathPosition)) return discard_event();
    m.MoveToPathPosition(e.pathPosition, e.animateScene);
    ZObject* pathFocus = FocusObjectAt(*m.path, m.Position());
    const bool flew = m.FocusObject(e.focusTarget, NavigationMode::FreeNavigation, e.transitionType,
                                    e.speedMultiplier);
    const bool onPath = pathFocus == e.focusTarget;
    if (flew) return onPath ? transit<OnPathInFlight>() : transit<OffPathInFlight>();
    return onPath ? transit<OnPath>() : transit<OffPath>();
}

sc::result RootState::react(const EvSetNavigationStateFree& e) {
    NavigationSM& m = outermost_context();
    if (!m.pathCursor.IsValidPosition(e.pathPosition)) return discard_event();
    m.MoveToPathPosition(e.pathPosition, e.animateScene);
    m.focusedObject = nullptr;
    m.flightMode = NavigationMode::None;
    if (e.animateCamera) {
        m.actions->MoveCameraTo(e.camera);
    } else {
        m.actions->JumpCameraTo(e.camera);
    }
    return transit<OffPath>();
}

void OnPath::StartPathFlight(const PathPosition& oldPosition, NavigationMode mode) {
    NavigationSM& m = outermost_context();
    TopicNode* oldTopic = m.currentTopic;
    m.SetCurrentTopic(TopicAt(*m.path, m.Position()));
    const bool forward = !(m.Position() < oldPosition);
    const FadeKind fadeKind = NavigationSM::ChooseFadeKind(forward, m.currentTopic, oldTopic);
    post_event(EvStartPathFlight(FocusObjectAt(*m.path, m.Position()), forward,
                                 mode == NavigationMode::PathNavigation ? TransitionType::PathNavigation
                                                                        : TransitionType::FreeNavigation,
                                 mode, fadeKind));
}

sc::result OnPath::react(const EvStep& e) {
    NavigationSM& m = outermost_context();
    const PathPosition old = m.Position();
    if (!m.pathCursor.Step(e.forward)) return discard_event();
    StartPathFlight(old, NavigationMode::PathNavigation);
    return transit<OnPathInFlight>();
}

sc::result OnPath::react(const EvGoToPath& e) {
    NavigationSM& m = outermost_context();
    const PathPosition old = m.Position();
    if (!m.pathCursor.SetPosition(e.position)) return discard_event();
    StartPathFlight(old, e.mode);
    return transit<OnPathInFlight>();
}

sc::result OnPath::react(const EvFlyToObject& e) {
    NavigationSM& m = outermost_context();
    if (!e.object) return discard_event();
    const PathPosition position = m.FindPathPositionForObject(e.object);
    if (position.IsValid()) {
        post_event(EvGoToPath(position, e.mode));
        return discard_event();
    }
    post_event(EvStartOffPathFlight(e.object, e.mode));
    return transit<OffPathInFlight>();
}

sc::result OnPath::react(const EvFreeNavigation& e) {
    post_event(e);
    return transit<OffPath>();
}

sc::result OnPathInFlight::react(const EvStartPathFlight& e) {
    NavigationSM& m = outermost_context();
    forward = e.forward;
    const bool flew = m.FocusObject(e.target, e.mode, e.transitionType, 1.0f);
    m.ShowFocus(e.target, m.currentTopic, m.Position(), e.fadeKind);
    if (flew) return discard_event();
    return transit<OnPathStopped>();
}

sc::result OnPathInFlight::react(const EvFlightEnded&) {
    NavigationSM& m = outermost_context();
    m.focusedObject = m.flightTarget;
    m.flightMode = NavigationMode::None;
    return transit<OnPathStopped>();
}

sc::result OnPathInNormalFlight::react(const EvStep& e) {
    NavigationSM& m = outermost_context();
    bool& forward = context<OnPathInFlight>().forward;
    if (e.forward != forward) {
        if (!m.pathCursor.Step(e.forward)) return discard_event();
        forward = e.forward;
        TopicNode* oldTopic = m.currentTopic;
        m.SetCurrentTopic(TopicAt(*m.path, m.Position()));
        const FadeKind fadeKind = NavigationSM::ChooseFadeKind(true, m.currentTopic, oldTopic);
        ZObject* target = FocusObjectAt(*m.path, m.Position());
        m.RememberFlightTarget(target);
        m.focusedObject = nullptr;
        m.ShowFocus(target, m.currentTopic, m.Position(), fadeKind);
    }
    if (!(m.flightTarget && m.flightTarget == m.focusedObject)) {
        m.RememberFlightTarget(m.flightTarget);
        m.focusedObject = nullptr;
        m.actions->TransitionToObject(m.flightTarget, TransitionType::PathNavigation, 3.0f);
    }
    return transit<OnPathInJetFlight>();
}

sc::result OnPathInJetFlight::react(const EvStep& e) {
    NavigationSM& m = outermost_context();
    if (e.forward != context<OnPathInFlight>().forward && !m.pathCursor.Step(e.forward)) return discard_event();
    post_event(EvSlideshowJump(e.forward));
    return transit<OnPathSlideshowMode>();
}

sc::result OnPathSlideshowMode::react(const EvStep& e) {
    NavigationSM& m = outermost_context();
    if (e.forward == forward && m.pathCursor.Step(e.forward)) {
        post_event(EvSlideshowJump(e.forward));
        return discard_event();
    }
    post_event(e);
    return transit<OnPath>();
}

sc::result OnPathSlideshowMode::react(const EvSlideshowJump& e) {
    NavigationSM& m = outermost_context();
    m.flightMode = NavigationMode::None;
    forward = e.forward;
    m.focusedObject = FocusObjectAt(*m.path, m.Position());
    m.SetCurrentTopic(TopicAt(*m.path, m.Position()));
    m.actions->JumpCameraToObject(m.focusedObject);
    m.ShowFocus(m.focusedObject, m.currentTopic, m.Position(), FadeKind::Instant);
    m.actions->StartSlideshowTimer();
    return discard_event();
}

sc::result OnPathSlideshowMode::react(const EvSlidehowEnded&) { return transit<OnPath>(); }

sc::result OffPath::react(const EvStep&) {
    NavigationSM& m = outermost_context();
    post_event(EvGoToPath(m.Position(), NavigationMode::PathNavigation));
    return transit<OnPathInFlight>();
}

sc::result OffPath::react(const EvGoToPath& e) {
    post_event(e);
    return transit<OnPath>();
}

sc::result OffPath::react(const EvFlyToObject& e) {
    post_event(e);
    return transit<OnPath>();
}

sc::result OffPath::react(const EvFreeNavigation& e) {
    NavigationSM& m = outermost_context();
    m.focusedObject = nullptr;
    m.flightMode = NavigationMode::None;
    if (const PanCommand* pan = std::get_if<PanCommand>(&e.command)) {
        m.actions->PanCameraTo(pan->position);
    } else if (const ZoomCommand* zoom = std::get_if<ZoomCommand>(&e.command)) {
        m.actions->ZoomCameraTo(zoom->center, zoom->size);
    } else if (const MoveCameraCommand* move = std::get_if<MoveCameraCommand>(&e.command)) {
        m.actions->MoveCameraTo(move->camera);
    }
    if (m.activeVideo) {
        m.StopActiveVideo(m.Position());
        m.actions->ShowTopic(m.currentTopic, m.Position(), FadeKind::Action);
    }
    return transit<OffPath>();
}

sc::result OffPathInFlight::react(const EvStartOffPathFlight& e) {
    NavigationSM& m = outermost_context();
    m.SetCurrentTopic(GetEnclosingTopic(e.object));
    const FadeKind fadeKind =
        !m.currentTopic || TopicType(m.currentTopic) == 0 ? FadeKind::FlyToOverview : FadeKind::FlyToTopic;
    m.ShowFocus(e.object, m.currentTopic, m.Position(), fadeKind);
    if (e.object && e.object == m.focusedObject) return transit<OffPathFreeNavigation>();
    m.RememberFlightTarget(e.object);
    m.focusedObject = nullptr;
    m.flightMode = e.mode;
    m.actions->TransitionToObject(e.object, TransitionType::FreeNavigation, 1.0f);
    return discard_event();
}

sc::result OffPathInFlight::react(const EvFlightEnded&) {
    NavigationSM& m = outermost_context();
    m.flightMode = NavigationMode::None;
    m.focusedObject = m.flightTarget;
    return transit<OffPathFreeNavigation>();
}

}  // namespace lorimo::viewer::vemba
