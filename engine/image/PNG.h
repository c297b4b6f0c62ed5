#pragma once
// PNG reading and writing over libpng: header query, whole-image decode from memory, progressive
// row decoding, deinterlacing in bands of bounded memory, and row-wise or whole-image encoding.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"

namespace lorimo {
class Path;
class Stream;
}  // namespace lorimo

struct png_struct_def;
struct png_info_def;

namespace lorimo::image {
namespace PNG {

using png_ptr_t = png_struct_def*;
using info_ptr_t = png_info_def*;

// Reads the header chunks from the reader's position and fills width, height, interlaced,
// pixel format and format.
bool GetImageInfo(ByteReader& reader, ImageFileInfo& info);

// Decodes a whole PNG held in memory into a padded RGBA image; fills width, height, pixel format
// and format of file.info and moves the image into file.data.
bool LoadImage(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFile& file);

using InfoFunction = std::function<bool(const ImageFileInfo&)>;
// pass (0 to 6; 0 for every row of a plain file), row number within the pass, RGBA bytes.
using RowFunction = std::function<bool(int pass, int row, const uint8_t* rgba)>;

// Feeds the reader to libpng's progressive decoder in 4096-byte chunks. Interlaced files deliver
// the reduced rows of each pass. A function returning false stops decoding with result true.
bool ProgressiveRead(ByteReader& reader, const InfoFunction& onInfo, const RowFunction& onRow);

// The state of one row-wise encode. Zero-filled means "not open". Destroying an open writer
// finishes the file.
struct Writer {
    ByteWriter* output = nullptr;
    png_ptr_t png = nullptr;
    info_ptr_t info = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat pixelFormat = PixelFormat::RGBA;
    std::unique_ptr<uint8_t[]> rowBuffer;  // width × 2 bytes, for Gray and GrayAlpha only
    std::unique_ptr<ByteWriter> streamOutput;  // the adapter when writing to a Stream
    int32_t flushInterval = 0;
    int32_t rowsSinceFlush = 0;  // rows compressed since the last flush (libpng's or ours)

    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    bool IsOpen() const { return png != nullptr; }
    bool Init(ByteWriter& out, int32_t width, int32_t height, PixelFormat format, bool fast,
              int32_t flushInterval);
    bool Init(Stream& out, int32_t width, int32_t height, PixelFormat format, bool fast, int32_t flushInterval);
    bool Flush();
};

// Creates the libpng structures and writes the header chunks. Both outputs are null after a
// failure.
bool WriteImageInit(png_ptr_t& png, info_ptr_t& info, ByteWriter& out, int32_t width, int32_t height,
                    PixelFormat format, bool fast, int32_t flushInterval);
// Writes one row of width × 4 RGBA bytes.
bool WriteImageRow(Writer& writer, const uint8_t* rgba);
// Ends the file and releases the structures; false on a writer that is not open.
bool WriteImageFinish(Writer& writer);

bool WriteImage(ByteWriter& out, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                PixelFormat format, bool fast);

bool WriteImage(Stream& out, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                PixelFormat format, bool fast);
// Encodes in memory, then writes the file through the file system; false unless every byte landed.
bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                    PixelFormat format, bool fast);

struct EncodeResult {
    bool failed = true;
    std::vector<uint8_t> bytes;
};
EncodeResult EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                         PixelFormat format, bool fast);

}  // namespace PNG

// Rewrites an Adam7-interlaced PNG as a plain one, holding at most about budget bytes of pixels
// at once (at least one row): the input is decoded once per band of rows.
bool DeinterlacePNG(ByteReader& input, ByteWriter& output, int64_t budget, bool fast);
bool DeinterlacePNG(Stream& input, Stream& output, int64_t budget, bool fast);

}  // namespace lorimo::image
