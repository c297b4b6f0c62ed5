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

std::vector<uint8_t> CopyPalette(const ColorMapObject* map) {
    std::vector<uint8_t> rgb;
    if (map == nullptr || map->Colors == nullptr) return rgb;
    const int count = map->ColorCount < 256 ? map->ColorCount : 256;
    for (int i = 0; i < count; ++i) rgb.insert(rgb.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return rgb;
}

// Reads the image descriptor the decoder stands on and hands the pending extension blocks to the
// new frame, which owns them from then on.
SavedImage* ReadFrameDescriptor(GifFileType* gif) {
    if (DGifGetImageDesc(gif) != GIF_OK || gif->ImageCount < 1) return nullptr;
    SavedImage* frame = &gif->SavedImages[gif->ImageCount - 1];
    frame->ExtensionBlocks = gif->ExtensionBlocks;
    frame->ExtensionBlockCount = gif->ExtensionBlockCount;
    gif->ExtensionBlocks = nullptr;
    gif->ExtensionBlockCount = 0;
    return frame;
}

bool SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
    return true;
}

}  // namespace

GIFDisposal ToGIFDisposal(int disposalMethod) {
    switch (disposalMethod) {
        case DISPOSE_BACKGROUND: return GIFDisposal::RestoreBackground;
        case DISPOSE_PREVIOUS: return GIFDisposal::RestorePrevious;
        default: return GIFDisposal::Keep;
    }
}

// ---- GIFInfoLoadJob ----

GIFInfoLoadJobResult GIFInfoLoadJob::Execute(GIFInfoLoadJob input, const std::atomic<bool>& cancel) {
    constexpr const char* kJob = "GIFInfoLoadJob::Execute";
    GIFInfoLoadJobResult result;
    OpenedGIF opened;
    if (!OpenGIFFile(input.path, kJob, opened)) return GIFInfoLoadJobResult{};
    GifFileType* gif = opened.gif.get();
    auto invalid = [&] {
        LogFormat(LOG_ERROR, "%s: %s is invalid", kJob, input.path);
        return GIFInfoLoadJobResult{};
    };
    // The canvas becomes an RGBA render target: a size that no image block could hold is refused
    // before anything is made for it.
    if (gif->SWidth < 1 || gif->SHeight < 1 ||
        image::ImageBlockSize(gif->SWidth, gif->SHeight, image::ImageAllocPadding::None) < 0) {
        LogFormat(LOG_ERROR, "%s: %s has an unusable canvas size of %d x %d", kJob, input.path, gif->SWidth,
                  gif->SHeight);
        return GIFInfoLoadJobResult{};
    }
    for (;;) {
        if (cancel.load()) return GIFInfoLoadJobResult{};
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return GIFInfoLoadJobResult{};
        if (type == EXTENSION_RECORD_TYPE) {
            if (!image::ReadGIFExtension(gif)) return invalid();
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            const int64_t offset = opened.reader->Tell();
            SavedImage* frame = ReadFrameDescriptor(gif);
            if (frame == nullptr) return invalid();
            if (result.frames.empty()) {
                result.canvasWidth = gif->SWidth;
                result.canvasHeight = gif->SHeight;
                result.backgroundIndex = gif->SBackGroundColor;
                result.globalPalette = CopyPalette(gif->SColorMap);
            }
            GIFFrameInfo info;
            info.left = frame->ImageDesc.Left;
            info.top = frame->ImageDesc.Top;
            info.width = frame->ImageDesc.Width;
            info.height = frame->ImageDesc.Height;
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, gif->ImageCount - 1, &gcb) == GIF_OK) {
                info.disposal = ToGIFDisposal(gcb.DisposalMode);
                info.delay = gcb.DelayTime;
                info.transparentIndex = gcb.TransparentColor;
            }
            info.fileOffset = offset;
            info.localPalette = CopyPalette(frame->ImageDesc.ColorMap);
            result.frames.push_back(std::move(info));
            if (!SkipImageData(gif)) return invalid();
        } else if (type == TERMINATE_RECORD_TYPE) {
            if (result.frames.empty()) {
                LogFormat(LOG_ERROR, "%s: %s has no image data", kJob, input.path);
                return GIFInfoLoadJobResult{};
            }
            result.failed = false;
            return result;
        }
    }
}

void GIFInfoLoadJob::DrawDebugUI(IJobDebugUI& ui) const { ui.ReadOnlyTextField("filepath", path.Text()); }

// ---- GIFImageLoadJob ----

image::ImageDataPtr GIFImageLoadJob::Execute(GIFImageLoadJob input) {
    OpenedGIF opened;
    if (!OpenGIFFile(input.path, "GIFImageLoadJob::Execute", opened)) return nullptr;
    GifFileType* gif = opened.gif.get();
    if (input.fileOffset < 0 || opened.reader->Seek(input.fileOffset) != input.fileOffset) return nullptr;
    if (DGifGetImageDesc(gif) != GIF_OK) return nullptr;
    const int32_t width = gif->Image.Width, height = gif->Image.Height;
    if (width < 1 || height < 1 || !image::GIFFrameFitsData(*opened.reader, width, height)) return nullptr;
    image::ImageDataPtr data = image::AllocateImageBuffer(int64_t{width} * height + int64_t{sizeof(image::ImageData)});
    if (!data) return nullptr;
    *data = image::ImageData{int32_t(image::PixelFormat::Gray), width, height, width, height, width};
    if (!gif->Image.Interlace) {
        if (DGifGetLine(gif, data->Pixels(), width * height) != GIF_OK) return nullptr;
        return data;
    }
    constexpr int32_t kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses)
        for (int32_t y = pass[0]; y < height; y += pass[1])
            if (DGifGetLine(gif, data->Row(y), width) != GIF_OK) return nullptr;
    return data;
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
