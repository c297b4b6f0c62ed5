#include "engine/render/scene3d/Scene3DRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/glm.hpp>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeLevels.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/GlyphCache.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/StaticImage.h"
#include "engine/render/images/VideoImage.h"
#include "engine/render/models/ScaledImage.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasDrawingSupport.h"
#include "engine/render/scene/LevelChoice.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene3d/Scene3DPasses.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

void ToFloats(const glm::dmat4& m, Matrix4f& out) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[size_t(c * 4 + r)] = float(m[c][r]);
}

int32_t Round(float v) { return int32_t(v + 0.5f); }

int32_t MeshOf(CardMesh mesh) {
    switch (mesh) {
        case CardMesh::InsetQuad: return kMeshInsetQuad;
        case CardMesh::EdgeRing: return kMeshEdgeRing;
        case CardMesh::OutsetQuad: break;
    }
    return kMeshOutsetQuad;
}

void SetMeshBuffers(RenderCommandList& list, const MeshBuffer& mesh) {
    list.SetVertexBuffer(mesh.vertices->block, int32_t(mesh.vertices->offset));
    list.SetIndexBuffer(mesh.indices->block, int32_t(mesh.indices->offset),
                        mesh.indices32 ? IndexType::UInt32 : IndexType::UInt16);
}

bool Drawable(const MeshBuffer* mesh) { return mesh && mesh->IsResident() && mesh->vertices && mesh->indices; }

}  // namespace

CorvinRenderer::~CorvinRenderer() = default;

void CorvinRenderer::Init(RenderSystem* system) {
    system_ = system;
    settings_ = system ? &system->GetSettings() : nullptr;
    // Scenes kept over a shutdown make their images in the new image cache.
    for (const auto& scene : scenes_) scene->SetImageCache(system ? system->GetRenderImageCache() : nullptr);
}

void CorvinRenderer::Shutdown() {
    if (system_) {
        for (RenderContext** context : {&blurTarget_, &auxBlurTarget_, &objectCache_})
            if (*context) system_->DestroyRenderContext(*context);
    }
    blurTarget_ = auxBlurTarget_ = objectCache_ = nullptr;
    // The cached images live in the render system's image cache, and the image resources of
    // the cards in its resource manager: both are going away, the scenes stay.
    for (const auto& scene : scenes_) {
        scene->SetImageCache(nullptr);
        for (const auto& entity : scene->GetEntities()) {
            if (entity->contentKind != EntityContentKind::ImageResource) continue;
            if (entity->loadCallbackId.IsValid())
                static_cast<ImageResource*>(entity->content)->RemoveLoadCallback(entity->loadCallbackId);
            entity->loadCallbackId = {};
            entity->content = nullptr;  // shows nothing from now on
        }
    }
    system_ = nullptr;
    settings_ = nullptr;
    opaqueList_ = {};
    drawList_ = {};
    contentMissing_ = degraded_ = false;
    redrawTime_ = std::numeric_limits<double>::infinity();
    currentList_ = nullptr;
}

Scene3D* CorvinRenderer::CreateScene3D() {
    scenes_.push_back(std::make_unique<Scene3D>(system_ ? system_->GetRenderImageCache() : nullptr));
    return scenes_.back().get();
}

void CorvinRenderer::DestroyScene3D(Scene3D* scene) { EraseOwnedUnordered(scenes_, scene); }

// ---- one frame ----

