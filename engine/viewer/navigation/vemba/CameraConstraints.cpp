#include "engine/viewer/navigation/vemba/CameraConstraints.h"

#include <glm/common.hpp>

#include "engine/viewer/navigation/NavigationSystem.h"
#include "engine/viewer/navigation/vemba/NavigationController.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer {

namespace {

glm::dvec2 Clamp(const glm::dvec2& x, const glm::dvec2& lo, const glm::dvec2& hi) { return glm::min(hi, glm::max(lo, x)); }

}  // namespace

NavCommand CameraConstraintsBase::Process(const NavCommand& command) {
    switch (command.GetType()) {
        case NavCommandType::Pan: {
            const PanCommand* pan = command.Get<PanCommand>();
            if (!pan || !animator_) return command;
            const glm::dvec2 s = animator_->GetTargetSize();
            const glm::dvec2 e = boundsRatio_ * s + glm::abs(boundsSize_ - s);
            return NavCommand::Pan(boundsCenter_ + Clamp(pan->position - boundsCenter_, -e / 2.0, e / 2.0));
        }
        case NavCommandType::Zoom: {
            const ZoomCommand* zoom = command.Get<ZoomCommand>();
            if (!zoom) return command;
            const glm::dvec2 lo = FitSizeToAspectRatio(minSize_, zoom->size) / maxZoomSpringFactor_;
            const glm::dvec2 hi = FitSizeToAspectRatio(maxSize_, zoom->size) / minZoomSpringFactor_;
            return NavCommand::Zoom(zoom->center, glm::min(hi, glm::max(lo, zoom->size)));
        }
        case NavCommandType::EndGesture: {
            if (!animator_) return command;
            const glm::dvec2 s = animator_->GetTargetSize();
            const glm::dvec2 d = animator_->GetTargetPosition() - boundsCenter_;
            const glm::dvec2 size =
                glm::min(FitSizeToAspectRatio(maxSize_, s), glm::max(FitSizeToAspectRatio(minSize_, s), s));
            const glm::dvec2 room = glm::abs(boundsSize_ - size) / 2.0;
            const glm::dvec2 offset = Clamp(d, -room, room);
            if (offset == d && size == s) return NavCommand();
            return NavCommand::MoveCamera(
                Camera::FromPositionAndSize(boundsCenter_ + offset, size, animator_->GetTargetRotation()));
        }
        default: return command;
    }
}

namespace vemba {

CameraConstraints::CameraConstraints(CameraAnimator* animator, INavigationController* controller,
                                     INavigationSystem* navigationSystem)
    : CameraConstraintsBase(animator), controller_(controller), navigationSystem_(navigationSystem) {
    UpdateBounds();
}

void CameraConstraints::SetTopicBoundsRatio(double ratio) {
    topicBoundsRatio_ = ratio;
    UpdateBounds();
}

void CameraConstraints::SetMaxTopicSizeRatio(double ratio) {
    maxTopicSizeRatio_ = ratio;
    UpdateBounds();
}

void CameraConstraints::SetMaxOverviewSizeRatio(double ratio) {
    maxOverviewSizeRatio_ = ratio;
    UpdateBounds();
}

NavCommand CameraConstraints::Process(const NavCommand& command) {
    if (controller_ && controller_->IsInFlight()) return command;
    const float aspect = Animator() ? Animator()->GetCamera().GetAspectRatio() : 1.0f;
    if ((controller_ ? controller_->GetCurrentTopic() : nullptr) != topic_ || aspect != aspect_) UpdateBounds();
    return CameraConstraintsBase::Process(command);
}

void CameraConstraints::UpdateBounds() {
    topic_ = controller_ ? controller_->GetCurrentTopic() : nullptr;
    aspect_ = Animator() ? Animator()->GetCamera().GetAspectRatio() : 1.0f;
    const ZTopicContainer* owner = GetOwner(topic_);
    if (!owner || IsPlain(topic_)) {
        if (!navigationSystem_) return;
        const Camera overview = navigationSystem_->ComputeOverviewCamera(aspect_);
        SetSizeLimits({0.0, 0.0}, maxOverviewSizeRatio_ * overview.GetSize());
        SetBounds(overview.GetPosition(), 2.0 * maxOverviewSizeRatio_ * overview.GetSize());
        return;
    }
    PlacedBox box = FramePlacedBox(*owner, aspect_);
    for (const ZObject* object : topic_->GetVisualObjects()) {
        if (object) box.Extend(FramePlacedBox(*object, aspect_));
    }
    for (const ZObject* object : topic_->GetCoverObjects()) {
        if (object) box.Extend(FramePlacedBox(*object, aspect_));
    }
    SetSizeLimits({0.0, 0.0}, maxTopicSizeRatio_ * box.GetWorldSize());
    SetBounds(box.GetWorldCenter(), topicBoundsRatio_ * box.GetWorldSize());
}

}  // namespace vemba
}  // namespace lorimo::viewer
