#include "engine/viewer/scene/Navigation.h"

#include <json/value.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <sstream>

#include "engine/viewer/scene/SceneEntity.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

glm::dvec2 Rotated(const glm::dvec2& v, double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return glm::dvec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace

float NormalizeRotation(float degrees) {
    if (degrees >= 360.0f || degrees < 0.0f) return degrees - std::floor(degrees / 360.0f) * 360.0f;
    return degrees;
}

Camera Camera::FromPositionAndSize(const glm::dvec2& position, const glm::dvec2& size, float rotation) {
    return Camera{position.x, position.y, rotation, size.x, size.y};
}

Camera Camera::FromBox(const Box2d& box, float aspect) {
    const glm::dvec2 centre = box.GetCenter();
    const glm::dvec2 size = FitSizeToAspectRatio(box.GetSize(), aspect);
    return Camera{centre.x, centre.y, 0.0f, size.x, size.y};
}

Camera Camera::FromSimilarityTransform(const SimilarityTransform& transform, const glm::ivec2& viewportSize) {
    Camera camera;
    camera.SetPosition(transform.position);
    camera.SetRotation(static_cast<float>(transform.rotation));
    camera.sizeX = viewportSize.x / transform.scale;
    camera.sizeY = viewportSize.y / transform.scale;
    return camera;
}

void Camera::SetRotation(float degrees) { rotation = NormalizeRotation(degrees); }

void Camera::Rotate(float degrees) { rotation = NormalizeRotation(rotation + degrees); }

void Camera::Zoom(double factor) {
    sizeX *= 1.0 / factor;
    sizeY *= 1.0 / factor;
}

SimilarityTransform Camera::ToSimilarityTransform(const glm::ivec4& viewport) const {
    return SimilarityTransform(GetPosition(), viewport.z / sizeX, static_cast<double>(rotation));
}

std::ostream& operator<<(std::ostream& os, const Camera& camera) {
    return os << "Camera(px=" << camera.x << ", py=" << camera.y << ", r=" << camera.rotation
              << ", sx=" << camera.sizeX << ", sy=" << camera.sizeY << ")";
}

glm::dvec2 FitSizeToAspectRatio(const glm::dvec2& size, float aspect) {
    const double a = size.x;
    const double b = size.y;
    const double x = aspect;
    if (a > b * x) return glm::dvec2(a, a / x);
    return glm::dvec2(b * x, b);
}

glm::dvec2 FitSizeToAspectRatio(const glm::dvec2& size, const glm::dvec2& target) {
    const double a = size.x, b = size.y, c = target.x, d = target.y;
    if (a * d > b * c) return glm::dvec2(a, a * d / c);
    return glm::dvec2(b * c / d, b);
}

Camera CameraFromPlacedBox(const SimilarityTransform& transform, const Box2d& box) {
    const glm::dvec2 centre = transform.Apply(box.GetCenter());
    Camera camera;
    camera.x = centre.x;
    camera.y = centre.y;
    camera.SetRotation(static_cast<float>(transform.rotation * -kDegreesPerRadian));
    camera.sizeX = box.GetWidth() * transform.scale;
    camera.sizeY = box.GetHeight() * transform.scale;
    return camera;
}

Camera CameraFromPlacedBox(const PlacedBox& placed) { return CameraFromPlacedBox(placed.transform, placed.box); }

Box2d GetRotatedBounds(const Camera& camera) {
    Box2d bounds(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
    const double radians = camera.rotation * kRadiansPerDegree;
    const glm::dvec2 half(camera.sizeX / 2, camera.sizeY / 2);
    for (const glm::dvec2& corner : {glm::dvec2(-half.x, -half.y), glm::dvec2(half.x, -half.y),
                                     glm::dvec2(half.x, half.y), glm::dvec2(-half.x, half.y)}) {
        bounds.Extend(camera.GetPosition() + Rotated(corner, radians));
    }
    return bounds;
}

// ---- Camera animator ----

namespace {

constexpr double kSmoothing = 0.00023741235384;
constexpr float kSmoothingF = 0.00023741236f;
constexpr double kZoomThreshold = 4.999999873689376e-6;
constexpr float kRotationThreshold = 0.05f;

// World vector of a normalised camera offset (the camera's rotation undone).
glm::dvec2 NormalizedVectorToWorldOf(const Camera& camera, const glm::vec2& n) {
    return Rotated(glm::dvec2(0.5 * camera.sizeX * n.x, 0.5 * camera.sizeY * n.y), -camera.rotation * kRadiansPerDegree);
}

glm::vec2 WorldToNormalizedOf(const Camera& camera, const glm::dvec2& p) {
    const glm::dvec2 d = p - camera.GetPosition();
    const double r = camera.rotation * kRadiansPerDegree;
    const double c = std::cos(r), s = std::sin(r);
    return glm::vec2(static_cast<float>((2 / camera.sizeX) * (d.x * c - d.y * s)),
                     static_cast<float>((2 / camera.sizeY) * (d.y * c + d.x * s)));
}

// Applies `change` to the camera while the anchor keeps its normalised (screen) place.
template <class F>
void KeepAnchor(Camera& camera, const glm::dvec2& anchor, F change) {
    const glm::vec2 n = WorldToNormalizedOf(camera, anchor);
    camera.Translate(NormalizedVectorToWorldOf(camera, n));
    change(camera);
    camera.Translate(-NormalizedVectorToWorldOf(camera, n));
}

}  // namespace

SpringPositionResult SpringPositionStep(const Camera& camera, const glm::dvec2& target, float dt) {
    const glm::dvec2 d = target - camera.GetPosition();
    if (std::sqrt(d.x * d.x + d.y * d.y) < camera.sizeX / 3840.0) return {target, true};
    const double f = 1.0 - std::pow(kSmoothing, static_cast<double>(dt));
    return {camera.GetPosition() + f * d, false};
}

SpringSizeResult SpringSizeStep(const Camera& camera, const glm::dvec2& targetSize, float dt) {
    const glm::dvec2 zt = 1000.0 / targetSize;
    glm::dvec2 z = 1000.0 / camera.GetSize();
    const glm::dvec2 d = zt - z;
    if (std::sqrt(d.x * d.x + d.y * d.y) < kZoomThreshold) return {targetSize, true};
    const double f = 1.0 - std::pow(kSmoothing, static_cast<double>(dt));
    z += f * d;
    return {1000.0 / z, false};
}

SpringRotationResult SpringRotationStep(const Camera& camera, float targetRotation, float dt) {
    const float c = NormalizeRotation(targetRotation - camera.rotation + 180.0f) - 180.0f;
    if (std::fabs(c) < kRotationThreshold) return {targetRotation, true};
    const float f = 1.0f - std::pow(kSmoothingF, dt);
    return {camera.rotation + f * c, false};
}

void CameraAnimator::Update(double time) {
    const double dt = time - (lastUpdateTime_ >= 0 ? lastUpdateTime_ : time);
    lastUpdateTime_ = time;
    const float step = static_cast<float>(dt);
    if (positionSpring_) {
        const SpringPositionResult r = SpringPositionStep(camera_, positionTarget_, step);
        camera_.SetPosition(r.position);
        if (r.done) positionSpring_ = false;
    }
    if (zoomSpring_) {
        const SpringSizeResult r = SpringSizeStep(camera_, zoomTargetSize_, step);
        KeepAnchor(camera_, zoomAnchor_, [&](Camera& c) { c.SetSize(r.size); });
        if (r.done) zoomSpring_ = false;
    }
    if (rotationSpring_) {
        const SpringRotationResult r = SpringRotationStep(camera_, rotationTarget_, step);
        KeepAnchor(camera_, rotationAnchor_, [&](Camera& c) { c.SetRotation(r.rotation); });
        if (r.done) rotationSpring_ = false;
    }
    if (cameraSpring_) {
        const SpringPositionResult p = SpringPositionStep(camera_, cameraTarget_.GetPosition(), step);
        const SpringSizeResult s = SpringSizeStep(camera_, cameraTarget_.GetSize(), step);
        const SpringRotationResult r = SpringRotationStep(camera_, cameraTarget_.rotation, step);
        camera_ = Camera::FromPositionAndSize(p.position, s.size, r.rotation);
        if (p.done && s.done && r.done) cameraSpring_ = false;
    }
    if (transition_) {
        const float duration = transition_->GetDuration();
        const float elapsed = static_cast<float>(time - transitionStart_);
        camera_ = transition_->GetCamera(std::min(elapsed, duration));
        if (elapsed >= duration) {
            transition_.reset();
            std::function<void()> callback = std::move(onFinished_);
            onFinished_ = nullptr;
            if (callback) callback();
        }
    }
}

void CameraAnimator::SetCamera(const Camera& camera) {
    DropTransition();
    StopSprings();
    camera_ = camera;
}

void CameraAnimator::StartTransition(std::unique_ptr<CameraTransition> transition, std::function<void()> onFinished) {
    StopSprings();
    transitionStart_ = lastUpdateTime_;
    onFinished_ = std::move(onFinished);
    transition_ = std::move(transition);
}

void CameraAnimator::CancelTransition() { DropTransition(); }

void CameraAnimator::FinishTransition() {
    if (!transition_) return;
    camera_ = transition_->GetCamera(transition_->GetDuration());
    transition_.reset();
    std::function<void()> callback = std::move(onFinished_);
    onFinished_ = nullptr;
    if (callback) callback();
}

float CameraAnimator::GetTransitionDuration() const { return transition_ ? transition_->GetDuration() : 0.0f; }

void CameraAnimator::SpringToPosition(const glm::dvec2& target) {
    DropTransition();
    positionSpring_ = true;
    positionTarget_ = target;
    zoomSpring_ = rotationSpring_ = cameraSpring_ = false;
}

void CameraAnimator::SpringZoomTo(const glm::dvec2& anchor, const glm::dvec2& size) {
    if (zoomAnchor_ == anchor && zoomTargetSize_ == size) return;
    DropTransition();
    zoomSpring_ = true;
    zoomAnchor_ = anchor;
    zoomTargetSize_ = size;
    positionSpring_ = cameraSpring_ = false;
}

void CameraAnimator::SpringToCamera(const Camera& target) {
    DropTransition();
    cameraSpring_ = true;
    cameraTarget_ = target;
    positionSpring_ = zoomSpring_ = rotationSpring_ = false;
}

void CameraAnimator::StopSprings() { positionSpring_ = zoomSpring_ = rotationSpring_ = cameraSpring_ = false; }

void CameraAnimator::SettleSprings() {
    if (positionSpring_) camera_.SetPosition(positionTarget_);
    if (zoomSpring_) ZoomAbout(zoomAnchor_, zoomTargetSize_);
    if (rotationSpring_) RotateAbout(rotationAnchor_, rotationTarget_);
    if (cameraSpring_) camera_ = cameraTarget_;
    StopSprings();
}

void CameraAnimator::SetAspectRatio(float aspect) {
    if (aspect == camera_.GetAspectRatio()) return;
    SettleSprings();
    FinishTransition();
    const double m = std::min(camera_.sizeX, camera_.sizeY);
    if (aspect > 1) {
        camera_.SetSize(glm::dvec2(aspect * m, m));
    } else {
        camera_.SetSize(glm::dvec2(m, m / aspect));
    }
}

void CameraAnimator::ZoomAbout(const glm::dvec2& anchor, const glm::dvec2& size) {
    KeepAnchor(camera_, anchor, [&](Camera& c) { c.SetSize(size); });
}

void CameraAnimator::RotateAbout(const glm::dvec2& anchor, float rotation) {
    KeepAnchor(camera_, anchor, [&](Camera& c) { c.SetRotation(rotation); });
}

glm::dvec2 CameraAnimator::GetTargetPosition() const { return positionSpring_ ? positionTarget_ : camera_.GetPosition(); }
glm::dvec2 CameraAnimator::GetTargetSize() const { return zoomSpring_ ? zoomTargetSize_ : camera_.GetSize(); }
glm::dvec2 CameraAnimator::GetZoomAnchor() const { return zoomSpring_ ? zoomAnchor_ : camera_.GetPosition(); }
float CameraAnimator::GetTargetRotation() const { return rotationSpring_ ? rotationTarget_ : camera_.rotation; }
glm::dvec2 CameraAnimator::GetRotationAnchor() const {
    return rotationSpring_ ? rotationAnchor_ : camera_.GetPosition();
}

// ---- Path ----

int32_t ZPath::GetActionCount(int32_t step) const {
    if (step < 0 || step >= GetStepCount()) return 0;
    return static_cast<int32_t>(steps[step].actions.size());
}

bool ZPath::IsNavigable() const { return steps.size() >= 2 || (steps.size() == 1 && !steps.front().actions.empty()); }

bool ZPath::IsValidPosition(const PathPosition& p) const {
    return p.step >= 0 && p.step < GetStepCount() && p.action >= 0 && p.action <= GetActionCount(p.step);
}

PathPosition ZPath::GetStepEndPosition(int32_t step) const {
    if (step < 0 || step >= GetStepCount()) return PathPosition::Invalid();
    return PathPosition(step, GetActionCount(step));
}

PathPosition ZPath::GetLastPosition() const { return GetStepEndPosition(GetLastStepIndex()); }

PathPosition ZPath::GetFollowingPosition(const PathPosition& p) const {
    if (!IsValidPosition(p) || p == GetLastPosition()) return PathPosition::Invalid();
    if (p.action == GetActionCount(p.step)) return PathPosition(p.step + 1, 0);
    return PathPosition(p.step, p.action + 1);
}

PathPosition ZPath::GetPrecedingPosition(const PathPosition& p) const {
    if (!IsValidPosition(p) || p == PathPosition(0, 0)) return PathPosition::Invalid();
    if (p.action > 0) return PathPosition(p.step, p.action - 1);
    return PathPosition(p.step - 1, GetActionCount(p.step - 1));
}

PathPosition ZPath::FindStep(const ZObject* object) const {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].target == object) return PathPosition(static_cast<int32_t>(i), 0);
    }
    return PathPosition::Invalid();
}

