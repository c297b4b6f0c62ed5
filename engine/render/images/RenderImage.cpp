#include "engine/render/images/RenderImage.h"

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/render/RenderServices.h"
#include "engine/render/images/ImageStreamer.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

constexpr size_t kSlotHookOffset = offsetof(RenderImageCacheSlot, hook);

image::ImageDataPtr MakeFilled(int32_t size, uint32_t inside, uint32_t ring) {
    image::ImageDataPtr data = image::AllocateImage(size, size, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    if (!data) return data;
    image::FillImageRect(*data, 0, 0, size, size, ring);
    if (size > 2) image::FillImageRect(*data, 1, 1, size - 2, size - 2, inside);
    return data;
}

constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

}  // namespace

// ---- loaders ----

void ImageLoader_File::LoadImage(Image& image) {
    image::ImageDataPtr data = image::LoadImageFile(path_, image::ImageAllocPadding::None);
    if (!data) return;
    image::PremultiplyAlpha(*data);
    if (image.CreateTexture(data->width, data->height, kTextureFormatRGBA8)) image.Upload(data->Pixels());
}

void ImageGenerator::LoadImage(Image& image) {
    image::ImageDataPtr data = generator_ ? generator_() : nullptr;
    if (!data) {
        LogMessage(LOG_ERROR, kLogChannel, "ImageGenerator::LoadImage: generator function returned null image data");
        return;
    }
    // Image data blocks hold four bytes a pixel whatever their pixel format, so the texture is
    // RGBA: a one- or two-channel texture would read those rows as garbage.
    if (image.CreateTexture(data->width, data->height, data->allocWidth, data->allocHeight, kTextureFormatRGBA8))
        image.Upload(data->Pixels());
}

// ---- render::Image ----

Image::Image(RenderImageCache& cache, std::string name, bool managed, std::unique_ptr<IImageLoader> loader,
             bool mipmapped)
    : cache_(cache), name_(std::move(name)), managed_(managed), loader_(std::move(loader)), mipmapped_(mipmapped) {}

Image::~Image() {
    ReleaseTexture();
    loader_.reset();
}

GPUTexture* Image::CurrentTexture() { return managed_ ? cache_.GetTexture(*this) : ownTexture_.get(); }

GPUTexture* Image::GetTexture() {
    lastUseFrame_ = GetFrameNumber();
    return CurrentTexture();
}

void Image::MarkUsed() { lastUseFrame_ = GetFrameNumber(); }

bool Image::IsTextureValid() {
    if (managed_ && textureValid_ && !cache_.IsResident(*this)) textureValid_ = false;
    return textureValid_;
}

GPUTexture* Image::CreateTexture(int32_t width, int32_t height, int32_t format) {
    return CreateTexture(width, height, width, height, format);
}

GPUTexture* Image::CreateTexture(int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight,
                                 int32_t format) {
    width_ = width;
    height_ = height;
    GPUTexture* texture = nullptr;
    if (managed_) {
        // A slot of an earlier texture goes first, so that one image never holds two.
        if (slot_) cache_.ReleaseTexture(slot_);
        cache_.AllocateTexture(*this, textureWidth, textureHeight, format, slot_, nullptr);
        texture = cache_.GetTexture(*this);
    } else {
        RenderBackend* backend = GetRenderBackend();
        std::unique_ptr<GPUTexture> made =
            backend ? backend->CreateTexture(textureWidth, textureHeight, format, nullptr, mipmapped_) : nullptr;
        if (made) {
            ownTexture_ = std::move(made);
            texture = ownTexture_.get();
        }
    }
    if (!texture) {
        LogFormat(LOG_ERROR, "Failed to create texture for image %s @ %p", name_, static_cast<const void*>(this));
        return nullptr;
    }
    textureWidth_ = textureWidth;
    textureHeight_ = textureHeight;
    return texture;
}

void Image::Upload(const void* pixels) { UploadRegion(0, 0, textureWidth_, textureHeight_, pixels); }

void Image::UploadRegion(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) {
    GPUTexture* texture = GetTexture();
    if (!texture) {
        textureValid_ = false;
        return;
    }
    texture->Update(x, y, width, height, pixels);
    textureValid_ = true;
}

void Image::RequestTexture() { RequestTexture(GetFrameNumber()); }

void Image::RequestTexture(int32_t frame) {
    if (managed_ && textureValid_ && !cache_.IsResident(*this)) textureValid_ = false;
    if (textureValid_) {
        if (lastUseFrame_ > frame) lastUseFrame_ = frame;
        return;
    }
    lastUseFrame_ = frame;
    if (loader_) loader_->LoadImage(*this);
}

void Image::ReleaseTexture() {
    ownTexture_.reset();
    if (slot_) cache_.ReleaseTexture(slot_);
    if (textureValid_) {
        textureValid_ = false;
        width_ = height_ = 1;
        textureWidth_ = textureHeight_ = 1;
    }
}

// ---- RenderImageCache ----

RenderImageCache::RenderImageCache() = default;

RenderImageCache::~RenderImageCache() { Shutdown(); }

