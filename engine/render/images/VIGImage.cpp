#include "engine/render/images/VIGImage.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/image/ImageData.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/VIGCompositing.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

constexpr int32_t kSingleFrameDuration = 2147483647;  // ms: a single frame is shown for ever

RenderSystem* CurrentRenderSystem() {
    IRenderServices* services = GetRenderServices();
    return services ? services->GetRenderSystem() : nullptr;
}

void DestroyCachedImage(Image*& image) {
    if (image)
        if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(image);
    image = nullptr;
}

// The file a job reads: null (logged at ERROR) when it is missing or cannot be opened.
std::unique_ptr<File> OpenForJob(const char* job, const Path& path) {
    FileSystem& files = GetFileSystem();
    if (!files.Exists(path)) {
        LogFormat(LOG_ERROR, "%s::Execute: File %s doesn't exist", job, path.Text());
        return nullptr;
    }
    std::unique_ptr<File> file = files.Open(path, FS_READ);
    if (!file) LogFormat(LOG_ERROR, "%s::Execute: Unable to open %s for read", job, path.Text());
    return file;
}

}  // namespace

// ---- jobs ----

VIGInfoLoadJob::Result VIGInfoLoadJob::Execute(VIGInfoLoadJob job) {
    std::unique_ptr<File> file = OpenForJob(kName, job.input.path);
    if (!file) return {};
    return image::VIGFile::Read(*file, job.input.headerOnly);
}

void VIGInfoLoadJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filepath", input.path.Text()); }

VIGImageLoadJob::Result VIGImageLoadJob::Execute(VIGImageLoadJob job) {
    std::unique_ptr<File> file = OpenForJob(kName, job.input.path);
    if (!file) return {};
    return image::VIGFile::ReadImage(*file, job.input.imageIndex);
}

void VIGImageLoadJob::DrawDebugUI(IJobDebugUI& ui) const {
    ui.ReadOnlyTextField("filepath", input.path.Text());
    ui.ReadOnlyTextField("index", std::to_string(input.imageIndex));
}

// ---- VIGImage ----

VIGImage::VIGImage(VIGImageImpl* impl) : ImageResource(impl), impl_(impl) {}
void VIGImage::SetLevelFile(int32_t level, const Path& path) { impl_->SetLevelFile(level, path); }
void VIGImage::FailAllLevels() { impl_->FailAllLevels(); }
bool VIGImage::HasAllLevelFiles() { return impl_->HasAllLevelFiles(); }
bool VIGImage::HasFailedLevel() { return impl_->HasFailedLevel(); }
ObjectId VIGImage::WhenLevelFilesKnown(std::function<void(bool)> callback) {
    return impl_->WhenLevelFilesKnown(std::move(callback));
}
void VIGImage::RemoveLevelFilesCallback(ObjectId id) { impl_->RemoveLevelFilesCallback(id); }
int32_t& VIGImage::GetLastDrawnFrame() { return impl_->GetLastDrawnFrame(); }

VIGImage* ImageResourceManager::CreateVIGImage(const std::string& name, int32_t width, int32_t height,
                                               int32_t levelCount) {
    auto impl = std::make_unique<VIGImageImpl>(name, width, height, levelCount);
    VIGImageImpl* raw = impl.get();
    Adopt(std::move(impl));
    return raw->GetHandle();
}

// ---- VIGImageLoader ----

VIGImageLoader::~VIGImageLoader() {
    delete request_;  // its hook unlinks it from the streamer
    delete upload_;
    job_.Reset();
}

void VIGImageLoader::LoadImage(Image& image) {
    if (failed_ || IsLoading()) return;
    image_ = &image;
    if (ImageStreamer* streamer = GetStreamingImageLoader()) request_ = streamer->AddRequest(image, *this);
}