Scene3DDrawResult CorvinRenderer::RenderScene(RenderContext& context, Scene3D& scene, const Projection& projection) {
    const RenderContextSettings& target = context.GetSettings();
    if (!HasDepthBuffer(target) || !HasStencilBuffer(target)) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "CorvinRenderer::RenderScene: a depth-stencil buffer is required for 3D scene rendering");
        return {};
    }
    RenderCommandList* list = context.GetCommands();
    if (!system_ || !settings_ || !list) return {};

    Scene3DViewParameters view;
    view.viewportWidth = projection.viewport[2];
    view.viewportHeight = projection.viewport[3];
    const glm::dmat4 vp = projection.GetProjectionMatrix() * projection.GetViewMatrix();
    ToFloats(vp, view.viewProjection);
    ToFloats(glm::inverse(vp), view.inverseViewProjection);
    view.time = projection.time;

    BuildScene3DPasses(scene, view.viewProjection, *settings_, opaqueList_, drawList_);

    currentList_ = list;
    const bool overdraw = settings_->overdrawView;
    const float transparent[4] = {0, 0, 0, 0};
    RenderSystem::ClearList(*list, transparent, uint8_t(kClearDepth | (overdraw ? kClearStencil : 0)));

    // First pass: opaque interiors, nearest first when sorted, writing depth.
    PipelineSettings pass;
    pass.blendingEnabled = 0;
    pass.depth.testEnabled = 1;
    pass.depth.writeEnabled = 1;
    pass.depth.compare = DepthCompare::Less;
    if (overdraw) {
        // Each covered fragment counts one.
        pass.stencil = StencilState{1, 0xFF, 0xFF, 0, CompareFunction::Always, StencilOperation::Keep,
                                    StencilOperation::Keep, StencilOperation::IncrementClamp};
    }

    contentMissing_ = degraded_ = false;
    redrawTime_ = std::numeric_limits<double>::infinity();
    const float scale = context.GetScale();
    list->SetViewport(Round(projection.viewport[0] * scale), Round(projection.viewport[1] * scale),
                      Round(projection.viewport[2] * scale), Round(projection.viewport[3] * scale));
    list->SetSampler(system_->GetSampler(1, 1));

    for (Entity3D* entity : opaqueList_) DrawEntity(*entity, view, pass);

    // Second pass: everything blended, farthest first, testing but not writing depth.
    pass.blendingEnabled = 1;
    pass.depth.writeEnabled = 0;
    for (Entity3D* entity : drawList_) {
        if (entity->hasShadow) RenderShadow(*entity, view, pass);
        DrawEntity(*entity, view, pass);
    }

    const TSize<int> size = context.GetSize();
    list->SetViewport(0, 0, size.width, size.height);
    if (overdraw) system_->DrawOverdrawOverlay(*list, settings_->overdrawLevels);
    currentList_ = nullptr;
    return {contentMissing_, degraded_, redrawTime_};
}

void CorvinRenderer::DrawEntity(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings) {
    if (!currentList_ || !system_) return;
    if (!entity.model) {
        DrawImageEntity(entity, view, settings);
        return;
    }
    switch (entity.model->GetType()) {
        case ModelType::Shape: DrawShapeEntity(entity, view, settings); break;
        case ModelType::Text: DrawTextEntity(entity, view, settings); break;
        case ModelType::UI:
            if (auto* ui = dynamic_cast<UIModelImpl*>(entity.model))
                system_->DrawUIModel(*currentList_, *ui, entity.viewProjectionModel.data(), settings,
                                     EntityColorTransform(entity), false);
            break;
        default: break;
    }
}

Cxform CorvinRenderer::EntityColorTransform(const Entity3D& entity) {
    const CornerColorTransform& c = entity.corners[0];
    return Cxform(glm::vec4(c.multiplier[0], c.multiplier[1], c.multiplier[2], c.multiplier[3] * entity.opacity),
                  glm::vec4(c.offset[0], c.offset[1], c.offset[2], c.offset[3]));
}

// ---- cards ----

