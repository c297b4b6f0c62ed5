#pragma once
// Image resources: anything the renderer can draw as an image and that may become available
// later. Every kind is reached through the small public handle ImageResource, whose state and
// load notification work alike for all kinds; the kind-specific work lives in an implementation
// derived from ImageResourceImpl, which embeds its handle. The ImageResourceManager creates and
// owns every implementation, keeps them in one list in creation order, and forwards graphics
// suspend and resume to each. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/image/ImageData.h"
#include "engine/render/CallbackList.h"
#include "engine/runtime/RenderServices.h"
#include "foundation/IntrusiveList.h"
#include "foundation/ObjectId.h"
#include "foundation/Path.h"
#include "foundation/Size.h"

namespace lorimo::render {

enum class ImageResourceKind : int32_t { Static = 0, Mip = 1, GIF = 2, VIG = 3, Video = 4 };
enum class ImageResourceState : int8_t { Failed = -1, Unloaded = 0, Loading = 1, Ready = 2 };

class ImageResource;
class StaticImage;

class ImageResourceImpl {
public:
    ImageResourceImpl(const ImageResourceImpl&) = delete;
    ImageResourceImpl& operator=(const ImageResourceImpl&) = delete;
    // Pending load callbacks are dropped without being called; the hook unlinks.
    virtual ~ImageResourceImpl() = default;

    // Graphics are about to be suspended: drop or forget GPU textures.
    virtual void Suspend() = 0;
    // Graphics are back: restore textures that must exist without being drawn.
    virtual void Resume() = 0;
    // The embedded public handle.
    virtual ImageResource* GetImageResource() = 0;
    virtual TSize<int> GetSize() = 0;
    // A drawing pass found it not loaded: start or hurry the loading of its levels.
    virtual void RequestForDrawing() {}

    ImageResourceKind GetKind() const { return kind_; }
    ImageResourceState GetState() const { return state_; }
    // The only way a resource changes state; Ready and Failed tell the load callbacks once.
    void SetState(ImageResourceState state);
    CallbackList<bool>& GetLoadCallbacks() { return loadCallbacks_; }

    IntrusiveListHook listHook;

protected:
    explicit ImageResourceImpl(ImageResourceKind kind) : kind_(kind) {}

private:
    ImageResourceKind kind_;
    ImageResourceState state_ = ImageResourceState::Unloaded;
    CallbackList<bool> loadCallbacks_;
};

// Also the image resource the engine view and the debug interface know (lorimo::IImageResource).
class ImageResource : public lorimo::IImageResource {
public:
    explicit ImageResource(ImageResourceImpl* impl) : impl_(impl) {}
    ~ImageResource() override = default;
    ImageResource(const ImageResource&) = delete;
    ImageResource& operator=(const ImageResource&) = delete;

    virtual bool IsLoadingOrReady() { return int(impl_->GetState()) > 0; }
    virtual bool IsReady() { return impl_->GetState() == ImageResourceState::Ready; }
    virtual bool HasFailed() { return impl_->GetState() == ImageResourceState::Failed; }
    // A finished resource calls the callback at once with (state == Ready) and answers no id;
    // otherwise the callback waits in the load callbacks.
    virtual ObjectId WhenLoaded(std::function<void(bool)> callback);
    virtual void RemoveLoadCallback(ObjectId id) { impl_->GetLoadCallbacks().Remove(id); }

    // The render image that UI primitives take as their texture; null for kinds without one.
    void* GetRenderImage() override { return nullptr; }

    TSize<int> GetSize() { return impl_->GetSize(); }
    ImageResourceKind GetKind() const { return impl_->GetKind(); }
    ImageResourceState GetState() const { return impl_->GetState(); }
    ImageResourceImpl* GetImpl() const { return impl_; }

private:
    ImageResourceImpl* impl_;
};

class IImageResourceManager {
public:
    virtual ~IImageResourceManager() = default;
    virtual void ReleaseImageResource(ImageResource* resource) = 0;
};

struct ImageResourceDeleter {
    IImageResourceManager* manager = nullptr;
    void operator()(ImageResource* resource) const {
        if (resource && manager) manager->ReleaseImageResource(resource);
    }
};
using UniqueImageResource = std::unique_ptr<ImageResource, ImageResourceDeleter>;

}  // namespace lorimo::render
