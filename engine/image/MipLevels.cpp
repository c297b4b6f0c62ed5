#include "engine/image/MipLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/ImageWriter.h"
#include "engine/runtime/FileJobs.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::image {

namespace {

uint32_t PowerOfTwoAtLeast(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < (1u << 31)) p <<= 1;
    return p;
}

int32_t RoundToPowerOfTwo(int32_t value, bool firstLevel) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t p = PowerOfTwoAtLeast(v);
    if (!firstLevel && v - p / 2 < p - v) return static_cast<int32_t>(p / 2);
    return static_cast<int32_t>(p);
}

int32_t HalfSide(int32_t side) {
    const int64_t half = (int64_t{side} + 1) / 2;
    return half >= 1 && half <= 2147483646 ? static_cast<int32_t>(half) : 1;
}

}  // namespace

std::vector<TileGrid> BuildMipLevels(int32_t width, int32_t height, const MipLevelConfig& config) {
    std::vector<TileGrid> levels;
    // Halving stops at 1, so a minimum of 1 or less would never end the chain.
    const int32_t minSize = std::max(config.minSize, 2);
    int32_t w = width, h = height;
    do {
        if (w <= config.tileSize && h <= config.tileSize && config.powerOfTwo == 1) {
            const bool first = levels.empty();
            w = RoundToPowerOfTwo(w, first);
            h = RoundToPowerOfTwo(h, first);
        }
        TileGrid grid;
        grid.Init(w, h, config.tileSize, config.border);
        levels.push_back(grid);
        w = HalfSide(w);
        h = HalfSide(h);
    } while (std::max(w, h) >= minSize);
    return levels;
}

const char* GetImageFileExtension(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::TGA: return "tga";
        case ImageFileFormat::JPEG: return "jpg";
        case ImageFileFormat::PNG: return "png";
        case ImageFileFormat::GIF: return "gif";
    }
    return "";
}

Path GetMipmapFilePath(const Path& directory, int32_t level, int32_t tile, ImageFileFormat format) {
    Path path = directory;
    path.Append(std::to_string(level) + "_" + std::to_string(tile) + "." + GetImageFileExtension(format));
    return path;
}

ImageDataPtr ResizeMipLevel(ImageData& image, int32_t width, int32_t height) {
    if (width == (image.width + 1) / 2 && height == (image.height + 1) / 2) {
        ExtendImageEdges(image, 1);
        return GenerateMipmap(image);
    }
    return ResizeImage(image, width, height);
}

CoroutineContext<ImageDataPtr> LoadAndResizeImage(Path path, int32_t width, int32_t height) {
    ImageDataPtr image = LoadImageFile(path, ImageAllocPadding::Even);
    if (!image) {
        LogFormat(LOG_ERROR, "LoadAndResizeImage: couldn't load image file: %s", path);
        co_return ImageDataPtr{};
    }
    co_await CoroutineYield{};
    if (image->width == width && image->height == height) co_return std::move(image);
    ImageDataPtr resized = ResizeMipLevel(*image, width, height);
    if (!resized) {
        LogFormat(LOG_ERROR, "LoadAndResizeImage: couldn't resize image %s (%d x %d) to (%d x %d)", path,
                  image->width, image->height, width, height);
        co_return ImageDataPtr{};
    }
    co_return std::move(resized);
}

CoroutineContext<ImageDataPtr> GenerateMipLevel(Path path, int32_t level, std::vector<TileGrid> levels) {
    if (levels.empty() || level < 0 || level >= static_cast<int32_t>(levels.size())) co_return ImageDataPtr{};
    ImageDataPtr image = co_await LoadAndResizeImage(path, levels[0].imageWidth, levels[0].imageHeight);
    if (!image) {
        LogFormat(LOG_ERROR, "MipmapLoader: couldn't load base image: %s", path);
        co_return ImageDataPtr{};
    }
    for (int32_t u = 1; u <= level; ++u) {
        const TileGrid& grid = levels[static_cast<size_t>(u)];
        image = ResizeMipLevel(*image, grid.imageWidth, grid.imageHeight);
        if (!image) co_return ImageDataPtr{};
        if (int64_t{grid.imageWidth} * grid.imageHeight > 999999) co_await CoroutineYield{};
    }
    co_return std::move(image);
}