GPUTexture* CorvinRenderer::GetContentTexture(Entity3D& entity, const Scene3DViewParameters& view) {
    if (!entity.content) return nullptr;
    switch (entity.contentKind) {
        case EntityContentKind::ImageResource: {
            auto* resource = static_cast<ImageResource*>(entity.content);
            switch (resource->GetKind()) {
                case ImageResourceKind::Static: {
                    auto* image = static_cast<StaticImage*>(resource);
                    if (GPUTexture* texture = image->GetTexture()) return texture;
                    // Loaded now, shown from the next frame on. A loaded picture whose texture
                    // was evicted or dropped by a graphics suspend is asked for again (loading
                    // only makes the image once); its size comes back with it, and no load
                    // callback tells the card.
                    Image* made = image->GetStaticImpl()->GetRenderImage();
                    if (made && image->IsReady()) {
                        made->RequestTexture();
                        entity.OnContentChanged();
                    } else {
                        image->Load();
                    }
                    return nullptr;
                }
                case ImageResourceKind::GIF: {
                    if (!resource->IsReady()) return nullptr;
                    GIFImageImpl* gif = static_cast<GIFImage*>(resource)->GetGIFImpl();
                    gif->Update(view.time);
                    return gif->GetCanvasTexture();
                }
                case ImageResourceKind::Video: return static_cast<VideoImage*>(resource)->GetTexture();
                case ImageResourceKind::Mip:
                case ImageResourceKind::VIG: return nullptr;
            }
            return nullptr;
        }
        case EntityContentKind::RenderImage: return static_cast<IRenderImage*>(entity.content)->GetTexture();
        case EntityContentKind::ScaledImage: {
            ScaledImage* image = static_cast<ScaledImageImpl*>(entity.content)->GetScaledImage();
            GPUTexture* texture = image->GetTexture();
            if (!texture) image->RequestTexture();
            return texture;
        }
        case EntityContentKind::Impostor: {
            auto* impostor = static_cast<IImpostorContent*>(entity.content);
            if (!impostor->IsReady()) {
                impostor->Request();
                return nullptr;
            }
            Image* image = impostor->GetImage();
            return image ? image->GetTexture() : nullptr;
        }
        case EntityContentKind::None: break;
    }
    return nullptr;
}

void CorvinRenderer::DrawImageEntity(Entity3D& entity, const Scene3DViewParameters& view,
                                     const PipelineSettings& settings) {
    GPUTexture* texture = GetContentTexture(entity, view);
    if (!texture) {
        contentMissing_ = true;
        return;
    }
    const Box2f bounds = entity.GetLocalBounds();
    // A crop that misses the content leaves nothing to show.
    if (!(bounds.GetWidth() > 0) || !(bounds.GetHeight() > 0)) return;
    const CardMesh mesh = SelectCardMesh(entity, settings.depth.writeEnabled != 0, *settings_);
    DrawCard(entity, view, settings, texture, bounds, entity.GetContentSize(),
             entity.perCorner ? kPipelineSpriteAAInterp : kPipelineSpriteAA, MeshOf(mesh));
}

void CorvinRenderer::DrawCard(Entity3D& entity, const Scene3DViewParameters& view, const PipelineSettings& settings,
                              GPUTexture* texture, const Box2f& bounds, Float2 contentSize, int32_t pipeline,
                              int32_t mesh) {
    RenderCommandList& list = *currentList_;
    WriteEntityUniforms(list, entity, view, bounds, contentSize, settings.depth.writeEnabled != 0);
    system_->SetPipelineByIndex(list, pipeline, settings);
    list.SetTexture(texture);
    system_->DrawMesh(list, PrimitiveType::Triangles, mesh, system_->GetBuiltinMesh(mesh).indexCount, 0, 0);
}

void CorvinRenderer::WriteEntityUniforms(RenderCommandList& list, const Entity3D& entity,
                                         const Scene3DViewParameters& view, const Box2f& bounds, Float2 contentSize,
                                         bool writesDepth) {
    const CardUniforms blocks = MakeCardUniforms(entity, view, bounds, contentSize, writesDepth);
    list.SetVertexUniforms(list.PushUniforms(&blocks.vertex, int32_t(sizeof blocks.vertex)));
    list.SetFragmentUniforms(list.PushUniforms(&blocks.fragment, int32_t(sizeof blocks.fragment)));
}