void VIGImageLoader::IssueLoadJob(JobQueue* queue) {
    if (!job_.IsEmpty()) return;
    IJobSystem* jobs = GetJobSystem();
    if (!jobs) return;
    VIGImageLoadJob input{image::VIGImageLoadJobInput{owner_.GetLevelFile(level_), index_}};
    auto job = MakeJob(std::move(input),
                       [this](int32_t, image::VIGImageLoadJobOutput output) { OnJobDone(std::move(output)); });
    job_ = jobs->AddJob(queue, std::move(job));
}

void VIGImageLoader::CancelLoad() {
    job_.Reset();
    request_ = nullptr;
    if (upload_) {
        if (ImageStreamer* streamer = GetStreamingImageLoader()) streamer->FreeUpload(upload_);
        upload_ = nullptr;
    }
}

void VIGImageLoader::OnJobDone(image::VIGImageLoadJobOutput output) {
    if (ImageStreamer* streamer = GetStreamingImageLoader()) {
        if (request_) streamer->CompleteRequest(request_);
    } else {
        delete request_;
    }
    request_ = nullptr;
    if (!image_) return;
    // Index textures larger than any level could be are refused like unreadable ones: the sizes
    // come from a downloaded file.
    const image::VIGImageHeader& h = output.header;
    if (!output.success || h.width == 0 || h.height == 0 || h.width > VIGImageImpl::kMaxSize ||
        h.height > VIGImageImpl::kMaxSize) {
        LogFormat(LOG_ERROR, "ImageLoader::IssueLoadJob invalid image received for: %s level: %s index: %s",
                  owner_.GetLevelFile(level_).Text(), std::to_string(level_), std::to_string(index_));
        failed_ = true;
        return;
    }
    const int32_t format = output.header.indexFormat == image::kVIGTwoByteIndex ? kTextureFormatRG8 : kTextureFormatR8;
    image_->CreateTexture(output.header.width, output.header.height, format);
    const uint8_t* pixels = owner_.StoreImage(level_, index_, output.header, std::move(output.pixels));
    ImageStreamer* streamer = GetStreamingImageLoader();
    if (!pixels || !streamer) return;
    upload_ = streamer->AddUpload(*image_, pixels, this);
}

void VIGImageLoader::OnUploadDone(Image&, bool success) {
    upload_ = nullptr;
    owner_.OnImageUploaded(level_, index_, success);
}

// ---- VIGImageImpl: construction and level files ----

VIGImageImpl::VIGImageImpl(std::string name, int32_t width, int32_t height, int32_t levelCount)
    : ImageResourceImpl(ImageResourceKind::VIG), handle_(this), name_(std::move(name)), width_(width), height_(height) {
    // The renderer's buffer lead time (ms) as render frames at 60 a second.
    leadFrames_ = std::max(0, GetRendererConfig().animImageBufferLeadTime) * 60 / 1000;
    if (width > kMaxSize || height > kMaxSize) {
        LogFormat(LOG_ERROR, "VIGImage: %s has invalid size of %i x %i", name_, width, height);
        SetState(ImageResourceState::Failed);
        return;
    }
    if (levelCount < 1 || levelCount > kMaxLevels) {
        LogFormat(LOG_ERROR, "VIGImage: %s has invalid LOD count (%i)", name_, levelCount);
        SetState(ImageResourceState::Failed);
        return;
    }
    levels_.resize(size_t(levelCount));
    SetState(ImageResourceState::Loading);
}

void VIGImageImpl::SetLevelFile(int32_t level, const Path& path) {
    if (int32_t(GetState()) <= 0 || !ValidLevel(level)) return;
    VIGLevel& l = levels_[size_t(level)];
    if (l.fileState != 0) return;
    l.fileState = 1;
    l.file = path;
    if (HasAllLevelFiles()) {
        levelFilesCallbacks_.Notify(true);
        levelFilesCallbacks_.Clear();
    }
    GetInfoAsync(level);
}

void VIGImageImpl::FailAllLevels() {
    for (VIGLevel& level : levels_) level.fileState = 2;
    levelFilesCallbacks_.Notify(false);
    levelFilesCallbacks_.Clear();
}

