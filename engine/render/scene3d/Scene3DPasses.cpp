#include "engine/render/scene3d/Scene3DPasses.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/models/RenderModel.h"

namespace lorimo::render {
namespace {

// Element of row `row`, column `col` of a column-major matrix.
float At(const Matrix4f& m, int row, int col) { return m[size_t(col * 4 + row)]; }

bool IsDrawnModel(const RenderModelImpl& model) {
    ModelType type = model.GetType();
    return type == ModelType::Shape || type == ModelType::Text || type == ModelType::UI;
}

}  // namespace

void BuildScene3DPasses(const Scene3D& scene, const Matrix4f& vp, const RenderSettings& settings,
                        std::vector<Entity3D*>& opaqueList, std::vector<Entity3D*>& drawList) {
    // Planes from the rows of VP: w + x, w - x, w + y, w - y, w + z, w - z.
    float planes[6][4];
    for (int axis = 0; axis < 3; ++axis) {
        for (int col = 0; col < 4; ++col) {
            planes[axis * 2][col] = At(vp, 3, col) + At(vp, axis, col);
            planes[axis * 2 + 1][col] = At(vp, 3, col) - At(vp, axis, col);
        }
    }
    opaqueList.clear();
    drawList.clear();
    for (const auto& owned : scene.GetEntities()) {
        Entity3D* entity = owned.get();
        if (entity->opacity <= 0) continue;
        entity->UpdateWorldBounds();
        if (settings.frustumCulling) {
            const auto& box = entity->worldBox;
            bool outside = false;
            for (const auto& plane : planes) {
                float value = plane[3];
                for (int axis = 0; axis < 3; ++axis)
                    value += plane[axis] * (plane[axis] > 0 ? box[size_t(3 + axis)] : box[size_t(axis)]);
                if (value < 0) {
                    outside = true;
                    break;
                }
            }
            if (outside) continue;
        }
        if (entity->model) {
            if (IsDrawnModel(*entity->model)) drawList.push_back(entity);
        } else {
            if (!settings.noOpaquePass && !entity->hasShadow && entity->opaque && entity->opacity == 1.0f)
                opaqueList.push_back(entity);
            drawList.push_back(entity);
        }
        RenderSystem::MultiplyMatrices(vp.data(), entity->transform.data(), entity->viewProjectionModel.data());
        const Box2f local = entity->GetLocalBounds();
        const float cx = (local.minX + local.maxX) * 0.5f;
        const float cy = (local.minY + local.maxY) * 0.5f;
        const Matrix4f& m = entity->viewProjectionModel;
        entity->depthKey = At(m, 2, 0) * cx + At(m, 2, 1) * cy + At(m, 2, 3);
    }
    if (settings.sortOpaqueList)
        std::sort(opaqueList.begin(), opaqueList.end(),
                  [](const Entity3D* a, const Entity3D* b) { return a->depthKey < b->depthKey; });
    std::sort(drawList.begin(), drawList.end(),
              [](const Entity3D* a, const Entity3D* b) { return a->depthKey > b->depthKey; });
}

CardMesh SelectCardMesh(const Entity3D& entity, bool passWritesDepth, const RenderSettings& settings) {
    if (entity.hasShadow || !entity.opaque || entity.opacity != 1.0f || settings.noOpaquePass)
        return CardMesh::OutsetQuad;
    return passWritesDepth ? CardMesh::InsetQuad : CardMesh::EdgeRing;
}

}  // namespace lorimo::render

namespace lorimo::render {

CardShapeValues ComputeCardShapeValues(const Box2f& bounds, float contentWidth, float contentHeight,
                                       float cornerRadius, Float2 radiusPixels, int viewportWidth,
                                       int viewportHeight) {
    CardShapeValues v;
    const float w = bounds.GetWidth(), h = bounds.GetHeight();
    if (contentWidth > 0 && contentHeight > 0) {
        v.texOffset[0] = bounds.minX / contentWidth;
        v.texOffset[1] = bounds.minY / contentHeight;
        v.texScale[0] = w / contentWidth;
        v.texScale[1] = h / contentHeight;
    }
    const float px = viewportWidth > 0 ? 2.0f / float(viewportWidth) : 0.0f;
    const float py = viewportHeight > 0 ? 2.0f / float(viewportHeight) : 0.0f;
    v.pixelDiagonal = std::sqrt(px * px + py * py);
    // A radius below one pixel on screen is drawn as a sharp corner.
    if (std::min(radiusPixels.x, radiusPixels.y) >= 1.0f && std::min(w, h) > 0) {
        v.cornerInset = cornerRadius - cornerRadius / 1.4142135f;
        v.cornerDiameter = 2.0f * cornerRadius / std::min(w, h);
    }
    if (w > h && h > 0) {
        v.aspect[0] = w / h;
    } else if (w > 0) {
        v.aspect[1] = h / w;
    }
    return v;
}

}  // namespace lorimo::render
