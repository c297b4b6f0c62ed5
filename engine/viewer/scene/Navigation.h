#pragma once
// What the scene shares with the viewer's navigation: the camera and its animator, placed boxes
// and the camera that frames one, camera flights, the converted presentation path and the viewer
// configuration.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/document/Model.h"
#include "engine/viewer/scene/MediaAsset.h"
#include "engine/viewer/session/PathPosition.h"
#include "foundation/Bounds.h"
#include "foundation/Signal.h"
#include "foundation/Transform.h"

namespace Json {
class Value;
}

namespace lorimo::viewer {

class ZObject;

// A camera: the world position of its centre, its rotation in degrees and the size of the world
// rectangle it shows. Zoom is expressed only through the size. The rotation setters keep the
// rotation in [0, 360); FromPositionAndSize and direct assignment keep what they are given.
struct Camera {
    double x = 0;
    double y = 0;
    float rotation = 0;
    double sizeX = 1000;
    double sizeY = 1000;

    static Camera FromPositionAndSize(const glm::dvec2& position, const glm::dvec2& size, float rotation);
    // Centred on the box, rotation 0, the box's size widened to the aspect ratio.
    static Camera FromBox(const Box2d& box, float aspect);
    // Position = the transform's position, rotation = its rotation read as degrees, size = the
    // viewport's size divided by the scale.
    static Camera FromSimilarityTransform(const SimilarityTransform& transform, const glm::ivec2& viewportSize);

    glm::dvec2 GetPosition() const { return {x, y}; }
    glm::dvec2 GetSize() const { return {sizeX, sizeY}; }
    void SetPosition(const glm::dvec2& position) {
        x = position.x;
        y = position.y;
    }
    void SetRotation(float degrees);
    void SetSize(const glm::dvec2& size) {
        sizeX = size.x;
        sizeY = size.y;
    }
    float GetAspectRatio() const { return static_cast<float>(sizeX / sizeY); }
    void Translate(const glm::dvec2& delta) {
        x += delta.x;
        y += delta.y;
    }
    void Rotate(float degrees);
    // Divides the size by the factor.
    void Zoom(double factor);
    // Position, scale = viewport width / size x, rotation in degrees as stored.
    SimilarityTransform ToSimilarityTransform(const glm::ivec4& viewport) const;

    bool operator==(const Camera&) const = default;
};

// Brings degrees into [0, 360) in float arithmetic; values already inside are kept unchanged.
float NormalizeRotation(float degrees);

// "Camera(px=0, py=0, r=0, sx=1000, sy=1000)".
std::ostream& operator<<(std::ostream& os, const Camera& camera);

// A box in local coordinates and the transform that places it in the world; PlacedBoxF keeps a
// float box and works out its points in double through the transform. The default box is empty
// and the default transform the identity.
template <class T>
struct TPlacedBox {
    using Box = TBounds2D<T>;
    using Vec = glm::vec<2, T, glm::defaultp>;

    Box box;
    SimilarityTransform transform;

    TPlacedBox() = default;
    TPlacedBox(const SimilarityTransform& t, const Box& b) : box(b), transform(t) {}
    // At the origin, scale 1, turned by `rotation` radians.
    TPlacedBox(const Box& b, double rotation) : box(b), transform(glm::dvec2(0.0, 0.0), 1.0, rotation) {}