bool ZPath::IsFadedInByPath(const ZObject* object) const {
    for (const PathStep& step : steps) {
        for (const ZPathAction& action : step.actions) {
            const FadeAction* fade = std::get_if<FadeAction>(&action.kind);
            if (fade && fade->fadeIn && std::find(fade->objects.begin(), fade->objects.end(), object) != fade->objects.end()) {
                return true;
            }
        }
    }
    return false;
}

std::vector<int32_t> ZPath::GetStepStartIndices() const {
    std::vector<int32_t> starts;
    starts.reserve(steps.size());
    int32_t flat = 0;
    for (int32_t i = 0; i < GetStepCount(); ++i) {
        starts.push_back(flat);
        flat += 1 + GetActionCount(i);
    }
    return starts;
}

std::ostream& operator<<(std::ostream& os, const ZPath& path) {
    os << "Path:\n- Steps: " << path.steps.size() << "\n";
    for (const PathStep& step : path.steps) os << step << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const PathStep& step) {
    os << "PathStep(";
    if (!step.presenterNote.empty()) os << "presenterNote=" << step.presenterNote << ",";
    return os << "audio_count=" << step.sounds.size() << ",action_count=" << step.actions.size() << ")";
}

std::ostream& operator<<(std::ostream& os, const FadeAction& action) {
    os << (action.fadeIn ? "FadeInAction(" : "FadeOutAction(");
    for (size_t i = 0; i < action.objects.size(); ++i) {
        if (i > 0) os << ",";
        os << static_cast<const void*>(action.objects[i]);
    }
    return os << ")";
}

