#pragma once
// Animated GIF images. The whole animation is never decoded: a GIFInfoLoadJob reads the file's
// structure, and each frame becomes a streamed render image of its colour indices (one byte a
// pixel) that a GIFImageLoadJob decodes on demand from the frame's file offset. Playback composes
// frames into an off-screen canvas with the "Paletted image" pipeline, honouring frame disposal,
// looping forever, buffering while due frames are not resident and requesting the coming second
// ahead of time. The canvas texture is what the renderer draws. Main thread only.
//
// Colours: one palette texture, 256 entries wide, one row per palette (row 0 the global palette
// when the file has one, then one row per local palette in frame order), straight RGBA with alpha
// 255; entries past a palette's size are transparent black. A frame pixel whose index is the
// frame's transparent index leaves the canvas as it is; every other index replaces the canvas
// pixel with its palette entry.
//
// Graphics suspend unloads everything GPU-side and puts a ready image back to Loading; resume
// reads the structure again and shows frame 0 once it is uploaded.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/render/images/GIFJobs.h"
#include "engine/render/images/GIFPlayback.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/runtime/Job.h"
#include "foundation/Path.h"

namespace lorimo {
class UIContext;
class UIModel;
}  // namespace lorimo

namespace lorimo::render {

class GIFImageImpl;
class RenderContext;

class GIFImage final : public ImageResource {
public:
    explicit GIFImage(GIFImageImpl* impl);
    // Starts reading the structure unless it is read already (or hurries a read that is queued).
    void Load();
    const std::string& GetName() const;
    const Path& GetPath() const;
    GIFImageImpl* GetGIFImpl() const { return impl_; }

private:
    GIFImageImpl* impl_;
};

// Streams one frame's indices into its render image.
class GIFImageLoader final : public IStreamingImageLoader, public IImageUploadCallback {
public:
    GIFImageLoader(GIFImageImpl* owner, int32_t frameIndex, int64_t fileOffset)
        : owner_(owner), frameIndex_(frameIndex), fileOffset_(fileOffset) {}
    // Cancels a pending request, upload and job.
    ~GIFImageLoader() override;

    void LoadImage(Image& image) override;
    bool IsLoading() override { return request_ || upload_; }
    void IssueLoadJob(JobQueue* queue) override;
    void PromoteJob() override { job_.Prioritize(); }
    void CancelLoad() override;
    void OnUploadDone(Image& image, bool success) override;

    bool HasFailed() const { return failed_; }
    bool HasJob() const { return !job_.IsEmpty(); }
    // Frame start times (ms) of the request and of the completed upload; 0 before.
    double GetRequestTime() const { return requestTime_; }
    double GetUploadTime() const { return uploadTime_; }

private:
    void OnJobDone(image::ImageDataPtr indices);

    GIFImageImpl* owner_;
    int32_t frameIndex_;
    int64_t fileOffset_;
    Image* image_ = nullptr;
    ImageLoadRequest* request_ = nullptr;
    JobHandle job_;
    image::ImageDataPtr indices_;
    ImageUpload* upload_ = nullptr;
    bool failed_ = false;
    double requestTime_ = 0;
    double uploadTime_ = 0;
};

class GIFImageImpl final : public ImageResourceImpl, public IAnimatedImageRequest, private IGIFFrameSource {
public:
    class UI;

    GIFImageImpl(std::string name, Path path);
    // Closes the debug window and its context and unloads.
    ~GIFImageImpl() override;

    // Graphics suspend and resume.
    void Suspend() override { Unload(); }
    // Reads the file again when it had been asked for before the suspension.
    void Resume() override {
        if (std::exchange(reloadOnResume_, false)) Load();
    }
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override { return {canvasWidth_, canvasHeight_}; }
    void RequestForDrawing() override { Load(); }
    void OnDrawn(int32_t) override { Load(); }

    // Nothing once the structure is read (or the image failed); a queued read is moved to the
    // front of its queue; otherwise a GIFInfoLoadJob starts on the resource loading queue.
    void Load();
    // Cancels the read, destroys frame, backup and palette images and the canvas; a ready image
    // goes back to Loading and the next Load reads the file again.
    void Unload();

    // Playback, called while the image is ready: `now` in seconds.
    void Update(double now);
    void ShowFrame(int32_t index);
    int32_t GetFrameCount() const { return int32_t(frames_.size()); }
    double GetCurrentFrameEndTime() const { return playback_.GetCurrentFrameEndTime(); }
    GPUTexture* GetCanvasTexture();
    bool IsBufferedUntil(float elapsed);

    // The information window, in a debug interface context of its own (340 x 126).
    void SetDebugUIVisible(bool visible);
    bool HasDebugUI() const;
    // The window's UI model, null while it is not shown.
    UIModel* GetDebugUITexture();

    const std::string& GetName() const { return name_; }
    const Path& GetPath() const { return path_; }
    const std::vector<GIFFrame>& GetFrames() const { return frames_; }
    const GIFPlayback& GetPlayback() const { return playback_; }
    float GetTotalDuration() const { return totalDuration_; }
    const float* GetBackgroundColor() const { return background_; }
    int32_t GetPaletteRows() const { return paletteRows_; }
    Image* GetPaletteImage() const { return paletteImage_; }
    Image* GetBackupImage() const { return backupImage_; }
    RenderContext* GetCanvas() const { return canvas_; }
    bool HasInfoJob() const { return !infoJob_.IsEmpty(); }

    // From a frame loader: frame 0's first upload makes the image ready.
    void OnFrameUploaded(int32_t index, bool success);

private:
    void OnInfoLoaded(GIFInfoLoadJobResult result);
    // Leaves the image failed, with nothing made for it.
    void Fail();
    void DrawFrame(int32_t index) override;
    bool IsFrameResident(int32_t frame) override;
    void MarkFrameUsed(int32_t frame) override;
    void RequestFrame(int32_t frame, float secondsAhead) override;
    // A frame's rectangle within the canvas: x, y, width, height (width or height 0 when outside).
    void ClampToCanvas(const GIFFrame& frame, int32_t rect[4]) const;
    void RestoreFromBackup(const GIFFrame& frame);
    void SaveToBackup(const GIFFrame& frame);

    GIFImage handle_;
    std::string name_;
    Path path_;
    int32_t canvasWidth_ = 1;
    int32_t canvasHeight_ = 1;
    float totalDuration_ = 0;
    float background_[4] = {0, 0, 0, 0};
    RenderContext* canvas_ = nullptr;
    Image* paletteImage_ = nullptr;
    Image* backupImage_ = nullptr;
    int32_t paletteRows_ = 0;
    std::vector<GIFFrame> frames_;
    JobHandle infoJob_;
    bool structureRead_ = false;
    bool reloadOnResume_ = false;
    GIFPlayback playback_;
    UIContext* debugContext_ = nullptr;
    std::unique_ptr<UI> debugWindow_;
};

}  // namespace lorimo::render
