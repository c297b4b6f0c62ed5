#include "engine/render/scene/CanvasRenderer.h"

#include <cmath>
#include <limits>

#include "engine/render/RenderPipelines.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Scene.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

PipelineSettings CanvasStencil(int32_t depth, CompareFunction compare, StencilOperation pass, uint8_t colorMask) {
    PipelineSettings s;
    s.stencil.enabled = 1;
    s.stencil.readMask = 0x7F;
    s.stencil.writeMask = 0x7F;
    s.stencil.reference = uint8_t(depth);
    s.stencil.compare = compare;
    s.stencil.stencilFail = StencilOperation::Keep;
    s.stencil.depthFail = StencilOperation::Keep;
    s.stencil.pass = pass;
    s.colorWriteMask = colorMask;
    return s;
}

}  // namespace

PipelineSettings CanvasRenderer::ContentState(int32_t depth) {
    return CanvasStencil(depth, CompareFunction::Equal, StencilOperation::Keep, kWriteAll);
}
PipelineSettings CanvasRenderer::MaskGeometryState(int32_t depth) {
    return CanvasStencil(depth, CompareFunction::Equal, StencilOperation::IncrementClamp, 0);
}
PipelineSettings CanvasRenderer::MaskRemovalState(int32_t depth) {
    return CanvasStencil(depth, CompareFunction::Less, StencilOperation::Replace, 0);
}

CanvasRenderer::CanvasRenderer(RenderSystem& system)
    : system_(system),
      settings_(&system.GetSettings()),
      statistics_(const_cast<FrameStatistics*>(system.GetFrameStatistics())) {
    InstallContentRoutines();
}

void CanvasRenderer::SetModelRoutine(ModelType type, ModelRoutine routine) {
    const auto index = size_t(type);
    if (index < routines_.size()) routines_[index] = std::move(routine);
}

PipelineSettings CanvasRenderer::GetCanvasState() const {
    const int32_t depth = GetMaskDepth();
    return drawingMask_ ? MaskGeometryState(depth) : ContentState(depth);
}

Cxform CanvasRenderer::GetEntityColor(EntityImpl& entity) {
    Cxform color = entity.GetWorldColorTransform();
    color.scale.a *= entity.GetWorldOpacity();
    return color;
}

void CanvasRenderer::PushUniforms(const void* vertex, int32_t vertexSize, const void* fragment, int32_t fragmentSize) {
    if (commands_) system_.SetUniforms(*commands_, vertex, vertexSize, fragment, fragmentSize);
}

FrameRequestList CanvasRenderer::TakeRequests() {
    FrameRequestList taken = std::move(requests_);
    requests_ = FrameRequestList();
    return taken;
}

void CanvasRenderer::IssueRequests() { requests_.Process(system_.GetFrameNumber(), system_.GetTextLevelQueue()); }

RenderResult CanvasRenderer::RenderScene(RenderContext& context, Scene& scene, const Projection& projection,
                                         bool discardIncomplete) {
    const RenderResult nothing{false, false, kNever};
    if (!HasStencilBuffer(context.GetSettings())) {
        static LogOnce once(LOG_ERROR, kLogChannel,
                            "CanvasRenderer::RenderScene: a stencil buffer is required for canvas rendering");
        return nothing;
    }
    if (settings_->disableCanvas || !context.GetCommands()) return nothing;

    SceneImpl& impl = scene.GetImpl();
    impl.UpdateSpatialIndex();
    visible_.clear();
    const ViewTransform view(projection, context.GetScale());
    if (view.perspective || settings_->disableCulling)
        impl.GetEntities(visible_);
    else
        impl.QuerySpatialIndex(view.viewBox, visible_);
    statistics_->culledOutsideView += int32_t(impl.GetEntityCount() - visible_.size());
    Filter(view);
    // Shadows that must not show up late are drawn before the scene.
    if (!settings_->disableShadows && !view.noShadows)
        for (EntityImpl* e : visible_)
            if (e->shadow) e->shadow->GenerateNowIfMissing();

    RenderCommandList& list = *context.GetCommands();
    const int32_t start = list.GetSize();
    if (settings_->wireframe) list.SetFillMode(1);
    requests_.Clear();
    const RenderResult result = DrawEntities(context, *impl.GetRoot(), visible_, view);
    IssueRequests();
    if (settings_->wireframe) list.SetFillMode(0);

    if (discardIncomplete && (result.first || result.second))
        list.Truncate(start);
    else if (settings_->maxCanvasDrawCalls > 0)
        list.Truncate(list.SkipDraws(start, settings_->maxCanvasDrawCalls));
    return result;
}

