#pragma once
// The decoded image block shared by every codec and pixel operation: a 24-byte header of six
// signed 32-bit fields followed by RGBA rows (4 bytes a pixel, R, G, B, A, whatever the format).

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace lorimo::image {

// What the decoded content is; the stored pixels are always RGBA.
enum class PixelFormat : int32_t {
    Gray = 1,
    GrayAlpha = 2,
    RGB = 3,
    RGBA = 4,
};

// How the allocated size is derived from the logical size (width and height alike).
enum class ImageAllocPadding : int32_t {
    None = 0,
    Even = 1,
    PowerOfTwo = 2,
};

enum class ImageFileFormat : int32_t {
    TGA = 0,
    JPEG = 1,
    PNG = 2,
    GIF = 3,
};

// EXIF orientation tag of a JPEG file; 0 when the file carries none.
enum class Orientation : int32_t {
    None = 0,
    Normal = 1,
    NormalMirrored = 2,
    Rotate180 = 3,
    Rotate180Mirrored = 4,
    Rotate90Mirrored = 5,
    Rotate90 = 6,
    Rotate270Mirrored = 7,
    Rotate270 = 8,
};

const char* ToName(ImageFileFormat format);  // "TGA", "JPEG", "PNG", "GIF" or "?"
const char* ToName(Orientation orientation);  // "None" ... "Rotate270" or "?"
std::ostream& operator<<(std::ostream& os, ImageFileFormat format);
std::ostream& operator<<(std::ostream& os, Orientation orientation);
std::string ToFormatText(ImageFileFormat format);
std::string ToFormatText(Orientation orientation);

// What a loader reports about a file. Callers zero-fill it; a loader fills what its format knows.
struct ImageFileInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool interlaced = false;
    PixelFormat pixelFormat = PixelFormat{0};
    ImageFileFormat format = ImageFileFormat{0};
    Orientation orientation = Orientation::None;
};

// Header of the block; the pixel rows follow it directly.
struct ImageData {
    int32_t pixelFormat;
    int32_t width;
    int32_t height;
    int32_t allocWidth;
    int32_t allocHeight;
    int32_t stride;

    PixelFormat GetPixelFormat() const { return static_cast<PixelFormat>(pixelFormat); }
    uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(this) + sizeof(ImageData); }
    const uint8_t* Pixels() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(ImageData); }
    uint8_t* Row(int32_t y) { return Pixels() + static_cast<int64_t>(y) * stride; }
    const uint8_t* Row(int32_t y) const { return Pixels() + static_cast<int64_t>(y) * stride; }
};
static_assert(sizeof(ImageData) == 24, "the header is part of a stored byte format");

struct ImageDataDeleter {
    void operator()(ImageData* data) const { delete[] reinterpret_cast<uint8_t*>(data); }
};
// Exclusive owner of one block; null means "no image".
using ImageDataPtr = std::unique_ptr<ImageData, ImageDataDeleter>;

// The result of a full decode.
struct ImageFile {
    ImageFileInfo info;
    ImageDataPtr data;
};

// Largest block (header and pixels) the library allocates. Sizes read from files are checked
// against it before anything is allocated, so a crafted header cannot ask for gigabytes.
// The default is 1 GiB; it never exceeds INT32_MAX, since block sizes are 32-bit.
int64_t GetMaxImageBytes();
void SetMaxImageBytes(int64_t bytes);

// The allocated extent for one logical extent; -1 when the extent is negative or too large.
int64_t PaddedExtent(int64_t extent, ImageAllocPadding padding);

// Bytes that AllocateImage would allocate, computed in 64 bits; -1 when the size is negative,
// the padding unknown or the block larger than GetMaxImageBytes().
int64_t ImageBlockSize(int64_t width, int64_t height, ImageAllocPadding padding);

// A block with the header filled and pixels uninitialised; null on a refused size or a failed
// allocation (logs nothing: callers log).
ImageDataPtr AllocateImage(int32_t width, int32_t height, PixelFormat format, ImageAllocPadding padding);
// A raw block of that many bytes, header not filled; null on failure or a size out of bounds.
ImageDataPtr AllocateImageBuffer(int64_t bytes);
// stride × allocated height + 24.
int32_t ImageDataSize(const ImageData& image);
// The size AllocateImage would allocate for these arguments (-1 when it would refuse them).
int32_t ImageDataSize(int32_t width, int32_t height, ImageAllocPadding padding);
ImageDataPtr CloneImage(const ImageData& source);

}  // namespace lorimo::image
