#pragma once
// Builds the levels of a mip image from one local image file: reads the file's header, lays out
// the levels, makes a non-interlaced copy when a very large interlaced source must be streamed,
// produces the persistent levels and writes the tile files of the larger levels into the image's
// cache directory, where later runs find them again. Each step is a job on the resource
// preparation queue whose completion starts the next one on the main thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/TileGrid.h"
#include "engine/render/images/MipImage.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Job.h"
#include "foundation/Path.h"

namespace lorimo::render {

struct GetImageInfoJobResult;
class MipmapLoaderJobResult;

// Rewrites an interlaced PNG or GIF without interlacing; true at once when the destination exists.
struct DeinterlacerJob {
    using Result = bool;
    static constexpr const char* kName = "DeinterlacerJob";

    Path source;
    Path destination;
    image::ImageFileFormat format = image::ImageFileFormat::PNG;
    bool deleteSource = false;

    static bool Execute(DeinterlacerJob input);
};

struct MipmapWriterJobResult {
    bool failed = true;
    std::vector<Path> tilePaths;      // every tile of every level, level by level
    std::vector<int32_t> levelStarts;  // index in tilePaths of each level's tile 0
};

// Writes the tile files of the given levels unless every one of them is already there whole.
struct MipmapWriterJob {
    using Result = MipmapWriterJobResult;
    static constexpr const char* kName = "MipmapWriterJob";
    static constexpr bool kSuspendable = true;

    Path source;
    Path cacheDirectory;
    std::vector<image::TileGrid> levels;
    image::ImageFileFormat format = image::ImageFileFormat::PNG;
    bool progressive = false;
    bool deleteSource = false;

    static CoroutineContext<Result> Execute(MipmapWriterJob& input, const std::atomic<bool>& cancel);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Every tile file of the level is there and complete (image::IsTileFileComplete).
bool LevelFilesExist(const Path& directory, int32_t level, const image::TileGrid& grid, image::ImageFileFormat format);

class MipImageGenerator final : public IMipImageProvider {
public:
    // Sources with more pixels than this are streamed through the level chain, never decoded whole.
    static constexpr int64_t kProgressivePixels = 16777216;

    MipImageGenerator(Path source, Path cacheDirectory, bool powerOfTwo);
    ~MipImageGenerator() override;

    void Start(MipImage* image) override;
    void OnFinished() override {}
    void Cancel() override { job_.Reset(); }
    void Prioritize() override { job_.Prioritize(); }
    void PrioritizeLevel(int32_t) override {}

    static bool IsProgressiveSize(int32_t width, int32_t height) {
        return int64_t{width} * int64_t{height} > kProgressivePixels;
    }
    // JPEG sources give JPEG tiles, every other source PNG tiles.
    static image::ImageFileFormat GetOutputFormat(image::ImageFileFormat source) {
        return source == image::ImageFileFormat::JPEG ? image::ImageFileFormat::JPEG : image::ImageFileFormat::PNG;
    }
    // The non-interlaced copy of `current` in the cache directory.
    static Path GetDeinterlacedPath(const Path& cacheDirectory, const Path& current);

    const Path& GetCurrentPath() const { return current_; }
    bool IsProgressive() const { return progressive_; }
    bool HasPendingJob() const { return !job_.IsEmpty(); }

private:
    void GetImageInfoAsync();
    void OnImageInfo(const GetImageInfoJobResult& result);
    void DeinterlaceSourceImage();
    void GenerateStaticMiplevelsAsync();
    void OnStaticMiplevels(MipmapLoaderJobResult result);
    void WriteDynamicMiplevelsAsync();
    void WriteJobComplete(MipmapWriterJobResult result);
    // Ends the chain; the image then deletes this generator.
    void FailImage();

    MipImageImpl* image_ = nullptr;
    Path source_;
    Path current_{PathLocation::DEFAULT};
    Path cacheDirectory_;
    image::ImageFileFormat sourceFormat_ = image::ImageFileFormat::PNG;
    image::ImageFileFormat outputFormat_ = image::ImageFileFormat::PNG;
    std::vector<image::TileGrid> levels_;
    bool powerOfTwo_;
    bool progressive_ = false;
    bool deinterlace_ = false;
    JobHandle job_;
};

}  // namespace lorimo::render
