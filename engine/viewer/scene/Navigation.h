#pragma once
// What the scene shares with the viewer's navigation: the camera and its animation, placed boxes
// and the camera that frames one, camera flights, the converted presentation path and the viewer
// configuration flags.

#include <memory>
#include <vector>

#include "engine/document/Model.h"
#include "foundation/Bounds.h"
#include "foundation/Transform.h"

namespace Json {
class Value;
}

namespace lorimo::viewer {

class ZObject;

// A camera: position, rotation in degrees and the size of its view, in world units.
struct Camera {
    double x = 0;
    double y = 0;
    double rotation = 0;
    double sizeX = 0;
    double sizeY = 0;
    bool operator==(const Camera&) const = default;
};

// A box in local coordinates and the transform that places it in the world.
struct PlacedBox {
    Box2d box;
    SimilarityTransform transform;

    PlacedBox() = default;
    PlacedBox(const SimilarityTransform& t, const Box2d& b) : box(b), transform(t) {}
    bool IsEmpty() const { return box.IsEmpty(); }
    // The box scaled about its centre; the transform is kept.
    PlacedBox ScaledAboutCenter(double factor) const;
};

// Degrees per radian, as the navigation converts rotations.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// The smallest size of the given aspect ratio (width / height) around the same centre that holds
// (width, height).
glm::dvec2 FitSizeToAspect(const glm::dvec2& size, double aspect);

// The camera that shows a placed box: the placed centre, the negated rotation in degrees and the
// scaled box size.
Camera CameraFromPlacedBox(const PlacedBox& placed);

// The axis-aligned world bounds of what a camera shows.
Box2d GetRotatedBounds(const Camera& camera);

// A camera flight between two cameras.
class CameraTransition {
public:
    virtual ~CameraTransition() = default;
    virtual double GetDuration() const = 0;
    // The camera at `time` seconds after the start.
    virtual Camera GetCamera(double time) const = 0;
};

// Makes camera flights; the navigation provides it.
class CameraTransitionFactory {
public:
    virtual ~CameraTransitionFactory() = default;
    virtual std::unique_ptr<CameraTransition> Create(const Camera& from, const Camera& to, int32_t kind,
                                                     bool flag) const = 0;
};

// The scene's camera: either still or following a flight.
class CameraAnimation {
public:
    // Back to the default camera, without a flight.
    void Reset();
    // Advances the flight by `time` seconds; the flight ends with its last camera.
    void Update(double time);
    const Camera& GetCamera() const { return camera_; }
    // Stops a running flight.
    void SetCamera(const Camera& camera);
    void StartFlight(std::unique_ptr<CameraTransition> flight);
    bool IsFlying() const { return flight_ != nullptr; }

private:
    Camera camera_;
    std::unique_ptr<CameraTransition> flight_;
    double elapsed_ = 0;
};

// One step of the converted presentation path: its target (none for the overview) and its actions.
struct ZPathStep {
    ZObject* target = nullptr;
    std::vector<const tinyldom2::PathAction*> actions;
};

struct ZPath {
    std::vector<ZPathStep> steps;
    // At least one step, and a single step only when it has actions.
    bool HasContent() const;
};

// The viewer configuration flags the scene keeps, in the scene's order.
struct ViewerConfig {
    bool disableVideoDownload = false;          // "viewer.assets.disable_video_download"
    bool showExternalVideoPlayButton = true;    // "viewer.view.video.show_external_video_play_button"
    bool showEmbeddedVideoPlayButton = true;    // "viewer.view.video.show_embedded_video_play_button"
    bool onCanvasPlayback = false;              // "viewer.view.video.on_canvas_playback"
};

// Reads the four flags from the engine configuration; an absent or non-boolean key keeps its default.
ViewerConfig ReadViewerConfig(const Json::Value& config);

}  // namespace lorimo::viewer
