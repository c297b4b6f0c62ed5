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

class ImageResource {
public:
    explicit ImageResource(ImageResourceImpl* impl) : impl_(impl) {}
    virtual ~ImageResource() = default;
    ImageResource(const ImageResource&) = delete;
    ImageResource& operator=(const ImageResource&) = delete;

    virtual bool IsLoadingOrReady() { return int(impl_->GetState()) > 0; }
    virtual bool IsReady() { return impl_->GetState() == ImageResourceState::Ready; }
    virtual bool HasFailed() { return impl_->GetState() == ImageResourceState::Failed; }
    // A finished resource calls the callback at once with (state == Ready) and answers no id;
    // otherwise the callback waits in the load callbacks.
    virtual ObjectId WhenLoaded(std::function<void(bool)> callback);
    virtual void RemoveLoadCallback(ObjectId id) { impl_->GetLoadCallbacks().Remove(id); }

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

class ImageResourceManager final : public IImageResourceManager {
public:
    ImageResourceManager() = default;
    // Does not delete implementations (ReleaseAll is expected to have run); unlinks any left.
    ~ImageResourceManager() override = default;
    ImageResourceManager(const ImageResourceManager&) = delete;
    ImageResourceManager& operator=(const ImageResourceManager&) = delete;

    // Ready at once from the pixels (Failed when the name is taken); the pixels are not kept.
    StaticImage* CreateStaticImage(const std::string& name, const void* pixels, int32_t width, int32_t height,
                                   int32_t format, bool mipmapped);
    // Unloaded; nothing is read until it is loaded.
    StaticImage* CreateStaticImage(const Path& path, bool managed, bool mipmapped);
    // The generator runs at once on the calling thread.
    StaticImage* CreateStaticImage(const std::string& name, std::function<image::ImageDataPtr()> generator,
                                   bool mipmapped);
    // Loads on the calling thread; an empty handle when the load fails (nothing stays behind).
    UniqueImageResource LoadStaticImage(const Path& path, bool managed, bool mipmapped);
    // Never empty; failure is told through the callback and the state.
    UniqueImageResource LoadStaticImageAsync(const Path& path, std::function<void(bool)> callback, bool managed,
                                             bool mipmapped);

    // Takes ownership of an implementation made by another kind's create operation, links it at
    // the tail and answers its handle.
    ImageResource* Adopt(std::unique_ptr<ImageResourceImpl> impl);

    void ReleaseAll();
    void ReleaseImageResource(ImageResource* resource) override;
    void SuspendAll();
    void ResumeAll();

    size_t GetResourceCount() const;
    // Implementations in creation order.
    template <class F>
    void ForEach(F&& f) {
        for (IntrusiveListHook* h = list_.next; h != &list_;) {
            IntrusiveListHook* next = h->next;
            f(*ListElement<ImageResourceImpl>(h, HookOffset()));
            h = next;
        }
    }

private:
    static size_t HookOffset();
    IntrusiveListHead list_;
};

}  // namespace lorimo::render
