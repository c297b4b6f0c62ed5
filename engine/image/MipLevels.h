#pragma once
// Mip-mapped images on disk: a chain of levels, each half the size of the one before and cut
// into square tiles, every tile stored as an ordinary image file in a cache directory. This
// header lays the chain out, names the tile files, produces level images from a source file
// (whole, or progressively in one decoding pass over a bounded window of rows per level) and
// writes the tile files. The long operations are coroutines: at their suspension points the job
// that drives them may resume them later or drop them when it is cancelled.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/ImageLoaderCallbacks.h"
#include "engine/image/Resampler.h"
#include "engine/image/TileGrid.h"
#include "engine/runtime/Coroutine.h"
#include "foundation/Path.h"

namespace lorimo::image {

struct MipLevelConfig {
    int32_t border = 0;
    int32_t minSize = 64;
    int32_t tileSize = 512;
    int32_t powerOfTwo = 0;  // 1: levels that fit in one tile get power-of-two sides
};

// The level grids, full size first: each level halves the one before (rounding up) while the
// larger side stays at least minSize. A minimum below 2 is treated as 2, so the chain ends.
std::vector<TileGrid> BuildMipLevels(int32_t width, int32_t height, const MipLevelConfig& config);

// directory + "<level>_<tile>.<extension of the format>".
Path GetMipmapFilePath(const Path& directory, int32_t level, int32_t tile, ImageFileFormat format);
const char* GetImageFileExtension(ImageFileFormat format);
// A tile file as a complete write leaves it: its header gives the tile's size and, for PNG and
// JPEG, the file ends with the format's end marker. Finds the truncated files a stopped write may
// have left without decoding them.
bool IsTileFileComplete(const Path& path, int32_t width, int32_t height, ImageFileFormat format);

// The file decoded (padding Even) and brought to width × height; empty on failure.
CoroutineContext<ImageDataPtr> LoadAndResizeImage(Path path, int32_t width, int32_t height);
// An exact half (rounding up) is a 2 × 2 reduction after extending the edges into the padding;
// any other size goes through the resampler. Empty on failure.
ImageDataPtr ResizeMipLevel(ImageData& image, int32_t width, int32_t height);
// The image of level n, produced level by level from the source file.
CoroutineContext<ImageDataPtr> GenerateMipLevel(Path path, int32_t level, std::vector<TileGrid> levels);
// Premultiplies the source into levels[0], then halves level by level into the preallocated
// images; the edges of every level are extended into its padding.
void BuildMipChain(const ImageData& source, const std::vector<ImageData*>& levels, int32_t count);

// Row windows of a level chain fed one source row at a time: window 0 holds source rows, each
// further window the rows of one level made from the window before, in runs of at most 64. A
// level of the same size takes the rows unchanged and an exact half (rounding up) is reduced 2 × 2
// as ResizeMipLevel does, so whole-image and streamed levels agree pixel for pixel; any other size
// is resampled.
class MipRowChain {
public:
    enum class Mode { Resample, Copy, Halve };
    struct Window {
        int32_t width = 0;
        int32_t height = 0;
        int32_t keep = 0;  // 0: rows go as soon as the next level no longer needs them
        int32_t first = 0;
        int32_t last = -1;
        int32_t capacity = 0;
        std::vector<uint8_t> bytes;
        Resampler resampler;
        Mode mode = Mode::Resample;
        int32_t sourceHeight = 0;  // of the window before
        ImageDataPtr scratch;      // two source rows for a 2 × 2 reduction

        bool IsComplete() const { return last == height - 1; }
        const uint8_t* Row(int32_t y) const { return bytes.data() + int64_t(y - first) * width * 4; }
        // The first row of the window before that row y of this window reads.
        int32_t FirstSourceRow(int32_t y) const {
            return mode == Mode::Copy ? y : mode == Mode::Halve ? 2 * y : resampler.GetFirstSourceRow(y);
        }
        int32_t LastSourceRow(int32_t y) const {
            return mode == Mode::Copy    ? y
                   : mode == Mode::Halve ? std::min(2 * y + 1, sourceHeight - 1)
                                         : resampler.GetLastSourceRow(y);
        }
    };

