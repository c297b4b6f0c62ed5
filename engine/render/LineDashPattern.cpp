#include "engine/render/LineDashPattern.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderTypes.h"
#include "engine/render/images/RenderImage.h"

namespace lorimo::render {

namespace {

// x truncated toward zero, plus one when the dropped fraction exceeds one half; kept within the
// texture (and NaN gives 0) so that odd patterns never index outside it.
int32_t RoundTexel(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= float(LineDashPattern::kTextureWidth)) return LineDashPattern::kTextureWidth;
    const float whole = std::trunc(x);
    return int32_t(whole) + (x - whole > 0.5f ? 1 : 0);
}

}  // namespace

LineDashPattern::LineDashPattern(uint32_t id, std::vector<float> dashes) : id_(id), dashes_(std::move(dashes)) {
    for (float d : dashes_) totalLength_ += d;
    if (dashes_.size() % 2 == 1) totalLength_ *= 2.0f;
}

LineDashPattern::~LineDashPattern() {
    if (upload_)
        if (ImageStreamer* streamer = GetStreamingImageLoader()) streamer->FreeUpload(upload_);
    upload_ = nullptr;
    if (image_)
        if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(image_);
    image_ = nullptr;
}

image::ImageDataPtr LineDashPattern::BuildPixels(const std::vector<float>& dashes) {
    image::ImageDataPtr data = image::AllocateImage(kTextureWidth, 1, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    if (!data) return data;
    uint8_t* texels = data->Pixels();
    std::memset(texels, 0, size_t(kTextureWidth) * 4);
    std::vector<float> pattern = dashes;
    if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), dashes.begin(), dashes.end());
    float total = 0;
    for (float d : pattern) total += d;
    // Nothing to divide by: a pattern of zeros (or of non-numbers) shows no dash.
    if (!(total > 0.0f) || !std::isfinite(total)) return data;
    float pos = 0;
    for (size_t k = 0; k + 1 < pattern.size(); k += 2) {
        const int32_t start = RoundTexel(pos * float(kTextureWidth) / total);
        const int32_t end = RoundTexel((pos + pattern[k]) * float(kTextureWidth) / total);
        if (start < end) std::memset(texels + size_t(start) * 4, 255, size_t(end - start) * 4);
        pos += pattern[k] + pattern[k + 1];
    }
    return data;
}

void LineDashPattern::Init() {
    RenderImageCache* cache = GetRenderImageCache();
    if (!cache) return;
    const std::string name = "dash_" + std::to_string(id_);
    if (!image_) image_ = cache->FindImage(name);
    if (!image_) image_ = cache->CreateImage(name, false, false);
    Upload();
}

void LineDashPattern::Upload() {
    if (!image_) return;
    ImageStreamer* streamer = GetStreamingImageLoader();
    if (upload_ && streamer) streamer->FreeUpload(upload_);
    upload_ = nullptr;
    pixels_ = BuildPixels(dashes_);
    if (!pixels_ || !image_->CreateTexture(kTextureWidth, 1, kTextureFormatRGBA8)) return;
    if (streamer)
        upload_ = streamer->AddUpload(*image_, pixels_->Pixels(), this);
    else
        image_->Upload(pixels_->Pixels());
}

void LineDashPattern::Restore() {
    if (image_)
        Upload();
    else
        Init();
}

void LineDashPattern::OnUploadDone(Image&, bool) {
    pixels_.reset();
    upload_ = nullptr;
}

size_t DashArrayHash::operator()(const std::vector<float>& dashes) const {
    uint64_t seed = dashes.size();
    for (float v : dashes) {
        uint32_t bits = 0;
        if (v != 0.0f) std::memcpy(&bits, &v, 4);
        seed ^= uint64_t(bits) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    }
    return size_t(seed);
}

bool DashArrayEqual::operator()(const std::vector<float>& a, const std::vector<float>& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

LineDashPattern* LineDashPatternCache::FindOrCreate(const std::vector<float>& dashes) {
    auto found = patterns_.find(dashes);
    if (found != patterns_.end()) return found->second.get();
    auto pattern = std::make_unique<LineDashPattern>(idCounter_++, dashes);
    pattern->Init();
    LineDashPattern* raw = pattern.get();
    patterns_.emplace(dashes, std::move(pattern));
    return raw;
}

void LineDashPatternCache::RestoreTextures() {
    for (auto& [dashes, pattern] : patterns_) pattern->Restore();
}

void LineDashPatternCache::Clear() { patterns_.clear(); }

}  // namespace lorimo::render