void CanvasRenderer::Filter(const ViewTransform& view) {
    const double minRadius = view.GetMinVisibleRadius();
    auto drop = [this](size_t& i) {
        visible_[i] = visible_.back();
        visible_.pop_back();
    };
    for (size_t i = 0; i < visible_.size();) {
        EntityImpl& e = *visible_[i];
        if (!e.visible) {
            drop(i);
        } else if (settings_->disableCulling) {
            ++i;
        } else if (e.GetWorldOpacity() == 0) {
            ++statistics_->culledTransparent;
            drop(i);
        } else if (e.GetBoundingRadius() < minRadius) {
            ++statistics_->culledTooSmall;
            drop(i);
        } else {
            ++i;
        }
    }
}

RenderResult CanvasRenderer::DrawEntities(RenderContext& context, EntityImpl& root,
                                          const std::vector<EntityImpl*>& selected, const ViewTransform& view) {
    RenderCommandList* list = context.GetCommands();
    if (!list) return {false, false, kNever};
    commands_ = list;
    view_ = &view;
    const float none[4] = {0, 0, 0, 0};
    RenderSystem::ClearList(*list, none, kClearStencil);
    list->SetViewport(int32_t(view.viewport[0] + 0.5f), int32_t(view.viewport[1] + 0.5f),
                      int32_t(view.viewport[2] + 0.5f), int32_t(view.viewport[3] + 0.5f));
    resourcesPending_ = false;
    incomplete_ = false;
    updateTime_ = kNever;
    ++frameStamp_;
    for (EntityImpl* e : selected) e->frameStamp = frameStamp_;
    maskStack_.clear();

    Visit(root);

    const TSize<int> size = context.GetSize();
    list->SetViewport(0, 0, size.width, size.height);
    commands_ = nullptr;
    view_ = nullptr;
    return {resourcesPending_, incomplete_, updateTime_};
}

void CanvasRenderer::StoreEntityMatrix(EntityImpl& entity) {
    view_->EntityMatrix(entity.GetWorldTransform().Data(), entity.entityMatrix);
}

void CanvasRenderer::Visit(EntityImpl& entity) {
    if (entity.frameStamp != frameStamp_) return;
    if (!entity.isGroup || entity.model || entity.shadow) StoreEntityMatrix(entity);
    if (entity.masked) return;  // masks are drawn only through what they clip

    if (entity.shadow && !settings_->disableShadows && !view_->noShadows) {
        if (entity.shadow->state != 0) DrawShadow(entity);
        if (entity.shadow->state != 2) {
            requests_.AddShadow(&entity);
            incomplete_ = true;
        }
    }
    EntityImpl* mask = entity.mask;
    if (mask) {
        if (mask->frameStamp != frameStamp_) return;
        DrawMaskGeometry(*mask);
        maskStack_.push_back(mask);
    }
    if (DrawModel(entity) && entity.isGroup)
        static_cast<EntityGroupImpl&>(entity).ForEachChild([this](EntityImpl& child) { Visit(child); });
    if (mask) {
        maskStack_.pop_back();
        // Back to the outer depth inside the mask's bounds.
        float transform[16];
        RenderSystem::TransformForBox(mask->entityMatrix, mask->GetLocalBounds(), transform);
        const float green[4] = {0, 1, 0, 1};
        system_.DrawColouredQuad(*commands_, transform, green, MaskRemovalState(GetMaskDepth()));
    }
}

void CanvasRenderer::DrawMaskGeometry(EntityImpl& mask) {
    drawingMask_ = true;
    if (settings_->wireframe) commands_->SetFillMode(0);
    VisitMaskSubtree(mask);
    if (settings_->wireframe) commands_->SetFillMode(1);
    drawingMask_ = false;
}

