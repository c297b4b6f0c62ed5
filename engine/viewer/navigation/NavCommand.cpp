#include "engine/viewer/navigation/NavCommand.h"

#include <json/value.h>

#include <ostream>

#include "engine/viewer/scene/SceneEntity.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void WriteObjectOrOverview(std::ostream& os, const ZObject* object) {
    if (object) {
        WriteZObject(os, *object);
    } else {
        os << "[Overview]";
    }
}

const char* Flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::ostream& operator<<(std::ostream& os, NavigationMode mode) {
    static const char* const kNames[] = {"None", "FreeNavigation", "PathNavigation", "SnapOut", "SnapIn"};
    const int32_t v = static_cast<int32_t>(mode);
    if (v >= 0 && v < 5) os << kNames[v];
    return os;
}

std::ostream& operator<<(std::ostream& os, TransitionType type) {
    static const char* const kNames[] = {"PathNavigation", "FreeNavigation", "instant"};
    const int32_t v = static_cast<int32_t>(type);
    if (v >= 0 && v < 3) os << kNames[v];
    return os;
}

const char* NavCommandTypeName(NavCommandType type) {
    static const char* const kNames[] = {"None",
                                         "Step",
                                         "GoToPath",
                                         "Up",
                                         "SetCamera",
                                         "FlyToObject",
                                         "ZoomIn",
                                         "ZoomOut",
                                         "BeginGesture",
                                         "EndGesture",
                                         "Pan",
                                         "Zoom",
                                         "MoveCamera",
                                         "StopVideoPlay",
                                         "StartAutoPlay",
                                         "StopAutoPlay",
                                         "StartAutoPlayWithVoiceover",
                                         "SetNavigationStateFocused",
                                         "SetNavigationStateFree",
                                         "ResumeVideo",
                                         "PauseVideo",
                                         "SeekVideo",
                                         "SetViewMode",
                                         "EnableWebcam"};
    const int32_t v = static_cast<int32_t>(type);
    return v >= 0 && v < 24 ? kNames[v] : "";
}

bool NavCommandTypeHasPayload(NavCommandType type) {
    switch (type) {
        case NavCommandType::Step:
        case NavCommandType::GoToPath:
        case NavCommandType::SetCamera:
        case NavCommandType::FlyToObject:
        case NavCommandType::Pan:
        case NavCommandType::Zoom:
        case NavCommandType::MoveCamera:
        case NavCommandType::StartAutoPlay:
        case NavCommandType::SetNavigationStateFocused:
        case NavCommandType::SetNavigationStateFree:
        case NavCommandType::SeekVideo:
        case NavCommandType::SetViewMode:
        case NavCommandType::EnableWebcam:
            return true;
        default:
            return false;
    }
}

bool NavCommand::operator==(const NavCommand& other) const {
    if (type_ != other.type_) return false;
    if (!NavCommandTypeHasPayload(type_)) return true;
    if (payload_.index() != other.payload_.index()) return false;
    if (const FlyToObjectCommand* fly = Get<FlyToObjectCommand>()) return fly->object == other.Get<FlyToObjectCommand>()->object;
    return payload_ == other.payload_;
}

std::ostream& operator<<(std::ostream& os, const NavCommand& command) {
    os << NavCommandTypeName(command.GetType()) << "(";
    if (NavCommandTypeHasPayload(command.GetType())) {
        std::visit(Overloaded{
                       [&](const std::monostate&) { os << "<empty>"; },
                       [&](const PanCommand& c) { os << c.position.x << ", " << c.position.y; },
                       [&](const ZoomCommand& c) {
                           os << "sx=" << c.size.x << ", sy=" << c.size.y << ", cx=" << c.center.x << ", cy=" << c.center.y;
                       },
                       [&](const MoveCameraCommand& c) { os << c.camera; },
                       [&](const SetCameraCommand& c) { os << c.camera; },
                       [&](const StepCommand& c) { os << (c.next ? "next" : "previous"); },
                       [&](const GoToPathCommand& c) { os << c.pathPosition; },
                       [&](const FlyToObjectCommand& c) {
                           WriteObjectOrOverview(os, c.object);
                           os << ", " << c.mode;
                       },
                       [&](const StartAutoPlayCommand& c) { os << c.intervalMs; },
                       [&](const SeekVideoCommand& c) { os << c.positionMs; },
                       [&](const SetNavigationStateFocusedCommand& c) {
                           os << "pp=" << c.pathPosition << ", ft=";
                           WriteObjectOrOverview(os, c.focusTarget);
                           os << ", as=" << Flag(c.animateScene) << ", tt=" << c.transitionType
                              << ", sm=" << c.speedMultiplier;
                       },
                       [&](const SetNavigationStateFreeCommand& c) {
                           os << "pp=" << c.pathPosition << ", ca=" << c.camera << ", as=" << Flag(c.animateScene)
                              << ", ac=" << Flag(c.animateCamera);
                       },
                       [&](const SetViewModeCommand& c) { os << "mode=" << c.mode << ", animated=" << Flag(c.animated); },
                       [&](const EnableWebcamCommand& c) { os << "enable=" << Flag(c.enable); },
                   },
                   command.GetPayload());
    }
    return os << ")";
}

