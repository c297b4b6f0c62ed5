#pragma once
// Animated images in the VIG format. A VIGImage is created with a name, a nominal size and a number
// of levels of detail; whoever downloads the animation hands it one VIG file per level
// (SetLevelFile). Each level's header, colour tables and timeline are read by a background job; the
// level's indexed images then stream in one by one as evictable one- or two-channel index
// textures, and the frame shown is composited on the GPU (pipeline "VIG frame compositing", colour
// rule in VIGCompositing.h) from those textures and the level's palette texture into the level's
// offscreen render target, which is what the renderer draws.
//
// Playback: the renderer advances the animation clock each frame it draws the image (UpdateTime),
// picks a level that is playable, lets it render its current frame (RenderLevel), prefetches the
// coming second of frames and redraws when the current frame ends (GetFrameEndTime). A level whose
// coming half second of frames is not resident is buffering and shows nothing new.
//
// Everything runs on the main thread except the two jobs, VIGInfoLoadJob and VIGImageLoadJob.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/VIGFile.h"
#include "engine/render/CallbackList.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/VIGPlayback.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/runtime/Job.h"
#include "foundation/ObjectId.h"
#include "foundation/Path.h"

namespace lorimo {
class UIContext;
class UIModel;
}  // namespace lorimo

namespace lorimo::render {

class GPUTexture;
class IRenderContext;
class VIGImageImpl;
class VIGImageDebugUI;

// The public handle; every operation forwards to the implementation.
class VIGImage final : public ImageResource {
public:
    explicit VIGImage(VIGImageImpl* impl);

    // Gives a level its downloaded file and starts reading it; a level reads its file once.
    void SetLevelFile(int32_t level, const Path& path);
    // The level downloads failed: every level fails.
    void FailAllLevels();
    // Every level has a file (also true for an image without levels).
    bool HasAllLevelFiles();
    bool HasFailedLevel();
    // At once with false when some level failed, at once with true when every level has a file
    // (both answer no id); otherwise the callback waits and its id is returned.
    ObjectId WhenLevelFilesKnown(std::function<void(bool)> callback);
    void RemoveLevelFilesCallback(ObjectId id);
    // Render frame number of the last draw; -1 before the first.
    int32_t& GetLastDrawnFrame();
    VIGImageImpl* GetVIGImpl() const { return impl_; }

private:
    VIGImageImpl* impl_;
};

// One indexed image of a level: its streamed render image, its header and, between load and upload,
// its pixel index bytes.
struct VIGLevelImage {
    Image* image = nullptr;
    image::VIGImageHeader header;
    std::vector<uint8_t> pixels;
};

// One level of detail.
struct VIGLevel {
    Path file{PathLocation::DEFAULT};
    image::VIGHeader header;
    std::vector<uint32_t> paletteOffsets;
    std::vector<uint32_t> colors;  // held only until the palette texture is made
    std::vector<image::AnimFrameInfo> frames;
    std::vector<VIGLevelImage> images;
    Image* paletteImage = nullptr;
    Image* firstFrameImage = nullptr;
    IRenderContext* renderTarget = nullptr;
    JobHandle infoJob;
    int32_t state = 0;      // 0 not set up, 1 set up (playable), 2 failed
    int32_t fileState = 0;  // 0 no file yet, 1 file known, 2 failed
    bool buffering = true;
    float time = 0;          // seconds
    int32_t currentFrame = -1;
};

// Reads a level's header, colour tables and timeline.
struct VIGInfoLoadJob {
    using Result = image::VIGInfoLoadJobOutput;
    static constexpr const char* kName = "VIGInfoLoadJob";

    image::VIGInfoLoadJobInput input;

    // A failed output (logged at ERROR) when the file is missing or cannot be opened.
    static Result Execute(VIGInfoLoadJob job);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Reads one indexed image of a level.
struct VIGImageLoadJob {
    using Result = image::VIGImageLoadJobOutput;
    static constexpr const char* kName = "VIGImageLoadJob";

    image::VIGImageLoadJobInput input;

    static Result Execute(VIGImageLoadJob job);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Streams one indexed image of one level into its render image through the image streamer.
class VIGImageLoader final : public IStreamingImageLoader, public IImageUploadCallback {
public:
    VIGImageLoader(VIGImageImpl& owner, int32_t level, int32_t index) : owner_(owner), level_(level), index_(index) {}
    ~VIGImageLoader() override;

    void LoadImage(Image& image) override;
    bool IsLoading() override { return request_ != nullptr || upload_ != nullptr; }
    void IssueLoadJob(JobQueue* queue) override;
    void PromoteJob() override { job_.Prioritize(); }
    void CancelLoad() override;
    void OnUploadDone(Image& image, bool success) override;

    // A failed read is final: the image is never requested again.
    bool HasFailed() const { return failed_; }

private:
    void OnJobDone(image::VIGImageLoadJobOutput output);

