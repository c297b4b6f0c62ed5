#include "engine/render/backend/TextureCache.h"

#include <algorithm>
#include <limits>

#include "engine/render/RenderServices.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {
constexpr int64_t kEntryOverhead = 32;

int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

TextureCache::TextureCache(int64_t sizeBytes, RenderBackend* backend)
    : backend_(backend), budget_(int64_t(float(sizeBytes) * 0.95f)) {
    entries_.max_load_factor(1.0f);
}

GPUTexture* TextureCache::Create(Key key, int32_t width, int32_t height, int32_t format, const void* pixels,
                                 bool mipmapped) {
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        recency_.splice(recency_.end(), recency_, found->second.position);
        return found->second.texture.get();
    }
    RenderBackend* backend = backend_ ? backend_ : GetRenderBackend();
    std::unique_ptr<GPUTexture> texture =
        backend ? backend->CreateTexture(width, height, format, pixels, mipmapped) : nullptr;
    if (!texture) {
        LogMessage(LOG_ERROR, kLogChannel, "TextureCache::Create: could not create texture object");
        return nullptr;
    }
    Entry entry;
    entry.cost = int64_t(texture->GetMemorySize()) + kEntryOverhead;
    entry.texture = std::move(texture);
    entry.position = recency_.insert(recency_.end(), key);
    bytesInUse_ += entry.cost;
    GPUTexture* result = entry.texture.get();
    entries_.emplace(key, std::move(entry));
    // The new entry is the most recent; it is never evicted by its own creation.
    while (bytesInUse_ > budget_ && recency_.front() != key) Erase(entries_.find(recency_.front()));
    return result;
}

bool TextureCache::Contains(Key key) {
    ++lookups_;
    if (!entries_.count(key)) return false;
    ++hits_;
    return true;
}

GPUTexture* TextureCache::Find(Key key) {
    ++lookups_;
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    ++hits_;
    recency_.splice(recency_.end(), recency_, found->second.position);
    return found->second.texture.get();
}

void TextureCache::Erase(std::unordered_map<Key, Entry>::iterator it) {
    bytesInUse_ -= it->second.cost;
    recency_.erase(it->second.position);
    entries_.erase(it);
}

bool TextureCache::Remove(Key key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    Erase(found);
    return true;
}

std::unique_ptr<GPUTexture> TextureCache::Take(Key key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    std::unique_ptr<GPUTexture> texture = std::move(found->second.texture);
    Erase(found);
    return texture;
}

TextureCache::Stats TextureCache::GetStats() const {
    Stats stats;
    stats.budget = Clamp32(budget_);
    stats.bytesInUse = Clamp32(bytesInUse_);
    stats.entryCount = int32_t(entries_.size());
    stats.lookups = lookups_;
    stats.hits = hits_;
    return stats;
}

void TextureCache::Clear() {
    entries_.clear();
    recency_.clear();
    bytesInUse_ = 0;
}

}  // namespace lorimo::render