    bool IsEmpty() const { return box.IsEmpty(); }
    Vec ToWorld(const Vec& local) const { return Vec(transform.Apply(glm::dvec2(local))); }
    Vec ToLocal(const Vec& world) const { return Vec(transform.Inverse().Apply(glm::dvec2(world))); }
    Vec GetWorldCenter() const { return ToWorld(box.GetCenter()); }
    // The box's size times the scale; the rotation does not enter.
    Vec GetWorldSize() const { return Vec(glm::dvec2(box.GetSize()) * transform.scale); }
    // (min x, min y), (max x, min y), (max x, max y), (min x, max y), placed.
    std::array<Vec, 4> GetWorldCorners() const {
        return {ToWorld(Vec(box.minX, box.minY)), ToWorld(Vec(box.maxX, box.minY)), ToWorld(Vec(box.maxX, box.maxY)),
                ToWorld(Vec(box.minX, box.maxY))};
    }
    void ExtendWorldPoint(const Vec& world) { box.Extend(ToLocal(world)); }
    // Grows this box, in its own frame, to hold the other's placed corners; an empty other adds nothing.
    void Extend(const TPlacedBox& other) {
        if (other.IsEmpty()) return;
        for (const Vec& corner : other.GetWorldCorners()) ExtendWorldPoint(corner);
    }
    // The box scaled about its centre (0 collapses it there); the transform is kept.
    TPlacedBox ScaledAboutCenter(double factor) const {
        const Vec c = box.GetCenter();
        const T f = static_cast<T>(factor);
        return TPlacedBox(transform, Box((box.GetMin() - c) * f + c, (box.GetMax() - c) * f + c));
    }
};
using PlacedBox = TPlacedBox<double>;
using PlacedBoxF = TPlacedBox<float>;

// Degrees per radian, as the navigation converts rotations.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// The smallest size of the given aspect ratio (width / height) that holds (width, height).
glm::dvec2 FitSizeToAspectRatio(const glm::dvec2& size, float aspect);
// The smallest size with the target size's aspect that holds size.
glm::dvec2 FitSizeToAspectRatio(const glm::dvec2& size, const glm::dvec2& target);

// The camera that shows a placed box: the placed centre, the transform's rotation in degrees
// negated and normalised, and the scaled box size.
Camera CameraFromPlacedBox(const PlacedBox& placed);
Camera CameraFromPlacedBox(const SimilarityTransform& transform, const Box2d& box);

// The axis-aligned world bounds of the camera's four rotated corners.
Box2d GetRotatedBounds(const Camera& camera);

// A camera flight: a pure function from the time since its start to a camera.
class CameraTransition {
public:
    virtual ~CameraTransition() = default;
    virtual float GetDuration() const = 0;
    // The camera `time` seconds after the start: the from camera at or before 0, the to camera
    // from the duration on.
    virtual Camera GetCamera(float time) const = 0;
    virtual const char* GetName() const = 0;
};

// Makes camera flights for the scene. `kind` is the flight profile (1 a free-navigation flight,
// any other value a flight along the path); with `atConfiguredSpeed` the factory's configured
// speed applies, else speed 1.
class CameraTransitionFactory {
public:
    virtual ~CameraTransitionFactory() = default;
    virtual std::unique_ptr<CameraTransition> Create(const Camera& from, const Camera& to, int32_t kind,
                                                     bool atConfiguredSpeed) const = 0;
};

// One step of a camera spring: the new value and whether the spring reached its target.
struct SpringPositionResult {
    glm::dvec2 position;
    bool done;
};
struct SpringSizeResult {
    glm::dvec2 size;
    bool done;
};
struct SpringRotationResult {
    float rotation;
    bool done;
};
SpringPositionResult SpringPositionStep(const Camera& camera, const glm::dvec2& target, float dt);
SpringSizeResult SpringSizeStep(const Camera& camera, const glm::dvec2& targetSize, float dt);
SpringRotationResult SpringRotationStep(const Camera& camera, float targetRotation, float dt);

// The scene's live camera, moved either by one timed flight with a completion callback, or by
// springs (position, zoom about an anchor, rotation about an anchor, whole camera) that close a
// frame-rate-independent share of the remaining distance each update and snap when near.
// Starting either kind stops the other. Main thread only.
class CameraAnimator {
public:
    CameraAnimator() = default;
    CameraAnimator(CameraAnimator&&) noexcept = default;
    CameraAnimator& operator=(CameraAnimator&&) noexcept = default;