bool VIGImageImpl::HasAllLevelFiles() const {
    for (const VIGLevel& level : levels_)
        if (level.fileState <= 0) return false;
    return true;
}

bool VIGImageImpl::HasFailedLevel() const {
    for (const VIGLevel& level : levels_)
        if (level.fileState >= 2) return true;
    return false;
}

ObjectId VIGImageImpl::WhenLevelFilesKnown(std::function<void(bool)> callback) {
    if (HasFailedLevel()) {
        if (callback) callback(false);
        return {};
    }
    if (HasAllLevelFiles()) {
        if (callback) callback(true);
        return {};
    }
    return levelFilesCallbacks_.Add(std::move(callback));
}

// ---- level information ----

void VIGImageImpl::GetInfoAsync(int32_t level) {
    VIGLevel& l = levels_[size_t(level)];
    if (!l.infoJob.IsEmpty()) return;
    IJobSystem* jobs = GetJobSystem();
    RenderSystem* system = CurrentRenderSystem();
    JobQueue* queue = system ? system->GetResourceLoadingQueue() : nullptr;
    if (!jobs || !queue) {
        LogFormat(LOG_ERROR, "VIGImage: %s cannot read level %i: no resource loading queue", name_, level);
        return;
    }
    VIGInfoLoadJob input{image::VIGInfoLoadJobInput{l.file, false}};
    auto job = MakeJob(std::move(input), [this, level](int32_t, image::VIGInfoLoadJobOutput info) {
        OnInfoLoaded(level, std::move(info));
    });
    l.infoJob = jobs->AddJob(queue, std::move(job));
}