void RenderImageCache::Init(int64_t budgetBytes) {
    // Slots point into the old texture cache; they go with it.
    while (slots_.IsLinked()) FreeSlot(ListElement<RenderImageCacheSlot>(slots_.next, kSlotHookOffset));
    textureCache_ = std::make_unique<TextureCache>(budgetBytes);
    struct Builtin {
        const char* name;
        int32_t size;
        uint32_t inside, ring;
    };
    const Builtin builtins[4] = {
        {"_error", 16, Rgba(32, 32, 32, 255), Rgba(255, 255, 255, 255)},
        {"_gray", 16, Rgba(192, 192, 192, 255), Rgba(192, 192, 192, 255)},
        {"_placeholder", 16, Rgba(48, 48, 48, 64), Rgba(48, 48, 48, 64)},
        {"_1x1transparent", 1, 0, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const Builtin b = builtins[i];
        builtins_[i] = FindImage(b.name);
        if (!builtins_[i])
            builtins_[i] = CreateGeneratedImage(b.name, [b] { return MakeFilled(b.size, b.inside, b.ring); }, false);
    }
}

void RenderImageCache::Suspend() {
    for (auto& [name, image] : images_) image->ReleaseTexture();
}

void RenderImageCache::Resume(int64_t budgetBytes) {
    while (slots_.IsLinked()) FreeSlot(ListElement<RenderImageCacheSlot>(slots_.next, kSlotHookOffset));
    textureCache_ = std::make_unique<TextureCache>(budgetBytes);
    for (Image* image : builtins_)
        if (image) image->RequestTexture();
}

void RenderImageCache::Shutdown() {
    images_.clear();
    builtins_ = {};
    while (slots_.IsLinked()) FreeSlot(ListElement<RenderImageCacheSlot>(slots_.next, kSlotHookOffset));
    if (textureCache_) textureCache_->Clear();
}

Image* RenderImageCache::CreateImage(const std::string& name, bool managed, bool mipmapped) {
    return CreateImage(name, managed, nullptr, mipmapped);
}

Image* RenderImageCache::CreateImage(const std::string& name, bool managed, std::unique_ptr<IImageLoader> loader,
                                     bool mipmapped) {
    if (images_.count(name)) return nullptr;
    auto image = std::make_unique<Image>(*this, name, managed, std::move(loader), mipmapped);
    Image* raw = image.get();
    images_.emplace(name, std::move(image));
    return raw;
}

Image* RenderImageCache::CreateFileImage(const std::string& name, const Path& path, bool managed, bool mipmapped) {
    return CreateImage(name, managed, std::make_unique<ImageLoader_File>(path), mipmapped);
}

Image* RenderImageCache::CreateStreamingImage(const Path& path, bool managed, bool mipmapped,
                                              image::ImageAllocPadding padding, IStreamingImageCallback* callback) {
    return CreateImage(path.Text(), managed, std::make_unique<StreamingImageLoader>(path, padding, callback), mipmapped);
}

Image* RenderImageCache::CreateGeneratedImage(const std::string& name, ImageGeneratorFunction generator,
                                              bool mipmapped) {
    Image* image = CreateImage(name, false, std::make_unique<ImageGenerator>(std::move(generator)), mipmapped);
    if (image) image->RequestTexture();
    return image;
}

Image* RenderImageCache::CreateImageFromData(const std::string& name, const image::ImageData& data) {
    Image* image = CreateImage(name, false, false);
    if (!image) return nullptr;
    if (image->CreateTexture(data.width, data.height, data.allocWidth, data.allocHeight, kTextureFormatRGBA8))
        image->Upload(data.Pixels());
    return image;
}

Image* RenderImageCache::FindImage(const std::string& name) {
    auto found = images_.find(name);
    return found == images_.end() ? nullptr : found->second.get();
}

void RenderImageCache::DestroyImage(Image* image) {
    if (!image) return;
    auto found = images_.find(image->GetName());
    if (found == images_.end() || found->second.get() != image) return;
    for (Image*& builtin : builtins_)
        if (builtin == image) builtin = nullptr;
    images_.erase(found);
}

GPUTexture* RenderImageCache::AllocateTexture(Image& image, int32_t width, int32_t height, int32_t format,
                                              RenderImageCacheSlot*& slotField, const void* pixels) {
    if (!textureCache_) return nullptr;
    auto* slot = new RenderImageCacheSlot;
    slot->field = &slotField;
    slot->image = &image;
    IntrusiveListHook::InsertBefore(&slot->hook, &slots_);
    slotField = slot;
    return textureCache_->Create(slot, width, height, format, pixels, image.IsMipmapped());
}

void RenderImageCache::FreeSlot(RenderImageCacheSlot* slot) {
    if (slot->field) *slot->field = nullptr;
    slot->hook.Unlink();
    delete slot;
}

bool RenderImageCache::IsResident(Image& image) {
    RenderImageCacheSlot* slot = image.slot_;
    if (!slot) return false;
    if (textureCache_ && textureCache_->Contains(slot)) return true;
    FreeSlot(slot);
    return false;
}

GPUTexture* RenderImageCache::GetTexture(Image& image) {
    if (!IsResident(image)) return nullptr;
    return textureCache_->Find(image.slot_);
}

void RenderImageCache::ReleaseTexture(RenderImageCacheSlot* slot) {
    if (!slot) return;
    if (textureCache_) textureCache_->Remove(slot);
    FreeSlot(slot);
}

bool RenderImageCache::CanLoad(const Image& image) {
    if (!textureCache_) return false;
    const TextureCache::Stats stats = textureCache_->GetStats();
    if (stats.bytesInUse < stats.budget) return true;
    const auto* least = static_cast<const RenderImageCacheSlot*>(textureCache_->GetLeastRecent());
    const int32_t leastFrame = least && least->image ? least->image->GetLastUseFrame() : 0;
    return image.GetLastUseFrame() >= leastFrame;
}

}  // namespace lorimo::render
