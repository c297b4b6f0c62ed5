#include "engine/render/images/MipImageGenerator.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/image/GIF.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/MipLevels.h"
#include "engine/image/PNG.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageInfoJob.h"
#include "engine/render/images/MipmapJobs.h"
#include "engine/runtime/FileJobs.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace lorimo::render {

namespace {

constexpr int64_t kDeinterlaceBudget = 67108864;

}  // namespace

bool LevelFilesExist(const Path& directory, int32_t level, const image::TileGrid& grid, image::ImageFileFormat format) {
    for (int32_t t = 0; t < grid.GetTileCount(); ++t) {
        const image::TileRect r = grid.GetTileRect(t);
        if (!image::IsTileFileComplete(image::GetMipmapFilePath(directory, level, t, format), r.width, r.height, format))
            return false;
    }
    return true;
}

// ---- DeinterlacerJob ----

bool DeinterlacerJob::Execute(DeinterlacerJob input) {
    FileSystem& fs = GetFileSystem();
    if (fs.Exists(input.destination)) return true;
    std::unique_ptr<File> in = fs.Open(input.source, FS_READ);
    if (!in) {
        LogFormat(LOG_ERROR, "DeinterlacerJob::Execute: couldn't open %s for reading", input.source);
        return false;
    }
    // Written beside the destination and renamed: an existing copy is reused without checks, so a
    // run that stops mid-write must not leave a partial one under its name.
    fs.CreateParentDirectory(input.destination);
    const Path temporary = MakeSiblingTemporaryPath(input.destination, "di");
    std::unique_ptr<File> out = fs.Open(temporary, FS_WRITE);
    if (!out) {
        LogFormat(LOG_ERROR, "DeinterlacerJob::Execute: couldn't open %s for writing", input.destination);
        return false;
    }
    bool ok = false;
    {
        FileStream source(in.get(), 4096);
        FileStream destination(out.get(), 4096);
        switch (input.format) {
            case image::ImageFileFormat::TGA:
                LogFormat(LOG_ERROR, "DeinterlacerJob::Execute: format cannot be TGA");
                break;
            case image::ImageFileFormat::PNG:
                ok = image::DeinterlacePNG(source, destination, kDeinterlaceBudget, true);
                break;
            case image::ImageFileFormat::GIF: {
                image::GIFDeinterlacer deinterlacer;
                ok = deinterlacer.Run(source, destination, kDeinterlaceBudget, true);
                break;
            }
            default:
                break;
        }
    }
    out.reset();
    in.reset();
    if (ok) ok = fs.Move(temporary, input.destination);
    if (!ok) {
        fs.Delete(temporary);
        return false;
    }
    if (input.deleteSource && !fs.Delete(input.source))
        LogFormat(LOG_WARN, "DeinterlacerJob::Execute: couldn't delete src file %s", input.source);
    return true;
}

// ---- MipmapWriterJob ----

namespace {

// The source of a writer job that deletes it is a copy made for the job (a deinterlaced picture).
void DeleteProcessedSource(const MipmapWriterJob& input) {
    if (input.deleteSource && GetFileSystem().Exists(input.source) && !GetFileSystem().Delete(input.source))
        LogFormat(LOG_WARN, "MipmapWriterJob::Execute: couldn't delete processed file '%s'", input.source.Text());
}

}  // namespace

void MipmapWriterJob::DrawDebugUI(IJobDebugUI& ui) const {
    ui.ReadOnlyTextField("filepath", GetFileSystem().GetFullPath(source).substr(0, 511));
}

CoroutineContext<MipmapWriterJobResult> MipmapWriterJob::Execute(MipmapWriterJob& input,
                                                                 const std::atomic<bool>& cancel) {
    MipmapWriterJobResult result;
    for (size_t i = 0; i < input.levels.size(); ++i) {
        result.levelStarts.push_back(static_cast<int32_t>(result.tilePaths.size()));
        for (int32_t t = 0; t < input.levels[i].GetTileCount(); ++t)
            result.tilePaths.push_back(
                image::GetMipmapFilePath(input.cacheDirectory, static_cast<int32_t>(i), t, input.format));
    }
    result.failed = false;
    for (size_t i = 0; i < input.levels.size(); ++i) {
        if (LevelFilesExist(input.cacheDirectory, static_cast<int32_t>(i), input.levels[i], input.format)) continue;
        const Path directory = input.cacheDirectory;
        image::MipmapWriter writer(input.source, input.levels, input.format, input.progressive, 0,
                                   [directory](const Path&, int32_t level, int32_t tile, image::ImageFileFormat format) {
                                       return image::GetMipmapFilePath(directory, level, tile, format);
                                   });
        while (!cancel.load() && !writer.IsDone()) co_await writer.WriteNext();
        if (writer.IsDone() && writer.Succeeded()) {
            DeleteProcessedSource(input);
            result.failed = false;
        } else {
            result.failed = true;
        }
        co_return std::move(result);
    }
    // Every tile was there: a processed copy made for this run is not needed either.
    DeleteProcessedSource(input);
    co_return std::move(result);
}

// ---- MipImageGenerator ----

MipImageGenerator::MipImageGenerator(Path source, Path cacheDirectory, bool powerOfTwo)
    : source_(std::move(source)), cacheDirectory_(std::move(cacheDirectory)), powerOfTwo_(powerOfTwo) {}

MipImageGenerator::~MipImageGenerator() { job_.Reset(); }

Path MipImageGenerator::GetDeinterlacedPath(const Path& cacheDirectory, const Path& current) {
    Path name(PathLocation::NONE, current.GetFileName());
    name.RemoveExtension();
    Path path = cacheDirectory;
    path.Append(name.Text() + "-di.png");
    return path;
}

