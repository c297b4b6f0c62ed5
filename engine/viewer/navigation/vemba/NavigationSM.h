#pragma once
// The edition navigation's state machine: it decides what a step, a path jump, a flight to an
// object or free navigation does given what the viewer is doing (resting on the path, flying
// along it, flying faster after repeated steps, cutting through a slideshow, or navigating
// freely), keeps the current path position, topic and focus, and acts only through its
// INavigationSystemActions. Main thread only; posted events are handled inside the process_event
// call that posted them.

#include <string>
#include <variant>

#include <boost/statechart/event.hpp>
#include <boost/statechart/state_machine.hpp>

#include "engine/viewer/navigation/NavCommand.h"
#include "engine/viewer/navigation/vemba/FadeKind.h"
#include "engine/viewer/navigation/vemba/NavigationActions.h"
#include "engine/viewer/navigation/vemba/NavigationConfig.h"

namespace lorimo::viewer::vemba {

namespace sc = boost::statechart;

struct EvStep : sc::event<EvStep> {
    explicit EvStep(bool isForward) : forward(isForward) {}
    bool forward;
};
struct EvGoToPath : sc::event<EvGoToPath> {
    EvGoToPath(const PathPosition& p, NavigationMode m) : position(p), mode(m) {}
    PathPosition position;
    NavigationMode mode;
};
struct EvFlyToObject : sc::event<EvFlyToObject> {
    EvFlyToObject(ZObject* o, NavigationMode m) : object(o), mode(m) {}
    ZObject* object;
    NavigationMode mode;
};
struct EvFreeNavigation : sc::event<EvFreeNavigation> {
    using Command = std::variant<std::monostate, PanCommand, ZoomCommand, MoveCameraCommand>;
    explicit EvFreeNavigation(Command c = {}) : command(std::move(c)) {}
    Command command;
};
struct EvSetNavigationStateFocused : sc::event<EvSetNavigationStateFocused> {
    EvSetNavigationStateFocused(const PathPosition& p, ZObject* target, bool animate, TransitionType type, float speed)
        : pathPosition(p), focusTarget(target), animateScene(animate), transitionType(type), speedMultiplier(speed) {}
    PathPosition pathPosition;
    ZObject* focusTarget;
    bool animateScene;
    TransitionType transitionType;
    float speedMultiplier;
};
struct EvSetNavigationStateFree : sc::event<EvSetNavigationStateFree> {
    EvSetNavigationStateFree(const PathPosition& p, const Camera& c, bool scene, bool cam)
        : pathPosition(p), camera(c), animateScene(scene), animateCamera(cam) {}
    PathPosition pathPosition;
    Camera camera;
    bool animateScene;
    bool animateCamera;
};
struct EvFlightEnded : sc::event<EvFlightEnded> {};
struct EvSlidehowEnded : sc::event<EvSlidehowEnded> {};
// Posted by the machine's own reactions only.
struct EvStartPathFlight : sc::event<EvStartPathFlight> {
    EvStartPathFlight(ZObject* t, bool f, TransitionType type, NavigationMode m, FadeKind k)
        : target(t), forward(f), transitionType(type), mode(m), fadeKind(k) {}
    ZObject* target;
    bool forward;
    TransitionType transitionType;
    NavigationMode mode;
    FadeKind fadeKind;
};
struct EvStartOffPathFlight : sc::event<EvStartOffPathFlight> {
    EvStartOffPathFlight(ZObject* o, NavigationMode m) : object(o), mode(m) {}
    ZObject* object;
    NavigationMode mode;
};
struct EvSlideshowJump : sc::event<EvSlideshowJump> {
    explicit EvSlideshowJump(bool f) : forward(f) {}
    bool forward;
};

struct RootState;

class NavigationSM : public sc::state_machine<NavigationSM, RootState> {
public:
    NavigationSM(INavigationSystemActions& actions, const ZPath& path, const NavigationConfig& config);
    NavigationSM(const NavigationSM&) = delete;
    NavigationSM& operator=(const NavigationSM&) = delete;

    // (Re)starts the machine resting on the position and shows it at once.
    void Start(const PathPosition& position);

    // The active leaf state's name ("OnPathStopped", ...), "" before the machine is started.
    std::string GetActiveStateName() const;

    INavigationSystemActions* actions;
    const ZPath* path;
    bool onPath = true;
    NavigationMode flightMode = NavigationMode::None;
    TopicNode* currentTopic = nullptr;
    ZObject* focusedObject = nullptr;
    ZObject* previousFocus = nullptr;
    ZObject* flightTarget = nullptr;
    ZObject* activeVideo = nullptr;
    PathCursor pathCursor;
    NavigationConfig config;

    // The operations the reactions share.
    const PathPosition& Position() const { return pathCursor.GetPosition(); }
    void SetCurrentTopic(TopicNode* topic);
    void RememberFlightTarget(ZObject* object);
    bool FocusObject(ZObject* object, NavigationMode mode, TransitionType transitionType, float speedMultiplier);
    void StopActiveVideo(const PathPosition& position);
    void ShowFocus(ZObject* object, const TopicNode* topic, const PathPosition& position, FadeKind fadeKind);
    static FadeKind ChooseFadeKind(bool forward, const TopicNode* newTopic, const TopicNode* oldTopic);
    void MoveToPathPosition(const PathPosition& newPosition, bool animate);
    // A path position at which the object is the focused one, or the invalid position. The
    // object must not be null.
    PathPosition FindPathPositionForObject(ZObject* object) const;
};

}  // namespace lorimo::viewer::vemba
