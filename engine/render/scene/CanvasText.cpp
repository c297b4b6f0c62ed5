// The canvas's text drawing: glyph quads from the glyph atlases at the size class of the text's
// pixel size, or, past what the atlases hold, each glyph's outline shape; and the text's
// background rectangles.

#include <algorithm>
#include <cstring>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeLevels.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/GlyphCache.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasDrawingSupport.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/LevelChoice.h"

namespace lorimo::render {
namespace {

// Debug tints of the text levels.
constexpr float kTextLevelTints[5][4] = {{1, 0, 0, 1}, {1, 0.5f, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0.5f, 1, 1}};

Color ColorOfBytes(uint32_t rgba) {
    return Color(float(rgba & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                 float((rgba >> 24) & 0xFF) / 255.0f);
}

void SetMeshBuffers(RenderCommandList& list, const MeshBuffer& mesh) {
    list.SetVertexBuffer(mesh.vertices->block, int32_t(mesh.vertices->offset));
    list.SetIndexBuffer(mesh.indices->block, int32_t(mesh.indices->offset),
                        mesh.indices32 ? IndexType::UInt32 : IndexType::UInt16);
}

}  // namespace

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::DrawText(EntityImpl& entity, TextModelImpl& model) {
    const double pixelSize = double(model.GetLargestGlyphSize()) * UnitPixelScale(entity.entityMatrix, view_->viewport);
    int32_t shapeLevel = SelectGlyphLevel(pixelSize);
    const Box2f localView = InverseTransformBox(entity.GetWorldTransform().Data(), view_->viewBox);

    glyphShapes_.clear();
    if (UseGlyphShapes(settings_->textMode, pixelSize, GlyphTextureCache::GetMaxGlyphSize())) {
        model.CollectGlyphShapes(localView, glyphShapes_);
        bool missing = false;
        for (const GlyphShapeRecord& glyph : glyphShapes_) {
            auto* shape = glyph.shape ? dynamic_cast<ShapeModelImpl*>(glyph.shape->GetImpl()) : nullptr;
            if (shape && !shape->IsLevelReady(shapeLevel)) {
                requests_.AddShapeLevel(shape, shapeLevel);
                missing = true;
            }
        }
        if (missing) {
            // This frame draws from the atlas while the outlines are tessellated.
            glyphShapes_.clear();
            incomplete_ = true;
        }
    }
    if (settings_->textMode != 0 && settings_->forceTextLevel) shapeLevel = settings_->forcedTextLevel;

    const Cxform cxform = GetEntityColor(entity);
    const ColorBlock color = ColorBlockOf(cxform);
    if (model.HasBackground()) {
        // Backgrounds are neither clipped by masks nor left out of mask geometry.
        const MeshBuffer* mesh = model.GetBackgroundMesh();
        if (mesh && mesh->IsResident() && mesh->vertices && mesh->indices) {
            PushUniforms(entity.entityMatrix, 64, &color, int32_t(sizeof color));
            system_.SetPipelineByIndex(*commands_, kPipelineColoredMesh, PipelineSettings{});
            SetMeshBuffers(*commands_, *mesh);
            commands_->DrawIndexed(PrimitiveType::Triangles, 0, 0, model.GetBackgroundIndexCount());
        }
    }

    if (glyphShapes_.empty()) {
        int32_t wanted = GlyphTextureCache::GetSizeClass(float(pixelSize));
        if (settings_->forceTextLevel) wanted = settings_->forcedAtlasLevel;
        wanted = std::clamp(wanted, 0, TextModelImpl::kLevelCount - 1);
        if (model.GetLevelState(wanted) != 2) {
            requests_.AddTextLevel(&model, wanted);
            incomplete_ = true;
        }
        const int32_t level = FindReadyLevel(wanted, TextModelImpl::kLevelCount,
                                             [&](int32_t l) { return model.GetLevelState(l) == 2; });
        GlyphTextureCache* atlases = system_.GetGlyphTextureCache();
        if (level >= 0 && atlases) {
            system_.SetPipelineByIndex(*commands_, drawingMask_ ? kPipelineAlphaCutout : kPipelineAlphaMask,
                                       GetCanvasState());
            ColorBlock levelColor = color;
            if (settings_->tintTextLevels) {
                levelColor = ColorBlock{{0, 0, 0, color.multiply[3]}, {0, 0, 0, 0}};
                std::copy(kTextLevelTints[level], kTextLevelTints[level] + 3, levelColor.add);
            }
            PushUniforms(entity.entityMatrix, 64, &levelColor, int32_t(sizeof levelColor));
            const double unit = UnitPixelScale(entity.entityMatrix, view_->viewport);
            for (const auto& buffer : model.GetBuffers(level)) {
                if (!buffer->record || !buffer->record->vertices || !buffer->record->indices) continue;
                // Batches whose largest glyph stays below a pixel are not worth drawing.
                if (buffer->maxQuadWidth * unit < 1.0 && buffer->maxQuadHeight * unit < 1.0) continue;
                Image* page = atlases->FindAtlasImage(level > 0, buffer->atlasId);
                GPUTexture* texture = page ? page->GetTexture() : nullptr;
                if (!texture) continue;
                commands_->SetTexture(texture);
                SetMeshBuffers(*commands_, *buffer->record);
                commands_->DrawIndexed(PrimitiveType::Triangles, 0, 0, buffer->indexCount);
                ++statistics_->atlasGlyphBatches;
            }
        }
    } else {
        for (const GlyphShapeRecord& glyph : glyphShapes_) {
            auto* shape = glyph.shape ? dynamic_cast<ShapeModelImpl*>(glyph.shape->GetImpl()) : nullptr;
            if (!shape) continue;
            const int32_t level =
                FindReadyLevel(shapeLevel, kShapeLevelCount, [&](int32_t l) { return shape->IsLevelReady(l); });
            if (level != shapeLevel) {
                requests_.AddShapeLevel(shape, shapeLevel);
                incomplete_ = true;
            }
            if (level < 0) continue;
            Color c = settings_->tintTextLevels
                          ? Color(kTextLevelTints[level][0], kTextLevelTints[level][1], kTextLevelTints[level][2], 1)
                          : Cxform::Apply(cxform, ColorOfBytes(glyph.color));
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            const float place[16] = {glyph.size, 0, 0, 0, 0, glyph.size, 0, 0, 0, 0, 1, 0, glyph.x, glyph.y, 0, 1};
            float matrix[16];
            RenderSystem::MultiplyMatrices(entity.entityMatrix, place, matrix);
            system_.SetSolidColourPipeline(*commands_, matrix, rgba, GetCanvasState());
            ShapeModelImpl::LOD& lod = shape->GetLevel(level);
            for (ShapeModelImpl::LOD::Entry& entry : lod.entries) {
                if (!entry.record || !entry.record->IsResident() || entry.ranges.empty()) continue;
                DrawMeshRange(*entry.record, entry.ranges.front());
            }
            ++statistics_->textsAsShapes;
        }
    }
    ++statistics_->textsDrawn;
}

}  // namespace lorimo::render
