#pragma once
// The presentation's background layers drawn behind the canvas: a render scene of their own, one
// view per image or SWF layer, a mask for the opaque layer type, and the per-frame work that moves
// the layers with parallax and fades them with the zoom.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/models/RenderModel.h"
#include "engine/viewer/scene/views/MediaViews.h"
#include "engine/viewer/scene/views/View.h"
#include "engine/viewer/scene/views/ViewParams.h"
#include "foundation/Rect.h"

namespace lorimo::render {
class EntityGroup;
class ModelManager;
class RenderSystem;
}  // namespace lorimo::render

namespace lorimo::viewer {

class BackgroundLayer;
class BackgroundImage;
class BackgroundSwfGraphics;
struct SceneBackground;
struct Camera;

class BackgroundLayerView : public View {
public:
    BackgroundLayerView(const BackgroundLayer& layer, size_t index, IViewObserver* observer)
        : View(observer), layer_(layer), index_(index) {}
    // The layer's transform with the camera's parallax.
    virtual void UpdateTransform(const SimilarityTransform& transform) = 0;
    // Starts loading; the view is loaded when the load ends, successfully or not.
    virtual void LoadAssets() = 0;
    void Load(ViewLoadContext& context) override {
        (void)context;
        LoadAssets();
    }
    const BackgroundLayer& GetLayer() const { return layer_; }
    // The layer's place in the background's list.
    size_t GetLayerIndex() const { return index_; }

private:
    const BackgroundLayer& layer_;
    size_t index_;
};

class BackgroundImageView final : public BackgroundLayerView {
public:
    BackgroundImageView(render::Scene& scene, const BackgroundImage& layer, size_t index, AssetManager& assets,
                        MediaViewFactory& factory, IViewObserver* observer);
    Box2f GetBounds() const override { return image_->GetBounds(); }
    bool IsProgressive() const override { return true; }
    bool IsReadyToShow() const override { return image_->IsImageReady(); }
    void LoadAssets() override;
    void UpdateTransform(const SimilarityTransform& transform) override { image_->SetTransform(transform); }

private:
    AssetManager& assets_;
    std::unique_ptr<ImageView> image_;
};

class BackgroundSwfView final : public BackgroundLayerView {
public:
    BackgroundSwfView(render::Scene& scene, const BackgroundSwfGraphics& layer, size_t index, AssetManager& assets,
                      MediaViewFactory& factory, IViewObserver* observer);
    Box2f GetBounds() const override { return swf_->GetBounds(); }
    bool IsReadyToShow() const override { return swf_->GetState() == SwfView::kLoaded; }
    void LoadAssets() override;
    void SetLoadPriority(int32_t priority) override { swf_->SetLoadPriority(priority); }
    void UpdateTransform(const SimilarityTransform& transform) override;

private:
    AssetManager& assets_;
    std::unique_ptr<SwfView> swf_;
    SimilarityTransform transform_;
};

class BackgroundLayerSet {
public:
    BackgroundLayerSet(render::RenderSystem& system, render::ModelManager& models, const SceneBackground& background,
                       AssetManager& assets, MediaViewFactory& factory, IViewObserver* observer);
    ~BackgroundLayerSet();
    BackgroundLayerSet(const BackgroundLayerSet&) = delete;
    BackgroundLayerSet& operator=(const BackgroundLayerSet&) = delete;

    // Once a frame.
    void SetTime(double time);
    // Views that are fully transparent keep their priority.
    void SetLoadPriority(int32_t priority);
    // Fills the viewport with the background's colour.
    void DrawColor(render::IRenderContext& context, const RectI& viewport);
    // Places and fades the layers for the camera, then draws the background scene.
    render::RenderResult Render(render::IRenderContext& context, const RectI& viewport, const Camera& camera,
                                int32_t flags, bool freezeAnimations);
    // The parallax and fade of every layer for the camera.
    void PlaceLayers(const Camera& camera);

    render::Scene& GetScene() const { return *scene_; }
    const std::vector<std::unique_ptr<BackgroundLayerView>>& GetViews() const { return views_; }
    render::Entity* GetMaskEntity() const { return maskEntity_; }
    render::EntityGroup* GetGroupEntity() const { return groupEntity_; }

private:
    void BuildMask();

    const SceneBackground& background_;
    std::vector<std::unique_ptr<BackgroundLayerView>> views_;
    std::unique_ptr<BackgroundFadeTable> fade_;
    IViewObserver* observer_;
    render::RenderSystem& system_;
    render::ModelManager& models_;
    render::Scene* scene_ = nullptr;
    render::Entity* maskEntity_ = nullptr;
    render::EntityGroup* groupEntity_ = nullptr;
    render::RenderModelPtr maskModel_;
    double time_ = 0;
};

}  // namespace lorimo::viewer
