#pragma once
// The only way into the edition navigation's state machine: navigation commands become machine
// events, the ends of flights and of the slideshow pause are reported back, and after every call
// the focused object is published once. Also the record of the edition navigation's saved state
// and its JSON form.

#include <memory>
#include <string>
#include <variant>

#include "engine/viewer/navigation/NavCommand.h"
#include "engine/viewer/scene/Navigation.h"
#include "foundation/Signal.h"

namespace Json {
class Value;
}

namespace lorimo::viewer {
class TopicNode;
class ZObject;
}  // namespace lorimo::viewer

namespace lorimo::viewer::vemba {

class INavigationSystemActions;
struct NavigationConfig;

class INavigationController {
public:
    virtual ~INavigationController() = default;
    virtual void Start(const PathPosition& position) = 0;
    virtual void HandleCommand(const NavCommand& command) = 0;
    virtual void OnFlightEnded() = 0;
    virtual void OnSlideshowEnded() = 0;
    virtual PathPosition GetPathPosition() const = 0;
    // Observers hear every cursor move at once, also in the middle of a call.
    virtual Signal<PathPosition>& GetPathPositionSignal() = 0;
    virtual TopicNode* GetCurrentTopic() const = 0;
    // Null during a flight.
    virtual ZObject* GetFocusedObject() const = 0;
    virtual Signal<ZObject*>& GetFocusedObjectSignal() = 0;
    virtual ZObject* GetFlightTarget() const = 0;
    virtual ZObject* GetPreviousFocus() const = 0;
    // A flight the machine started has not ended yet.
    virtual bool IsInFlight() const = 0;
    virtual NavigationMode GetFlightMode() const = 0;
    virtual bool IsOnPath() const = 0;
};

class NavigationController final : public INavigationController {
public:
    // The machine is built here and started by Start.
    NavigationController(INavigationSystemActions& actions, const ZPath& path, const NavigationConfig& config);
    ~NavigationController() override;
    NavigationController(const NavigationController&) = delete;
    NavigationController& operator=(const NavigationController&) = delete;

    void Start(const PathPosition& position) override;
    // Step, GoToPath (always in path navigation), FlyToObject, Pan, Zoom, MoveCamera and the two
    // state-setting commands reach the machine; every other type changes nothing. A command whose
    // payload is missing or of another kind, and a flight without an object, are refused with a
    // WARN line.
    void HandleCommand(const NavCommand& command) override;
    void OnFlightEnded() override;
    void OnSlideshowEnded() override;
    PathPosition GetPathPosition() const override;
    Signal<PathPosition>& GetPathPositionSignal() override;
    TopicNode* GetCurrentTopic() const override;
    ZObject* GetFocusedObject() const override;
    Signal<ZObject*>& GetFocusedObjectSignal() override;
    ZObject* GetFlightTarget() const override;
    ZObject* GetPreviousFocus() const override;
    bool IsInFlight() const override;
    NavigationMode GetFlightMode() const override;
    bool IsOnPath() const override;

    bool HasActiveVideo() const;
    // The active leaf state's name, for logs and tests.
    std::string GetActiveStateName() const;

private:
    struct Block;
    void Publish();

    std::unique_ptr<Block> block_;
};

// The edition navigation's saved state. Path and focus take part in comparisons; the view mode
// and the webcam flag do not.
struct NavigationState {
    PathPosition path;
    // The focused object's id, or the camera when no object is focused, or nothing.
    std::variant<std::monostate, std::string, Camera> focus;
    ViewMode viewMode = ViewMode::ContentOnly;
    bool isWebcamEnabled = false;

    bool operator==(const NavigationState& other) const { return path == other.path && focus == other.focus; }
};

// {"path", "focus_object" or "camera" (neither for an empty focus), "viewMode", "isWebcamEnabled"}.
void NavigationStateToJson(Json::Value& json, const NavigationState& state);
// A missing member reads as its null form: "focus_object" wins over "camera", a missing camera is
// the default camera, a missing flag is false, and an unknown view-mode text keeps the state's view
// mode. A member of the wrong type, or a camera whose size is not above 0, refuses the whole state:
// a WARN line, false, and the state is left as it was.
bool NavigationStateFromJson(const Json::Value& json, NavigationState& state);

}  // namespace lorimo::viewer::vemba
