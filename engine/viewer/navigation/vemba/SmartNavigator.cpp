#include "engine/viewer/navigation/vemba/SmartNavigator.h"

#include <algorithm>
#include <vector>

#include "engine/viewer/navigation/NavigationSystem.h"
#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/views/SceneQueries.h"
#include "engine/viewer/session/PresentLogger.h"

namespace lorimo::viewer::vemba {

namespace {

constexpr int32_t kSnapLogCode = 10;

bool IsFrameKind(int32_t type) {
    switch (type) {
        case kZGroup:
        case kZBracketFrame:
        case kZRectangleFrame:
        case kZCircleFrame:
        case kZInvisibleFrame:
        case kZSquare:
        case kZCircle:
        case kZTriangle:
        case kZTopicContainer:
        case kZZoomArea:
        case kZSmartObjectFrame: return true;
        default: return false;
    }
}

bool IsZoomFrame(const ZObject* object) {
    return object->GetType() == kZZoomArea || object->GetType() == kZSmartObjectFrame;
}

bool IsEmptyTopicContainer(const ZObject* object) {
    if (!IsTopicContainer(object)) return false;
    const TopicNode& topic = static_cast<const ZTopicContainer*>(object)->GetTopic();
    return topic.GetCoverObjects().empty() && topic.GetVisualObjects().empty() && topic.GetSurfaceObjects().empty();
}

// The background of a smart object frame is never a target of its own.
constexpr int32_t kSmartFrameBackground = 2;

// Visible, drawn or a frame that needs no drawing, and hit by the point in its own space.
bool IsHitCandidate(ZObject* object, const glm::dvec2& center) {
    if (!object->IsVisible()) return false;
    View* view = object->GetView();
    if (!view && !IsEmptyTopicContainer(object) && !IsZoomFrame(object)) return false;
    if (object->GetFrameRole() == kSmartFrameBackground) return false;
    const glm::dvec2 local = object->GetTransform().InverseApply(center);
    const glm::vec2 point(static_cast<float>(local.x), static_cast<float>(local.y));
    if (!object->GetLocalBounds().Contains(point)) return false;
    return !view || view->HitTest(point.x, point.y);
}

}  // namespace

std::pair<ZObject*, bool> SmartNavigator::FindSnapTarget(const glm::dvec2& center, bool zoomIn) const {
    ZObject* focus = navigationController_->GetFocusedObject();
    const TopicNode* topic = navigationController_->GetCurrentTopic();
    ZObject* container = GetOwner(topic);
    if (!zoomIn && container && focus == container) {
        if (IsPlainTopicContainer(focus)) return {nullptr, false};
        ZObject* parent = GetParentSkippingStackChapter(focus);
        return {parent, parent != nullptr};
    }

    std::vector<ZObject*> hits = scene_ ? scene_->QueryObjectsAt(center) : std::vector<ZObject*>();
    if (zoomIn) {
        std::stable_partition(hits.begin(), hits.end(),
                              [topic](const ZObject* o) { return IsInChildTopicOf(topic, o); });
    }
    std::vector<ZObject*> frames;
    std::vector<ZObject*> others;
    for (ZObject* hit : hits) {
        if (!hit || !IsHitCandidate(hit, center)) continue;
        ZObject* object = hit;
        if (IsCoverObject(object) || IsVisualObject(object)) object = object->GetParent();
        if (!object) continue;
        if (zoomIn && object->GetParent() != container) continue;
        if (!IsFrameKind(object->GetType())) continue;
        if (IsStackChapterContainer(object)) {
            // A stack stands for its first page; a stack without pages is no target.
            object = GetFirstPageSubtopicOwner(static_cast<ZTopicContainer*>(object)->GetTopic());
            if (!object) continue;
        }
        if (object == focus) continue;
        (IsZoomFrame(object) ? frames : others).push_back(object);
    }

    const Camera& camera = cameraAnimator_->GetCamera();
    ZObject* frame = zoomIn ? FindSmallerZoomTarget(camera, frames) : FindLargerZoomTarget(camera, frames);
    if (others.empty()) return {frame, frame != nullptr};
    ZObject* first = others.front();
    if (IsTopicContainer(first)) return {first, true};
    return {frame ? frame : first, true};
}

double SmartNavigator::HeightRatio(ZObject* object, double requestedHeight) const {
    const double height = navigationSystem_->ComputeObjectCamera(object).sizeY;
    if (requestedHeight <= 0 || height <= 0) return 1.0;
    return height / requestedHeight;
}

bool SmartNavigator::IsNearViewCenter(ZObject* object) const {
    const glm::dvec2 d = navigationSystem_->ComputeObjectCamera(object).GetPosition() - cameraAnimator_->GetTargetPosition();
    const glm::dvec2 view = cameraAnimator_->GetCamera().GetSize();
    return d.x * d.x + d.y * d.y <
           snapCenterDistanceRatio_ * snapCenterDistanceRatio_ * (view.x * view.x + view.y * view.y);
}

NavCommand SmartNavigator::SnapOut(const NavCommand& command, const ZoomCommand& zoom) const {
    const double h = zoom.size.y;
    const auto [target, found] = FindSnapTarget(zoom.center, false);
    if (found) {
        const double r = HeightRatio(target, h);
        if (r > 1.0 && r < zoomOutSnapRatio_ && IsNearViewCenter(target)) {
            return NavCommand::FlyToObject(target, NavigationMode::SnapOut);
        }
    }
    // The topic: its container, or the overview before any topic is shown.
    ZObject* container = GetOwner(navigationController_->GetCurrentTopic());
    if (!container && scene_) container = scene_->GetOverviewEntity();
    const double k = HeightRatio(container, h);
    if (k > zoomOutSnapRatio_) return command;
    if (k > 1.0) {
        if (!container) return command;
        return NavCommand::FlyToObject(container, NavigationMode::SnapOut);
    }
    if (!container || IsPlainTopicContainer(container)) return command;
    ZObject* parent = GetParentSkippingStackChapter(container);
    if (!parent) return command;
    return NavCommand::FlyToObject(parent, NavigationMode::SnapOut);
}

NavCommand SmartNavigator::SnapIn(const NavCommand& command, const ZoomCommand& zoom) const {
    const auto [target, found] = FindSnapTarget(zoom.center, true);
    if (!found) return command;
    if (IsTopicContainer(target)) return NavCommand::FlyToObject(target, NavigationMode::SnapIn);
    const double r = HeightRatio(target, zoom.size.y);
    if (r > zoomInSnapRatio_ && r < 1.0 && IsNearViewCenter(target)) {
        return NavCommand::FlyToObject(target, NavigationMode::SnapIn);
    }
    return command;
}

NavCommand SmartNavigator::Process(const NavCommand& command) {
    if (command.GetType() != NavCommandType::Zoom) return command;
    const ZoomCommand* zoom = command.Get<ZoomCommand>();
    if (!zoom || !navigationController_ || !navigationSystem_ || !cameraAnimator_) return command;
    const double targetHeight = cameraAnimator_->GetTargetSize().y;
    if (zoom->size.y == targetHeight) return NavCommand();
    const bool zoomOut = zoom->size.y / targetHeight > 1.0;
    const bool inFlight = navigationController_->IsInFlight();
    const NavigationMode flightMode = navigationController_->GetFlightMode();
    NavCommand result;
    if (zoomOut) {
        if (inFlight && flightMode == NavigationMode::SnapOut) return NavCommand();
        result = SnapOut(command, *zoom);
    } else {
        if (inFlight && flightMode == NavigationMode::SnapIn) return NavCommand();
        result = SnapIn(command, *zoom);
    }
    if (result.GetType() == NavCommandType::FlyToObject && presentLogger_) presentLogger_->LogNavigation(kSnapLogCode);
    return result;
}

}  // namespace lorimo::viewer::vemba