    const Camera& GetCamera() const { return camera_; }
    operator const Camera&() const { return camera_; }

    // dt is the time since the previous update (0 for the first); advances the springs, then
    // the flight. A flight that ends calls its callback after it is gone, so the callback may
    // start another.
    void Update(double time);
    // Drops the flight uncalled and stops every spring.
    void SetCamera(const Camera& camera);
    // The flight counts from the last update time; the callback and flight replace the stored
    // ones uncalled.
    void StartTransition(std::unique_ptr<CameraTransition> transition, std::function<void()> onFinished = {});
    void CancelTransition();
    // Jumps to the flight's last camera and calls the callback.
    void FinishTransition();
    bool IsInTransition() const { return transition_ != nullptr; }
    float GetTransitionDuration() const;

    void SpringToPosition(const glm::dvec2& target);
    // Nothing at all when the stored zoom target already has exactly this anchor and size.
    void SpringZoomTo(const glm::dvec2& anchor, const glm::dvec2& size);
    void SpringToCamera(const Camera& target);
    void StopSprings();
    void SettleSprings();
    bool IsSpringing() const { return positionSpring_ || zoomSpring_ || rotationSpring_ || cameraSpring_; }

    // Keeps the smaller side and widens the other to the aspect, after settling the springs and
    // finishing the flight; nothing when the aspect is already the camera's.
    void SetAspectRatio(float aspect);
    // Sets the size or rotation at once, keeping the anchor's place on screen.
    void ZoomAbout(const glm::dvec2& anchor, const glm::dvec2& size);
    void RotateAbout(const glm::dvec2& anchor, float rotation);

    glm::dvec2 GetTargetPosition() const;
    glm::dvec2 GetTargetSize() const;
    glm::dvec2 GetZoomAnchor() const;
    float GetTargetRotation() const;
    glm::dvec2 GetRotationAnchor() const;

private:
    void DropTransition() { transition_.reset(); }

    Camera camera_;
    double lastUpdateTime_ = -1;
    std::unique_ptr<CameraTransition> transition_;
    double transitionStart_ = 0;
    std::function<void()> onFinished_;
    bool positionSpring_ = false;
    glm::dvec2 positionTarget_{0.0, 0.0};
    bool zoomSpring_ = false;
    glm::dvec2 zoomAnchor_{0.0, 0.0};
    glm::dvec2 zoomTargetSize_{0.0, 0.0};
    bool rotationSpring_ = false;
    glm::dvec2 rotationAnchor_{0.0, 0.0};
    float rotationTarget_ = 0;
    bool cameraSpring_ = false;
    Camera cameraTarget_;
};

// A sound that starts at a path position and lasts `pathLength` positions (2147483647 for the
// document's background sound).
struct ZPathSound {
    bool loop = false;
    int32_t pathLength = 0;
    int32_t mediaLength = 0;
    MediaAsset asset;
    bool operator==(const ZPathSound&) const = default;
};

struct FadeAction {
    bool fadeIn = true;
    std::vector<ZObject*> objects;
    bool operator==(const FadeAction&) const = default;
};

// A null target is the overview.
struct ZoomToAction {
    ZObject* target = nullptr;
    bool operator==(const ZoomToAction&) const = default;
};

struct ZPathAction {
    std::variant<FadeAction, ZoomToAction> kind;
    std::string narrativeText;
    std::vector<ZPathSound> sounds;
    bool operator==(const ZPathAction&) const = default;
};

// One step of the converted path: the object the camera frames (null for an unknown step kind or
// an unresolved target), the presenter note, the actions and the sounds that start here.
struct PathStep {
    PathStep() = default;
    PathStep(ZObject* stepTarget, std::string note) : target(stepTarget), presenterNote(std::move(note)) {}

