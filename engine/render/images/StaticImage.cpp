#include "engine/render/images/StaticImage.h"

#include "engine/render/RenderServices.h"

namespace lorimo::render {

// ---- handle ----

StaticImage::StaticImage(StaticImageImpl* impl) : ImageResource(impl), impl_(impl) {}

GPUTexture* StaticImage::GetTexture() { return impl_->GetTexture(); }
TSize<int> StaticImage::GetSize() { return impl_->GetSize(); }
void* StaticImage::GetRenderImage() { return impl_->GetRenderImage(); }
bool StaticImage::Load() { return impl_->Load(); }
void StaticImage::LoadAsync(std::function<void(bool)> callback) { impl_->LoadAsync(std::move(callback)); }

// ---- implementation ----

StaticImageImpl::StaticImageImpl(const Path& path, bool managed, bool mipmapped)
    : ImageResourceImpl(ImageResourceKind::Static),
      handle_(this),
      path_(path),
      managed_(managed),
      mipmapped_(mipmapped) {}

StaticImageImpl::StaticImageImpl()
    : ImageResourceImpl(ImageResourceKind::Static), handle_(this), path_(PathLocation::DEFAULT) {}

StaticImageImpl::~StaticImageImpl() {
    if (renderImage_)
        if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(renderImage_);
}

void StaticImageImpl::MakeFromPixels(const std::string& name, const void* pixels, int32_t width, int32_t height,
                                     int32_t format, bool mipmapped) {
    RenderImageCache* cache = GetRenderImageCache();
    renderImage_ = cache ? cache->CreateImage(name, false, mipmapped) : nullptr;
    if (!renderImage_) {
        SetState(ImageResourceState::Failed);
        return;
    }
    if (renderImage_->CreateTexture(width, height, format)) renderImage_->Upload(pixels);
    SetState(ImageResourceState::Ready);
}

void StaticImageImpl::MakeFromGenerator(const std::string& name, std::function<image::ImageDataPtr()> generator,
                                        bool mipmapped) {
    RenderImageCache* cache = GetRenderImageCache();
    renderImage_ = cache ? cache->CreateGeneratedImage(name, std::move(generator), mipmapped) : nullptr;
    SetState(renderImage_ ? ImageResourceState::Ready : ImageResourceState::Failed);
}

void StaticImageImpl::Resume() {
    if (renderImage_ && !renderImage_->IsManaged()) renderImage_->RequestTexture();
}

TSize<int> StaticImageImpl::GetSize() { return renderImage_ ? renderImage_->GetSize() : TSize<int>{1, 1}; }

GPUTexture* StaticImageImpl::GetTexture() {
    if (renderImage_ && renderImage_->IsTextureValid()) return renderImage_->GetTexture();
    return nullptr;
}

void StaticImageImpl::OnImageLoaded(Image&, bool success) {
    SetState(success ? ImageResourceState::Ready : ImageResourceState::Failed);
}

bool StaticImageImpl::Load() {
    if (renderImage_) return GetState() == ImageResourceState::Ready;
    RenderImageCache* cache = GetRenderImageCache();
    renderImage_ = cache ? cache->CreateFileImage(path_.Text(), path_, managed_, mipmapped_) : nullptr;
    if (!renderImage_) return false;
    renderImage_->RequestTexture();
    const bool ok = renderImage_->IsTextureValid();
    SetState(ok ? ImageResourceState::Ready : ImageResourceState::Failed);
    return ok;
}

void StaticImageImpl::LoadAsync(std::function<void(bool)> callback) {
    if (callback) handle_.WhenLoaded(std::move(callback));
    if (renderImage_ || path_.IsEmpty()) return;
    RenderImageCache* cache = GetRenderImageCache();
    renderImage_ =
        cache ? cache->CreateStreamingImage(path_, managed_, mipmapped_, image::ImageAllocPadding::None, this) : nullptr;
    if (!renderImage_) {
        SetState(ImageResourceState::Failed);
        return;
    }
    renderImage_->RequestTexture();
    SetState(ImageResourceState::Loading);
}

}  // namespace lorimo::render
