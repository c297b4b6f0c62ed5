#pragma once
// Navigation commands: every request that moves the viewer is packed into one value, printed in
// log lines, compared, rewritten by preprocessors and stored through the JSON forms of a camera, a
// path position and a view mode.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

#include <glm/vec2.hpp>

#include "engine/viewer/scene/Navigation.h"

namespace Json {
class Value;
}

namespace lorimo::viewer {

class CameraAnimator;
class ZObject;

enum class NavigationMode : int32_t { None = 0, FreeNavigation = 1, PathNavigation = 2, SnapOut = 3, SnapIn = 4 };
// The name; nothing for a value outside the enumeration.
std::ostream& operator<<(std::ostream& os, NavigationMode mode);

// How the camera gets to a target: a path-navigation flight, a free-navigation flight, or at once.
enum class TransitionType : int32_t { PathNavigation = 0, FreeNavigation = 1, Instant = 2 };
// "PathNavigation", "FreeNavigation", "instant"; nothing for any other value.
std::ostream& operator<<(std::ostream& os, TransitionType type);

enum class NavCommandType : int32_t {
    None = 0,
    Step = 1,
    GoToPath = 2,
    Up = 3,
    SetCamera = 4,
    FlyToObject = 5,
    ZoomIn = 6,
    ZoomOut = 7,
    BeginGesture = 8,
    EndGesture = 9,
    Pan = 10,
    Zoom = 11,
    MoveCamera = 12,
    StopVideoPlay = 13,
    StartAutoPlay = 14,
    StopAutoPlay = 15,
    StartAutoPlayWithVoiceover = 16,
    SetNavigationStateFocused = 17,
    SetNavigationStateFree = 18,
    ResumeVideo = 19,
    PauseVideo = 20,
    SeekVideo = 21,
    SetViewMode = 22,
    EnableWebcam = 23,
};
// The type's name, "" outside the enumeration.
const char* NavCommandTypeName(NavCommandType type);

struct PanCommand {
    glm::dvec2 position{0.0, 0.0};
    bool operator==(const PanCommand&) const = default;
};
struct ZoomCommand {
    glm::dvec2 center{0.0, 0.0};
    glm::dvec2 size{0.0, 0.0};
    bool operator==(const ZoomCommand&) const = default;
};
struct MoveCameraCommand {
    Camera camera;
    bool operator==(const MoveCameraCommand&) const = default;
};
struct StepCommand {
    bool next = true;
    bool operator==(const StepCommand&) const = default;
};
struct GoToPathCommand {
    PathPosition pathPosition;
    bool operator==(const GoToPathCommand&) const = default;
};
struct SetCameraCommand {
    Camera camera;
    bool operator==(const SetCameraCommand&) const = default;
};
// Commands compare only the object (see NavCommand); the record itself compares both fields.
struct FlyToObjectCommand {
    ZObject* object = nullptr;
    NavigationMode mode = NavigationMode::None;
    bool operator==(const FlyToObjectCommand&) const = default;
};
struct StartAutoPlayCommand {
    int32_t intervalMs = 0;
    bool operator==(const StartAutoPlayCommand&) const = default;
};
struct SetNavigationStateFocusedCommand {
    PathPosition pathPosition;
    ZObject* focusTarget = nullptr;
    bool animateScene = false;
    TransitionType transitionType = TransitionType::PathNavigation;
    float speedMultiplier = 1.0f;
    bool operator==(const SetNavigationStateFocusedCommand&) const = default;
};
struct SetNavigationStateFreeCommand {
    PathPosition pathPosition;
    Camera camera;
    bool animateScene = false;
    bool animateCamera = false;
    bool operator==(const SetNavigationStateFreeCommand&) const = default;
};
struct SeekVideoCommand {
    int32_t positionMs = 0;
    bool operator==(const SeekVideoCommand&) const = default;
};
struct SetViewModeCommand {
    ViewMode mode = ViewMode::ContentOnly;
    bool animated = false;
    bool operator==(const SetViewModeCommand&) const = default;
};
struct EnableWebcamCommand {
    bool enable = false;
    bool operator==(const EnableWebcamCommand&) const = default;
};

// A command type and its payload; a type that carries a payload may still hold none (printed as
// "<empty>"). Object pointers are not owned.
class NavCommand {
public:
    using Payload = std::variant<std::monostate, PanCommand, ZoomCommand, MoveCameraCommand, StepCommand, GoToPathCommand,
                                 SetCameraCommand, FlyToObjectCommand, StartAutoPlayCommand,
                                 SetNavigationStateFocusedCommand, SetNavigationStateFreeCommand, SeekVideoCommand,
                                 SetViewModeCommand, EnableWebcamCommand>;

    NavCommand() = default;
    // A bare type without payload.
    explicit NavCommand(NavCommandType type) : type_(type) {}
    NavCommand(NavCommandType type, Payload payload) : type_(type), payload_(std::move(payload)) {}

