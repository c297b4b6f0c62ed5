#include "engine/viewer/navigation/vemba/NavigationController.h"

#include <json/value.h>

#include <cmath>
#include <sstream>

#include "engine/viewer/navigation/vemba/NavigationSM.h"
#include "foundation/Log.h"

namespace lorimo::viewer::vemba {

// The machine and the published focus live in one block; the signal goes first when it dies.
struct NavigationController::Block {
    Block(INavigationSystemActions& actions, const ZPath& path, const NavigationConfig& config)
        : machine(actions, path, config) {}
    NavigationSM machine;
    Signal<ZObject*> focusedObjectSignal{nullptr};
};

namespace {

std::string Describe(const NavCommand& command) {
    std::ostringstream os;
    os << command;
    return os.str();
}

// The payload the type implies, or null (with a WARN line) when the command holds something else.
template <class T>
const T* PayloadOf(const NavCommand& command) {
    const T* payload = command.Get<T>();
    if (!payload) {
        LogFormat(LOG_WARN, "NavigationController::HandleCommand: refused %s: its payload is missing",
                  Describe(command));
    }
    return payload;
}

}  // namespace

NavigationController::NavigationController(INavigationSystemActions& actions, const ZPath& path,
                                           const NavigationConfig& config)
    : block_(std::make_unique<Block>(actions, path, config)) {}

NavigationController::~NavigationController() = default;

void NavigationController::Start(const PathPosition& position) {
    block_->machine.Start(position);
    Publish();
}

void NavigationController::HandleCommand(const NavCommand& command) {
    NavigationSM& machine = block_->machine;
    switch (command.GetType()) {
        case NavCommandType::Step:
            if (const StepCommand* step = PayloadOf<StepCommand>(command)) machine.process_event(EvStep(step->next));
            break;
        case NavCommandType::GoToPath:
            if (const GoToPathCommand* go = PayloadOf<GoToPathCommand>(command)) {
                machine.process_event(EvGoToPath(go->pathPosition, NavigationMode::PathNavigation));
            }
            break;
        case NavCommandType::FlyToObject:
            if (const FlyToObjectCommand* fly = PayloadOf<FlyToObjectCommand>(command)) {
                if (!fly->object) {
                    LogFormat(LOG_WARN, "NavigationController::HandleCommand: refused %s: no object to fly to",
                              Describe(command));
                    break;
                }
                machine.process_event(EvFlyToObject(fly->object, fly->mode));
            }
            break;
        case NavCommandType::Pan:
            if (const PanCommand* pan = PayloadOf<PanCommand>(command)) machine.process_event(EvFreeNavigation(*pan));
            break;
        case NavCommandType::Zoom:
            if (const ZoomCommand* zoom = PayloadOf<ZoomCommand>(command)) {
                machine.process_event(EvFreeNavigation(*zoom));
            }
            break;
        case NavCommandType::MoveCamera:
            if (const MoveCameraCommand* move = PayloadOf<MoveCameraCommand>(command)) {
                machine.process_event(EvFreeNavigation(*move));
            }
            break;
        case NavCommandType::SetNavigationStateFocused:
            if (const auto* set = PayloadOf<SetNavigationStateFocusedCommand>(command)) {
                machine.process_event(EvSetNavigationStateFocused(set->pathPosition, set->focusTarget,
                                                                  set->animateScene, set->transitionType,
                                                                  set->speedMultiplier));
            }
            break;
        case NavCommandType::SetNavigationStateFree:
            if (const auto* set = PayloadOf<SetNavigationStateFreeCommand>(command)) {
                machine.process_event(
                    EvSetNavigationStateFree(set->pathPosition, set->camera, set->animateScene, set->animateCamera));
            }
            break;
        default: break;
    }
    Publish();
}

void NavigationController::OnFlightEnded() {
    block_->machine.process_event(EvFlightEnded());
    Publish();
}

void NavigationController::OnSlideshowEnded() {
    block_->machine.process_event(EvSlidehowEnded());
    Publish();
}

void NavigationController::Publish() { block_->focusedObjectSignal.Set(block_->machine.focusedObject); }

PathPosition NavigationController::GetPathPosition() const { return block_->machine.pathCursor.GetPosition(); }
Signal<PathPosition>& NavigationController::GetPathPositionSignal() { return block_->machine.pathCursor.position; }
TopicNode* NavigationController::GetCurrentTopic() const { return block_->machine.currentTopic; }
ZObject* NavigationController::GetFocusedObject() const { return block_->machine.focusedObject; }
Signal<ZObject*>& NavigationController::GetFocusedObjectSignal() { return block_->focusedObjectSignal; }
ZObject* NavigationController::GetFlightTarget() const { return block_->machine.flightTarget; }
ZObject* NavigationController::GetPreviousFocus() const { return block_->machine.previousFocus; }
bool NavigationController::IsInFlight() const { return block_->machine.flightMode != NavigationMode::None; }
NavigationMode NavigationController::GetFlightMode() const { return block_->machine.flightMode; }
bool NavigationController::IsOnPath() const { return block_->machine.onPath; }
bool NavigationController::HasActiveVideo() const { return block_->machine.activeVideo != nullptr; }
std::string NavigationController::GetActiveStateName() const { return block_->machine.GetActiveStateName(); }

// ---- saved state ----

void NavigationStateToJson(Json::Value& json, const NavigationState& state) {
    PathPositionToJson(json["path"], state.path);
    if (const std::string* id = std::get_if<std::string>(&state.focus)) {
        json["focus_object"] = *id;
    } else if (const Camera* camera = std::get_if<Camera>(&state.focus)) {
        CameraToJson(json["camera"], *camera);
    }
    ViewModeToJson(json["viewMode"], state.viewMode);
    json["isWebcamEnabled"] = state.isWebcamEnabled;
}

namespace {

bool Refuse(const char* why) {
    LogFormat(LOG_WARN, "NavigationStateFromJson: refused the saved state: %s", why);
    return false;
}

bool UsableSize(const Camera& camera) {
    return std::isfinite(camera.sizeX) && std::isfinite(camera.sizeY) && camera.sizeX > 0 && camera.sizeY > 0;
}

}  // namespace

bool NavigationStateFromJson(const Json::Value& json, NavigationState& state) {
    if (!json.isObject() && !json.isNull()) return Refuse("not an object");
    static const Json::Value kNull;
    auto member = [&json](const char* key) -> const Json::Value& {
        const Json::Value* found = json.isObject() ? json.find(key, key + std::char_traits<char>::length(key)) : nullptr;
        return found ? *found : kNull;
    };
    NavigationState read = state;
    if (!PathPositionFromJson(member("path"), read.path)) return Refuse("\"path\" is not a path position");
    if (json.isObject() && json.isMember("focus_object")) {
        const Json::Value& id = member("focus_object");
        if (!id.isString() && !id.isNull()) return Refuse("\"focus_object\" is not a text");
        read.focus = id.isString() ? id.asString() : std::string();
    } else {
        Camera camera;
        const Json::Value& saved = member("camera");
        if (!saved.isNull()) {
            if (!CameraFromJson(saved, camera)) return Refuse("\"camera\" is not a camera");
            if (!UsableSize(camera)) return Refuse("\"camera\" has no usable size");
        }
        read.focus = camera;
    }
    ViewModeFromJson(member("viewMode"), read.viewMode);
    const Json::Value& webcam = member("isWebcamEnabled");
    if (!webcam.isBool() && !webcam.isNull()) return Refuse("\"isWebcamEnabled\" is not a boolean");
    read.isWebcamEnabled = webcam.isBool() && webcam.asBool();
    state = std::move(read);
    return true;
}

}  // namespace lorimo::viewer::vemba