void BuildMipChain(const ImageData& source, const std::vector<ImageData*>& levels, int32_t count) {
    count = std::min(count, static_cast<int32_t>(levels.size()));
    if (count <= 0 || !levels[0]) return;
    PremultiplyAlpha(source, *levels[0]);
    for (int32_t i = 1; i < count; ++i) {
        if (!levels[static_cast<size_t>(i)]) return;
        ExtendImageEdges(*levels[static_cast<size_t>(i - 1)], 1);
        MipmapSimple(*levels[static_cast<size_t>(i - 1)], *levels[static_cast<size_t>(i)]);
    }
    ExtendImageEdges(*levels[static_cast<size_t>(count - 1)], 1);
}

// ---- MipRowChain ----

bool MipRowChain::Setup(const std::vector<std::pair<int32_t, int32_t>>& sizes, const std::vector<int32_t>& keeps,
                        PixelFormat pixelFormat) {
    windows_.clear();
    failed_ = false;
    if (sizes.empty() || keeps.size() != sizes.size()) return false;
    windows_.resize(sizes.size());
    for (size_t i = windows_.size(); i-- > 0;) {
        Window& w = windows_[i];
        w.width = sizes[i].first;
        w.height = sizes[i].second;
        w.keep = std::max(keeps[i], 0);
        if (w.width <= 0 || w.height <= 0) return false;
        if (i > 0) {
            const auto [sw, sh] = sizes[i - 1];
            w.sourceHeight = sh;
            if (sizes[i - 1] == sizes[i]) {
                w.mode = Mode::Copy;
            } else if (w.width == (sw + 1) / 2 && w.height == (sh + 1) / 2) {
                w.mode = Mode::Halve;
                w.scratch = AllocateImage(sw, 2, pixelFormat, ImageAllocPadding::Even);
                if (!w.scratch) return false;
            } else {
                w.mode = Mode::Resample;
                if (!w.resampler.Init(sw, sh, w.width, w.height)) return false;
            }
        }
        int64_t extra = 0;
        if (i + 1 < windows_.size()) {
            const Window& n = windows_[i + 1];
            extra = int64_t{n.LastSourceRow(0)} - n.FirstSourceRow(n.height - 1) + w.height +
                    static_cast<int64_t>(std::floor(64.0 * w.height / n.height)) + 2;
        }
        w.capacity = 0;
        w.first = 0;
        w.last = -1;
        if (!Reserve(w, static_cast<int32_t>(std::clamp<int64_t>(w.keep + extra + 72, 1, w.height)))) return false;
    }
    return true;
}

