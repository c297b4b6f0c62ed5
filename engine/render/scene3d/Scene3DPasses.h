#pragma once
// Which cards of a 3D scene are drawn in which pass, and in what order: the opaque interiors with
// depth writes first (nearest first when sorted), then everything blended farthest first.
#include <vector>

#include "engine/render/scene3d/Scene3D.h"

namespace lorimo::render {

struct RenderSettings;

// Rebuilds both lists (keeping their storage) for the view-projection `vp` (column-major):
// entities with opacity 0 or less are skipped, stale bounds are updated, culled entities get no
// depth key; every listed entity gets its view-projection-model matrix and depth key. Reads the
// frustum culling, opaque sorting and opaque pass switches of `settings`.
void BuildScene3DPasses(const Scene3D& scene, const Matrix4f& vp, const RenderSettings& settings,
                        std::vector<Entity3D*>& opaqueList, std::vector<Entity3D*>& drawList);

enum class CardMesh { OutsetQuad, InsetQuad, EdgeRing };

// The card mesh of an image entity in a pass: an opaque card is drawn twice, its interior in the
// depth-writing pass and its soft edge band in the blended pass.
CardMesh SelectCardMesh(const Entity3D& entity, bool passWritesDepth, const RenderSettings& settings);

}  // namespace lorimo::render

namespace lorimo::render {

// The per-card values the card shader needs besides the matrices and colours.
struct CardShapeValues {
    float texOffset[2] = {0, 0};  // where the cut-out part starts in the image, as a fraction
    float texScale[2] = {1, 1};   // how much of the image it spans
    float pixelDiagonal = 0;      // one pixel's diagonal in normalised device units
    float cornerInset = 0;        // where the corner arc meets the 45-degree diagonal; 0: no rounding
    float cornerDiameter = 0;     // 2r relative to the card's smaller side
    float aspect[2] = {1, 1};
};

// `bounds`: the local bounds the unit card is stretched over (content cut by the crop);
// `radiusPixels`: the corner radius projected to pixels in x and y.
CardShapeValues ComputeCardShapeValues(const Box2f& bounds, float contentWidth, float contentHeight,
                                       float cornerRadius, Float2 radiusPixels, int viewportWidth,
                                       int viewportHeight);

}  // namespace lorimo::render