void CanvasRenderer::VisitMaskSubtree(EntityImpl& entity) {
    if (entity.frameStamp != frameStamp_) return;
    StoreEntityMatrix(entity);
    if (DrawModel(entity) && entity.isGroup)
        static_cast<EntityGroupImpl&>(entity).ForEachChild([this](EntityImpl& child) { VisitMaskSubtree(child); });
}

const bool* CanvasRenderer::SwitchFor(ModelType type) const {
    switch (type) {
        case ModelType::Shape: return &settings_->drawShapes;
        case ModelType::Text: return &settings_->drawTexts;
        case ModelType::UI: return &settings_->drawUIModels;
        case ModelType::ZoomAreaDecorator: return &settings_->drawZoomAreaDecorators;
        default: return nullptr;
    }
}

bool CanvasRenderer::DrawModel(EntityImpl& entity) {
    ++statistics_->entitiesDrawn;
    if (Impostor* impostor = entity.impostor) {
        const int32_t mode = view_->impostorsOnly ? 2 : settings_->impostorMode;
        auto request = [&] {
            requests_.AddImpostor(impostor);
            incomplete_ = true;
        };
        if (mode == 2) {
            if (impostor->IsReady())
                DrawImpostor(entity);
            else
                request();
            return false;
        }
        if (mode != 0 && mode != 1) {
            request();
            return false;
        }
        if (mode == 0) {
            if (!impostor->IsReady()) {
                request();
            } else {
                const Box2f b = impostor->GetBounds();
                const glm::dvec2 onScreen = view_->ProjectedSize(entity.entityMatrix, b.GetWidth(), b.GetHeight());
                const glm::ivec2 image = impostor->GetImageSize();
                if (image.x > onScreen.x && image.y > onScreen.y) {
                    DrawImpostor(entity);
                    return false;
                }
            }
        }
    }
    RenderModelImpl* model = entity.model;
    if (!model) return true;
    const ModelType type = model->GetType();
    switch (type) {
        case ModelType::ScaledImage:
            return true;
        case ModelType::LoadingProxy:
            requests_.AddLoadingProxy(static_cast<LoadingProxyModelImpl*>(model));
            resourcesPending_ = true;
            return true;
        default:
            break;
    }
    if (const bool* on = SwitchFor(type); on && !*on) return true;
    const size_t index = size_t(type);
    if (index < routines_.size() && routines_[index]) routines_[index](*this, entity, *model);
    return true;
}

namespace {

struct QuadColorBlock {
    float multiply[4];
    float add[4];
};
static_assert(sizeof(QuadColorBlock) == 32);

}  // namespace

void CanvasRenderer::DrawShadow(EntityImpl& entity) {
    Shadow& shadow = *entity.shadow;
    GPUTexture* texture = shadow.image ? shadow.image->GetTexture() : nullptr;
    if (!texture) return;
    QuadVertexUniforms vertex{};
    RenderSystem::TransformForBox(entity.entityMatrix, entity.GetShadowRect(), vertex.transform);
    TextureTransform(Box2f(0, 0, 1, 1), 0, vertex);
    const QuadColorBlock color{{1, 1, 1, shadow.alpha * entity.GetWorldOpacity()},
                               {shadow.color.r, shadow.color.g, shadow.color.b, 0}};
    PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
    system_.DrawTexturedQuad(*commands_, kPipelineTexture2DAlpha, texture, GetCanvasState());
}

void CanvasRenderer::DrawImpostor(EntityImpl& entity) {
    Impostor& impostor = *entity.impostor;
    GPUTexture* texture = impostor.GetTexture();
    if (!texture) return;
    QuadVertexUniforms vertex{};
    RenderSystem::TransformForBox(entity.entityMatrix, impostor.GetBounds(), vertex.transform);
    TextureTransform(Box2f(0, 0, 1, 1), 0, vertex);
    const Cxform c = GetEntityColor(entity);
    const QuadColorBlock color{{c.scale.r, c.scale.g, c.scale.b, c.scale.a},
                               {c.offset.r, c.offset.g, c.offset.b, c.offset.a}};
    PushUniforms(&vertex, int32_t(sizeof vertex), &color, int32_t(sizeof color));
    system_.DrawTexturedQuad(*commands_, kPipelineTexture2D, texture, GetCanvasState());
}

}  // namespace lorimo::render
