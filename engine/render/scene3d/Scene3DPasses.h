#pragma once
// Which cards of a 3D scene are drawn in which pass, and in what order: the opaque interiors with
// depth writes first (nearest first when sorted), then everything blended farthest first.
#include <vector>

#include "engine/render/scene3d/Scene3D.h"

namespace lorimo::render {

struct Scene3DPassSettings {
    bool frustumCulling = true;
    bool sortOpaqueList = false;
    bool noOpaquePass = false;
};

// Rebuilds both lists (keeping their storage) for the view-projection `vp` (column-major):
// entities with opacity 0 or less are skipped, stale bounds are updated, culled entities get no
// depth key; every listed entity gets its view-projection-model matrix and depth key.
void BuildScene3DPasses(const Scene3D& scene, const Matrix4f& vp, const Scene3DPassSettings& settings,
                        std::vector<Entity3D*>& opaqueList, std::vector<Entity3D*>& drawList);

enum class CardMesh { OutsetQuad, InsetQuad, EdgeRing };

// The card mesh of an image entity in a pass: an opaque card is drawn twice, its interior in the
// depth-writing pass and its soft edge band in the blended pass.
CardMesh SelectCardMesh(const Entity3D& entity, bool passWritesDepth, const Scene3DPassSettings& settings);

}  // namespace lorimo::render
