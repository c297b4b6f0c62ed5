#include "engine/render/images/ImageStreamer.h"

#include <algorithm>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

constexpr size_t kRequestHook = offsetof(ImageLoadRequest, hook);
constexpr size_t kUploadHook = offsetof(ImageUpload, hook);

template <class T>
size_t CountList(const IntrusiveListHook& head) {
    size_t n = 0;
    for (const IntrusiveListHook* h = head.next; h != &head; h = h->next) ++n;
    return n;
}

}  // namespace

uint32_t StreamingPriorityKey(const Image& image, int32_t currentFrame) {
    const int32_t last = image.GetLastUseFrame();
    uint32_t key = 1u << 29;
    if (last != currentFrame) key |= 1u << 31;
    if (image.IsManaged()) key |= 1u << 30;
    key |= (uint32_t(last) - uint32_t(currentFrame)) & ((1u << 29) - 1);
    return key;
}

// ---- ImageStreamer ----

ImageStreamer::ImageStreamer(Clock clock) : clock_(clock ? clock : &GetMonotonicTimeMs) {}

ImageStreamer::~ImageStreamer() { Shutdown(); }

void ImageStreamer::Init() {
    if (!queue_) queue_ = GetJobSystem()->CreateJobQueue(0, "ImageStreamer jobs");
}

void ImageStreamer::Shutdown() {
    if (queue_) GetJobSystem()->DestroyJobQueue(queue_);
    queue_ = nullptr;
    requests_.UnlinkAll();
    uploads_.UnlinkAll();
}

void ImageStreamer::Update() {
    ProcessUploads();
    IssueRequests();
}

size_t ImageStreamer::GetRequestCount() const { return CountList<ImageLoadRequest>(requests_); }
size_t ImageStreamer::GetUploadCount() const { return CountList<ImageUpload>(uploads_); }

ImageLoadRequest* ImageStreamer::AddRequest(Image& image, IStreamingImageLoader& loader) {
    auto* request = new ImageLoadRequest;
    request->image = &image;
    request->loader = &loader;
    request->requestTime = GetFrameStartTimeMs();
    IntrusiveListHook::InsertBefore(&request->hook, &requests_);
    return request;
}

void ImageStreamer::FreeRequest(ImageLoadRequest* request) { delete request; }  // the hook unlinks

ImageUpload* ImageStreamer::AddUpload(Image& image, const void* pixels, IImageUploadCallback* callback) {
    const int32_t whole[4] = {0, 0, 0, 0};
    return AddUpload(image, whole, pixels, callback);
}

ImageUpload* ImageStreamer::AddUpload(Image& image, const int32_t rect[4], const void* pixels,
                                      IImageUploadCallback* callback) {
    auto* upload = new ImageUpload;
    upload->image = &image;
    std::copy(rect, rect + 4, upload->rect);
    upload->pixels = pixels;
    upload->callback = callback;
    upload->requestTime = GetFrameStartTimeMs();
    IntrusiveListHook::InsertBefore(&upload->hook, &uploads_);
    return upload;
}

void ImageStreamer::SetUploadData(ImageUpload* upload, const int32_t rect[4], const void* pixels) {
    if (!upload) return;
    std::copy(rect, rect + 4, upload->rect);
    upload->pixels = pixels;
}

void ImageStreamer::FreeUpload(ImageUpload* upload) { delete upload; }

void ImageStreamer::ProcessUploads() {
    RenderImageCache* cache = GetRenderImageCache();
    const int32_t frame = GetFrameNumber();
    uploadScratch_.clear();
    for (IntrusiveListHook* h = uploads_.next; h != &uploads_;) {
        ImageUpload* upload = ListElement<ImageUpload>(h, kUploadHook);
        h = h->next;
        const bool accepted = !upload->image->IsManaged() || (cache && cache->CanLoad(*upload->image));
        if (!accepted) {
            // Unlinked before the callback, so that a requester freeing it meets no dangling node.
            upload->hook.Unlink();
            if (upload->callback) upload->callback->OnUploadDone(*upload->image, false);
            delete upload;
            continue;
        }
        upload->key = StreamingPriorityKey(*upload->image, frame);
        uploadScratch_.push_back(upload);
    }
    std::stable_sort(uploadScratch_.begin(), uploadScratch_.end(),
                     [](const ImageUpload* a, const ImageUpload* b) { return a->key < b->key; });
    const double start = clock_();
    const size_t count = std::min<size_t>(uploadScratch_.size(), kMaxUploadsPerFrame);
    for (size_t i = 0; i < count; ++i) {
        ImageUpload* upload = uploadScratch_[i];
        Image& image = *upload->image;
        if (upload->rect[2] != 0 && upload->rect[3] != 0)
            image.UploadRegion(upload->rect[0], upload->rect[1], upload->rect[2], upload->rect[3], upload->pixels);
        else
            image.Upload(upload->pixels);
        upload->hook.Unlink();
        IImageUploadCallback* callback = upload->callback;
        delete upload;
        // An image whose texture could not be made is not reported as loaded.
        if (callback) callback->OnUploadDone(image, image.IsTextureValid());
        if (clock_() - start >= kUploadBudgetMs) break;
    }
    uploadScratch_.clear();
}