namespace vemba {

NavCommand ZoomInOutPreprocessor::Process(const NavCommand& command) {
    const glm::dvec2 center = camera_->GetZoomAnchor();
    const glm::dvec2 size = camera_->GetTargetSize();
    if (command.GetType() == NavCommandType::ZoomOut) return NavCommand::Zoom(center, size * 1.4);
    if (command.GetType() == NavCommandType::ZoomIn) return NavCommand::Zoom(center, size / 1.4);
    return command;
}

}  // namespace vemba

// ---- JSON forms ----

namespace {

// A member of an object or of null; false when the value is neither (JsonCpp would throw).
bool Member(const Json::Value& value, const char* key, const Json::Value*& out) {
    static const Json::Value kNull;
    if (value.isNull()) {
        out = &kNull;
        return true;
    }
    if (!value.isObject()) return false;
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    out = found ? found : &kNull;
    return true;
}

bool ReadNumber(const Json::Value& value, const char* key, double& out) {
    const Json::Value* member = nullptr;
    if (!Member(value, key, member)) return false;
    if (member->isNull()) {
        out = 0;
        return true;
    }
    if (!member->isNumeric()) return false;
    out = member->asDouble();
    return true;
}

bool ReadInt(const Json::Value& value, const char* key, int32_t& out) {
    const Json::Value* member = nullptr;
    if (!Member(value, key, member)) return false;
    if (member->isNull()) {
        out = 0;
        return true;
    }
    return ReadJsonValue(*member, out);
}

bool ReadVector(const Json::Value& value, const char* key, glm::dvec2& out) {
    const Json::Value* member = nullptr;
    if (!Member(value, key, member)) return false;
    return ReadNumber(*member, "x", out.x) && ReadNumber(*member, "y", out.y);
}

Json::Value VectorJson(const glm::dvec2& v) {
    Json::Value out(Json::objectValue);
    out["x"] = v.x;
    out["y"] = v.y;
    return out;
}

struct ViewModeText {
    ViewMode mode;
    const char* text;
};
constexpr ViewModeText kViewModeTexts[] = {
    {ViewMode::ContentOnly, "contentOnly"},
    {ViewMode::PresenterAndContent, "presenterAndContent"},
    {ViewMode::PresenterOnly, "presenterOnly"},
    {ViewMode::PresenterAndScreenShare, "presenterAndScreenShare"},
    {ViewMode::ScreenShareOnly, "screenShareOnly"},
};

}  // namespace

void CameraToJson(Json::Value& value, const Camera& camera) {
    value = Json::Value(Json::objectValue);
    value["position"] = VectorJson(camera.GetPosition());
    value["rotation"] = static_cast<double>(camera.rotation);
    value["size"] = VectorJson(camera.GetSize());
}

bool CameraFromJson(const Json::Value& value, Camera& camera) {
    glm::dvec2 position(0.0), size(0.0);
    double rotation = 0;
    if (!ReadVector(value, "position", position) || !ReadNumber(value, "rotation", rotation) ||
        !ReadVector(value, "size", size)) {
        return false;
    }
    camera.SetPosition(position);
    camera.SetRotation(static_cast<float>(rotation));
    camera.SetSize(size);
    return true;
}

void PathPositionToJson(Json::Value& value, const PathPosition& position) {
    value = Json::Value(Json::objectValue);
    value["step"] = position.step;
    value["action"] = position.action;
}

bool PathPositionFromJson(const Json::Value& value, PathPosition& position) {
    int32_t step = 0, action = 0;
    if (!ReadInt(value, "step", step) || !ReadInt(value, "action", action)) return false;
    position = PathPosition(step, action);
    return true;
}

void ViewModeToJson(Json::Value& value, ViewMode mode) {
    for (const ViewModeText& entry : kViewModeTexts) {
        if (entry.mode == mode) {
            value = entry.text;
            return;
        }
    }
    LogFormat(LOG_ERROR, "NavigationState serialization: invalid viewMode: %s", static_cast<int32_t>(mode));
    value = "";
}

bool ViewModeFromJson(const Json::Value& value, ViewMode& mode) {
    if (value.isString()) {
        const std::string text = value.asString();
        for (const ViewModeText& entry : kViewModeTexts) {
            if (text == entry.text) {
                mode = entry.mode;
                return true;
            }
        }
        LogFormat(LOG_ERROR, "NavigationState serialization: invalid viewMode serialization: %s", text);
        return false;
    }
    std::string text = value.toStyledString();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    LogFormat(LOG_ERROR, "NavigationState serialization: invalid viewMode serialization: %s", text);
    return false;
}

}  // namespace lorimo::viewer