    ZObject* target = nullptr;
    std::string presenterNote;
    std::vector<ZPathAction> actions;
    MediaAsset mediaAsset;
    std::vector<ZPathSound> sounds;
};

// The presentation path converted once when a presentation opens. A position (s, a) has
// performed the first a actions of step s; a step with n actions has the positions 0..n.
struct ZPath {
    std::vector<PathStep> steps;

    int32_t GetStepCount() const { return static_cast<int32_t>(steps.size()); }
    // n(step) for a valid step, else 0.
    int32_t GetActionCount(int32_t step) const;
    int32_t GetLastStepIndex() const { return GetStepCount() - 1; }
    // At least two steps, or one step with actions.
    bool IsNavigable() const;
    bool IsValidPosition(const PathPosition& position) const;
    PathPosition GetStepEndPosition(int32_t step) const;
    PathPosition GetLastPosition() const;
    PathPosition GetFollowingPosition(const PathPosition& position) const;
    PathPosition GetPrecedingPosition(const PathPosition& position) const;
    // (i, 0) of the first step framing the object, else invalid.
    PathPosition FindStep(const ZObject* object) const;
    bool IsFadedInByPath(const ZObject* object) const;
    // The flat index of each step's first position.
    std::vector<int32_t> GetStepStartIndices() const;
};

std::ostream& operator<<(std::ostream& os, const ZPath& path);
std::ostream& operator<<(std::ostream& os, const PathStep& step);
std::ostream& operator<<(std::ostream& os, const FadeAction& action);
std::ostream& operator<<(std::ostream& os, const ZoomToAction& action);
std::ostream& operator<<(std::ostream& os, const ZPathSound& sound);

// Hash of positions for maps: action × stride + step in 64 bits; a count ≤ 0 gives stride 1.
struct PathPositionHash {
    int32_t stride = 1;
    PathPositionHash() = default;
    explicit PathPositionHash(int32_t count) : stride(count > 0 ? count : 1) {}
    size_t operator()(const PathPosition& p) const {
        return static_cast<size_t>(static_cast<int64_t>(p.action) * stride + p.step);
    }
};

// The current position on a path, signalled to observers on every change.
class PathCursor {
    const ZPath* path_;

public:
    explicit PathCursor(const ZPath* path) : path_(path), position(PathPosition(0, 0)) {}

    Signal<PathPosition> position;

