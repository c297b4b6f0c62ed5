#pragma once
// GIF reading over giflib: the first frame of a file decoded into RGBA rows, and the thin
// wrappers around the decoder that the animated GIF jobs share.

#include <cstdint>
#include <functional>
#include <memory>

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
