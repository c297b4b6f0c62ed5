#pragma once
// The view of an animated image object: the VIG image that the animated-image manager gives for
// the object's media asset, shown centred on the object's origin at unit size (its larger side
// one unit long), so that the object's transform gives it its size on the canvas. The animation
// runs inside the image resource.

#include <cstdint>
#include <functional>

#include "engine/mam/AssetInfo.h"
#include "engine/render/models/RenderModel.h"
#include "engine/viewer/scene/views/EntityViews.h"
#include "engine/viewer/scene/views/ViewerServices.h"
#include "foundation/ObjectId.h"

namespace lorimo::render {
class EntityGroup;
class ImageResource;
}  // namespace lorimo::render

namespace lorimo::viewer {

class ZAnimatedImage;

// Makes the image model over an image resource (the model manager's image models).
using ImageModelMaker = std::function<render::RenderModelPtr(render::ImageResource& image)>;

class AnimView final : public EntityView {
public:
    AnimView(render::Scene& scene, ZAnimatedImage& object, VIGImageManager& images, ImageModelMaker makeModel,
             IViewObserver* observer);
    ~AnimView() override;

    Box2f GetBounds() const override { return bounds_; }
    void Load(ViewLoadContext& context) override;
    void UpdateTransform() override;

    render::Entity* GetImageEntity() const { return imageEntity_; }
    float GetScale() const { return scale_; }
    glm::vec2 GetOffset() const { return {offsetX_, offsetY_}; }

private:
    void OnImage(render::VIGImage* image, mam::AssetStatus status);

    ZAnimatedImage& image_;
    render::Scene& scene_;
    render::EntityGroup* group_ = nullptr;
    render::Entity* imageEntity_ = nullptr;
    render::VIGImage* vig_ = nullptr;
    render::RenderModelPtr model_;
    ObjectId loadedCallback_;
    bool hasLoadedCallback_ = false;
    Box2f bounds_{0.0f, 0.0f, 0.0f, 0.0f};
    float scale_ = 1.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    VIGImageManager& images_;
    ImageModelMaker makeModel_;
    int32_t requestId_ = 0;
};

}  // namespace lorimo::viewer
