#include <gtest/gtest.h>

#include "engine/render/backend/TextureCache.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using render::test::MemoryBackend;

const void* Key(uintptr_t k) { return reinterpret_cast<const void*>(k); }

TEST(TextureCache, SameKeyMakesOneTextureAndBecomesMostRecent) {
    MemoryBackend backend;
    TextureCache cache(1 << 20, &backend);
    GPUTexture* a = cache.Create(Key(1), 4, 4, 3, nullptr, false);
    cache.Create(Key(2), 4, 4, 3, nullptr, false);
    EXPECT_EQ(cache.GetLeastRecent(), Key(1));
    EXPECT_EQ(cache.Create(Key(1), 8, 8, 3, nullptr, false), a) << "an existing key answers its texture";
    EXPECT_EQ(backend.created, 2);
    EXPECT_EQ(cache.GetLeastRecent(), Key(2));

    // Contains counts without touching the recency; Find touches it.
    EXPECT_TRUE(cache.Contains(Key(2)));
    EXPECT_EQ(cache.GetLeastRecent(), Key(2));
    EXPECT_EQ(cache.Find(Key(2)), cache.Find(Key(2)));
    EXPECT_EQ(cache.GetLeastRecent(), Key(1));
    EXPECT_FALSE(cache.Contains(Key(3)));
    const TextureCache::Stats stats = cache.GetStats();
    EXPECT_EQ(stats.lookups, 4);
    EXPECT_EQ(stats.hits, 3);
    EXPECT_EQ(stats.entryCount, 2);
    EXPECT_EQ(stats.bytesInUse, 2 * (64 + 32));
}

TEST(TextureCache, BudgetKeepsTheNewest) {
    MemoryBackend backend;
    TextureCache cache(1000000, &backend);
    EXPECT_EQ(cache.GetStats().budget, 950000);
    // 600,000 bytes each: 150,000 RGBA pixels.
    cache.Create(Key(1), 500, 300, 3, nullptr, false);
    cache.Create(Key(2), 500, 300, 3, nullptr, false);
    EXPECT_FALSE(cache.Contains(Key(1)));
    EXPECT_TRUE(cache.Contains(Key(2)));
    EXPECT_EQ(backend.live, 1) << "the evicted texture is destroyed";
    EXPECT_EQ(cache.GetBytesInUse(), 600032);

    // Larger than the whole budget: kept alone (and handed out alive) until the next Create.
    GPUTexture* huge = cache.Create(Key(3), 1000, 1000, 3, nullptr, false);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(cache.Find(Key(3)), huge);
    EXPECT_EQ(cache.GetStats().entryCount, 1);
    cache.Create(Key(4), 2, 2, 3, nullptr, false);
    EXPECT_FALSE(cache.Contains(Key(3)));
    EXPECT_EQ(backend.live, 1);
}

TEST(TextureCache, RemoveTakeClearAndFailure) {
    MemoryBackend backend;
    TextureCache cache(1 << 20, &backend);
    cache.Create(Key(1), 2, 2, 3, nullptr, false);
    cache.Create(Key(2), 2, 2, 3, nullptr, false);
    EXPECT_TRUE(cache.Remove(Key(1)));
    EXPECT_FALSE(cache.Remove(Key(1)));
    std::unique_ptr<GPUTexture> taken = cache.Take(Key(2));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(cache.GetBytesInUse(), 0);
    EXPECT_EQ(backend.live, 1) << "the taken texture lives with the caller";
    EXPECT_EQ(cache.GetLeastRecent(), nullptr);

    lorimo::test::LogCapture log;
    backend.failTextures = true;
    EXPECT_EQ(cache.Create(Key(5), 2, 2, 3, nullptr, false), nullptr);
    EXPECT_TRUE(log.Contains("ERROR TextureCache::Create: could not create texture object"));
    EXPECT_EQ(cache.GetStats().entryCount, 0);
    backend.failTextures = false;
    cache.Create(Key(6), 2, 2, 3, nullptr, false);
    cache.Clear();
    EXPECT_EQ(backend.live, 1);
}

}  // namespace
}  // namespace lorimo::render