void VIGImageImpl::OnInfoLoaded(int32_t level, image::VIGInfoLoadJobOutput info) {
    VIGLevel& l = levels_[size_t(level)];
    // The level's render target has the size its file states: a downloaded file must not ask
    // for a target larger than any image may be.
    const bool sized = info.header.width > 0 && info.header.height > 0 && info.header.width <= kMaxSize &&
                       info.header.height <= kMaxSize;
    if (info.success && !sized)
        LogFormat(LOG_ERROR, "VIGImage: %s level %i has invalid size of %i x %i", name_, level,
                  int32_t(info.header.width), int32_t(info.header.height));
    if (!info.success || !sized) {
        l.state = 2;
        SetState(ImageResourceState::Failed);
        return;
    }
    // A level read again (after a resume) starts from nothing.
    ReleaseLevelResources(level);
    l.header = info.header;
    l.paletteOffsets = std::move(info.paletteOffsets);
    l.colors = std::move(info.colors);
    l.frames = std::move(info.frames);

    RenderImageCache* cache = GetRenderImageCache();
    if (!cache) return;
    l.images.resize(l.header.imageCount);
    for (size_t i = 0; i < l.images.size(); ++i) {
        const std::string imageName = name_ + "|" + std::to_string(level) + "|" + std::to_string(i);
        l.images[i].image =
            cache->CreateImage(imageName, true, std::make_unique<VIGImageLoader>(*this, level, int32_t(i)), false);
    }

    // The colour table as an RGBA texture, 4096 entries a row. An empty table gets one transparent
    // entry: every index then lies past the table, which the colour rule draws transparent.
    const int64_t count = int64_t(l.colors.size());
    VIGPaletteSize size = GetVIGPaletteSize(count);
    if (count == 0) size = {1, 1};
    image::ImageDataPtr palette =
        image::AllocateImage(size.width, size.height, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    if (palette) {
        for (int32_t y = 0; y < size.height; ++y) {
            uint8_t* row = palette->Row(y);
            std::memset(row, 0, size_t(size.width) * 4);
            const int64_t first = int64_t(y) * size.width;
            const int64_t n = std::min<int64_t>(size.width, count - first);
            if (n > 0) std::memcpy(row, l.colors.data() + first, size_t(n) * 4);
        }
        l.paletteImage = cache->CreateImageFromData("_palette_" + name_ + "_" + std::to_string(level), *palette);
    }
    // Without its palette no frame of the level can ever be composited: the level fails rather
    // than stay loading for ever.
    if (!l.paletteImage || !l.paletteImage->GetTexture()) {
        LogFormat(LOG_ERROR, "VIGImage: %s level %i has no palette texture for %s colours (%i x %i)", name_, level,
                  count, size.width, size.height);
        ReleaseLevelResources(level);
        l.state = 2;
        SetState(ImageResourceState::Failed);
        return;
    }
    // The texture holds the colours now; a resume reads them from the file again.
    std::vector<uint32_t>().swap(l.colors);

    if (l.frames.size() == 1) {
        l.frames[0].duration = kSingleFrameDuration;
        length_ = std::numeric_limits<double>::infinity();
    }
    if (!l.frames.empty()) RequestFrame(l, 0, GetFrameNumber());
    l.buffering = true;
}

void VIGImageImpl::ReleaseLevelResources(int32_t level) {
    VIGLevel& l = levels_[size_t(level)];
    // Images first: their loaders free pending uploads that point into the pixel bytes.
    for (VIGLevelImage& image : l.images) DestroyCachedImage(image.image);
    l.images.clear();
    if (l.renderTarget) {
        if (RenderSystem* system = CurrentRenderSystem()) system->DestroyRenderContext(l.renderTarget);
        l.renderTarget = nullptr;
    }
    l.currentFrame = -1;
    DestroyCachedImage(l.firstFrameImage);
    DestroyCachedImage(l.paletteImage);
}

const uint8_t* VIGImageImpl::StoreImage(int32_t level, int32_t index, const image::VIGImageHeader& header,
                                        std::vector<uint8_t> pixels) {
    if (!ValidLevel(level)) return nullptr;
    VIGLevel& l = levels_[size_t(level)];
    if (index < 0 || size_t(index) >= l.images.size()) return nullptr;
    VIGLevelImage& image = l.images[size_t(index)];
    image.header = header;
    image.pixels = std::move(pixels);
    return image.pixels.data();
}

void VIGImageImpl::OnImageUploaded(int32_t level, int32_t index, bool success) {
    if (!ValidLevel(level)) return;
    VIGLevel& l = levels_[size_t(level)];
    if (index < 0 || size_t(index) >= l.images.size()) return;
    VIGLevelImage& image = l.images[size_t(index)];
    std::vector<uint8_t>().swap(image.pixels);
    if (!success || !image.image || !image.image->GetTexture() || l.state == 1) return;
    if (l.frames.empty() || !IsFrameReady(l, l.frames[0])) return;

    RenderSystem* system = CurrentRenderSystem();
    if (!system) return;
    const TSize<int> size{l.header.width, l.header.height};
    if (!l.renderTarget)
        l.renderTarget = system->CreateRenderContext("VIG " + name_ + "-" + std::to_string(level), size, false);
    if (!l.renderTarget) return;
    CompositeFrame(l, 0);
    l.currentFrame = 0;
    l.state = 1;

    if (RenderImageCache* cache = GetRenderImageCache()) {
        DestroyCachedImage(l.firstFrameImage);
        l.firstFrameImage = cache->CreateImage(name_ + "|" + std::to_string(level) + "|first", false, false);
        if (l.firstFrameImage) {
            if (GPUTexture* copy = l.firstFrameImage->CreateTexture(size.width, size.height, kTextureFormatRGBA8))
                static_cast<RenderContext*>(l.renderTarget)->CopyRegionToTexture(*copy, 0, 0, size.width, size.height);
        }
    }

    // Only a loading resource becomes ready: a failed one has told its callbacks already.
    if (GetState() == ImageResourceState::Loading) {
        const image::AnimFrameInfo& last = l.frames.back();
        length_ = double(uint32_t(last.startTime) + uint32_t(last.duration)) / 1000.0;
        SetState(ImageResourceState::Ready);
    }
}

bool VIGImageImpl::IsImageReady(const VIGLevel& level, uint16_t index) const {
    if (index >= level.images.size()) return false;
    Image* image = level.images[index].image;
    return image && image->IsTextureValid();
}

bool VIGImageImpl::IsFrameReady(const VIGLevel& level, const image::AnimFrameInfo& frame) const {
    if (!IsImageReady(level, frame.referenceImage)) return false;
    return frame.deltaImage == image::kVIGNoDelta || IsImageReady(level, frame.deltaImage);
}

void VIGImageImpl::RequestFrame(VIGLevel& level, int32_t frame, int32_t frameNumber) {
    if (frame < 0 || size_t(frame) >= level.frames.size()) return;
    const image::AnimFrameInfo& f = level.frames[size_t(frame)];
    for (uint16_t index : {f.referenceImage, f.deltaImage}) {
        if (index == image::kVIGNoDelta || index >= level.images.size()) continue;
        Image* image = level.images[index].image;
        if (!image) continue;
        if (image->IsTextureValid())
            image->MarkUsed();
        else
            image->RequestTexture(frameNumber);
    }
}

void VIGImageImpl::CompositeFrame(VIGLevel& level, int32_t frame) {
    RenderSystem* system = CurrentRenderSystem();
    RenderImageCache* cache = GetRenderImageCache();
    auto* target = static_cast<RenderContext*>(level.renderTarget);
    if (!system || !cache || !target || !target->GetCommands()) return;
    if (frame < 0 || size_t(frame) >= level.frames.size()) return;
    const image::AnimFrameInfo& f = level.frames[size_t(frame)];
    if (f.referenceImage >= level.images.size()) return;
    const VIGLevelImage& reference = level.images[f.referenceImage];
    const VIGLevelImage* delta = f.deltaImage != image::kVIGNoDelta && f.deltaImage < level.images.size()
                                     ? &level.images[f.deltaImage]
                                     : nullptr;
    Image* transparent = cache->FindImage("_1x1transparent");
    GPUTexture* referenceTexture = reference.image ? reference.image->GetTexture() : nullptr;
    GPUTexture* deltaTexture = delta ? (delta->image ? delta->image->GetTexture() : nullptr)
                                     : (transparent ? transparent->GetTexture() : nullptr);
    GPUTexture* paletteTexture = level.paletteImage ? level.paletteImage->GetTexture() : nullptr;
    if (!referenceTexture || !deltaTexture || !paletteTexture) return;

    RenderCommandList& list = *target->GetCommands();
    RenderSystem::ClearToDefault(list);
    system->SetPipelineByIndex(list, kPipelineVIGFrameCompositing, PipelineSettings{});
    const TSize<int> paletteSize = level.paletteImage->GetSize();
    const VIGFrameUniforms uniforms = MakeVIGFrameUniforms(reference.header, delta ? &delta->header : nullptr,
                                                           level.paletteOffsets, {paletteSize.width, paletteSize.height});
    system->SetUniforms(list, uniforms.vertex.data(), int32_t(sizeof uniforms.vertex), uniforms.fragment.data(),
                        int32_t(sizeof uniforms.fragment));
    SamplerState* sampler = system->GetSampler(1, 0);
    for (int32_t slot = 0; slot < 3; ++slot) list.SetSamplerAt(sampler, slot);
    list.SetTextureAt(referenceTexture, 0);
    list.SetTextureAt(deltaTexture, 1);
    list.SetTextureAt(paletteTexture, 2);
    system->DrawMesh(list, PrimitiveType::Triangles, kMeshFullScreenQuad, 6, 0, 0);
    // Drawn now, so that whatever samples the target later this frame sees this frame.
    target->Submit();
}

// ---- suspend and resume ----

void VIGImageImpl::Suspend() {
    if (GetState() == ImageResourceState::Ready) SetState(ImageResourceState::Loading);
    length_ = -1;
    for (size_t i = 0; i < levels_.size(); ++i) {
        VIGLevel& level = levels_[i];
        level.state = 0;
        level.infoJob.Reset();
        ReleaseLevelResources(int32_t(i));
    }
}

void VIGImageImpl::Resume() {
    for (size_t i = levels_.size(); i-- > 0;) {
        VIGLevel& level = levels_[i];
        if (level.fileState != 1) continue;
        level.state = 0;
        GetInfoAsync(int32_t(i));
    }
}

// ---- playback ----

void VIGImageImpl::MarkDrawn() {
    lastDrawnFrame_ = GetFrameNumber();
    if (!levels_.empty() && !levels_.back().infoJob.IsEmpty()) levels_.back().infoJob.Prioritize();
}

TSize<int> VIGImageImpl::GetLevelSize(int32_t level) const {
    if (!ValidLevel(level)) return {0, 0};
    const VIGLevel& l = levels_[size_t(level)];
    return {l.header.width, l.header.height};
}

void VIGImageImpl::UpdateTime(double now) {
    const float t = clock_.Update(now, length_);
    for (VIGLevel& level : levels_)
        if (level.state == 1) SetLevelTime(level, t);
}

void VIGImageImpl::SetLevelTime(VIGLevel& level, float t) {
    level.time = t;
    const int32_t f = FindVIGFrame(level.frames, t);
    level.buffering = UpdateVIGBuffering(level.buffering, level.frames, f, t, [&](const image::AnimFrameInfo& frame) {
        return IsFrameReady(level, frame);
    });
}

bool VIGImageImpl::IsLevelPlayable(int32_t level) const {
    return ValidLevel(level) && levels_[size_t(level)].state == 1 && !levels_[size_t(level)].buffering;
}

bool VIGImageImpl::IsLevelLoaded(int32_t level) const {
    return ValidLevel(level) && levels_[size_t(level)].state == 1;
}

void VIGImageImpl::RenderLevel(int32_t level) {
    if (!ValidLevel(level)) return;
    VIGLevel& l = levels_[size_t(level)];
    if (l.buffering || l.state != 1) return;
    const int32_t f = FindVIGFrame(l.frames, l.time);
    if (f < 0) return;
    l.currentFrame = f;
    CompositeFrame(l, f);
    clock_.Rendered(l.time);
}

GPUTexture* VIGImageImpl::GetLevelTexture(int32_t level) {
    IRenderContext* target = GetLevelRenderTarget(level);
    return target ? target->GetFramebufferTexture() : nullptr;
}

IRenderContext* VIGImageImpl::GetLevelRenderTarget(int32_t level) const {
    return ValidLevel(level) ? levels_[size_t(level)].renderTarget : nullptr;
}

GPUTexture* VIGImageImpl::GetLevelFirstFrameTexture(int32_t level) {
    if (!ValidLevel(level)) return nullptr;
    Image* first = levels_[size_t(level)].firstFrameImage;
    return first ? first->GetTexture() : nullptr;
}

void VIGImageImpl::PrefetchFrames(int32_t level) {
    if (!ValidLevel(level)) return;
    VIGLevel& l = levels_[size_t(level)];
    if (l.frames.empty()) return;
    PrefetchVIGFrames(
        l.frames, FindVIGFrame(l.frames, l.time), uint32_t(GetFrameNumber()),
        [&](int32_t frame, uint32_t frameNumber) { RequestFrame(l, frame, int32_t(frameNumber)); },
        uint32_t(leadFrames_));
}

double VIGImageImpl::GetFrameEndTime(int32_t level, double now) const {
    if (!ValidLevel(level)) return std::numeric_limits<double>::infinity();
    const VIGLevel& l = levels_[size_t(level)];
    if (l.currentFrame < 0 || size_t(l.currentFrame) >= l.frames.size())
        return std::numeric_limits<double>::infinity();
    // An animation whose frames all last nothing never changes: no redraw is due.
    if (length_ == 0) return std::numeric_limits<double>::infinity();
    return clock_.FrameEndTime(now, l.frames[size_t(l.currentFrame)]);
}

}  // namespace lorimo::render
