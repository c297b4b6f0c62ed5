#include "engine/render/images/GIFJobs.h"

#include <gif_lib.h>

#include <memory>

#include "engine/image/GIF.h"
#include "engine/image/StreamIO.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace lorimo::render {
namespace {

constexpr int32_t kStreamBuffer = 65536;

// An open file with a decoder over it; the decoder is closed before the file.
struct OpenedGIF {
    std::unique_ptr<File> file;
    std::unique_ptr<FileStream> stream;
    std::unique_ptr<image::StreamReader> reader;
    image::GIFHandle gif;
};

// Logs "<job>: couldn't open <path>" or "<job>: <path> is not a valid GIF file" on failure.
bool OpenGIFFile(const Path& path, const char* job, OpenedGIF& out) {
    out.file = GetFileSystem().Open(path, FS_READ);
    if (!out.file) {
        LogFormat(LOG_ERROR, "%s: couldn't open %s", job, path);
        return false;
    }
    out.stream = std::make_unique<FileStream>(out.file.get(), kStreamBuffer);
    out.reader = std::make_unique<image::StreamReader>(*out.stream);
    out.gif = image::OpenGIF(*out.reader);
    if (!out.gif) {
        LogFormat(LOG_ERROR, "%s: %s is not a valid GIF file", job, path);
        return false;
    }
    return true;
}

}  // namespace

// ---- GIFInfoLoadJob ----

GIFInfoLoadJobResult GIFInfoLoadJob::Execute(GIFInfoLoadJob input, const std::atomic<bool>& cancel) {
    constexpr const char* kJob = "GIFInfoLoadJob::Execute";
    OpenedGIF opened;
    if (!OpenGIFFile(input.path, kJob, opened)) return GIFInfoLoadJobResult{};
    GIFInfoLoadJobResult result;
    const int32_t width = opened.gif->SWidth, height = opened.gif->SHeight;
    switch (image::ReadGIFStructure(opened.gif.get(), *opened.reader, cancel, result)) {
        case image::GIFStructureStatus::Complete: result.failed = false; return result;
        case image::GIFStructureStatus::Cancelled:
        case image::GIFStructureStatus::Unreadable: break;
        case image::GIFStructureStatus::Invalid: LogFormat(LOG_ERROR, "%s: %s is invalid", kJob, input.path); break;
        case image::GIFStructureStatus::NoImageData:
            LogFormat(LOG_ERROR, "%s: %s has no image data", kJob, input.path);
            break;
        case image::GIFStructureStatus::CanvasTooLarge:
            // The canvas becomes an RGBA render target: a size no image block could hold is refused
            // before anything is made for it.
            LogFormat(LOG_ERROR, "%s: %s has an unusable canvas size of %d x %d", kJob, input.path, width, height);
            break;
    }
    return GIFInfoLoadJobResult{};
}

void GIFInfoLoadJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filepath", path.Text()); }

// ---- GIFImageLoadJob ----

image::ImageDataPtr GIFImageLoadJob::Execute(GIFImageLoadJob input) {
    OpenedGIF opened;
    if (!OpenGIFFile(input.path, "GIFImageLoadJob::Execute", opened)) return nullptr;
    return image::DecodeGIFFrameIndices(opened.gif.get(), *opened.reader, input.fileOffset);
}

void GIFImageLoadJob::DrawDebugUI(IJobDebugUI& ui) const {
    ui.ReadOnlyTextField("filepath", path.Text());
    ui.ReadOnlyTextField("offset", std::to_string(fileOffset));
}

// ---- GetGIFCanvasSizeJob ----

GetGIFCanvasSizeJobResult GetGIFCanvasSizeJob::Execute(GetGIFCanvasSizeJob input) {
    OpenedGIF opened;
    if (!OpenGIFFile(input.path, "GetGIFCanvasSizeJob::Execute", opened)) return GetGIFCanvasSizeJobResult{};
    return GetGIFCanvasSizeJobResult{false, opened.gif->SWidth, opened.gif->SHeight};
}

void GetGIFCanvasSizeJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filepath", path.Text()); }

}  // namespace lorimo::render