CardUniforms CorvinRenderer::MakeCardUniforms(const Entity3D& entity, const Scene3DViewParameters& view,
                                              const Box2f& bounds, Float2 contentSize, bool writesDepth) {
    CardUniforms u{};
    CardVertexUniforms& v = u.vertex;
    CardFragmentUniforms& f = u.fragment;
    std::memcpy(v.viewProjectionModel, entity.viewProjectionModel.data(), sizeof v.viewProjectionModel);
    std::memcpy(v.model, entity.transform.data(), sizeof v.model);
    std::memcpy(v.inverseViewProjection, view.inverseViewProjection.data(), sizeof v.inverseViewProjection);
    v.bounds[0] = bounds.minX;
    v.bounds[1] = bounds.minY;
    v.bounds[2] = bounds.GetWidth();
    v.bounds[3] = bounds.GetHeight();

    // The rounding radius measured on screen along both axes of the card.
    const float viewport[4] = {0, 0, view.viewportWidth, view.viewportHeight};
    const glm::dvec2 radius =
        ProjectedSize(entity.viewProjectionModel.data(), entity.cornerRadius, entity.cornerRadius, viewport);
    const CardShapeValues shape =
        ComputeCardShapeValues(bounds, contentSize.x, contentSize.y, entity.cornerRadius,
                               Float2{float(radius.x), float(radius.y)}, int(view.viewportWidth),
                               int(view.viewportHeight));
    v.edge[0] = shape.pixelDiagonal;
    v.edge[1] = shape.cornerInset;
    v.edge[2] = shape.cornerDiameter;
    for (size_t i = 0; i < 4; ++i) {
        const CornerColorTransform& c = entity.corners[entity.perCorner ? i : 0];
        std::memcpy(v.multiply[i], c.multiplier.data(), sizeof v.multiply[i]);
        std::memcpy(v.add[i], c.offset.data(), sizeof v.add[i]);
    }

    f.texOffsetScale[0] = shape.texOffset[0];
    f.texOffsetScale[1] = shape.texOffset[1];
    f.texOffsetScale[2] = shape.texScale[0];
    f.texOffsetScale[3] = shape.texScale[1];
    f.corner[0] = shape.cornerInset;
    f.corner[1] = shape.cornerDiameter;
    f.corner[2] = shape.aspect[0];
    f.corner[3] = shape.aspect[1];
    f.params[0] = entity.opacity;
    f.params[1] = writesDepth ? 1.0f : 0.0f;
    f.params[2] = shape.pixelDiagonal;
    std::memcpy(f.multiply, entity.corners[0].multiplier.data(), sizeof f.multiply);
    std::memcpy(f.add, entity.corners[0].offset.data(), sizeof f.add);
    return u;
}

// ---- shapes ----

void CorvinRenderer::DrawShapeEntity(Entity3D& entity, const Scene3DViewParameters& view,
                                     const PipelineSettings& settings) {
    auto* shape = dynamic_cast<ShapeModelImpl*>(entity.model);
    if (!shape) return;
    if (settings_->cacheShapes) {
        DrawCachedShape(entity, *shape, view, settings);
        return;
    }
    const Box2f bounds = shape->GetBounds();
    const float viewport[4] = {0, 0, view.viewportWidth, view.viewportHeight};
    const glm::dvec2 onScreen =
        ProjectedSize(entity.viewProjectionModel.data(), bounds.GetWidth(), bounds.GetHeight(), viewport);
    const int32_t level =
        settings_->forceShapeLevel ? settings_->forcedShapeLevel : SelectShapeLevel(std::max(onScreen.x, onScreen.y));
    if (DrawShapeLevel(*shape, *currentList_, entity.viewProjectionModel, level, EntityColorTransform(entity),
                       settings))
        degraded_ = true;
}

