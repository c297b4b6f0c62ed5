#pragma once
// A byte-budgeted least-recently-used store of GPU textures, keyed by pointer-sized keys (the
// render image cache's texture slots). It owns every texture it hands out. Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/render/backend/RenderBackend.h"

namespace lorimo::render {

class TextureCache {
public:
    using Key = const void*;

    struct Stats {
        int32_t budget = 0;
        int32_t bytesInUse = 0;
        int32_t entryCount = 0;
        int32_t lookups = 0;
        int32_t hits = 0;
    };

    // The budget is 95 % of `sizeBytes`. Textures are made on `backend` when given, else on the
    // installed render services' backend.
    explicit TextureCache(int64_t sizeBytes, RenderBackend* backend = nullptr);
    ~TextureCache() { Clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The key's texture, made when the key is new (evicting the least recently used entries
    // while over budget); null (logged) when the backend cannot make it. A texture larger than
    // the whole budget stays alone in the cache until the next Create.
    GPUTexture* Create(Key key, int32_t width, int32_t height, int32_t format, const void* pixels, bool mipmapped);
    // Counts a lookup (and a hit); the recency does not change.
    bool Contains(Key key);
    // Counts a lookup (and a hit) and makes the key the most recently used.
    GPUTexture* Find(Key key);
    // Destroys the key's texture; false when it was not present.
    bool Remove(Key key);
    // Hands the texture to the caller, removed from the cache.
    std::unique_ptr<GPUTexture> Take(Key key);
    // The least recently used key; null when empty.
    Key GetLeastRecent() const { return recency_.empty() ? nullptr : recency_.front(); }
    Stats GetStats() const;
    int64_t GetBudget() const { return budget_; }
    int64_t GetBytesInUse() const { return bytesInUse_; }
    void Clear();

private:
    struct Entry {
        std::unique_ptr<GPUTexture> texture;
        std::list<Key>::iterator position;
        int64_t cost = 0;
    };
    void Erase(std::unordered_map<Key, Entry>::iterator it);

    RenderBackend* backend_;
    std::unordered_map<Key, Entry> entries_;
    std::list<Key> recency_;  // least recently used first
    int64_t budget_;
    int64_t bytesInUse_ = 0;
    int32_t lookups_ = 0;
    int32_t hits_ = 0;
};

}  // namespace lorimo::render
