#include "engine/render/images/ImageResourceManager.h"

#include "engine/render/images/StaticImage.h"

namespace lorimo::render {

void ImageResourceImpl::SetState(ImageResourceState state) {
    if (state == state_) return;
    state_ = state;
    if (state != ImageResourceState::Ready && state != ImageResourceState::Failed) return;
    loadCallbacks_.Notify(state == ImageResourceState::Ready);
    loadCallbacks_.Clear();
}

ObjectId ImageResource::WhenLoaded(std::function<void(bool)> callback) {
    const ImageResourceState state = impl_->GetState();
    if (state == ImageResourceState::Ready || state == ImageResourceState::Failed) {
        if (callback) callback(state == ImageResourceState::Ready);
        return {};
    }
    return impl_->GetLoadCallbacks().Add(std::move(callback));
}

size_t ImageResourceManager::HookOffset() { return LORIMO_HOOK_OFFSET(ImageResourceImpl, listHook); }

ImageResource* ImageResourceManager::Adopt(std::unique_ptr<ImageResourceImpl> impl) {
    ImageResourceImpl* raw = impl.release();
    IntrusiveListHook::InsertBefore(&raw->listHook, &list_);
    return raw->GetImageResource();
}

StaticImage* ImageResourceManager::CreateStaticImage(const std::string& name, const uint8_t* pixels, int width,
                                                     int height, int format, int mipmapped) {
    auto impl = std::make_unique<StaticImageImpl>();
    StaticImageImpl* raw = impl.get();
    Adopt(std::move(impl));
    raw->MakeFromPixels(name, pixels, width, height, format, mipmapped != 0);
    return raw->GetHandle();
}

StaticImage* ImageResourceManager::CreateStaticImage(const Path& path, bool managed, bool mipmapped) {
    auto impl = std::make_unique<StaticImageImpl>(path, managed, mipmapped);
    StaticImageImpl* raw = impl.get();
    Adopt(std::move(impl));
    return raw->GetHandle();
}

StaticImage* ImageResourceManager::CreateStaticImage(const std::string& name,
                                                     std::function<image::ImageDataPtr()> generator, bool mipmapped) {
    auto impl = std::make_unique<StaticImageImpl>();
    StaticImageImpl* raw = impl.get();
    Adopt(std::move(impl));
    raw->MakeFromGenerator(name, std::move(generator), mipmapped);
    return raw->GetHandle();
}

UniqueImageResource ImageResourceManager::LoadStaticImage(const Path& path, bool managed, bool mipmapped) {
    StaticImage* image = CreateStaticImage(path, managed, mipmapped);
    if (!image->Load()) {
        ReleaseImageResource(image);
        return UniqueImageResource(nullptr, ImageResourceDeleter{nullptr});
    }
    return UniqueImageResource(image, ImageResourceDeleter{this});
}

UniqueImageResource ImageResourceManager::LoadStaticImageAsync(const Path& path, std::function<void(bool)> callback,
                                                               bool managed, bool mipmapped) {
    StaticImage* image = CreateStaticImage(path, managed, mipmapped);
    UniqueImageResource handle(image, ImageResourceDeleter{this});
    image->LoadAsync(std::move(callback));
    return handle;
}

void ImageResourceManager::ReleaseAll() {
    while (list_.IsLinked()) delete ListElement<ImageResourceImpl>(list_.next, HookOffset());
}

void ImageResourceManager::ReleaseImageResource(ImageResource* resource) {
    if (resource) delete resource->GetImpl();
}

void ImageResourceManager::ReleaseImageResource(lorimo::IImageResource* resource) {
    // Every image resource this manager hands out is an ImageResource.
    ReleaseImageResource(static_cast<ImageResource*>(resource));
}

void ImageResourceManager::SuspendAll() {
    ForEach([](ImageResourceImpl& impl) { impl.Suspend(); });
}

void ImageResourceManager::ResumeAll() {
    ForEach([](ImageResourceImpl& impl) { impl.Resume(); });
}

size_t ImageResourceManager::GetResourceCount() const {
    size_t n = 0;
    for (const IntrusiveListHook* h = list_.next; h != &list_; h = h->next) ++n;
    return n;
}

}  // namespace lorimo::render
