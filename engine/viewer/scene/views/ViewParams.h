#pragma once
// How the camera turns into what the renderer draws: the zoom measure, the parallax of background
// layers, the background's fade by zoom and the render view parameters.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/scene/Projection.h"
#include "foundation/Rect.h"

namespace lorimo::viewer {

struct Camera;

// 768 / min(width, height).
double CameraZoom(const Camera& camera);
// How much of the camera's movement a layer of `depth` follows at `zoom`: 1 / (depth * zoom + 1).
double ParallaxFactor(double depth, double zoom);

// The opacity of each background layer at a zoom, from the background's layer type and each
// layer's (depth, fade scale).
class BackgroundFadeTable {
public:
    BackgroundFadeTable(int32_t layerType, std::vector<std::pair<double, double>> layers)
        : type_(layerType), layers_(std::move(layers)) {}
    double GetOpacity(size_t index, double zoom) const;
    size_t GetLayerCount() const { return layers_.size(); }

private:
    int32_t type_;
    std::vector<std::pair<double, double>> layers_;  // (depth, fade scale)
};

// An orthographic view of the camera's rectangle (y down, turned by its rotation) into the
// viewport (x, y, width, height).
render::Projection RenderViewParams(const Camera& camera, const RectI& viewport);

}  // namespace lorimo::viewer
