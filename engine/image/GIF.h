#pragma once
// GIF reading over giflib: the first frame of a file decoded into RGBA rows, and the thin
// wrappers around the decoder that the animated GIF jobs share.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"
#include "engine/image/ImageLoaderCallbacks.h"
#include "engine/image/PNG.h"

struct GifFileType;
struct ColorMapObject;
struct SavedImage;

namespace lorimo::image {

void CloseGIF(GifFileType* gif);

struct GIFCloser {
    void operator()(GifFileType* gif) const { CloseGIF(gif); }
};
// Owns one decoder; null when opening failed.
using GIFHandle = std::unique_ptr<GifFileType, GIFCloser>;

// A decoder over the reader (which must outlive it); logs "DGifOpen failed %s" on failure.
GIFHandle OpenGIF(ByteReader& reader);
// Reads the extension record the decoder stands on into its pending extension blocks.
bool ReadGIFExtension(GifFileType* gif);
// The frame's own colour map, else the global one; null when there is neither.
ColorMapObject* GetGIFColorMap(GifFileType* gif, const SavedImage* frame);
// The transparent index of the frame's first decodable graphics control block, or -1.
int FindGIFTransparentIndex(const SavedImage* frame);
// Whether the rest of the data, from the reader's position, can hold a frame of that many pixels;
// a larger frame is refused before its pixels are allocated. True when the size is unknown.
bool GIFFrameFitsData(ByteReader& reader, int64_t width, int64_t height);
PixelFormat GIFPixelFormat(const ColorMapObject* map, int transparentIndex);
// 256 RGBA entries: the map's colours opaque, the transparent entry and every entry past the
// map (0, 0, 0, 0).
void ExpandGIFPalette(const ColorMapObject* map, int transparentIndex, uint32_t palette[256]);

// ---- The structure of an animated GIF, read without decoding pixels ----

// What happens to a frame's rectangle before the next frame is drawn.
enum class GIFDisposal : uint8_t {
    Keep = 0,
    RestoreBackground = 1,
    RestorePrevious = 2,
};
// The file's disposal method (graphics control block): 2 restores the background, 3 the previous
// canvas, every other value keeps the frame.
GIFDisposal ToGIFDisposal(int disposalMethod);

struct GIFFrameInfo {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    GIFDisposal disposal = GIFDisposal::Keep;
    int32_t delay = 0;              // hundredths of a second
    int32_t transparentIndex = -1;  // -1: none
    int64_t fileOffset = 0;         // position just before the frame's image descriptor
    std::vector<uint8_t> localPalette;  // RGB triplets; empty when the frame has none
};

struct GIFFileStructure {
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t backgroundIndex = 0;
    std::vector<uint8_t> globalPalette;  // RGB triplets; empty when the file has none
    std::vector<GIFFrameInfo> frames;
};

enum class GIFStructureStatus {
    Complete,
    Cancelled,
    Unreadable,      // a record type could not be read
    Invalid,         // a broken extension, image descriptor or image data
    NoImageData,     // the terminator came before any frame
    CanvasTooLarge,  // no image block could hold the canvas (or it is empty)
};

// Reads the records of the file that `gif` was opened on over `reader` up to the terminator,
// skipping pixel data block by block; `cancel` is checked before each record. The canvas is
// bounded by GetMaxImageBytes before anything else is read.
GIFStructureStatus ReadGIFStructure(GifFileType* gif, ByteReader& reader, const std::atomic<bool>& cancel,
                                    GIFFileStructure& out);
// Decodes the colour indices of the frame whose image descriptor starts at `offset` (as recorded
// by ReadGIFStructure): pixel format Gray, one byte a pixel, rows packed at the frame width
// (stride = width), interlaced frames in display order. Null when the offset holds no frame, the
// frame is empty, larger than the rest of the data could encode or than an image block may be,
// or its data is broken.
ImageDataPtr DecodeGIFFrameIndices(GifFileType* gif, ByteReader& reader, int64_t offset);

using GIFInfoFunction = std::function<bool(const ImageFileInfo&)>;
using GIFRowFunction = std::function<bool(int row, const uint8_t* rgba)>;
// Decodes the first frame row by row (interlaced frames in file order, with their image row
// numbers). A function returning false ends decoding with result true.
bool DecodeGIF(ByteReader& reader, const GIFInfoFunction& onInfo, const GIFRowFunction& onRow);

namespace GIF {
bool GetImageInfo(ByteReader& reader, ImageFileInfo& info);
bool LoadImage(ByteReader& reader, ImageAllocPadding padding, ImageFile& file);
// Interlaced frames report their info and deliver no rows.
bool ProgressiveLoad(ByteReader& reader, ImageLoaderCallbacks& callbacks);
}  // namespace GIF

// Writes a GIF's first frame as a plain PNG, holding at most about budget bytes of pixels at once
// (at least one row); the input is decoded once per band.
class GIFDeinterlacer {
public:
    bool Run(ByteReader& input, ByteWriter& output, int64_t budget, bool fast);
    bool Run(Stream& input, Stream& output, int64_t budget, bool fast);

    int decodePasses = 0;  // how many times the input was decoded

private:
    bool RunBands(ByteReader& input, ByteWriter& output, int64_t budget, bool fast);

    ByteWriter* output_ = nullptr;
    int64_t budget_ = 0;
    bool fast_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelFormat pixelFormat_ = PixelFormat::RGBA;
    int32_t bandStart_ = 0;
    int32_t bandEnd_ = 0;
    int32_t rowsReceived_ = 0;
    int32_t bandHeight_ = 0;
    std::unique_ptr<uint8_t[]> band_;
    int32_t rowsWritten_ = 0;
    PNG::Writer writer_;
};

}  // namespace lorimo::image
