#pragma once
// Named GPU pictures. A render::Image is a texture plus the size of the picture in it, created
// empty and filled by uploads, optionally with a loader that knows how to (re)produce its pixels.
// Every image lives in the RenderImageCache under a unique name. Unmanaged images own their
// texture; managed ones hold a slot of the cache's TextureCache, which keeps all managed textures
// within a memory budget and evicts the least recently used. Evicted or dropped textures come
// back when drawing code requests them. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/image/ImageData.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/backend/TextureCache.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Path.h"
#include "foundation/Size.h"

namespace lorimo::render {

class Image;
class RenderImageCache;

class IRenderImage {
public:
    virtual GPUTexture* GetTexture() = 0;
    virtual TSize<int> GetSize() = 0;

protected:
    ~IRenderImage() = default;
};

// How a render image gets its pixels. Loaders own nothing of the image.
class IImageLoader {
public:
    virtual ~IImageLoader() = default;
    // Makes the image's texture and fills it, now or later.
    virtual void LoadImage(Image& image) = 0;
    // A load is pending.
    virtual bool IsLoading() = 0;
};

// Reads, premultiplies and uploads an image file on the calling thread.
class ImageLoader_File final : public IImageLoader {
public:
    explicit ImageLoader_File(Path path) : path_(std::move(path)) {}
    void LoadImage(Image& image) override;
    bool IsLoading() override { return false; }

private:
    Path path_;
};

using ImageGeneratorFunction = std::function<image::ImageDataPtr()>;

// Runs a generator function and uploads what it makes.
class ImageGenerator final : public IImageLoader {
public:
    explicit ImageGenerator(ImageGeneratorFunction generator) : generator_(std::move(generator)) {}
    void LoadImage(Image& image) override;
    bool IsLoading() override { return false; }

private:
    ImageGeneratorFunction generator_;
};

// Told by a streaming loader when its picture has been uploaded, or could not be.
class IStreamingImageCallback {
public:
    virtual void OnImageLoaded(Image& image, bool success) = 0;

protected:
    ~IStreamingImageCallback() = default;
};

// One per managed image that has a texture; its address is the TextureCache key.
struct RenderImageCacheSlot {
    IntrusiveListHook hook;
    RenderImageCacheSlot** field = nullptr;  // the image's slot field, cleared when the slot goes
    Image* image = nullptr;
};

class Image final : public IRenderImage {
public:
    Image(RenderImageCache& cache, std::string name, bool managed, std::unique_ptr<IImageLoader> loader,
          bool mipmapped);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Stamps the image as used in the current frame and answers its texture; does not load.
    GPUTexture* GetTexture() override;
    TSize<int> GetSize() override { return {width_, height_}; }
    void MarkUsed();
    // For a managed image, notices an evicted texture (and forgets it).
    bool IsTextureValid();
    bool IsLoading() { return loader_ && loader_->IsLoading(); }

    // Stores the picture size and makes a texture of the texture size; null (logged) on failure.
    GPUTexture* CreateTexture(int32_t width, int32_t height, int32_t format);
    GPUTexture* CreateTexture(int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight,
                              int32_t format);
    // Whole texture; rows tightly packed at the texture width.
    void Upload(const void* pixels);
    void UploadRegion(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels);

    // The per-frame request: a valid texture only lowers the last-use stamp to `frame`; an
    // invalid one takes the stamp and asks the loader.
    void RequestTexture();
    void RequestTexture(int32_t frame);
    // Drops the texture; an image whose texture was valid then reports 1 x 1.
    void ReleaseTexture();

    const std::string& GetName() const { return name_; }
    bool IsManaged() const { return managed_; }
    bool IsMipmapped() const { return mipmapped_; }
    int32_t GetLastUseFrame() const { return lastUseFrame_; }
    void SetLastUseFrame(int32_t frame) { lastUseFrame_ = frame; }
    TSize<int> GetTextureSize() const { return {textureWidth_, textureHeight_}; }
    IImageLoader* GetLoader() const { return loader_.get(); }

private:
    friend class RenderImageCache;

    GPUTexture* CurrentTexture();

    RenderImageCache& cache_;
    std::string name_;
    bool managed_;
    std::unique_ptr<IImageLoader> loader_;
    bool textureValid_ = false;
    int32_t width_ = 1;
    int32_t height_ = 1;
    int32_t textureWidth_ = 1;
    int32_t textureHeight_ = 1;
    bool mipmapped_;
    RenderImageCacheSlot* slot_ = nullptr;
    std::unique_ptr<GPUTexture> ownTexture_;
    int32_t lastUseFrame_ = 2147483647;
};

class RenderImageCache {
public:
    RenderImageCache();
    ~RenderImageCache();
    RenderImageCache(const RenderImageCache&) = delete;
    RenderImageCache& operator=(const RenderImageCache&) = delete;

    // A new TextureCache of the budget, then the four built-in images.
    void Init(int64_t budgetBytes);
    // Drops every texture; images keep their names and loaders.
    void Suspend();
    // A new TextureCache of the budget; the built-in images are requested again.
    void Resume(int64_t budgetBytes);
    void Shutdown();

    // Null when the name is taken (the loader is then destroyed). No texture is made.
    Image* CreateImage(const std::string& name, bool managed, bool mipmapped);
    Image* CreateImage(const std::string& name, bool managed, std::unique_ptr<IImageLoader> loader, bool mipmapped);
    Image* CreateFileImage(const std::string& name, const Path& path, bool managed, bool mipmapped);
    // Named by the path's text, with a StreamingImageLoader for the path.
    Image* CreateStreamingImage(const Path& path, bool managed, bool mipmapped, image::ImageAllocPadding padding,
                                IStreamingImageCallback* callback);
    // Unmanaged; the generator runs inside this call.
    Image* CreateGeneratedImage(const std::string& name, ImageGeneratorFunction generator, bool mipmapped);
    // Unmanaged, not mipmapped, filled from the data.
    Image* CreateImageFromData(const std::string& name, const image::ImageData& data);
    Image* FindImage(const std::string& name);
    void DestroyImage(Image* image);

    // Texture slots of managed images.
    GPUTexture* AllocateTexture(Image& image, int32_t width, int32_t height, int32_t format,
                                RenderImageCacheSlot*& slotField, const void* pixels);
    bool IsResident(Image& image);
    GPUTexture* GetTexture(Image& image);
    void ReleaseTexture(RenderImageCacheSlot* slot);
    // Room rule of the streaming scheduler: below budget, or not older than the least recently
    // used resident image.
    bool CanLoad(const Image& image);

    TextureCache* GetTextureCache() { return textureCache_.get(); }
    size_t GetImageCount() const { return images_.size(); }
    // "_error", "_gray", "_placeholder", "_1x1transparent".
    Image* GetBuiltinImage(int index) const { return index >= 0 && index < 4 ? builtins_[size_t(index)] : nullptr; }

private:
    void FreeSlot(RenderImageCacheSlot* slot);

    std::unique_ptr<TextureCache> textureCache_;
    IntrusiveListHead slots_;
    std::unordered_map<std::string, std::unique_ptr<Image>> images_;
    std::array<Image*, 4> builtins_ = {};
};

}  // namespace lorimo::render
