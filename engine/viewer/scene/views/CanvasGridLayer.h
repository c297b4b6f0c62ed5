#pragma once
// The canvas grid the scene view shows when the grid is switched on: a UI model of thin quads
// drawn with a small translucent texture, rebuilt for the visible part of the canvas every frame.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Projection.h"

namespace lorimo {
class UIModel;
}

namespace lorimo::render {
class ImageResourceManager;
class ModelManager;
class Scene;
class StaticImage;
}  // namespace lorimo::render

namespace lorimo::viewer {

struct GridParameters {
    glm::dvec2 spacing{100.0, 100.0};     // world units between lines
    glm::dvec2 origin{0.0, 0.0};          // a point every line family passes through
    glm::dvec2 lineWidth{1.0, 1.0};       // pixels, of vertical and horizontal lines
    glm::dvec2 minimumSpacing{8.0, 8.0};  // pixels: closer lines are thinned out by doubling the spacing
};

// Fills `model` with the grid lines that cross the view, relative to the view's centre, each a
// quad sampling `texture`; answers the transform that puts them back in the world.
render::Affine2D BuildGridGeometry(UIModel& model, void* texture, const render::Projection& view,
                                   const GridParameters& grid);

class CanvasGridLayer {
public:
    CanvasGridLayer(render::Scene& scene, render::ModelManager& models, render::ImageResourceManager& images,
                    const std::string& textureName);
    ~CanvasGridLayer();
    CanvasGridLayer(const CanvasGridLayer&) = delete;
    CanvasGridLayer& operator=(const CanvasGridLayer&) = delete;

    void Update(const render::Projection& view, const GridParameters& grid);

    render::Entity* GetEntity() const { return entity_; }
    UIModel* GetModel() const { return model_; }
    render::StaticImage* GetTexture() const { return texture_; }

private:
    render::Scene& scene_;
    render::Entity* entity_ = nullptr;
    render::ModelManager& models_;
    UIModel* model_ = nullptr;
    render::ImageResourceManager& images_;
    render::StaticImage* texture_ = nullptr;
};

}  // namespace lorimo::viewer
