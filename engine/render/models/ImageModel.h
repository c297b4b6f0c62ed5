#pragma once
// The render model that shows one image resource: it follows the resource's loading (its size
// becomes the model's once loaded), keeps the bounds, optionally clipped to a source rectangle,
// answers whether the resource's content (mip levels, VIG level files) is complete, and carries
// up to kMaxImageEffectCount image effects that the canvas draws with the image. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/CallbackList.h"
#include "engine/render/images/ImageEffect.h"
#include "engine/render/models/RenderModel.h"
#include "foundation/Bounds.h"
#include "foundation/ObjectId.h"
#include "foundation/Size.h"

namespace lorimo::render {

class ImageModelImpl;
class ImageResource;

// The model's public handle, embedded in its implementation.
class ImageModel final : public RenderModel {
public:
    explicit ImageModel(ImageModelImpl* impl);

    ImageResource* GetImageResource() const;
    // In image pixels: the shown part becomes (x, y)-(x + width, y + height).
    void SetSourceRect(float x, float y, float width, float height);
    void ResetSourceRect();
    void AddImageEffects(const ImageEffect* effects, int32_t count);
    bool IsContentReady() const;
    bool HasContentFailed() const;
    // Complete (failed) content calls back at once with true (false) and answers no id.
    ObjectId WhenContentReady(std::function<void(bool)> callback);
    void RemoveContentReadyCallback(ObjectId id);

    ImageModelImpl* GetImageImpl() const { return impl_; }

private:
    ImageModelImpl* impl_;
};

class ImageModelImpl final : public RenderModelImpl {
public:
    // The size is the model's until the resource reports its own (1 x 1 when not given). A
    // resource that has finished loading already updates the model inside the constructor.
    explicit ImageModelImpl(ImageResource* resource, TSize<int> size = {1, 1});
    ~ImageModelImpl() override;

    RenderModel* GetRenderModel() override { return &handle_; }
    ImageModel* GetModel() { return &handle_; }
    Box2f GetBounds() const override { return bounds_; }
    bool IsReady() const override;
    bool HasFailed() const override;
    // The image resource manages its own textures.
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
    bool HasDynamicBounds() const override { return true; }

    ImageResource* GetImageResource() const { return resource_; }
    TSize<int> GetSize() const { return size_; }
    const Box2f& GetSourceRect() const { return sourceRect_; }
    void SetSourceRect(const Box2f& rect);
    // Bounds = the size's box, clipped to a non-empty source rectangle; always told to the
    // bounds listeners.
    void UpdateBounds();

    // Replaces the effects by the first `count` ones (at most kMaxImageEffectCount, logged once
    // when more are given; effects only work on mip images, logged once otherwise).
    void AddImageEffects(const ImageEffect* effects, int32_t count);
    const ImageEffect* GetImageEffects() const { return effects_.data(); }
    int32_t GetImageEffectCount() const { return int32_t(effects_.size()); }

    bool IsContentReady() const;
    bool HasContentFailed() const;
    ObjectId WhenContentReady(std::function<void(bool)> callback);
    void RemoveContentReadyCallback(ObjectId id) { contentCallbacks_.Remove(id); }

private:
    void OnContentReady(bool success);
    void OnLoaded(bool success);

    ImageModel handle_{this};
    ImageResource* resource_;
    ObjectId loadRegistration_;
    ObjectId mipRegistration_;
    ObjectId vigRegistration_;
    CallbackList<bool> contentCallbacks_;
    TSize<int> size_;
    Box2f bounds_;
    Box2f sourceRect_;
    std::vector<ImageEffect> effects_;
};

}  // namespace lorimo::render
