#pragma once
// What the edition navigation's state machine asks of the navigation system: camera moves and
// flights, topic fades, the slideshow timer and the embedded videos.

#include <vector>

#include <glm/vec2.hpp>

#include "engine/viewer/navigation/NavCommand.h"
#include "engine/viewer/navigation/vemba/FadeKind.h"

namespace lorimo::viewer {
class TopicNode;
class ZObject;
}  // namespace lorimo::viewer

namespace lorimo::viewer::vemba {

class INavigationSystemActions {
public:
    virtual void PanCameraTo(const glm::dvec2& position) = 0;
    virtual void ZoomCameraTo(const glm::dvec2& center, const glm::dvec2& size) = 0;
    virtual void MoveCameraTo(const Camera& camera) = 0;
    // At once; a running flight ends without its completion.
    virtual void JumpCameraTo(const Camera& camera) = 0;
    virtual void JumpCameraToObject(ZObject* object) = 0;
    // Starts a flight whose completion reaches the controller's OnFlightEnded.
    virtual void TransitionToObject(ZObject* object, TransitionType type, float speedMultiplier) = 0;
    virtual void ShowTopic(const TopicNode* topic, const PathPosition& position, FadeKind fadeKind) = 0;
    virtual void ShowOnlyObject(ZObject* object, FadeKind fadeKind) = 0;
    // After the pause the controller's OnSlideshowEnded is called, unless the timer is started again.
    virtual void StartSlideshowTimer() = 0;
    virtual void PlayEmbeddedVideo(ZObject* video) = 0;
    virtual void PauseEmbeddedVideo(ZObject* video) = 0;
    virtual void PauseAllEmbeddedVideos() = 0;
    virtual void PauseOtherEmbeddedVideos(ZObject* except) = 0;
    virtual const std::vector<ZObject*>& GetVideoObjectsAt(const PathPosition& position) = 0;

protected:
    ~INavigationSystemActions() = default;
};

}  // namespace lorimo::viewer::vemba