std::ostream& operator<<(std::ostream& os, const ZoomToAction& action) {
    if (!action.target) return os << "ZoomToOverview()";
    os << "ZoomToAction(";
    WriteZObject(os, *action.target);
    return os << ")";
}

std::ostream& operator<<(std::ostream& os, const ZPathSound& sound) {
    return os << "ZPathSound(" << sound.asset.onlineAssetId << ")";
}

bool PathCursor::SetPosition(const PathPosition& p) {
    if (!IsValidPosition(p)) return false;
    position.Set(p);
    return true;
}

bool PathCursor::Forward() {
    const PathPosition p = GetPosition();
    if (p.action < GetActionCount(p.step)) return SetPosition(PathPosition(p.step, p.action + 1));
    if (p.step >= GetStepCount() - 1) return false;
    return SetPosition(PathPosition(p.step + 1, 0));
}

bool PathCursor::Back() {
    const PathPosition p = GetPosition();
    if (p.action > 0) return SetPosition(PathPosition(p.step, p.action - 1));
    if (p.step <= 0) return false;
    return SetPosition(PathPosition(p.step - 1, GetActionCount(p.step - 1)));
}

// ---- Configuration ----

std::ostream& operator<<(std::ostream& os, ViewMode mode) {
    static const char* const kNames[] = {"ContentOnly",           "PresenterAndContent", "PresenterOnly",
                                         "Immersive",             "PresenterAndScreenShare", "ScreenShareOnly",
                                         "ScreenShareImmersive"};
    const int32_t value = static_cast<int32_t>(mode);
    return os << (value >= 0 && value < 7 ? kNames[value] : kNames[0]);
}

