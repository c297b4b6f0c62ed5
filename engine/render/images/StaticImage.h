#pragma once
// The image resource of one still picture held in one render image: made at once from pixels or
// by a generator, or read from an image file on the calling thread or streamed in the background.

#include <functional>
#include <string>

#include "engine/render/images/ImageResource.h"
#include "engine/render/images/RenderImage.h"

namespace lorimo::render {

class StaticImageImpl;

class StaticImage final : public ImageResource, public IRenderImage {
public:
    explicit StaticImage(StaticImageImpl* impl);

    // The render image's texture when it is valid (marking it used this frame), else null.
    GPUTexture* GetTexture() override;
    // The render image's size; 1 x 1 when there is none.
    TSize<int> GetSize() override;
    bool Load();
    void LoadAsync(std::function<void(bool)> callback);
    StaticImageImpl* GetStaticImpl() const { return impl_; }
    // Its render::Image (null until it has one).
    void* GetRenderImage() override;

private:
    StaticImageImpl* impl_;
};

class StaticImageImpl final : public ImageResourceImpl, public IRenderImage, public IStreamingImageCallback {
public:
    // From a path: Unloaded, no render image yet.
    StaticImageImpl(const Path& path, bool managed, bool mipmapped);
    // From pixels or a generator: the caller makes the render image through MakeFrom*.
    StaticImageImpl();
    ~StaticImageImpl() override;

    void MakeFromPixels(const std::string& name, const void* pixels, int32_t width, int32_t height, int32_t format,
                        bool mipmapped);
    void MakeFromGenerator(const std::string& name, std::function<image::ImageDataPtr()> generator, bool mipmapped);

    void Suspend() override {}
    void Resume() override;
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override;
    GPUTexture* GetTexture() override;
    void OnImageLoaded(Image& image, bool success) override;

    bool Load();
    void LoadAsync(std::function<void(bool)> callback);

    Image* GetRenderImage() const { return renderImage_; }
    StaticImage* GetHandle() { return &handle_; }

private:
    StaticImage handle_;
    Image* renderImage_ = nullptr;
    Path path_;
    bool managed_ = false;
    bool mipmapped_ = false;
};

}  // namespace lorimo::render