// Grows the window's buffer to hold `rows` rows; the planned capacity covers the regular flow,
// so growing is only a guard against an overrun.
bool MipRowChain::Reserve(Window& w, int32_t rows) {
    if (rows <= w.capacity) return true;
    const int64_t bytes = int64_t{rows} * w.width * 4;
    if (bytes > GetMaxImageBytes()) return false;
    try {
        w.bytes.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    w.capacity = rows;
    return true;
}

int32_t MipRowChain::AddRow(const uint8_t* rgba) {
    if (failed_ || windows_.empty()) return -1;
    Window& w0 = windows_[0];
    if (w0.last + 1 >= w0.height) return 0;
    if (!Reserve(w0, w0.last - w0.first + 2)) {
        failed_ = true;
        return -1;
    }
    std::memcpy(w0.bytes.data() + int64_t(w0.last - w0.first + 1) * w0.width * 4, rgba, size_t(w0.width) * 4);
    ++w0.last;
    int32_t deepest = 0;
    for (;;) {
        const int32_t r = Propagate(0);
        if (failed_) return -1;
        if (r == 0) break;
        deepest = std::max(deepest, r);
    }
    return deepest;
}

int32_t MipRowChain::Propagate(int32_t d) {
    if (d + 1 >= static_cast<int32_t>(windows_.size())) return 0;
    Window& src = windows_[static_cast<size_t>(d)];
    Window& dst = windows_[static_cast<size_t>(d + 1)];
    if (dst.IsComplete()) return 0;
    const int32_t target = std::min(dst.height, dst.last + 65);
    const int32_t from = dst.last + 1, to = target - 1;
    if (src.last < dst.LastSourceRow(to)) return 0;
    const int32_t firstSource = dst.FirstSourceRow(from);
    if (firstSource < src.first || !Reserve(dst, to - dst.first + 1)) {
        failed_ = true;
        return 0;
    }
    uint8_t* out = dst.bytes.data() + int64_t(from - dst.first) * dst.width * 4;
    if (dst.mode == Mode::Copy) {
        std::memcpy(out, src.Row(from), size_t(to - from + 1) * dst.width * 4);
    } else if (dst.mode == Mode::Halve) {
        if (!Halve(src, dst, from, to, out)) {
            failed_ = true;
            return 0;
        }
    } else {
        dst.resampler.Process(from, to, src.Row(firstSource), src.width * 4, out, dst.width * 4);
    }
    dst.last = to;
    if (src.keep == 0 && !dst.IsComplete()) DropRowsBefore(d, dst.FirstSourceRow(dst.last + 1));
    int32_t deepest = 0;
    for (;;) {
        const int32_t r = Propagate(d + 1);
        if (failed_ || r == 0) break;
        deepest = std::max(deepest, r);
    }
    return 1 + deepest;
}

// Rows from..to of dst, each the 2 × 2 reduction of two source rows (the last row of an odd
// source paired with itself, as the whole-image reduction reads its extended edge).
bool MipRowChain::Halve(const Window& src, Window& dst, int32_t from, int32_t to, uint8_t* out) {
    ImageData& pair = *dst.scratch;
    const size_t rowBytes = size_t(src.width) * 4;
    for (int32_t y = from; y <= to; ++y) {
        std::memcpy(pair.Row(0), src.Row(2 * y), rowBytes);
        std::memcpy(pair.Row(1), src.Row(std::min(2 * y + 1, src.height - 1)), rowBytes);
        ExtendImageEdges(pair, 1);
        ImageDataPtr half = GenerateMipmap(pair);
        if (!half) return false;
        std::memcpy(out + int64_t(y - from) * dst.width * 4, half->Row(0), size_t(dst.width) * 4);
    }
    return true;
}

void MipRowChain::DropRowsBefore(int32_t window, int32_t a) {
    Window& w = windows_[static_cast<size_t>(window)];
    if (a <= w.first) return;
    if (a > w.last) {
        w.first = a;
        w.last = a - 1;
        return;
    }
    const size_t rowBytes = size_t(w.width) * 4;
    std::memmove(w.bytes.data(), w.bytes.data() + size_t(a - w.first) * rowBytes, size_t(w.last - a + 1) * rowBytes);
    w.first = a;
}

// ---- MipmapLoader ----

namespace {

// Sets the chain up for a decoding: the source window, then one window per level, each kept
// as `keep` gives. False (logged for an interlaced source, which cannot be streamed) otherwise.
bool SetupChain(const ImageFileInfo& info, const std::vector<TileGrid>& levels,
                const std::function<int32_t(size_t)>& keep, const char* who, MipRowChain& chain) {
    if (info.interlaced) {
        LogFormat(LOG_ERROR, "Interlaced image encountered in progressive %s", who);
        return false;
    }
    if (levels.empty()) return false;
    std::vector<std::pair<int32_t, int32_t>> sizes{{info.width, info.height}};
    std::vector<int32_t> keeps{0};
    for (size_t i = 0; i < levels.size(); ++i) {
        sizes.emplace_back(levels[i].imageWidth, levels[i].imageHeight);
        keeps.push_back(keep(i));
    }
    return chain.Setup(sizes, keeps, info.pixelFormat);
}

}  // namespace

bool MipmapLoader::OnImageInfo(const ImageFileInfo& info) {
    pixelFormat_ = info.pixelFormat;
    // Only the last level is handed out, so only its rows are all kept.
    const auto keep = [this](size_t i) { return i + 1 == levels.size() ? levels[i].imageHeight : 0; };
    if (!SetupChain(info, levels, keep, "MipmapLoader", chain_)) failed = true;
    return !failed;
}

bool MipmapLoader::OnRow(const uint8_t* rgba) {
    if (!failed && chain_.AddRow(rgba) < 0) failed = true;
    return true;
}

ImageDataPtr MipmapLoader::TakeLastLevel() {
    if (failed || levels.empty() || chain_.GetWindowCount() == 0) return nullptr;
    MipRowChain::Window& last = chain_.GetWindow(chain_.GetWindowCount() - 1);
    if (!last.IsComplete() || last.first != 0) return nullptr;
    ImageDataPtr out = AllocateImage(last.width, last.height, pixelFormat_, ImageAllocPadding::Even);
    if (!out) return nullptr;
    for (int32_t y = 0; y < last.height; ++y) std::memcpy(out->Row(y), last.Row(y), size_t(last.width) * 4);
    return out;
}

// ---- MipmapWriter ----

MipmapWriter::MipmapWriter(Path source, std::vector<TileGrid> levels, ImageFileFormat format, bool progressive,
                           int32_t compression, NamingFunction naming, TileCallback onTile)
    : source_(std::move(source)),
      levels_(std::move(levels)),
      format_(format),
      progressive_(progressive),
      compression_(compression),
      naming_(std::move(naming)),
      onTile_(std::move(onTile)) {}

CoroutineContext<bool> MipmapWriter::WriteNext() {
    if (IsDone()) co_return Succeeded();
    if (progressive_) {
        WriteProgressive();
        next_ = static_cast<int32_t>(levels_.size());
        co_return Succeeded();
    }
    co_return co_await WriteSimpleNext();
}

bool MipmapWriter::WriteAll() {
    while (!IsDone()) {
        CoroutineContext<bool> step = WriteNext();
        while (!step.IsDone()) step.Resume();
    }
    return Succeeded();
}

CoroutineContext<bool> MipmapWriter::WriteSimpleNext() {
    const int32_t index = next_;
    const TileGrid grid = levels_[static_cast<size_t>(index)];
    if (firstLevelPending_) {
        firstLevelPending_ = false;
        previous_ = co_await LoadAndResizeImage(source_, grid.imageWidth, grid.imageHeight);
    } else if (previous_) {
        previous_ = ResizeMipLevel(*previous_, grid.imageWidth, grid.imageHeight);
        if (grid.IsTiled()) co_await CoroutineYield{};
    }
    if (!previous_) {
        LogFormat(LOG_ERROR, "MipmapWriter::WriteSimpleNext: failed to generate mipmap %s for '%s'", index, source_);
        failed_ = true;
        result_ = false;
        co_return false;
    }
    if (!co_await WriteLevelTiles(index, grid, *previous_)) {
        LogFormat(LOG_ERROR, "MipmapWriter::WriteSimpleNext: failed to write mipmap %s for '%s'", index, source_);
        failed_ = true;
        result_ = false;
        co_return false;
    }
    if (++next_ >= static_cast<int32_t>(levels_.size())) result_ = true;
    co_return true;
}

CoroutineContext<bool> MipmapWriter::WriteLevelTiles(int32_t level, const TileGrid& grid, const ImageData& image) {
    for (int32_t t = 0; t < grid.GetTileCount(); ++t) {
        const TileRect r = grid.GetTileRect(t);
        const uint8_t* pixels = image.Row(r.y) + int64_t{r.x} * 4;
        if (!WriteTile(level, grid, t, image.stride, pixels, image.GetPixelFormat())) co_return false;
        if (int64_t{r.width} * r.height > 22500) co_await CoroutineYield{};
    }
    co_return true;
}

namespace {

// The format's end marker closes the file: the IEND chunk of a PNG, EOI of a JPEG.
bool EndsWithMarker(File& file, ImageFileFormat format) {
    static const uint8_t kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    static const uint8_t kJpegEnd[2] = {0xFF, 0xD9};
    const uint8_t* marker = nullptr;
    int32_t size = 0;
    if (format == ImageFileFormat::PNG) {
        marker = kPngEnd;
        size = 12;
    } else if (format == ImageFileFormat::JPEG) {
        marker = kJpegEnd;
        size = 2;
    } else {
        return true;
    }
    uint8_t tail[12] = {};
    return file.GetSize() >= size && file.Seek(-size, SEEK_END) >= 0 && file.Read(tail, size) == size &&
           std::memcmp(tail, marker, size_t(size)) == 0;
}

// A tile file from an earlier run counts only when it is complete and decodes whole at the tile's
// size; a run that stopped mid-write may have left a truncated or empty file under the tile's name.
bool IsCompleteTile(const Path& path, int32_t width, int32_t height, ImageFileFormat format) {
    if (!IsTileFileComplete(path, width, height, format)) return false;
    ImageDataPtr existing = LoadImageFile(path, ImageAllocPadding::None);
    return existing && existing->width == width && existing->height == height;
}

}  // namespace

bool IsTileFileComplete(const Path& path, int32_t width, int32_t height, ImageFileFormat format) {
    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    if (!file) return false;
    ImageFileInfo info;
    if (!GetImageInfo(*file, info) || info.width != width || info.height != height) return false;
    return EndsWithMarker(*file, format);
}

bool MipmapWriter::WriteTile(int32_t level, const TileGrid& grid, int32_t index, int32_t stride,
                             const uint8_t* pixels, PixelFormat pixelFormat) {
    const TileRect r = grid.GetTileRect(index);
    const Path path = naming_(source_, level, index, format_);
    bool written = false;
    if (!IsCompleteTile(path, r.width, r.height, format_)) {
        FileSystem& fs = GetFileSystem();
        fs.CreateParentDirectory(path);
        const Path temporary = MakeSiblingTemporaryPath(path, "tile");
        bool ok = WriteImage(stride, pixels, pixelFormat, r.width, r.height, temporary, format_, compression_);
        if (ok) {
            fs.Delete(path);
            ok = fs.Move(temporary, path);
        }
        if (!ok) {
            fs.Delete(temporary);
            return false;
        }
        written = true;
    }
    if (onTile_) onTile_(path, level, grid, index, written);
    return true;
}

bool MipmapWriter::WriteProgressive() {
    records_.clear();
    for (const TileGrid& grid : levels_) records_.push_back({grid, 0});
    const bool decoded = ProgressiveLoadImageFile(source_, *this);
    if (!decoded || failed_) {
        failed_ = true;
        result_ = false;
        return false;
    }
    for (const LevelRecord& record : records_)
        if (record.nextTileRow < record.grid.tilesDown) {
            failed_ = true;
            result_ = false;
            return false;
        }
    result_ = true;
    return true;
}

bool MipmapWriter::OnImageInfo(const ImageFileInfo& info) {
    pixelFormat_ = info.pixelFormat;
    // A level keeps a tile's height of rows, so a whole row of tiles can be written at once.
    const auto keep = [this](size_t i) { return levels_[i].tileSize; };
    if (!SetupChain(info, levels_, keep, "MipmapWriter", chain_)) failed_ = true;
    return !failed_;
}

// After a failure the rest of the rows are taken and ignored rather than refused: the PNG
// reader does not come back from a row callback that stops it.
bool MipmapWriter::OnRow(const uint8_t* rgba) {
    if (failed_) return true;
    const int32_t depth = chain_.AddRow(rgba);
    if (depth < 0) {
        failed_ = true;
        return true;
    }
    for (int32_t i = 0; i < depth && i < static_cast<int32_t>(records_.size()); ++i) {
        LevelRecord& record = records_[static_cast<size_t>(i)];
        const TileGrid& grid = record.grid;
        MipRowChain::Window& window = chain_.GetWindow(i + 1);
        while (record.nextTileRow < grid.tilesDown) {
            const TileRect first = grid.GetTileRect(record.nextTileRow * grid.tilesAcross);
            if (window.last < first.y + first.height - 1) break;
            for (int32_t c = 0; c < grid.tilesAcross; ++c) {
                const int32_t index = record.nextTileRow * grid.tilesAcross + c;
                const TileRect r = grid.GetTileRect(index);
                const uint8_t* pixels = window.Row(r.y) + int64_t{r.x} * 4;
                if (!WriteTile(i, grid, index, window.width * 4, pixels, pixelFormat_)) {
                    LogFormat(LOG_ERROR, "MipmapWriter: failed to write mipmap %s for '%s'", i, source_);
                    failed_ = true;
                    return true;
                }
            }
            ++record.nextTileRow;
        }
        int32_t keepFrom = record.nextTileRow < grid.tilesDown
                               ? grid.GetTileRect(record.nextTileRow * grid.tilesAcross).y
                               : window.height;
        if (i + 2 < chain_.GetWindowCount()) {
            const MipRowChain::Window& following = chain_.GetWindow(i + 2);
            if (!following.IsComplete()) keepFrom = std::min(keepFrom, following.FirstSourceRow(following.last + 1));
        }
        chain_.DropRowsBefore(i + 1, keepFrom);
    }
    return true;
}

}  // namespace lorimo::image
