#pragma once
// The persistent (smallest) levels of a mip image, built in memory on worker threads:
// MipmapLoaderJob reads the first persistent level's cache file and halves it into the rest;
// SmallMipmapLoaderJob finds that file, or generates the level from the source image and writes
// it, and then does the same. Both hand back every level in one allocation.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/TileGrid.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Job.h"
#include "foundation/Path.h"

namespace lorimo::render {

// Buffer: eight int32 level offsets (counted from byte 36), the failed flag at byte 32, then the
// level images back to back, each padded to powers of two (at least 2) in both extents.
class MipmapLoaderJobResult {
public:
    static constexpr int32_t kMaxLevels = 8;
    static constexpr int32_t kHeaderSize = 36;

    // The empty result: a header whose failed flag is set.
    MipmapLoaderJobResult();

    bool IsFailed() const { return buffer_[32] != 0; }
    image::ImageData* GetLevelImage(int32_t i);
    const uint8_t* GetData() const { return buffer_.get(); }
    int32_t GetSize() const { return size_; }

    double loadTime = 0;   // ms MipmapLoaderJob spent
    int32_t fileSize = 0;  // of the file read; 0 when unknown

    // The levels of `image` (count of them, halving each time), alpha premultiplied, edges
    // extended; the empty result for no image or a count outside 1…8, a failed one (logged) when
    // the allocation fails.
    static MipmapLoaderJobResult Build(const image::ImageData* image, int32_t count);

private:
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t size_ = kHeaderSize;
};

struct MipmapLoaderJob {
    using Result = MipmapLoaderJobResult;
    static constexpr const char* kName = "MipmapLoaderJob";

    Path levelFile;
    int32_t levelCount = 0;

    static Result Execute(MipmapLoaderJob input);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

enum SmallMipmapOptions : int32_t {
    kSmallMipmapProgressive = 1,
    kSmallMipmapDoNotWrite = 2,
    kSmallMipmapReadBack = 4,
};

struct SmallMipmapLoaderJob {
    using Result = MipmapLoaderJobResult;
    static constexpr const char* kName = "SmallMipmapLoaderJob";
    static constexpr bool kSuspendable = true;

    int32_t firstLevel = 0;
    int32_t levelCount = 0;
    image::ImageFileFormat format = image::ImageFileFormat::PNG;
    int32_t options = 0;  // SmallMipmapOptions
    Path source;
    Path cacheDirectory;
    std::vector<image::TileGrid> levels;  // 0 to firstLevel

    static CoroutineContext<Result> Execute(SmallMipmapLoaderJob& input, const std::atomic<bool>& cancel);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Adds the job to the render system's resource preparation queue; an empty handle (the job
// dropped) when no render system or job system runs.
JobHandle AddResourcePreparationJob(std::unique_ptr<Job> job);

// The first persistent level: read from its cache file when that exists, else produced from the
// source (progressively or level by level) and, unless told not to, written to the cache file;
// with readBack the written file is decoded again, so what is shown is what was stored.
CoroutineContext<image::ImageDataPtr> LoadMipmapCached(Path source, Path directory, int32_t level,
                                                       std::vector<image::TileGrid> levels,
                                                       image::ImageFileFormat format, bool progressive,
                                                       bool doNotWrite, bool readBack);

}  // namespace lorimo::render
