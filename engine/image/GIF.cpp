#include "engine/image/GIF.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/image/StreamIO.h"
#include "foundation/Log.h"

namespace lorimo::image {
namespace {

const char* ErrorText(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "Unknown ERROR!";
}

int ReadFromReader(GifFileType* gif, GifByteType* buffer, int count) {
    // giflib takes a short count for the end of the data, so fill the request when the bytes exist.
    auto* reader = static_cast<ByteReader*>(gif->UserData);
    int done = 0;
    while (done < count) {
        const int64_t n = reader->Read(buffer + done, count - done);
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

// Four interlace passes: start row and step.
constexpr int kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

bool FrameFitsTheData(ByteReader& reader, const ImageFileInfo& info) {
    if (GIFFrameFitsData(reader, info.width, info.height)) return true;
    LogFormat(LOG_ERROR, "DecodeGIF failed: the file is too small for a %d x %d frame", info.width, info.height);
    return false;
}

}  // namespace

// One 12-bit LZW code stands for at most 4096 pixels, so each byte of the file holds at most
// 4096 × 8 / 12 pixels.
bool GIFFrameFitsData(ByteReader& reader, int64_t width, int64_t height) {
    const int64_t size = reader.Size();
    const int64_t position = reader.Tell();
    if (size < 0 || position < 0) return true;
    const int64_t pixels = width * height;
    const int64_t remaining = size > position ? size - position : 0;
    return pixels <= (remaining + 1) * 4096 * 8 / 12;
}

GIFHandle OpenGIF(ByteReader& reader) {
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &ReadFromReader, &error);
    if (gif == nullptr) {
        LogFormat(LOG_ERROR, "DGifOpen failed %s", ErrorText(error));
        return nullptr;
    }
    return GIFHandle(gif);
}

void CloseGIF(GifFileType* gif) {
    if (gif == nullptr) return;
    int error = 0;
    if (DGifCloseFile(gif, &error) != GIF_OK) LogFormat(LOG_ERROR, "DGifCloseFile failed %s", ErrorText(error));
}

bool ReadGIFExtension(GifFileType* gif) {
    if (gif == nullptr) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    bool first = true;
    while (block != nullptr) {
        if (GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks,
                                 first ? code : CONTINUE_EXT_FUNC_CODE, block[0], block + 1) != GIF_OK)
            return false;
        first = false;
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

ColorMapObject* GetGIFColorMap(GifFileType* gif, const SavedImage* frame) {
    if (frame != nullptr && frame->ImageDesc.ColorMap != nullptr) return frame->ImageDesc.ColorMap;
    return gif != nullptr ? gif->SColorMap : nullptr;
}

int FindGIFTransparentIndex(const SavedImage* frame) {
    if (frame == nullptr) return -1;
    for (int i = 0; i < frame->ExtensionBlockCount; ++i) {
        const ExtensionBlock& b = frame->ExtensionBlocks[i];
        if (b.Function != GRAPHICS_EXT_FUNC_CODE) continue;
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(static_cast<size_t>(b.ByteCount), b.Bytes, &gcb) == GIF_OK) return gcb.TransparentColor;
    }
    return -1;
}

PixelFormat GIFPixelFormat(const ColorMapObject* map, int transparentIndex) {
    bool grey = true;
    if (map != nullptr) {
        for (int i = 0; i < map->ColorCount && grey; ++i) {
            const GifColorType& c = map->Colors[i];
            grey = c.Red == c.Green && c.Green == c.Blue;
        }
    }
    const bool alpha = transparentIndex >= 0;
    if (grey) return alpha ? PixelFormat::GrayAlpha : PixelFormat::Gray;
    return alpha ? PixelFormat::RGBA : PixelFormat::RGB;
}

void ExpandGIFPalette(const ColorMapObject* map, int transparentIndex, uint32_t palette[256]) {
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    const int count = map != nullptr ? (map->ColorCount < 256 ? map->ColorCount : 256) : 0;
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        const uint8_t rgba[4] = {c.Red, c.Green, c.Blue, 255};
        std::memcpy(&palette[i], rgba, 4);
    }
    if (transparentIndex >= 0 && transparentIndex < 256) palette[transparentIndex] = 0;
}

GIFDisposal ToGIFDisposal(int disposalMethod) {
    switch (disposalMethod) {
        case DISPOSE_BACKGROUND: return GIFDisposal::RestoreBackground;
        case DISPOSE_PREVIOUS: return GIFDisposal::RestorePrevious;
        default: return GIFDisposal::Keep;
    }
}

namespace {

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

GIFStructureStatus ReadGIFStructure(GifFileType* gif, ByteReader& reader, const std::atomic<bool>& cancel,
                                    GIFFileStructure& out) {
    out = GIFFileStructure{};
    if (gif->SWidth < 1 || gif->SHeight < 1 ||
        ImageBlockSize(gif->SWidth, gif->SHeight, ImageAllocPadding::None) < 0)
        return GIFStructureStatus::CanvasTooLarge;
    for (;;) {
        if (cancel.load()) return GIFStructureStatus::Cancelled;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return GIFStructureStatus::Unreadable;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadGIFExtension(gif)) return GIFStructureStatus::Invalid;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            const int64_t offset = reader.Tell();
            SavedImage* frame = ReadFrameDescriptor(gif);
            if (frame == nullptr) return GIFStructureStatus::Invalid;
            if (out.frames.empty()) {
                out.canvasWidth = gif->SWidth;
                out.canvasHeight = gif->SHeight;
                out.backgroundIndex = gif->SBackGroundColor;
                out.globalPalette = CopyPalette(gif->SColorMap);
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
            out.frames.push_back(std::move(info));
            if (!SkipImageData(gif)) return GIFStructureStatus::Invalid;
        } else if (type == TERMINATE_RECORD_TYPE) {
            return out.frames.empty() ? GIFStructureStatus::NoImageData : GIFStructureStatus::Complete;
        }
    }
}

ImageDataPtr DecodeGIFFrameIndices(GifFileType* gif, ByteReader& reader, int64_t offset) {
    if (offset < 0 || reader.Seek(offset) != offset) return nullptr;
    if (DGifGetImageDesc(gif) != GIF_OK) return nullptr;
    const int32_t width = gif->Image.Width, height = gif->Image.Height;
    if (width < 1 || height < 1 || !GIFFrameFitsData(reader, width, height)) return nullptr;
    ImageDataPtr data = AllocateImageBuffer(int64_t{width} * height + int64_t{sizeof(ImageData)});
    if (!data) return nullptr;
    *data = ImageData{int32_t(PixelFormat::Gray), width, height, width, height, width};
    if (!gif->Image.Interlace) {
        if (DGifGetLine(gif, data->Pixels(), width * height) != GIF_OK) return nullptr;
        return data;
    }
    for (const auto& pass : kPasses)
        for (int32_t y = pass[0]; y < height; y += pass[1])
            if (DGifGetLine(gif, data->Row(y), width) != GIF_OK) return nullptr;
    return data;
}

bool DecodeGIF(ByteReader& reader, const GIFInfoFunction& onInfo, const GIFRowFunction& onRow) {
    GIFHandle handle = OpenGIF(reader);
    if (!handle) return false;
    GifFileType* gif = handle.get();
    // A broken file says why, in giflib's words.
    auto fail = [gif] {
        LogFormat(LOG_ERROR, "DecodeGIF failed %s", ErrorText(gif->Error));
        return false;
    };
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return fail();
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadGIFExtension(gif)) return fail();
            continue;
        }
        if (type == TERMINATE_RECORD_TYPE) return true;
        if (type > TERMINATE_RECORD_TYPE) continue;
        if (type != IMAGE_DESC_RECORD_TYPE) return fail();

        SavedImage* frame = ReadFrameDescriptor(gif);
        if (frame == nullptr) return fail();

        const ColorMapObject* map = GetGIFColorMap(gif, frame);
        if (map == nullptr) {
            LogMessage(LOG_ERROR, kLogChannel, "DecodeGIF failed: the frame has no color map");
            return false;
        }
        const int transparent = FindGIFTransparentIndex(frame);
        const int width = gif->Image.Width;
        const int height = gif->Image.Height;
        if (width < 0 || height < 0) return fail();
        ImageFileInfo info;
        info.width = width;
        info.height = height;
        info.interlaced = gif->Image.Interlace;
        info.pixelFormat = GIFPixelFormat(map, transparent);
        info.format = ImageFileFormat::GIF;
        info.orientation = Orientation::None;
        if (!onInfo(info)) return true;

        uint32_t palette[256];
        ExpandGIFPalette(map, transparent, palette);
        std::vector<GifPixelType> line(static_cast<size_t>(width) + 1);
        std::vector<uint32_t> row(static_cast<size_t>(width) + 1);
        auto decodeRow = [&](int y) -> int {  // 1 continue, 0 stop, -1 failure
            if (width > 0 && DGifGetLine(gif, line.data(), width) != GIF_OK) return -1;
            for (int x = 0; x < width; ++x) row[x] = palette[line[x]];
            return onRow(y, reinterpret_cast<const uint8_t*>(row.data())) ? 1 : 0;
        };
        if (!info.interlaced) {
            for (int y = 0; y < height; ++y) {
                const int r = decodeRow(y);
                if (r < 0) return fail();
                if (r == 0) return true;
            }
        } else {
            for (const auto& pass : kPasses) {
                for (int y = pass[0]; y < height; y += pass[1]) {
                    const int r = decodeRow(y);
                    if (r < 0) return fail();
                    if (r == 0) return true;
                }
            }
        }
        return true;
    }
}

