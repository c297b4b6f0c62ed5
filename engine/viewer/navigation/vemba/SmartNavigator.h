#pragma once
// Watches zooms and snaps the camera onto an object instead: zooming in close to a child topic,
// frame or zoom area flies to fit it, zooming out past the current topic flies to the topic or its
// parent. Every other command passes unchanged.

#include <utility>

#include <glm/vec2.hpp>

#include "engine/viewer/navigation/NavCommand.h"

namespace lorimo::viewer {
class INavigationSystem;
class PresentLogger;
class Scene;
}  // namespace lorimo::viewer

namespace lorimo::viewer::vemba {

class INavigationController;

class SmartNavigator final : public NavCmdPreprocessor {
public:
    SmartNavigator(INavigationController* controller, INavigationSystem* navigationSystem, Scene* scene,
                   CameraAnimator* cameraAnimator, PresentLogger* presentLogger)
        : navigationController_(controller),
          navigationSystem_(navigationSystem),
          scene_(scene),
          cameraAnimator_(cameraAnimator),
          presentLogger_(presentLogger) {}

    NavCommand Process(const NavCommand& command) override;
    std::string GetName() const override { return "SmartNavigator"; }

    void SetSnapRatios(double zoomIn, double zoomOut) {
        zoomInSnapRatio_ = zoomIn;
        zoomOutSnapRatio_ = zoomOut;
    }
    void SetSnapCenterDistanceRatio(double ratio) { snapCenterDistanceRatio_ = ratio; }

    // The object a zoom about `center` would snap to, and whether there is one.
    std::pair<ZObject*, bool> FindSnapTarget(const glm::dvec2& center, bool zoomIn) const;

private:
    NavCommand SnapOut(const NavCommand& command, const ZoomCommand& zoom) const;
    NavCommand SnapIn(const NavCommand& command, const ZoomCommand& zoom) const;
    // Framing camera height over the requested height; 1 when either is not above 0.
    double HeightRatio(ZObject* object, double requestedHeight) const;
    bool IsNearViewCenter(ZObject* object) const;

    double zoomInSnapRatio_ = 0.6;
    double zoomOutSnapRatio_ = 1.6;
    double snapCenterDistanceRatio_ = 0.2;
    INavigationController* navigationController_;
    INavigationSystem* navigationSystem_;
    Scene* scene_;
    CameraAnimator* cameraAnimator_;
    PresentLogger* presentLogger_;
};

}  // namespace lorimo::viewer::vemba