    VIGImageImpl& owner_;
    int32_t level_;
    int32_t index_;
    Image* image_ = nullptr;
    JobHandle job_;
    ImageLoadRequest* request_ = nullptr;
    ImageUpload* upload_ = nullptr;
    bool failed_ = false;
};

class VIGImageImpl final : public ImageResourceImpl, public IAnimatedImageRequest {
public:
    static constexpr int32_t kMaxSize = 4096;
    static constexpr int32_t kMaxLevels = 12;

    // Failed (logged) for a size above 4096 or a level count outside 1 to 12, else Loading.
    VIGImageImpl(std::string name, int32_t width, int32_t height, int32_t levelCount);
    ~VIGImageImpl() override;

    void Suspend() override;
    void Resume() override;
    ImageResource* GetImageResource() override { return &handle_; }
    TSize<int> GetSize() override { return {width_, height_}; }
    VIGImage* GetHandle() { return &handle_; }

    // ---- level files ----
    void SetLevelFile(int32_t level, const Path& path);
    void FailAllLevels();
    bool HasAllLevelFiles() const;
    bool HasFailedLevel() const;
    ObjectId WhenLevelFilesKnown(std::function<void(bool)> callback);
    void RemoveLevelFilesCallback(ObjectId id) { levelFilesCallbacks_.Remove(id); }
    int32_t& GetLastDrawnFrame() { return lastDrawnFrame_; }

    // ---- playback, called by the renderer each frame it draws the image ----
    // Stores the current render frame number as the last drawn one and hurries the last level's
    // queued info job.
    void MarkDrawn();
    // A drawing pass showed the image.
    void OnDrawn(int32_t) override { MarkDrawn(); }
    int32_t GetLevelCount() const { return int32_t(levels_.size()); }
    // The level's size from its file's header; 0 x 0 until read.
    TSize<int> GetLevelSize(int32_t level) const;
    // Advances the animation clock to `now` (seconds) and moves every set-up level there.
    void UpdateTime(double now);
    bool IsLevelPlayable(int32_t level) const;
    bool IsLevelLoaded(int32_t level) const;
    // Composites the level's frame for its time into its render target; nothing while buffering.
    void RenderLevel(int32_t level);
    // The level's render target texture, what the renderer draws.
    GPUTexture* GetLevelTexture(int32_t level);
    // A copy of frame 0 as first composited, for still drawing; null when absent.
    GPUTexture* GetLevelFirstFrameTexture(int32_t level);
    // Requests the coming second of frames (at least two) ahead of time.
    void PrefetchFrames(int32_t level);
    // Wall-clock time (seconds) at which the level's current frame ends.
    double GetFrameEndTime(int32_t level, double now) const;

    // ---- debug page ----
    void ShowDebugUI(bool show);
    bool HasDebugUI() const { return debugContext_ != nullptr; }
    void UpdateDebugUI(int32_t drawnLevel, int32_t pickedLevel);
    // The page's triangles, drawn over the picture; null without page.
    UIModel* GetDebugUIModel();

    // ---- inspection ----
    const std::string& GetName() const { return name_; }
    double GetLength() const { return length_; }
    const VIGClock& GetClock() const { return clock_; }
    const VIGLevel& GetLevel(int32_t level) const { return levels_[size_t(level)]; }
    IRenderContext* GetLevelRenderTarget(int32_t level) const;
    // Frames ahead of the current render frame with which prefetched images are stamped: the
    // renderer's buffer lead time at 60 frames a second.
    int32_t GetPrefetchLeadFrames() const { return leadFrames_; }

    // ---- called by the level images' loaders ----
    // Stores a loaded image's header and pixels; the bytes to upload, null when the image is gone.
    const uint8_t* StoreImage(int32_t level, int32_t index, const image::VIGImageHeader& header,
                              std::vector<uint8_t> pixels);
    void OnImageUploaded(int32_t level, int32_t index, bool success);
    const Path& GetLevelFile(int32_t level) const { return levels_[size_t(level)].file; }

private:
    friend class VIGImageDebugUI;

    bool ValidLevel(int32_t level) const { return level >= 0 && size_t(level) < levels_.size(); }
    void GetInfoAsync(int32_t level);
    void OnInfoLoaded(int32_t level, image::VIGInfoLoadJobOutput info);
    void ReleaseLevelResources(int32_t level);
    bool IsImageReady(const VIGLevel& level, uint16_t index) const;
    bool IsFrameReady(const VIGLevel& level, const image::AnimFrameInfo& frame) const;
    void RequestFrame(VIGLevel& level, int32_t frame, int32_t frameNumber);
    void CompositeFrame(VIGLevel& level, int32_t frame);
    void SetLevelTime(VIGLevel& level, float t);

    VIGImage handle_;
    std::vector<VIGLevel> levels_;
    CallbackList<bool> levelFilesCallbacks_;
    std::string name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    double length_ = -1;  // seconds
    int32_t lastDrawnFrame_ = -1;
    VIGClock clock_;
    int32_t leadFrames_ = 6;
    struct DebugUIDeleter {
        void operator()(VIGImageDebugUI* ui) const;
    };
    UIContext* debugContext_ = nullptr;
    std::unique_ptr<VIGImageDebugUI, DebugUIDeleter> debugUI_;
};

}  // namespace lorimo::render