namespace GIF {

bool GetImageInfo(ByteReader& reader, ImageFileInfo& info) {
    return DecodeGIF(
        reader,
        [&info](const ImageFileInfo& read) {
            info = read;
            return false;
        },
        [](int, const uint8_t*) { return false; });
}

bool LoadImage(ByteReader& reader, ImageAllocPadding padding, ImageFile& file) {
    bool failed = false;
    const bool ok = DecodeGIF(
        reader,
        [&](const ImageFileInfo& read) {
            file.info = read;
            if (!FrameFitsTheData(reader, read)) {
                failed = true;
                return false;
            }
            file.data = AllocateImage(read.width, read.height, read.pixelFormat, padding);
            if (!file.data) {
                LogMessage(LOG_ERROR, kLogChannel, "Failed to alloc ImageData in GIFLoader");
                failed = true;
                return false;
            }
            return true;
        },
        [&](int row, const uint8_t* rgba) {
            if (row >= 0 && row < file.data->height)
                std::memcpy(file.data->Row(row), rgba, static_cast<size_t>(file.data->width) * 4);
            return true;
        });
    return ok && !failed;
}

bool ProgressiveLoad(ByteReader& reader, ImageLoaderCallbacks& callbacks) {
    return DecodeGIF(
        reader, [&](const ImageFileInfo& info) { return callbacks.OnImageInfo(info) && !info.interlaced; },
        [&](int, const uint8_t* rgba) { return callbacks.OnRow(rgba); });
}

}  // namespace GIF

