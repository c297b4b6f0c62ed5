#pragma once
// Video images: image resources whose picture is replaced frame by frame (movie players, screen
// share, cameras). The texture lives in an unmanaged render image that is never evicted and never
// loaded from anywhere; it holds whatever the last frame wrote. A VideoRenderPort is the video
// port that owns such an image: a source sends it formats and frames, and the port keeps the
// image's size and pixel format in step with them. Main thread only: sources that decode on other
// threads hand formats and frames over before calling the port.

#include <cstdint>
#include <string>

#include "engine/render/images/ImageResource.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/runtime/MediaFrame.h"

namespace lorimo::platform {
class GPUTexture;
class PixelBuffer;
}  // namespace lorimo::platform

namespace lorimo::render {

class VideoImageImpl;

class VideoImage final : public ImageResource, public IRenderImage {
public:
    explicit VideoImage(VideoImageImpl* impl);

    // The render image's texture, marked used this frame; null without a render image.
    GPUTexture* GetTexture() override;
    // The render image's size; without one (a taken name), the size last asked for.
    TSize<int> GetSize() override;
    // One whole frame, rows tightly packed at the texture width; nothing without a render image.
    void UploadPixels(const void* pixels);
    // A new, empty texture of that size and format (kept for Resume, also without a render image).
    void Resize(int32_t width, int32_t height, int32_t format);
    // The backend's handle of the current texture, or null.
    void* GetNativeTexture();
    // The render image, for UI primitives.
    void* GetRenderImage() override;
    VideoImageImpl* GetVideoImpl() const { return impl_; }

private:
    VideoImageImpl* impl_;
};

class VideoImageImpl final : public ImageResourceImpl, public IRenderImage {
public:
    // Ready with a texture of the size and format, or Failed (no render image) when the name is taken.
    VideoImageImpl(const std::string& name, int32_t width, int32_t height, int32_t format);
    ~VideoImageImpl() override;

    // The render image cache drops the texture by itself.
    void Suspend() override {}
    // The texture again, of the stored size and format, empty until the next frame.
    void Resume() override;
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override;
    GPUTexture* GetTexture() override;

    void UploadPixels(const void* pixels);
    void Resize(int32_t width, int32_t height, int32_t format);
    Image* GetRenderImage() const { return image_; }
    int32_t GetFormat() const { return format_; }
    VideoImage* GetHandle() { return &handle_; }

private:
    VideoImage handle_;
    Image* image_ = nullptr;
    TSize<int> size_;
    int32_t format_;
};

// How frames held by the platform (a GPU texture, a pixel buffer) reach a renderer texture. The
// GPU backend's library installs one; without it such frames are dropped.
class IVideoFrameCopier {
public:
    // Converts (YCbCr) or copies the buffer into the texture through the placement rows; the
    // buffer is kept alive until the GPU has finished with it.
    virtual bool CopyPixelBuffer(GPUTexture& target, platform::PixelBuffer& buffer, const Float2x4& placement) = 0;
    virtual bool CopyTexture(GPUTexture& target, platform::GPUTexture& source, const Float2x4& placement) = 0;

protected:
    ~IVideoFrameCopier() = default;
};
void SetVideoFrameCopier(IVideoFrameCopier* copier);
IVideoFrameCopier* GetVideoFrameCopier();

class VideoRenderPort final : public VideoPort {
public:
    // No format and no image until the first format arrives.
    explicit VideoRenderPort(std::string name);
    // Releases the image through its manager.
    ~VideoRenderPort();
    VideoRenderPort(const VideoRenderPort&) = delete;
    VideoRenderPort& operator=(const VideoRenderPort&) = delete;

    // Stores the format; creates the video image on the first format (on the render system's
    // image resource manager) and resizes it on later ones. Pixel format BGRA8 gives texture
    // format BGRA, anything else RGBA.
    void OnFrameFormat(const VideoFrameFormat& format);
    // Writes the frame into the image's texture by the stored format's storage kind; a frame
    // before any format, or without a texture to write, is ignored. The caller keeps the frame.
    void OnVideoFrame(IMediaFrame* frame) override;
    int PortQuery() override { return 0; }

    const std::string& GetName() const { return name_; }
    // Null before the first format.
    VideoImage* GetVideoImage() const { return static_cast<VideoImage*>(image_.get()); }

private:
    std::string name_;
    UniqueImageResource image_;
};

}  // namespace lorimo::render