    const PathPosition& GetPosition() const { return position.Get(); }
    void Reset() { position.Set(PathPosition(0, 0)); }
    int32_t GetStepCount() const { return path_ ? path_->GetStepCount() : 0; }
    int32_t GetActionCount(int32_t step) const { return path_ ? path_->GetActionCount(step) : 0; }
    bool IsValidPosition(const PathPosition& p) const { return path_ && path_->IsValidPosition(p); }
    // False for an invalid position (nothing changes); observers hear only of a change.
    bool SetPosition(const PathPosition& p);
    bool Step(bool forward) { return forward ? Forward() : Back(); }
    bool Forward();
    bool Back();
};

// The view modes of the presenter's window, by value; the stream prints their names, and
// "ContentOnly" for any other value.
enum class ViewMode : int32_t {
    ContentOnly = 0,
    PresenterAndContent = 1,
    PresenterOnly = 2,
    Immersive = 3,
    PresenterAndScreenShare = 4,
    ScreenShareOnly = 5,
    ScreenShareImmersive = 6,
};
std::ostream& operator<<(std::ostream& os, ViewMode mode);
// The same name for FormatString's %s.
std::string ToFormatText(ViewMode mode);

// The viewer's tuning values with their compiled-in defaults; ReadViewerConfig overrides the
// fields whose keys the engine configuration holds.
struct ViewerConfig {
    float panSpringFactor = 0.2f;               // "viewer.camera.pan.core.spring_factor"
    float panBoundsRatio = 1.1f;                // "viewer.camera.pan.vemba.bounds_ratio"
    float zoomMinSpringFactor = 1.0f;           // "viewer.camera.zoom.core.min_spring_factor"
    float zoomMaxSpringFactor = 1.0f;           // "viewer.camera.zoom.core.max_spring_factor"
    float maxTopicSizeRatio = 1.05f;            // "viewer.camera.zoom.vemba.max_topic_size_ratio"
    float maxOverviewSizeRatio = 3.5f;          // "viewer.camera.zoom.vemba.max_overview_size_ratio"
    int32_t dragMinimumDistance = 15;           // "viewer.gestures.drag.minimum_distance"
    float pinchMinimumDistance = 0.05f;         // "viewer.gestures.pinch.minimum_distance"
    bool disableDownload = false;               // "viewer.assets.disable_download"
    bool disableVideoDownload = false;          // "viewer.assets.disable_video_download"
    bool useCloudFront = false;                 // "viewer.assets.use_cloudfront"
    bool forceHttps = false;                    // "viewer.assets.force_https"
    bool enableStreaming = false;               // "viewer.assets.enable_streaming"
    bool useYoutubeProxy = false;               // "viewer.assets.use_youtube_proxy"
    bool useMipmapService = false;              // "viewer.assets.use_mipmap_service"
    int32_t maxRetryCount = 10;                 // "viewer.assets.max_retry_count"
    std::string mipmapServiceUrl = "https://api.lorimo.video/api/";  // "viewer.assets.mipmap_service_url"
    float fadeInDuration = 0.3f;                // "viewer.animation.fade_in_duration"
    float fadeOutDuration = 0.0f;               // "viewer.animation.fade_out_duration"
    float flyToSpeed = 1.0f;                    // "viewer.navigation.fly_to_speed"
    float pathStepSpeed = 1.0f;                 // "viewer.navigation.path_step_speed"
    bool flyOnSingleTap = false;                // "viewer.navigation.fly_on_single_tap"
    bool enableVideoPlayback = true;            // "viewer.navigation.enable_video_playback"
    bool enableAudioPlayback = true;            // "viewer.navigation.enable_audio_playback"
    bool autoStartAudioPlayback = true;         // "viewer.navigation.auto_start_audio_playback"
    bool enableParentSelection = false;         // "viewer.navigation.vemba.enable_parent_selection"
    float zoomInSnapRatio = 0.6f;               // "viewer.navigation.vemba.zoom_in_snap_ratio"
    float zoomOutSnapRatio = 1.6f;              // "viewer.navigation.vemba.zoom_out_snap_ratio"
    float zoomSnapCenterDistanceRatio = 0.2f;   // "viewer.navigation.vemba.zoom_snap_center_distance_ratio"
    bool focusChangePausesVideos = true;        // "viewer.navigation.vemba.focus_change_pauses_videos"
    float overviewZoom = 0.9f;                  // "viewer.navigation.core.overview_zoom"
    bool showEmbeddedVideoPlayButton = true;    // "viewer.view.video.show_embedded_video_play_button"
    bool showExternalVideoPlayButton = true;    // "viewer.view.video.show_external_video_play_button"
    bool onCanvasPlayback = false;              // "viewer.view.video.on_canvas_playback"
    bool favorFramerateDuringCameraMotion = false;  // "viewer.view.favor_framerate_during_camera_motion"
};

// Overwrites each field whose dotted key is a top-level member of the configuration with a value
// of the field's type; a key of another type counts as absent. The speeds divide flight times:
// one that is not a finite number above 0 is refused with a WARN line and the field keeps its
// value.
void ReadViewerConfig(ViewerConfig& config, const Json::Value& document);

// The current key's float if there is one; else the deprecated key's, with a WARN line naming
// both. True when either key gave the value.
bool ReadFloatWithDeprecatedKey(const Json::Value& document, const std::string& key,
                                const std::string& deprecatedKey, float& field);

}  // namespace lorimo::viewer