    // sizes[i] = (width, height); false when a size is not positive or a buffer cannot be had. The
    // pixel format chooses the 2 × 2 reduction (plain for RGB, alpha-weighted otherwise).
    bool Setup(const std::vector<std::pair<int32_t, int32_t>>& sizes, const std::vector<int32_t>& keeps,
               PixelFormat pixelFormat);
    // Adds the next source row (width × 4 bytes); the deepest window that received rows, 0 when
    // none, −1 when the chain ran out of memory.
    int32_t AddRow(const uint8_t* rgba);
    // Drops the window's rows before row a.
    void DropRowsBefore(int32_t window, int32_t a);
    int32_t GetWindowCount() const { return static_cast<int32_t>(windows_.size()); }
    Window& GetWindow(int32_t i) { return windows_[static_cast<size_t>(i)]; }

private:
    bool Reserve(Window& w, int32_t rows);
    bool Halve(const Window& src, Window& dst, int32_t from, int32_t to, uint8_t* out);
    int32_t Propagate(int32_t d);

    std::vector<Window> windows_;
    bool failed_ = false;
};

// Decoding callbacks that produce the last of the requested levels in one pass.
class MipmapLoader final : public ImageLoaderCallbacks {
public:
    bool OnImageInfo(const ImageFileInfo& info) override;
    bool OnRow(const uint8_t* rgba) override;
    // After a successful decoding: the last requested level (padding Even); empty when failed.
    ImageDataPtr TakeLastLevel();

    std::vector<TileGrid> levels;
    bool failed = false;

private:
    PixelFormat pixelFormat_ = PixelFormat::RGBA;
    MipRowChain chain_;
};

// Writes the tile files of the levels, level by level from whole images (simple mode) or all in
// one decoding pass (progressive mode). A tile file that exists and decodes to the tile's size is
// kept; every other tile is written to a temporary file beside it and renamed into place, so no
// partial tile ever carries a tile's name.
class MipmapWriter final : public ImageLoaderCallbacks {
public:
    using NamingFunction = std::function<Path(const Path& source, int32_t level, int32_t tile, ImageFileFormat format)>;
    using TileCallback =
        std::function<void(const Path& tile, int32_t level, const TileGrid& grid, int32_t index, bool written)>;

    MipmapWriter(Path source, std::vector<TileGrid> levels, ImageFileFormat format, bool progressive,
                 int32_t compression, NamingFunction naming, TileCallback onTile = {});

    bool IsDone() const { return failed_ || next_ >= static_cast<int32_t>(levels_.size()); }
    bool Succeeded() const { return IsDone() && result_; }
    // One resumable step: one level in simple mode, everything in progressive mode.
    CoroutineContext<bool> WriteNext();
    // Every step to the end, resuming at each suspension point.
    bool WriteAll();
    CoroutineContext<bool> WriteSimpleNext();

    bool OnImageInfo(const ImageFileInfo& info) override;
    bool OnRow(const uint8_t* rgba) override;

private:
    struct LevelRecord {
        TileGrid grid;
        int32_t nextTileRow = 0;
    };
    // Writes tile `index` of `level` unless a complete file is there; false on a failed write.
    bool WriteTile(int32_t level, const TileGrid& grid, int32_t index, int32_t stride, const uint8_t* pixels,
                   PixelFormat pixelFormat);
    CoroutineContext<bool> WriteLevelTiles(int32_t level, const TileGrid& grid, const ImageData& image);
    bool WriteProgressive();

    Path source_;
    std::vector<TileGrid> levels_;
    ImageFileFormat format_;
    bool progressive_;
    int32_t compression_;
    bool failed_ = false;
    bool result_ = true;
    bool firstLevelPending_ = true;
    ImageDataPtr previous_;
    int32_t next_ = 0;
    PixelFormat pixelFormat_ = PixelFormat::RGBA;
    MipRowChain chain_;
    std::vector<LevelRecord> records_;
    NamingFunction naming_;
    TileCallback onTile_;
};

}  // namespace lorimo::image
