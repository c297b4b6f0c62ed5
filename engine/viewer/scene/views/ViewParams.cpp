#include "engine/viewer/scene/views/ViewParams.h"

#include <algorithm>
#include <cmath>

#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/SceneBackground.h"

namespace lorimo::viewer {

double CameraZoom(const Camera& camera) { return 768.0 / std::min(camera.sizeX, camera.sizeY); }

double ParallaxFactor(double depth, double zoom) { return 1.0 / (depth * zoom + 1.0); }

double BackgroundFadeTable::GetOpacity(size_t i, double z) const {
    if (i >= layers_.size()) return 0.0;
    if (type_ == SceneBackground::kOpaque && i > 0 && z < layers_[i - 1].second) return 0.0;
    if (type_ == SceneBackground::kAllLayersFullAlpha) return 1.0;
    if (i + 1 == layers_.size()) return 1.0;
    const double e = layers_[i].second;
    if (z > 2 * e) return 0.0;
    if (z >= e) return std::log2(e / z) + 1.0;
    return 1.0;
}

render::Projection RenderViewParams(const Camera& camera, const RectI& viewport) {
    const double hw = camera.sizeX / 2, hh = camera.sizeY / 2;
    render::Projection p = render::Projection::Orthographic(-hw, hw, hh, -hh, -50000, 50000);
    p.position = glm::dvec3(camera.x, camera.y, 0.0);
    p.angles[0] = float(camera.rotation);
    p.viewport[0] = float(viewport.x);
    p.viewport[1] = float(viewport.y);
    p.viewport[2] = float(viewport.z);
    p.viewport[3] = float(viewport.w);
    return p;
}

}  // namespace lorimo::viewer