bool CorvinRenderer::DrawShapeLevel(ShapeModelImpl& shape, RenderCommandList& list, const Matrix4f& viewProjection,
                                    int32_t level, const Cxform& cxform, const PipelineSettings& settings) {
    level = std::clamp(level, 0, kShapeLevelCount - 1);
    const int32_t found = FindReadyLevel(level, kShapeLevelCount, [&](int32_t l) { return shape.IsLevelReady(l); });
    if (found != level) {
        shape.RequestLevel(level);
        // Nothing at all to show: the shape is missing from this frame.
        if (found < 0) contentMissing_ = true;
        if (found < 0 || (settings_ && settings_->forcedShapeLevel != 0)) return true;
    }
    ShapeModelImpl::LOD& lod = shape.GetLevel(found);
    for (ShapeModelImpl::LOD::Entry& entry : lod.entries) {
        MeshBuffer* record = entry.record;
        if (!Drawable(record)) continue;
        if (lod.pool) lod.pool->Touch(record);
        for (const DrawRange& range : entry.ranges) {
            if (range.style < 0 || size_t(range.style) >= shape.GetStyleCount()) continue;
            const RenderStyle& style = shape.GetStyle(range.style);
            // Bitmap fills and strokes of constant screen width are not drawn on cards.
            if (style.bitmapFill || style.dashPattern || style.nonScaling) continue;
            const FillStyle fill = FillStyle::ApplyColorTransform(style.fill, cxform);
            if (const Color* color = fill.GetSolidColor()) {
                const float rgba[4] = {color->r * color->a, color->g * color->a, color->b * color->a, color->a};
                system_->SetSolidColourPipeline(list, viewProjection.data(), rgba, settings);
            } else if (const Gradient* gradient = fill.GetGradient()) {
                system_->SetGradientFill(list, viewProjection.data(), range.bounds, *gradient, settings);
            } else {
                continue;
            }
            SetMeshBuffers(list, *record);
            list.DrawIndexed(PrimitiveType(range.kind), range.vertexStart, range.indexStart, range.indexCount);
        }
    }
    return found != level;
}

// ---- text ----

void CorvinRenderer::DrawTextEntity(Entity3D& entity, const Scene3DViewParameters& view,
                                    const PipelineSettings& settings) {
    auto* text = dynamic_cast<TextModelImpl*>(entity.model);
    GlyphTextureCache* atlases = system_->GetGlyphTextureCache();
    if (!text || !atlases) return;
    const float viewport[4] = {0, 0, view.viewportWidth, view.viewportHeight};
    const double unit = UnitPixelScale(entity.viewProjectionModel.data(), viewport);
    int32_t wanted = settings_->forceTextLevel ? settings_->forcedAtlasLevel
                                               : GlyphTextureCache::GetSizeClass(float(text->GetLargestGlyphSize() * unit));
    wanted = std::clamp(wanted, 0, TextModelImpl::kLevelCount - 1);

    int32_t level = wanted;
    const int32_t state = text->GetLevelState(wanted);
    if (state == 0 && !text->IsEager()) {
        text->BuildLevelNow(wanted);
    } else if (state != 2) {
        if (state == 0) system_->RequestTextLevel(text, wanted);
        level = FindReadyLevel(wanted, TextModelImpl::kLevelCount,
                               [&](int32_t l) { return text->GetLevelState(l) == 2; });
        if (level != wanted) degraded_ = true;
        if (level < 0) return;
    }

    const ColorBlock color = ColorBlockOf(EntityColorTransform(entity));
    RenderCommandList& list = *currentList_;
    MeshBufferPool* pool = system_->GetMeshBufferPool();
    for (const auto& run : text->GetBuffers(level)) {
        if (run->maxQuadWidth * unit < 1.0 && run->maxQuadHeight * unit < 1.0) continue;
        Image* atlas = atlases->FindAtlasImage(level > 0, run->atlasId);
        GPUTexture* texture = atlas ? atlas->GetTexture() : nullptr;
        if (!texture || !Drawable(run->record)) continue;
        system_->SetPipelineByIndex(list, kPipelineAlphaCutout, settings);
        list.SetTexture(texture);
        pool->Touch(run->record);
        SetMeshBuffers(list, *run->record);
        system_->SetUniforms(list, entity.viewProjectionModel.data(), 64, &color, int32_t(sizeof color));
        list.DrawIndexed(PrimitiveType::Triangles, 0, 0, run->indexCount);
    }
}

}  // namespace lorimo::render