void ImageStreamer::IssueRequests() {
    RenderImageCache* cache = GetRenderImageCache();
    const int32_t frame = GetFrameNumber();
    requestScratch_.clear();
    for (IntrusiveListHook* h = requests_.next; h != &requests_;) {
        ImageLoadRequest* request = ListElement<ImageLoadRequest>(h, kRequestHook);
        h = h->next;
        if (cache && cache->CanLoad(*request->image)) {
            request->key = StreamingPriorityKey(*request->image, frame);
            requestScratch_.push_back(request);
        } else {
            request->loader->CancelLoad();
            delete request;
        }
    }
    std::stable_sort(requestScratch_.begin(), requestScratch_.end(),
                     [](const ImageLoadRequest* a, const ImageLoadRequest* b) { return a->key < b->key; });
    for (ImageLoadRequest* request : requestScratch_) request->loader->IssueLoadJob(queue_);
    for (auto it = requestScratch_.rbegin(); it != requestScratch_.rend(); ++it) (*it)->loader->PromoteJob();
    requestScratch_.clear();
}

// ---- ImageLoaderJob ----

image::ImageDataPtr ImageLoaderJob::Execute(ImageLoaderJob input) {
    image::ImageDataPtr data = image::LoadImageFile(input.path, image::ImageAllocPadding(input.padding));
    if (!data) {
        LogFormat(LOG_WARN, "ImageLoaderJob::Execute: failed to load image '%s'", input.path.Text());
        return nullptr;
    }
    image::PremultiplyAlpha(*data);
    image::ExtendImageEdges(*data, 1);
    const int32_t limit = std::max(1, input.maxTextureSize);
    while (data->allocWidth > limit || data->allocHeight > limit) {
        image::ImageDataPtr half = image::MipmapSimple(*data);
        if (!half) {
            LogFormat(LOG_WARN, "ImageLoaderJob::Execute: failed to load image '%s'", input.path.Text());
            return nullptr;
        }
        data = std::move(half);
        image::ExtendImageEdges(*data, 1);
    }
    return data;
}

void ImageLoaderJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filepath", path.Text()); }

// ---- StreamingImageLoader ----

StreamingImageLoader::~StreamingImageLoader() {
    delete request_;
    delete upload_;
    data_.reset();
    job_.Reset();
}

void StreamingImageLoader::LoadImage(Image& image) {
    if (failed_) return;
    image_ = &image;
    if (IsBusy()) return;
    if (ImageStreamer* streamer = GetStreamingImageLoader()) request_ = streamer->AddRequest(image, *this);
}

void StreamingImageLoader::IssueLoadJob(JobQueue* queue) {
    if (!job_.IsEmpty()) return;
    ImageLoaderJob input;
    input.path = path_;
    RenderBackend* backend = GetRenderBackend();
    input.maxTextureSize = backend ? backend->GetCapabilities()->maxTextureSize : 4096;
    input.padding = padding_;
    auto job = MakeJob(std::move(input), [this](int32_t, image::ImageDataPtr data) { OnJobDone(std::move(data)); });
    job_ = GetJobSystem()->AddJob(queue, std::move(job));
}

void StreamingImageLoader::CancelLoad() {
    job_.Reset();
    request_ = nullptr;
}

void StreamingImageLoader::OnJobDone(image::ImageDataPtr data) {
    delete request_;
    request_ = nullptr;
    if (!image_) return;
    if (!data) {
        failed_ = true;
        if (callback_) callback_->OnImageLoaded(*image_, false);
        return;
    }
    data_ = std::move(data);
    image_->CreateTexture(data_->width, data_->height, data_->allocWidth, data_->allocHeight, kTextureFormatRGBA8);
    if (ImageStreamer* streamer = GetStreamingImageLoader())
        upload_ = streamer->AddUpload(*image_, data_->Pixels(), this);
}

void StreamingImageLoader::OnUploadDone(Image& image, bool success) {
    upload_ = nullptr;
    data_.reset();
    if (callback_) callback_->OnImageLoaded(image, success);
}

}  // namespace lorimo::render
