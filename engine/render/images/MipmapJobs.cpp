#include "engine/render/images/MipmapJobs.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/MipLevels.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/FileJobs.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

int32_t PaddedSide(int32_t side) {
    int32_t p = 2;
    while (p < side) p <<= 1;
    return p;
}

// The full path as the debug view's 512-character field holds it.
std::string DebugPath(const Path& path) { return GetFileSystem().GetFullPath(path).substr(0, 511); }

}  // namespace

void MipmapLoaderJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("imgPath", DebugPath(levelFile)); }
void SmallMipmapLoaderJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filePath_", DebugPath(source)); }

JobHandle AddResourcePreparationJob(std::unique_ptr<Job> job) {
    IJobSystem* jobs = GetJobSystem();
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    JobQueue* queue = system ? system->GetResourcePreparationQueue() : nullptr;
    if (!jobs || !queue) return {};
    return jobs->AddJob(queue, std::move(job));
}

MipmapLoaderJobResult::MipmapLoaderJobResult() : buffer_(new uint8_t[kHeaderSize]()) { buffer_[32] = 1; }

image::ImageData* MipmapLoaderJobResult::GetLevelImage(int32_t i) {
    if (IsFailed() || i < 0 || i >= kMaxLevels) return nullptr;
    int32_t offset;
    std::memcpy(&offset, buffer_.get() + 4 * i, 4);
    return reinterpret_cast<image::ImageData*>(buffer_.get() + kHeaderSize + offset);
}

MipmapLoaderJobResult MipmapLoaderJobResult::Build(const image::ImageData* image, int32_t count) {
    MipmapLoaderJobResult result;
    // More levels than the offsets table holds are refused, not written past it.
    if (!image || count < 1 || count > kMaxLevels || image->width < 1 || image->height < 1) return result;
    int32_t offsets[kMaxLevels] = {};
    int64_t total = 0;
    int32_t w = image->width, h = image->height;
    struct Level {
        int32_t w, h, aw, ah;
    } levels[kMaxLevels];
    for (int32_t i = 0; i < count; ++i) {
        levels[i] = {w, h, PaddedSide(w), PaddedSide(h)};
        offsets[i] = static_cast<int32_t>(total);
        total += int64_t{levels[i].aw} * levels[i].ah * 4 + 24;
        if (total + kHeaderSize > INT32_MAX) break;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    uint8_t* bytes = total + kHeaderSize <= INT32_MAX ? new (std::nothrow) uint8_t[size_t(total) + kHeaderSize] : nullptr;
    if (!bytes) {
        LogFormat(LOG_ERROR, "MipmapLoaderJobResult: couldn't allocate image data (%d bytes)", total);
        return result;
    }
    result.buffer_.reset(bytes);
    result.size_ = static_cast<int32_t>(total) + kHeaderSize;
    std::memset(bytes, 0, kHeaderSize);
    std::memcpy(bytes, offsets, sizeof(offsets));
    std::vector<image::ImageData*> images;
    for (int32_t i = 0; i < count; ++i) {
        auto* level = reinterpret_cast<image::ImageData*>(bytes + kHeaderSize + offsets[i]);
        *level = image::ImageData{image->pixelFormat, levels[i].w, levels[i].h, levels[i].aw, levels[i].ah,
                                  levels[i].aw * 4};
        images.push_back(level);
    }
    image::BuildMipChain(*image, images, count);
    return result;
}

MipmapLoaderJobResult MipmapLoaderJob::Execute(MipmapLoaderJob input) {
    const double t0 = GetMonotonicTimeMs();
    FileSystem& fs = GetFileSystem();
    image::ImageDataPtr image;
    if (fs.Exists(input.levelFile)) image = image::LoadImageFile(input.levelFile, image::ImageAllocPadding::Even);
    MipmapLoaderJobResult result = MipmapLoaderJobResult::Build(image.get(), input.levelCount);
    result.loadTime = GetMonotonicTimeMs() - t0;
    result.fileSize = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(fs.GetFileSize(input.levelFile), INT32_MAX)));
    return result;
}

CoroutineContext<image::ImageDataPtr> LoadMipmapCached(Path source, Path directory, int32_t level,
                                                       std::vector<image::TileGrid> levels,
                                                       image::ImageFileFormat format, bool progressive,
                                                       bool doNotWrite, bool readBack) {
    const Path path = image::GetMipmapFilePath(directory, level, 0, format);
    // A damaged file of an earlier run (cut short, or not decodable) is made again below.
    const bool knownSize = level >= 0 && level < static_cast<int32_t>(levels.size());
    if (GetFileSystem().Exists(path) &&
        (!knownSize || image::IsTileFileComplete(path, levels[size_t(level)].imageWidth,
                                                 levels[size_t(level)].imageHeight, format))) {
        image::ImageDataPtr cached = image::LoadImageFile(path, image::ImageAllocPadding::Even);
        if (cached) co_return std::move(cached);
    }
    image::ImageDataPtr generated;
    if (level >= 0 && level < static_cast<int32_t>(levels.size())) {
        if (progressive) {
            image::MipmapLoader loader;
            loader.levels.assign(levels.begin(), levels.begin() + level + 1);
            if (image::ProgressiveLoadImageFile(source, loader)) generated = loader.TakeLastLevel();
        } else {
            generated = co_await image::GenerateMipLevel(source, level, levels);
        }
    }
    if (!generated) {
        LogFormat(LOG_ERROR, "LoadMipmapCached: couldn't generate mipmap %d for %s", level, source.Text());
        co_return image::ImageDataPtr{};
    }
    if (!doNotWrite || readBack) {
        // Written beside and renamed, so a run that stops mid-write leaves no partial file.
        FileSystem& fs = GetFileSystem();
        fs.CreateParentDirectory(path);
        const Path temporary = MakeSiblingTemporaryPath(path, "mip");
        if (image::WriteImage(*generated, 0, 0, generated->width, generated->height, temporary, format, 0)) {
            fs.Delete(path);
            if (!fs.Move(temporary, path)) fs.Delete(temporary);
        } else {
            fs.Delete(temporary);
        }
        if (readBack) generated = image::LoadImageFile(path, image::ImageAllocPadding::Even);
    }
    co_return std::move(generated);
}

CoroutineContext<MipmapLoaderJobResult> SmallMipmapLoaderJob::Execute(SmallMipmapLoaderJob& input,
                                                                      const std::atomic<bool>&) {
    image::ImageDataPtr image = co_await LoadMipmapCached(
        input.source, input.cacheDirectory, input.firstLevel, input.levels, input.format,
        (input.options & kSmallMipmapProgressive) != 0, (input.options & kSmallMipmapDoNotWrite) != 0,
        (input.options & kSmallMipmapReadBack) != 0);
    MipmapLoaderJobResult result = MipmapLoaderJobResult::Build(image.get(), input.levelCount);
    result.fileSize =
        static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(GetFileSystem().GetFileSize(input.source), INT32_MAX)));
    co_return std::move(result);
}

}  // namespace lorimo::render