std::string ToFormatText(ViewMode mode) {
    std::ostringstream os;
    os << mode;
    return os.str();
}

bool ReadFloatWithDeprecatedKey(const Json::Value& document, const std::string& key,
                                const std::string& deprecatedKey, float& field) {
    if (const std::optional<float> value = GetJsonMember<float>(document, key)) {
        field = *value;
        return true;
    }
    const std::optional<float> old = GetJsonMember<float>(document, deprecatedKey);
    if (!old) return false;
    field = *old;
    LogFormat(LOG_WARN, "Deprecated config field `%s`. Use `%s` instead.", deprecatedKey, key);
    return true;
}

namespace {

template <class T>
void ReadMember(const Json::Value& document, const char* key, T& field) {
    if (const std::optional<T> value = GetJsonMember<T>(document, key)) field = *value;
}

// Flight durations are divided by the speeds.
void ReadSpeed(const Json::Value& document, const char* key, float& field) {
    const std::optional<float> value = GetJsonMember<float>(document, key);
    if (!value) return;
    if (!(std::isfinite(*value) && *value > 0.0f)) {
        LogFormat(LOG_WARN, "Config field `%s` must be a number above 0; keeping %s", key, field);
        return;
    }
    field = *value;
}

}  // namespace

void ReadViewerConfig(ViewerConfig& c, const Json::Value& d) {
    ReadFloatWithDeprecatedKey(d, "viewer.camera.pan.core.spring_factor", "viewer.camera.pan.spring_factor",
                               c.panSpringFactor);
    ReadMember(d, "viewer.camera.pan.vemba.bounds_ratio", c.panBoundsRatio);
    ReadFloatWithDeprecatedKey(d, "viewer.camera.zoom.core.min_spring_factor", "viewer.camera.zoom.min_spring_factor",
                               c.zoomMinSpringFactor);
    ReadFloatWithDeprecatedKey(d, "viewer.camera.zoom.core.max_spring_factor", "viewer.camera.zoom.max_spring_factor",
                               c.zoomMaxSpringFactor);
    ReadMember(d, "viewer.camera.zoom.vemba.max_topic_size_ratio", c.maxTopicSizeRatio);
    ReadMember(d, "viewer.camera.zoom.vemba.max_overview_size_ratio", c.maxOverviewSizeRatio);
    ReadMember(d, "viewer.gestures.drag.minimum_distance", c.dragMinimumDistance);
    ReadMember(d, "viewer.gestures.pinch.minimum_distance", c.pinchMinimumDistance);
    ReadMember(d, "viewer.assets.disable_download", c.disableDownload);
    ReadMember(d, "viewer.assets.disable_video_download", c.disableVideoDownload);
    ReadMember(d, "viewer.assets.use_cloudfront", c.useCloudFront);
    ReadMember(d, "viewer.assets.force_https", c.forceHttps);
    ReadMember(d, "viewer.assets.enable_streaming", c.enableStreaming);
    ReadMember(d, "viewer.assets.use_youtube_proxy", c.useYoutubeProxy);
    ReadMember(d, "viewer.assets.use_mipmap_service", c.useMipmapService);
    ReadMember(d, "viewer.assets.max_retry_count", c.maxRetryCount);
    ReadMember(d, "viewer.assets.mipmap_service_url", c.mipmapServiceUrl);
    ReadMember(d, "viewer.animation.fade_in_duration", c.fadeInDuration);
    ReadMember(d, "viewer.animation.fade_out_duration", c.fadeOutDuration);
    ReadSpeed(d, "viewer.navigation.fly_to_speed", c.flyToSpeed);
    ReadSpeed(d, "viewer.navigation.path_step_speed", c.pathStepSpeed);
    ReadMember(d, "viewer.navigation.fly_on_single_tap", c.flyOnSingleTap);
    ReadMember(d, "viewer.navigation.enable_video_playback", c.enableVideoPlayback);
    ReadMember(d, "viewer.navigation.enable_audio_playback", c.enableAudioPlayback);
    ReadMember(d, "viewer.navigation.auto_start_audio_playback", c.autoStartAudioPlayback);
    ReadMember(d, "viewer.navigation.vemba.enable_parent_selection", c.enableParentSelection);
    ReadMember(d, "viewer.navigation.vemba.zoom_in_snap_ratio", c.zoomInSnapRatio);
    ReadMember(d, "viewer.navigation.vemba.zoom_out_snap_ratio", c.zoomOutSnapRatio);
    ReadMember(d, "viewer.navigation.vemba.zoom_snap_center_distance_ratio", c.zoomSnapCenterDistanceRatio);
    ReadMember(d, "viewer.navigation.vemba.focus_change_pauses_videos", c.focusChangePausesVideos);
    ReadMember(d, "viewer.navigation.core.overview_zoom", c.overviewZoom);
    ReadMember(d, "viewer.view.video.show_embedded_video_play_button", c.showEmbeddedVideoPlayButton);
    ReadMember(d, "viewer.view.video.show_external_video_play_button", c.showExternalVideoPlayButton);
    ReadMember(d, "viewer.view.video.on_canvas_playback", c.onCanvasPlayback);
    ReadMember(d, "viewer.view.favor_framerate_during_camera_motion", c.favorFramerateDuringCameraMotion);
}

}  // namespace lorimo::viewer
