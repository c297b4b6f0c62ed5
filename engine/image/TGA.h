#pragma once
// TGA reading (uncompressed and run-length, grey, true-colour and colour-mapped) and writing of
// uncompressed 32-bit files. No library: the format is small enough to read here.

#include <cstdint>
#include <vector>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"

namespace lorimo {
class Path;
class Stream;
}  // namespace lorimo

namespace lorimo::image {
namespace TGA {

constexpr int kHeaderSize = 18;

struct Header {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
};

// False when fewer than 18 bytes are given.
bool ReadHeader(const uint8_t* bytes, int64_t count, Header& header);
bool IsValidHeader(const Header& header);
// Reads 18 bytes from the reader and validates them.
bool ReadValidHeader(ByteReader& reader, Header& header);
PixelFormat HeaderPixelFormat(const Header& header);
// Fills width, height, interlaced (false), pixel format and format from a valid header.
void FillInfo(const Header& header, ImageFileInfo& info);

// An uncompressed 32-bit top-to-bottom TGA file of the pixels (width × height × 4 + 18 bytes).
// Empty when the size cannot be stored in a TGA header.
std::vector<uint8_t> EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels);
bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels);

}  // namespace TGA

// Decodes a whole TGA file held in memory; null on failure (after a log line).
ImageDataPtr TGAReadImage(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFileInfo& info);

}  // namespace lorimo::image
