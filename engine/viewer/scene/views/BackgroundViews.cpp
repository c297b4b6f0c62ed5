#include "engine/viewer/scene/views/BackgroundViews.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/views/EntityViews.h"
#include "engine/viewer/scene/views/ShapeStyles.h"

namespace lorimo::viewer {

namespace {

void SetTint(render::Entity* entity, const Color& tint) {
    if (entity) entity->SetColorTransform(ColorFilterToColorTransform(tint));
}

}  // namespace

BackgroundImageView::BackgroundImageView(render::Scene& scene, const BackgroundImage& layer, size_t index,
                                         AssetManager& assets, MediaViewFactory& factory, IViewObserver* observer)
    : BackgroundLayerView(layer, index, observer), assets_(assets) {
    image_ = factory.CreateImageView(scene, layer, layer, 0.0, 1.0f);
    SetRenderEntity(image_->GetRenderEntity());
    UpdateTransform(layer.GetTransform());
    SetTint(GetRenderEntity(), layer.GetTint());
}

void BackgroundImageView::LoadAssets() {
    NotifyLoadStarted();
    image_->SetCompletionCallback([this](bool) { NotifyLoaded(); });
    image_->Load(assets_);
}

BackgroundSwfView::BackgroundSwfView(render::Scene& scene, const BackgroundSwfGraphics& layer, size_t index,
                                     AssetManager& assets, MediaViewFactory& factory, IViewObserver* observer)
    : BackgroundLayerView(layer, index, observer), assets_(assets) {
    swf_ = factory.CreateSwfView(scene, layer, layer, layer.swfOrigin, layer.GetSwfFlag3(), layer.GetSwfFlag2());
    transform_ = SimilarityTransform();
    SetRenderEntity(swf_->GetRenderEntity());
    UpdateTransform(layer.GetTransform());
    SetTint(GetRenderEntity(), layer.GetTint());
}

void BackgroundSwfView::LoadAssets() {
    NotifyLoadStarted();
    swf_->SetCompletionCallback([this](bool success) {
        NotifyLoaded();
        // The content arrived with its own placement: put it where the layer is now.
        if (success) swf_->SetTransform(transform_);
    });
    swf_->LoadAsset(assets_, -1);
}

void BackgroundSwfView::UpdateTransform(const SimilarityTransform& transform) {
    transform_ = transform;
    swf_->SetTransform(transform);
}

BackgroundLayerSet::BackgroundLayerSet(render::RenderSystem& system, render::ModelManager& models,
                                       const SceneBackground& background, AssetManager& assets,
                                       MediaViewFactory& factory, IViewObserver* observer)
    : background_(background), observer_(observer), system_(system), models_(models) {
    scene_ = system_.CreateScene();
    scene_->SetName("Lorimo background");
    const auto& layers = background_.layers;
    if (layers.empty()) return;
    std::vector<std::pair<double, double>> fades;
    for (const auto& layer : layers) fades.emplace_back(layer->GetDepth(), layer->GetFadeScale());
    fade_ = std::make_unique<BackgroundFadeTable>(background_.blendMode, std::move(fades));
    for (size_t i = layers.size(); i-- > 0;) {
        const BackgroundLayer& layer = *layers[i];
        std::unique_ptr<BackgroundLayerView> view;
        if (layer.GetKind() == BackgroundLayer::kImage)
            view = std::make_unique<BackgroundImageView>(*scene_, static_cast<const BackgroundImage&>(layer), i,
                                                         assets, factory, observer_);
        else if (layer.GetKind() == BackgroundLayer::kSwfGraphics)
            view = std::make_unique<BackgroundSwfView>(*scene_, static_cast<const BackgroundSwfGraphics&>(layer), i,
                                                       assets, factory, observer_);
        if (view) views_.insert(views_.begin(), std::move(view));
    }
    if (background_.blendMode == SceneBackground::kOpaque) BuildMask();
    for (const auto& view : views_) view->LoadAssets();
}

void BackgroundLayerSet::BuildMask() {
    if (views_.empty()) return;
    BackgroundLayerView& first = *views_.front();
    const Box2f bounds = first.GetLayer().GetLocalBounds();
    render::Path2D rect;
    rect.MoveTo({bounds.minX, bounds.minY});
    rect.LineTo({bounds.maxX, bounds.minY});
    rect.LineTo({bounds.maxX, bounds.maxY});
    rect.LineTo({bounds.minX, bounds.maxY});
    rect.Close();
    render::Shape2DBuilder shape;
    shape.AddPath(std::move(rect), render::FillStyle(Color(0, 0, 0, 1)), render::LineStyle());
    maskModel_ = models_.MakeHandle(models_.CreateShapeModel(shape.Build(), false));
    maskEntity_ = scene_->CreateEntity(maskModel_.get());
    if (maskEntity_) maskEntity_->SetTransform(ToRenderTransform(first.GetLayer().GetTransform()));
    groupEntity_ = scene_->CreateEntityGroup();
    for (size_t i = views_.size(); i-- > 1;)
        if (render::Entity* entity = views_[i]->GetRenderEntity()) groupEntity_->AddChild(*entity);
    groupEntity_->SetMask(maskEntity_);
    if (render::Entity* entity = first.GetRenderEntity()) scene_->GetRoot()->AddChild(*entity);
}

BackgroundLayerSet::~BackgroundLayerSet() {
    while (!views_.empty()) views_.pop_back();
    scene_->DestroyEntity(maskEntity_);
    scene_->DestroyEntity(groupEntity_);
    system_.DestroyScene(scene_);
    maskModel_.reset();
}

void BackgroundLayerSet::SetTime(double time) {
    time_ = time;
    scene_->GetRoot()->SetOpacity(background_.opacity);
}

void BackgroundLayerSet::SetLoadPriority(int32_t priority) {
    for (const auto& view : views_) {
        render::Entity* entity = view->GetRenderEntity();
        if (entity && entity->GetOpacity() != 0.0f) view->SetLoadPriority(priority);
    }
}

void BackgroundLayerSet::DrawColor(render::IRenderContext& context, const RectI& viewport) {
    const render::FillStyle fill = CreateFillStyle(background_.fill, viewport, background_.opacity);
    context.FillRect(render::FillStyle::GetColor(fill), float(viewport.x), float(viewport.y), float(viewport.z),
                     float(viewport.w));
}

void BackgroundLayerSet::PlaceLayers(const Camera& camera) {
    if (!fade_) return;
    const double z = CameraZoom(camera);
    for (size_t v = 0; v < views_.size(); ++v) {
        BackgroundLayerView& view = *views_[v];
        const BackgroundLayer& layer = view.GetLayer();
        const double c = ParallaxFactor(layer.GetDepth(), z);
        const SimilarityTransform placed =
            SimilarityTransform({(1 - c) * camera.x, (1 - c) * camera.y}, c, 0) * layer.GetTransform();
        view.UpdateTransform(placed);
        if (v == 0 && maskEntity_) maskEntity_->SetTransform(ToRenderTransform(placed));
        if (render::Entity* entity = view.GetRenderEntity())
            entity->SetOpacity(float(fade_->GetOpacity(view.GetLayerIndex(), z)));
    }
}

render::RenderResult BackgroundLayerSet::Render(render::IRenderContext& context, const RectI& viewport,
                                                const Camera& camera, int32_t flags, bool freezeAnimations) {
    PlaceLayers(camera);
    render::Projection params = RenderViewParams(camera, viewport);
    params.time = time_;
    params.freezeAnimations = freezeAnimations;
    return context.RenderScene(*scene_, params, flags);
}

}  // namespace lorimo::viewer
