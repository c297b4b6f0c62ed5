#include "engine/render/models/ScaledImage.h"

#include <algorithm>
#include <set>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/MipLevels.h"
#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/FileJobs.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/PathContainment.h"
#include "foundation/StringUtil.h"

namespace lorimo::render {

namespace {

constexpr size_t kMaxNameBytes = 96;

// Reduced copies that live models hold, so that two models of one name never share a file.
std::set<std::string>& ClaimedFiles() {
    static std::set<std::string> claimed;
    return claimed;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool WritableFormat(const std::string& extension, image::ImageFileFormat& format) {
    const std::string e = ToLower(std::string(extension));
    if (e == "png") format = image::ImageFileFormat::PNG;
    else if (e == "jpg" || e == "jpeg") format = image::ImageFileFormat::JPEG;
    else if (e == "tga") format = image::ImageFileFormat::TGA;
    else return false;
    return true;
}

// The copy's place in the folder; false when the name would leave it.
bool CopyPath(const Path& folder, const std::string& name, Path& out) {
    std::string joined;
    if (!IsSafeRelativeName(name) || !JoinWithinFolder(folder.Text(), name, joined)) return false;
    out = Path(folder.GetLocation(), joined);
    return true;
}

}  // namespace

TSize<int> ScaledImageSize(int32_t width, int32_t height, int32_t maxSize) {
    const double aspect = double(width) / double(height);
    double w = maxSize, h = maxSize;
    if (aspect > 1)
        h = maxSize / aspect;
    else
        w = aspect * maxSize;
    return {std::max(1, int32_t(w)), std::max(1, int32_t(h))};
}

std::string ScaledImageFileName(const std::string& modelName, const std::string& suffix, const std::string& extension) {
    std::string name = modelName.substr(0, kMaxNameBytes);
    for (char& c : name)
        if (!IsNameChar(c)) c = '_';
    std::string ext;
    for (char c : extension)
        if (IsNameChar(c) && c != '-' && c != '_' && ext.size() < 8) ext += c;
    name += suffix + "_scaled";
    if (!ext.empty()) name += "." + ext;
    return name;
}

ResizeImageResult ResizeImageJob::Execute(ResizeImageJob input, const std::atomic<bool>& cancel) {
    image::ImageFileInfo info{};
    if (!image::GetImageFileInfo(input.source, info) || info.width <= 0 || info.height <= 0) return {};
    const int32_t m = input.maxSize;
    if (m >= info.width && m >= info.height) return {true, info.width, info.height, false, input.source};

    Path target;
    image::ImageFileFormat format;
    if (!CopyPath(input.targetFolder, input.name, target) || !WritableFormat(target.GetExtension(), format)) return {};
    if (cancel) return {};
    const TSize<int> size = ScaledImageSize(info.width, info.height, m);
    // Decoded and reduced as mip levels are: an exact half is a 2 × 2 reduction, anything else
    // is resampled.
    CoroutineContext<image::ImageDataPtr> resize = image::LoadAndResizeImage(input.source, size.width, size.height);
    image::ImageDataPtr reduced = WaitForCoroutine(resize);
    if (!reduced || cancel) return {};
    // Written with straight alpha like any picture file: the render image premultiplies on load.
    if (!image::WriteImage(*reduced, target, format, 0)) return {};
    if (cancel) {
        // Nobody will show or delete the copy of a model that went meanwhile.
        FileDeleteJob::Execute(FileDeleteJob{target});
        return {};
    }
    return {true, info.width, info.height, true, target};
}

// ---- ScaledImage ----

ScaledImage::ScaledImage(ScaledImageImpl* impl) : RenderModel(impl), impl_(impl) {}

GPUTexture* ScaledImage::GetTexture() {
    Image* image = impl_->GetImage();
    if (!image) return nullptr;
    RenderImageCache* cache = GetRenderImageCache();
    return cache && cache->IsResident(*image) ? image->GetTexture() : nullptr;
}

TSize<int> ScaledImage::GetSize() {
    Image* image = impl_->GetImage();
    return image ? image->GetSize() : TSize<int>{1, 1};
}

void ScaledImage::RequestTexture() {
    if (Image* image = impl_->GetImage())
        image->RequestTexture();
    else
        impl_->GetJob().Prioritize();
}

TSize<int> ScaledImage::GetSourceSize() const { return impl_->GetSourceSize(); }
const Path& ScaledImage::GetScaledFile() const { return impl_->GetScaledFile(); }

// ---- ScaledImageImpl ----

ScaledImageImpl::ScaledImageImpl(const std::string& name, int32_t maxSize, const Path& source,
                                 const Path& targetFolder)
    : RenderModelImpl(ModelType::ScaledImage), scaled_(this) {
    std::string fileName;
    Path copy;
    for (int n = 1;; ++n) {
        fileName = ScaledImageFileName(name, n == 1 ? "" : "-" + std::to_string(n), source.GetExtension());
        if (!CopyPath(targetFolder, fileName, copy)) break;
        if (ClaimedFiles().insert(copy.Text()).second) {
            claimedName_ = copy.Text();
            claimedCopy_ = copy;
            break;
        }
    }
    IJobSystem* jobs = GetJobSystem();
    RenderSystem* system = GetRenderServices() ? GetRenderServices()->GetRenderSystem() : nullptr;
    JobQueue* queue = system ? system->GetResourcePreparationQueue() : nullptr;
    if (!jobs || !queue) return;  // nothing can run the job: the model has failed
    job_ = jobs->AddJob(queue, MakeJob(ResizeImageJob{source, targetFolder, fileName, maxSize},
                                       [this](int32_t, ResizeImageResult result) { Complete(std::move(result)); }));
}

ScaledImageImpl::~ScaledImageImpl() {
    if (image_)
        if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(image_);
    image_ = nullptr;
    // A job that already wrote its copy but was not delivered yet leaves the copy to us.
    Path undelivered;
    if (Job* job = job_.GetJob(); job && job->IsFinished() && !claimedName_.empty())
        undelivered = claimedCopy_;
    job_.Reset();
    if (!scaledFile_.IsEmpty()) DeleteFileAsync(scaledFile_);
    if (!undelivered.IsEmpty()) DeleteFileAsync(undelivered);
    if (!claimedName_.empty()) ClaimedFiles().erase(claimedName_);
}

Box2f ScaledImageImpl::GetBounds() const {
    if (!image_) return Box2f(0, 0, 0, 0);
    const TSize<int> size = image_->GetSize();
    return Box2f(0, 0, float(size.width), float(size.height));
}

void ScaledImageImpl::Complete(ResizeImageResult result) {
    if (result.success) {
        sourceSize_ = {result.width, result.height};
        if (result.scaled) scaledFile_ = result.file;
        static int32_t serial = 0;
        if (RenderImageCache* cache = GetRenderImageCache()) {
            image_ = cache->CreateFileImage("scaled#" + std::to_string(++serial) + ":" + result.file.Text(),
                                            result.file, true, false);
            if (image_) image_->RequestTexture();
        }
    }
    job_.Reset();
    NotifyReady(image_ != nullptr);
}

}  // namespace lorimo::render