void MipImageGenerator::Start(MipImage* image) {
    image_ = image ? image->GetMipImpl() : nullptr;
    job_.Reset();
    current_ = source_;
    if (image_) GetImageInfoAsync();
}

void MipImageGenerator::FailImage() {
    job_.Reset();
    image_->Fail();  // deletes this generator: nothing may follow
}

void MipImageGenerator::GetImageInfoAsync() {
    job_ = AddResourcePreparationJob(MakeJob(GetImageInfoJob{current_}, [this](int32_t, GetImageInfoJobResult result) {
        OnImageInfo(result);
    }));
}

void MipImageGenerator::OnImageInfo(const GetImageInfoJobResult& result) {
    if (result.error != 0) {
        LogFormat(LOG_ERROR, "MipImageGenerator: failed to get image info of %s", current_);
        FailImage();
        return;
    }
    const image::ImageFileInfo& info = result.info;
    sourceFormat_ = info.format;
    outputFormat_ = GetOutputFormat(info.format);
    if (IsProgressiveSize(info.width, info.height)) {
        progressive_ = true;
        deinterlace_ = info.interlaced;
    } else {
        deinterlace_ = progressive_ && info.interlaced;
    }
    levels_ = image::BuildMipLevels(info.width, info.height, {8, 64, 512, powerOfTwo_ ? 1 : 0});
    if (image_->GetLevelCount() > 0) image_->ResetLevels();  // started again: levels are set anew
    image_->SetLevels(info.width, info.height, levels_);
    if (image_->GetLevelCount() != static_cast<int32_t>(levels_.size())) {
        FailImage();  // the image refused the layout
        return;
    }
    if (deinterlace_)
        DeinterlaceSourceImage();
    else
        GenerateStaticMiplevelsAsync();
}

void MipImageGenerator::DeinterlaceSourceImage() {
    DeinterlacerJob input{current_, GetDeinterlacedPath(cacheDirectory_, current_), sourceFormat_, false};
    const Path destination = input.destination;
    job_ = AddResourcePreparationJob(MakeJob(std::move(input), [this, destination](int32_t, bool ok) {
        if (!ok) {
            LogFormat(LOG_ERROR, "MipImageGenerator::DeinterlaceSourceImage: couldn't deinterlace image %s", source_);
            FailImage();
            return;
        }
        current_ = destination;
        GenerateStaticMiplevelsAsync();
    }));
}

void MipImageGenerator::GenerateStaticMiplevelsAsync() {
    const int32_t first = image_->GetFirstPersistentLevel();
    SmallMipmapLoaderJob input;
    input.firstLevel = first;
    input.levelCount = static_cast<int32_t>(levels_.size()) - first;
    input.format = outputFormat_;
    input.options = (progressive_ ? kSmallMipmapProgressive : 0) |
                    (GetRendererConfig().forceCompressedMipmaps && outputFormat_ == image::ImageFileFormat::JPEG
                         ? kSmallMipmapReadBack
                         : 0);
    input.source = current_;
    input.cacheDirectory = cacheDirectory_;
    input.levels.assign(levels_.begin(), levels_.begin() + first + 1);
    job_ = AddResourcePreparationJob(MakeJob(std::move(input), [this](int32_t, MipmapLoaderJobResult result) {
        OnStaticMiplevels(std::move(result));
    }));
}

void MipImageGenerator::OnStaticMiplevels(MipmapLoaderJobResult result) {
    if (result.IsFailed()) {
        FailImage();
        return;
    }
    const int32_t first = image_->GetFirstPersistentLevel();
    image_->SetPersistentMipsFile(image::GetMipmapFilePath(cacheDirectory_, first, 0, outputFormat_));
    std::vector<const image::ImageData*> images;
    for (int32_t i = first; i < static_cast<int32_t>(levels_.size()); ++i) images.push_back(result.GetLevelImage(i - first));
    // True when every level is loaded: the image has then deleted this generator.
    if (image_->OnPersistentMipsLoaded(images)) return;
    WriteDynamicMiplevelsAsync();
}

void MipImageGenerator::WriteDynamicMiplevelsAsync() {
    MipmapWriterJob input;
    input.source = current_;
    input.cacheDirectory = cacheDirectory_;
    input.levels.assign(levels_.begin(), levels_.begin() + image_->GetFirstPersistentLevel());
    input.format = outputFormat_;
    input.progressive = progressive_;
    input.deleteSource = deinterlace_;
    job_ = AddResourcePreparationJob(MakeJob(std::move(input), [this](int32_t, MipmapWriterJobResult result) {
        WriteJobComplete(std::move(result));
    }));
}

void MipImageGenerator::WriteJobComplete(MipmapWriterJobResult result) {
    if (result.failed) {
        LogFormat(LOG_ERROR, "MipImageGenerator::WriteJobComplete: failed for image '%s'", source_);
        FailImage();
        return;
    }
    // The last SetLevelFiles completes the content and deletes this generator: only locals below.
    MipImageImpl* image = image_;
    const std::vector<Path> paths = std::move(result.tilePaths);
    const std::vector<int32_t> starts = std::move(result.levelStarts);
    if (starts.size() == 1) {
        image->SetLevelFiles(0, paths);
        return;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t begin = std::min(size_t(starts[i]), paths.size());
        const size_t end = i + 1 < starts.size() ? std::min(size_t(starts[i + 1]), paths.size()) : paths.size();
        image->SetLevelFiles(static_cast<int32_t>(i),
                             std::vector<Path>(paths.begin() + std::ptrdiff_t(begin), paths.begin() + std::ptrdiff_t(std::max(begin, end))));
    }
}

}  // namespace lorimo::render
