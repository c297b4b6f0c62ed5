#include "engine/render/images/VideoImage.h"

#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderTypes.h"
#include "engine/render/images/ImageResourceManager.h"

namespace lorimo::render {

namespace {

IVideoFrameCopier* g_copier = nullptr;

}  // namespace

void SetVideoFrameCopier(IVideoFrameCopier* copier) { g_copier = copier; }
IVideoFrameCopier* GetVideoFrameCopier() { return g_copier; }

// ---- VideoImage ----

VideoImage::VideoImage(VideoImageImpl* impl) : ImageResource(impl), impl_(impl) {}

GPUTexture* VideoImage::GetTexture() { return impl_->GetTexture(); }
TSize<int> VideoImage::GetSize() { return impl_->GetSize(); }
void VideoImage::UploadPixels(const void* pixels) { impl_->UploadPixels(pixels); }
void VideoImage::Resize(int32_t width, int32_t height, int32_t format) { impl_->Resize(width, height, format); }

void* VideoImage::GetNativeTexture() {
    GPUTexture* texture = impl_->GetTexture();
    return texture ? texture->GetNativeHandle() : nullptr;
}

void* VideoImage::GetRenderImage() { return impl_->GetRenderImage(); }

// ---- VideoImageImpl ----

VideoImageImpl::VideoImageImpl(const std::string& name, int32_t width, int32_t height, int32_t format)
    : ImageResourceImpl(ImageResourceKind::Video), handle_(this), size_{width, height}, format_(format) {
    RenderImageCache* cache = GetRenderImageCache();
    image_ = cache ? cache->CreateImage(name, false, false) : nullptr;
    if (!image_) {
        SetState(ImageResourceState::Failed);
        return;
    }
    image_->CreateTexture(width, height, format);
    SetState(ImageResourceState::Ready);
}

VideoImageImpl::~VideoImageImpl() {
    if (!image_) return;
    if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(image_);
}

void VideoImageImpl::Resume() {
    if (image_) image_->CreateTexture(size_.width, size_.height, format_);
}

TSize<int> VideoImageImpl::GetSize() { return image_ ? image_->GetSize() : size_; }

GPUTexture* VideoImageImpl::GetTexture() { return image_ ? image_->GetTexture() : nullptr; }

void VideoImageImpl::UploadPixels(const void* pixels) {
    if (image_ && pixels) image_->Upload(pixels);
}

void VideoImageImpl::Resize(int32_t width, int32_t height, int32_t format) {
    size_ = {width, height};
    format_ = format;
    if (image_) image_->CreateTexture(width, height, format);
}

VideoImage* ImageResourceManager::CreateVideoImage(const std::string& name, int32_t width, int32_t height,
                                                   int32_t format, bool) {
    return static_cast<VideoImage*>(Adopt(std::make_unique<VideoImageImpl>(name, width, height, format)));
}

// ---- VideoRenderPort ----

VideoRenderPort::VideoRenderPort(std::string name) : name_(std::move(name)) {}

VideoRenderPort::~VideoRenderPort() = default;

void VideoRenderPort::OnFrameFormat(const VideoFrameFormat& format) {
    SetFormat(format);
    const int32_t textureFormat = format.pixelFormat == PixelFormat::BGRA8 ? kTextureFormatBGRA8 : kTextureFormatRGBA8;
    if (image_) {
        GetVideoImage()->Resize(format.size.width, format.size.height, textureFormat);
        return;
    }
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    ImageResourceManager* manager = system ? system->GetImageResources() : nullptr;
    if (!manager) return;
    VideoImage* image = manager->CreateVideoImage(name_, format.size.width, format.size.height, textureFormat, true);
    image_ = UniqueImageResource(image, ImageResourceDeleter{manager});
}

void VideoRenderPort::OnVideoFrame(IMediaFrame* frame) {
    VideoImage* image = GetVideoImage();
    if (!frame || !image || !image->GetNativeTexture()) return;
    GPUTexture* texture = image->GetTexture();
    const Float2x4 placement;  // the whole frame onto the whole texture
    switch (GetVideoFormat()->storage) {
        case FrameStorage::PixelBuffer:
            if (auto* buffer = static_cast<platform::PixelBuffer*>(frame->GetNativeHandle()); buffer && g_copier)
                g_copier->CopyPixelBuffer(*texture, *buffer, placement);
            break;
        case FrameStorage::Texture:
            if (auto* source = static_cast<platform::GPUTexture*>(frame->GetNativeHandle()); source && g_copier)
                g_copier->CopyTexture(*texture, *source, placement);
            break;
        case FrameStorage::Memory:
            if (const void* pixels = frame->Lock()) {
                image->UploadPixels(pixels);
                frame->Unlock();
            }
            break;
        default:
            break;
    }
}

}  // namespace lorimo::render
