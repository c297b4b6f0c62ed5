#pragma once
// The manager of image resources: creates every implementation, owns them in one list in creation
// order, releases them and forwards graphics suspend and resume to each. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/render/images/ImageResource.h"
#include "engine/render/images/StaticImage.h"

namespace lorimo::render {

class VIGImage;
class GIFImage;
class MipImage;
class IMipImageProvider;
class VideoImage;

// Also serves the engine view and the debug interface through lorimo::IImageResourceManager.
class ImageResourceManager final : public IImageResourceManager, public lorimo::IImageResourceManager {
public:
    ImageResourceManager() = default;
    // Does not delete implementations (ReleaseAll is expected to have run); unlinks any left.
    ~ImageResourceManager() override = default;
    ImageResourceManager(const ImageResourceManager&) = delete;
    ImageResourceManager& operator=(const ImageResourceManager&) = delete;

    // Ready at once from the pixels (Failed when the name is taken); the pixels are not kept.
    // `mipmapped`: non-zero for a texture with mip levels.
    StaticImage* CreateStaticImage(const std::string& name, const uint8_t* pixels, int width, int height, int format,
                                   int mipmapped) override;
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

    // An animated VIG image of the nominal size and level count (VIGImage.h); Failed when they are
    // out of range.
    VIGImage* CreateVIGImage(const std::string& name, int32_t width, int32_t height, int32_t levelCount);

    // Unloaded; the file is read when the image is loaded (GIFImage.h).
    GIFImage* CreateGIFImage(const std::string& name, const Path& path);

    // Mip images, built by a generator over a source file or by a provider (owned from here on).
    // Without a base the cache directory is the name under the cache location.
    MipImage* CreateMipImage(const std::string& name, const Path& source, uint32_t options);
    MipImage* CreateMipImage(const std::string& name, const Path& source, const Path& base, uint32_t options);
    MipImage* CreateMipImage(const std::string& name, std::unique_ptr<IMipImageProvider> provider);
    MipImage* CreateMipImage(const std::string& name, const Path& base, std::unique_ptr<IMipImageProvider> provider);

    // Ready with an empty texture of the size and texture format (Failed when the name is taken);
    // `flag` has no effect. Defined with the video image.
    VideoImage* CreateVideoImage(const std::string& name, int32_t width, int32_t height, int32_t format, bool flag);

    // Takes ownership of an implementation made by another kind's create operation, links it at
    // the tail and answers its handle.
    ImageResource* Adopt(std::unique_ptr<ImageResourceImpl> impl);

    void ReleaseAll();
    void ReleaseImageResource(ImageResource* resource) override;
    void ReleaseImageResource(lorimo::IImageResource* resource) override;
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