bool GIFDeinterlacer::Run(ByteReader& input, ByteWriter& output, int64_t budget, bool fast) {
    bool result = RunBands(input, output, budget, fast);
    // The file is ended on every way out, as the writer's destructor would.
    if (writer_.IsOpen() && !PNG::WriteImageFinish(writer_)) result = false;
    return result;
}

bool GIFDeinterlacer::Run(Stream& input, Stream& output, int64_t budget, bool fast) {
    StreamReader reader(input);
    StreamWriter writer(output);
    return Run(reader, writer, budget, fast);
}

bool GIFDeinterlacer::RunBands(ByteReader& input, ByteWriter& output, int64_t budget, bool fast) {
    // Each run starts from nothing, so one deinterlacer can convert several files in turn.
    bandStart_ = bandEnd_ = rowsReceived_ = bandHeight_ = rowsWritten_ = 0;
    decodePasses = 0;
    output_ = &output;
    budget_ = budget;
    fast_ = fast;
    bool first = true;
    bool error = false;
    const int64_t start = input.Tell();
    const GIFInfoFunction onInfo = [&](const ImageFileInfo& info) {
        if (first) {
            first = false;
            if (!FrameFitsTheData(input, info)) {
                error = true;
                return false;
            }
            width_ = info.width;
            height_ = info.height;
            pixelFormat_ = info.pixelFormat;
            const int64_t rowBytes = int64_t{width_} * 4;
            int64_t rows = rowBytes > 0 ? budget_ / rowBytes : height_;
            if (rows > height_) rows = height_;
            if (rows < 1) rows = 1;
            bandHeight_ = static_cast<int32_t>(rows);
            band_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rowBytes * rows > 0 ? rowBytes * rows : 1)]);
            if (!band_ || !writer_.Init(*output_, width_, height_, pixelFormat_, fast_, 0)) {
                error = true;
                return false;
            }
        }
        bandStart_ = rowsWritten_;
        bandEnd_ = std::min(height_, bandStart_ + bandHeight_);
        rowsReceived_ = 0;
        return true;
    };
    const GIFRowFunction onRow = [&](int row, const uint8_t* rgba) {
        if (row < bandStart_ || row >= bandEnd_) return true;
        std::memcpy(band_.get() + int64_t{row - bandStart_} * width_ * 4, rgba, static_cast<size_t>(width_) * 4);
        ++rowsReceived_;
        return rowsReceived_ < bandEnd_ - bandStart_;
    };
    for (;;) {
        if (input.Seek(start) != start) return false;
        error = false;
        ++decodePasses;
        const bool ok = DecodeGIF(input, onInfo, onRow);
        if (!ok || error) return false;
        if (first) return false;  // no frame at all: nothing to write
        for (int32_t r = 0; r < rowsReceived_; ++r) {
            if (!PNG::WriteImageRow(writer_, band_.get() + int64_t{r} * width_ * 4)) return false;
        }
        rowsWritten_ += rowsReceived_;
        if (rowsWritten_ >= height_) return true;
        if (rowsReceived_ == 0) return false;  // the frame ended early: no progress is possible
    }
}

}  // namespace lorimo::image
