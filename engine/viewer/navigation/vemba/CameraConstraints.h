#pragma once
// Camera constraints keep free navigation near the content: pans may not leave the allowed area
// and zooms stay within a size range, with an overshoot during a gesture that springs back (a
// MoveCamera) when the gesture ends. The base clamps against limits its owner sets; the edition's
// constraints take them from the current topic, or from the overview.

#include <glm/vec2.hpp>

#include "engine/viewer/navigation/NavCommand.h"

namespace lorimo::viewer {

class INavigationSystem;
class TopicNode;

class CameraConstraintsBase : public NavCmdPreprocessor {
public:
    explicit CameraConstraintsBase(CameraAnimator* animator) : animator_(animator) {}

    void SetBounds(const glm::dvec2& center, const glm::dvec2& size) {
        boundsCenter_ = center;
        boundsSize_ = size;
    }
    void SetSizeLimits(const glm::dvec2& minimum, const glm::dvec2& maximum) {
        minSize_ = minimum;
        maxSize_ = maximum;
    }
    // The pan overshoot during a gesture, as a share of the camera size.
    void SetBoundsRatio(double ratio) { boundsRatio_ = ratio; }
    // During a gesture the maximum size is divided by the first, the minimum size by the second.
    void SetZoomSpringFactors(double minZoomFactor, double maxZoomFactor) {
        minZoomSpringFactor_ = minZoomFactor;
        maxZoomSpringFactor_ = maxZoomFactor;
    }

    // Pan and Zoom are clamped; EndGesture becomes the MoveCamera back inside the limits, or None
    // when the camera is inside already. Everything else passes unchanged.
    NavCommand Process(const NavCommand& command) override;
    std::string GetName() const override { return "CameraConstraints"; }

    const glm::dvec2& GetBoundsCenter() const { return boundsCenter_; }
    const glm::dvec2& GetBoundsSize() const { return boundsSize_; }
    const glm::dvec2& GetMinSize() const { return minSize_; }
    const glm::dvec2& GetMaxSize() const { return maxSize_; }

protected:
    CameraAnimator* Animator() const { return animator_; }

private:
    CameraAnimator* animator_;
    glm::dvec2 boundsCenter_{0.0, 0.0};
    glm::dvec2 boundsSize_{0.0, 0.0};
    double boundsRatio_ = 0.2;
    glm::dvec2 minSize_{0.0, 0.0};
    glm::dvec2 maxSize_{0.0, 0.0};
    double minZoomSpringFactor_ = 1.0;
    double maxZoomSpringFactor_ = 1.0;
};

namespace vemba {

class INavigationController;

class CameraConstraints final : public CameraConstraintsBase {
public:
    CameraConstraints(CameraAnimator* animator, INavigationController* controller, INavigationSystem* navigationSystem);

    void SetTopicBoundsRatio(double ratio);
    void SetMaxTopicSizeRatio(double ratio);
    void SetMaxOverviewSizeRatio(double ratio);

    // Commands pass untouched while a flight runs; otherwise the limits are brought up to date
    // with the current topic and camera aspect first.
    NavCommand Process(const NavCommand& command) override;

    // The overview topic (and, before any topic is shown, no topic) limits against the overview
    // camera; any other topic against the box of its container and its visual and cover objects.
    void UpdateBounds();

private:
    INavigationController* controller_;
    INavigationSystem* navigationSystem_;
    double topicBoundsRatio_ = 1.1;
    double maxTopicSizeRatio_ = 1.05;
    double maxOverviewSizeRatio_ = 3.0;
    const TopicNode* topic_ = nullptr;
    float aspect_ = 1.0f;
};

}  // namespace vemba
}  // namespace lorimo::viewer