    static NavCommand Step(bool next) { return {NavCommandType::Step, StepCommand{next}}; }
    static NavCommand GoToPath(const PathPosition& p) { return {NavCommandType::GoToPath, GoToPathCommand{p}}; }
    static NavCommand Up() { return NavCommand(NavCommandType::Up); }
    static NavCommand SetCamera(const Camera& c) { return {NavCommandType::SetCamera, SetCameraCommand{c}}; }
    static NavCommand FlyToObject(ZObject* object, NavigationMode mode) {
        return {NavCommandType::FlyToObject, FlyToObjectCommand{object, mode}};
    }
    static NavCommand ZoomIn() { return NavCommand(NavCommandType::ZoomIn); }
    static NavCommand ZoomOut() { return NavCommand(NavCommandType::ZoomOut); }
    static NavCommand BeginGesture() { return NavCommand(NavCommandType::BeginGesture); }
    static NavCommand EndGesture() { return NavCommand(NavCommandType::EndGesture); }
    static NavCommand Pan(const glm::dvec2& position) { return {NavCommandType::Pan, PanCommand{position}}; }
    static NavCommand Zoom(const glm::dvec2& center, const glm::dvec2& size) {
        return {NavCommandType::Zoom, ZoomCommand{center, size}};
    }
    static NavCommand MoveCamera(const Camera& c) { return {NavCommandType::MoveCamera, MoveCameraCommand{c}}; }
    static NavCommand StopVideoPlay() { return NavCommand(NavCommandType::StopVideoPlay); }
    static NavCommand StartAutoPlay(int32_t intervalMs) {
        return {NavCommandType::StartAutoPlay, StartAutoPlayCommand{intervalMs}};
    }
    static NavCommand StopAutoPlay() { return NavCommand(NavCommandType::StopAutoPlay); }
    static NavCommand StartAutoPlayWithVoiceover() { return NavCommand(NavCommandType::StartAutoPlayWithVoiceover); }
    static NavCommand SetNavigationStateFocused(const PathPosition& p, ZObject* target, bool animateScene,
                                                TransitionType type, float speedMultiplier) {
        return {NavCommandType::SetNavigationStateFocused,
                SetNavigationStateFocusedCommand{p, target, animateScene, type, speedMultiplier}};
    }
    static NavCommand SetNavigationStateFree(const PathPosition& p, const Camera& camera, bool animateScene,
                                             bool animateCamera) {
        return {NavCommandType::SetNavigationStateFree, SetNavigationStateFreeCommand{p, camera, animateScene, animateCamera}};
    }
    static NavCommand ResumeVideo() { return NavCommand(NavCommandType::ResumeVideo); }
    static NavCommand PauseVideo() { return NavCommand(NavCommandType::PauseVideo); }
    static NavCommand SeekVideo(int32_t positionMs) { return {NavCommandType::SeekVideo, SeekVideoCommand{positionMs}}; }
    static NavCommand SetViewMode(ViewMode mode, bool animated) {
        return {NavCommandType::SetViewMode, SetViewModeCommand{mode, animated}};
    }
    static NavCommand EnableWebcam(bool enable) { return {NavCommandType::EnableWebcam, EnableWebcamCommand{enable}}; }

    NavCommandType GetType() const { return type_; }
    const Payload& GetPayload() const { return payload_; }
    Payload& GetPayload() { return payload_; }
    // The payload of that record, or null when the command holds another (or none).
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&payload_);
    }
    template <class T>
    T* Get() {
        return std::get_if<T>(&payload_);
    }

    // Same type and, for a type with payload, both payloads empty or the same record with equal
    // fields; FlyToObject compares only the object. Doubles compare exactly (NaN is unequal).
    bool operator==(const NavCommand& other) const;
    bool operator!=(const NavCommand& other) const { return !(*this == other); }

private:
    NavCommandType type_ = NavCommandType::None;
    Payload payload_;
};

// Whether a type carries a payload.
bool NavCommandTypeHasPayload(NavCommandType type);

// "Step(next)", "Up()", "FlyToObject([Overview], FreeNavigation)", "SetCamera(<empty>)".
std::ostream& operator<<(std::ostream& os, const NavCommand& command);

// Rewrites or drops (returns a None command) a command before it reaches the navigation.
class NavCmdPreprocessor {
public:
    virtual ~NavCmdPreprocessor() = default;
    virtual NavCommand Process(const NavCommand& command) = 0;
    virtual std::string GetName() const = 0;
};

namespace vemba {

// Turns ZoomIn and ZoomOut into a Zoom about the anchor the camera is following by 1.4.
class ZoomInOutPreprocessor final : public NavCmdPreprocessor {
public:
    explicit ZoomInOutPreprocessor(CameraAnimator* camera) : camera_(camera) {}
    NavCommand Process(const NavCommand& command) override;
    std::string GetName() const override { return "ZoomInOutPreprocessor"; }

private:
    CameraAnimator* camera_;
};

}  // namespace vemba

// JSON forms of the saved navigation state. A camera is {"position": {"x", "y"}, "rotation",
// "size": {"x", "y"}}; a path position {"step", "action"}; a view mode one of five texts. The
// readers never throw: a missing member reads as 0, a member of the wrong type (or a value that is
// not an object) fails the read, which then leaves the target untouched and returns false.
void CameraToJson(Json::Value& value, const Camera& camera);
bool CameraFromJson(const Json::Value& value, Camera& camera);
void PathPositionToJson(Json::Value& value, const PathPosition& position);
bool PathPositionFromJson(const Json::Value& value, PathPosition& position);
// A mode without text form (Immersive, ScreenShareImmersive) is written as "" with an ERROR line.
void ViewModeToJson(Json::Value& value, ViewMode mode);
// An unknown text (or a value that is not a string) logs an ERROR line and keeps the mode.
bool ViewModeFromJson(const Json::Value& value, ViewMode& mode);

}  // namespace lorimo::viewer
