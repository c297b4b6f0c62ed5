#include "engine/render/LineDashPattern.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderTypes.h"
#include "engine/render/images/RenderImage.h"

namespace lorimo::render {

LineDashPattern::LineDashPattern(uint32_t id, std::vector<float> dashes) : id_(id), dashes_(std::move(dashes)) {
    if (dashes_.size() % 2 == 1) dashes_.insert(dashes_.end(), dashes_.begin(), dashes_.end());
    for (float d : dashes_)
        if (std::isfinite(d) && d > 0) length_ += d;
}

LineDashPattern::~LineDashPattern() = default;

void LineDashPattern::Prepare() {
    RenderImageCache* cache = GetRenderImageCache();
    if (!cache) return;
    const std::string name = "dash_" + std::to_string(id_);
    if (!image_) image_ = cache->FindImage(name);
    if (!image_) image_ = cache->CreateImage(name, false, false);
    if (!image_) return;
    uint8_t texels[kTextureWidth];
    std::memset(texels, 0, sizeof texels);
    if (length_ > 0) {
        // Texel i covers the middle of its share of the period; dashes (even entries) are on.
        for (int32_t i = 0; i < kTextureWidth; ++i) {
            const float at = (float(i) + 0.5f) / float(kTextureWidth) * length_;
            float start = 0;
            for (size_t k = 0; k < dashes_.size(); ++k) {
                const float d = std::isfinite(dashes_[k]) && dashes_[k] > 0 ? dashes_[k] : 0;
                if (at < start + d) {
                    texels[i] = k % 2 == 0 ? 255 : 0;
                    break;
                }
                start += d;
            }
        }
    }
    if (!image_->IsTextureValid() && !image_->CreateTexture(kTextureWidth, 1, kTextureFormatR8)) return;
    image_->Upload(texels);
}

void LineDashPattern::Destroy() {
    if (image_)
        if (RenderImageCache* cache = GetRenderImageCache()) cache->DestroyImage(image_);
    image_ = nullptr;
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

LineDashPattern* DashPatternCache::GetLineDashPattern(const std::vector<float>& dashes) {
    auto found = patterns_.find(dashes);
    if (found != patterns_.end()) return found->second.get();
    auto pattern = std::make_unique<LineDashPattern>(idCounter_++, dashes);
    pattern->Prepare();
    LineDashPattern* raw = pattern.get();
    patterns_.emplace(dashes, std::move(pattern));
    return raw;
}

void DashPatternCache::PrepareAll() {
    for (auto& [dashes, pattern] : patterns_) pattern->Prepare();
}

void DashPatternCache::Clear() {
    for (auto& [dashes, pattern] : patterns_) pattern->Destroy();
    patterns_.clear();
}

}  // namespace lorimo::render
