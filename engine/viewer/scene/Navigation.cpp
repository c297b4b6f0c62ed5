#include "engine/viewer/scene/Navigation.h"

#include <algorithm>
#include <cmath>

#include <json/value.h>

#include "foundation/Config.h"

namespace lorimo::viewer {

PlacedBox PlacedBox::ScaledAboutCenter(double factor) const { return PlacedBox(transform, box.ScaleAboutCenter(factor)); }

glm::dvec2 FitSizeToAspect(const glm::dvec2& size, double aspect) {
    const double w = size.x;
    const double h = size.y;
    const bool wider = w > h * aspect;
    return glm::dvec2(std::max(w, h * aspect), wider ? w / aspect : h);
}

Camera CameraFromPlacedBox(const PlacedBox& placed) {
    const glm::dvec2 centre = placed.transform.Apply(placed.box.GetCenter());
    Camera camera;
    camera.x = centre.x;
    camera.y = centre.y;
    camera.rotation = -placed.transform.rotation * kDegreesPerRadian;
    camera.sizeX = placed.transform.scale * placed.box.GetWidth();
    camera.sizeY = placed.transform.scale * placed.box.GetHeight();
    return camera;
}

Box2d GetRotatedBounds(const Camera& camera) {
    const double radians = camera.rotation / kDegreesPerRadian;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    const double halfW = 0.5 * (camera.sizeX * c + camera.sizeY * s);
    const double halfH = 0.5 * (camera.sizeX * s + camera.sizeY * c);
    return Box2d(camera.x - halfW, camera.y - halfH, camera.x + halfW, camera.y + halfH);
}

void CameraAnimation::Reset() {
    camera_ = Camera();
    flight_.reset();
    elapsed_ = 0;
}

void CameraAnimation::Update(double time) {
    if (!flight_) return;
    elapsed_ += time;
    const double duration = flight_->GetDuration();
    if (elapsed_ >= duration || !(duration > 0)) {
        camera_ = flight_->GetCamera(duration);
        flight_.reset();
        elapsed_ = 0;
        return;
    }
    camera_ = flight_->GetCamera(elapsed_);
}

void CameraAnimation::SetCamera(const Camera& camera) {
    flight_.reset();
    elapsed_ = 0;
    camera_ = camera;
}

void CameraAnimation::StartFlight(std::unique_ptr<CameraTransition> flight) {
    flight_ = std::move(flight);
    elapsed_ = 0;
    if (flight_) camera_ = flight_->GetCamera(0);
}

bool ZPath::HasContent() const { return steps.size() > 1 || (steps.size() == 1 && !steps.front().actions.empty()); }

ViewerConfig ReadViewerConfig(const Json::Value& config) {
    ViewerConfig result;
    auto read = [&](const char* key, bool& out) {
        if (auto value = GetJsonMember<bool>(config, key)) out = *value;
    };
    read("viewer.assets.disable_video_download", result.disableVideoDownload);
    read("viewer.view.video.show_external_video_play_button", result.showExternalVideoPlayButton);
    read("viewer.view.video.show_embedded_video_play_button", result.showEmbeddedVideoPlayButton);
    read("viewer.view.video.on_canvas_playback", result.onCanvasPlayback);
    return result;
}

}  // namespace lorimo::viewer
