#pragma once
// Owns the 3D scenes that the render system hands out.
#include <memory>
#include <vector>

#include "engine/render/scene3d/Scene3D.h"

namespace lorimo::render {

class CorvinRenderer {
public:
    explicit CorvinRenderer(RenderImageCache* images) : images_(images) {}

    // A new, empty scene owned by the renderer.
    Scene3D* CreateScene3D();
    // Deletes a scene made here with all its entities (the last scene takes its place in the
    // list); a scene not made here is left alone.
    void DestroyScene3D(Scene3D* scene);
    const std::vector<std::unique_ptr<Scene3D>>& GetScenes() const { return scenes_; }

private:
    RenderImageCache* images_;
    std::vector<std::unique_ptr<Scene3D>> scenes_;
};

}  // namespace lorimo::render
