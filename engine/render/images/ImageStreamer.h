#pragma once
// Streaming of pictures: an image asks for its pixels when it is drawn, a job decodes the file on
// a worker thread, and the main thread uploads the result into the texture a few uploads a frame.
// One scheduler, the ImageStreamer, keeps the load requests of streaming loaders and the pending
// texture uploads, and at the end of every frame decides, in priority order and within the
// texture budget, which uploads to perform and which load jobs to start. Main thread only,
// except ImageLoaderJob::Execute.

#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/render/images/RenderImage.h"
#include "engine/runtime/Job.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Path.h"

namespace lorimo {
class JobQueue;
}

namespace lorimo::render {

class ImageStreamer;

// A loader that works through the streamer's request queue.
class IStreamingImageLoader : public IImageLoader {
public:
    // Starts the loader's job in the queue unless one exists.
    virtual void IssueLoadJob(JobQueue* queue) = 0;
    // Moves the loader's still-queued job to the front of its queue.
    virtual void PromoteJob() = 0;
    // Cancels the job and forgets the request node without freeing it (the streamer frees it).
    virtual void CancelLoad() = 0;
    virtual void OnUploadDone(Image& image, bool success) = 0;
};

class IImageUploadCallback {
public:
    virtual void OnUploadDone(Image& image, bool success) = 0;

protected:
    ~IImageUploadCallback() = default;
};

struct ImageLoadRequest {
    Image* image = nullptr;
    IStreamingImageLoader* loader = nullptr;
    double requestTime = 0;
    IntrusiveListHook hook;
    uint32_t key = 0;
};

struct ImageUpload {
    Image* image = nullptr;
    int32_t rect[4] = {0, 0, 0, 0};  // x, y, width, height; width or height 0: the whole texture
    const void* pixels = nullptr;    // owned by the requester
    IImageUploadCallback* callback = nullptr;
    double requestTime = 0;
    IntrusiveListHook hook;
    uint32_t key = 0;
};

// Smaller sorts first: images used in the current frame, then unmanaged before managed, then by
// last-use frame in modular order (frames ahead of the current one before those behind it).
uint32_t StreamingPriorityKey(const Image& image, int32_t currentFrame);

class ImageStreamer {
public:
    using Clock = double (*)();
    static constexpr int kMaxUploadsPerFrame = 4;
    static constexpr double kUploadBudgetMs = 2.0;

    // Upload budgets run on `clock` (the monotonic clock unless a test gives another).
    explicit ImageStreamer(Clock clock = nullptr);
    ~ImageStreamer();
    ImageStreamer(const ImageStreamer&) = delete;
    ImageStreamer& operator=(const ImageStreamer&) = delete;

    // Creates the job queue "ImageStreamer jobs" at priority level 0.
    void Init();
    // Destroys the job queue and unlinks every remaining node.
    void Shutdown();
    // Once a frame: uploads, then requests.
    void Update();
    void ProcessUploads();
    void IssueRequests();

    ImageLoadRequest* AddRequest(Image& image, IStreamingImageLoader& loader);
    void CompleteRequest(ImageLoadRequest* request) { FreeRequest(request); }
    void FreeRequest(ImageLoadRequest* request);
    ImageUpload* AddUpload(Image& image, const void* pixels, IImageUploadCallback* callback);
    ImageUpload* AddUpload(Image& image, const int32_t rect[4], const void* pixels, IImageUploadCallback* callback);
    void SetUploadData(ImageUpload* upload, const int32_t rect[4], const void* pixels);
    void FreeUpload(ImageUpload* upload);

    JobQueue* GetJobQueue() const { return queue_; }
    size_t GetRequestCount() const;
    size_t GetUploadCount() const;

private:
    Clock clock_;
    IntrusiveListHead requests_;
    IntrusiveListHead uploads_;
    std::vector<ImageLoadRequest*> requestScratch_;
    std::vector<ImageUpload*> uploadScratch_;
    JobQueue* queue_ = nullptr;
};

struct ImageLoaderJob {
    using Result = image::ImageDataPtr;
    static constexpr const char* kName = "ImageLoaderJob";

    Path path;
    int32_t maxTextureSize = 4096;
    int32_t padding = 0;  // image::ImageAllocPadding

    // Decodes, premultiplies, repeats the edges into the padding and halves until both allocated
    // extents fit the maximum texture size; null (WARN) when the file cannot be read.
    static image::ImageDataPtr Execute(ImageLoaderJob input);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Streams one picture file into its render image.
class StreamingImageLoader final : public IStreamingImageLoader, public IImageUploadCallback {
public:
    using ICallback = IStreamingImageCallback;

    StreamingImageLoader(Path path, image::ImageAllocPadding padding, ICallback* callback)
        : path_(std::move(path)), padding_(int32_t(padding)), callback_(callback) {}
    ~StreamingImageLoader() override;

    void LoadImage(Image& image) override;
    bool IsLoading() override { return IsBusy(); }
    bool IsBusy() const { return request_ || upload_; }
    void IssueLoadJob(JobQueue* queue) override;
    void PromoteJob() override { job_.Prioritize(); }
    void CancelLoad() override;
    void OnUploadDone(Image& image, bool success) override;

    bool HasFailed() const { return failed_; }
    bool HasJob() const { return !job_.IsEmpty(); }
    const JobHandle& GetJobHandle() const { return job_; }

private:
    void OnJobDone(image::ImageDataPtr data);

    Path path_;
    int32_t padding_;
    Image* image_ = nullptr;
    ImageLoadRequest* request_ = nullptr;
    JobHandle job_;
    image::ImageDataPtr data_;
    ImageUpload* upload_ = nullptr;
    bool failed_ = false;
    ICallback* callback_;
};

}  // namespace lorimo::render
