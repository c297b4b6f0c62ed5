#pragma once
// The VIG animation file: one level of detail of an animated image, stored as palette-indexed
// images (one or two bytes per pixel), one shared colour table with a table of palette offsets that
// gives each image its window into it, and a frame timeline where each frame shows a reference
// image optionally overlaid by a smaller delta image. All numbers are little-endian, unpadded.
//
// VIG files are downloads, so the reader trusts none of their sizes: a negative size or position,
// a block that claims more bytes than the file holds, a compressed block that inflates past its
// bound, image data shorter than width x height pixels, and a frame naming an image the file does
// not have (past its offsets table or its header's image count) are all refused. The reader keeps no state and may run on any worker thread.
//
// Colour rule (what frame compositing draws): a pixel index i of an image whose palette index is p
// stands for colour-table entry paletteOffsets[p] + i. A two-byte index (index format 3) is the
// little-endian value low + 256 * high of its two bytes.

#include <cstdint>
#include <vector>

#include "foundation/Path.h"

namespace lorimo {
class File;
class Stream;
}  // namespace lorimo

namespace lorimo::image {

inline constexpr uint32_t kVIGMagic = 0x32474956;  // "VIG2"
inline constexpr uint16_t kVIGNoDelta = 0xFFFF;
inline constexpr uint8_t kVIGTwoByteIndex = 3;
// Pixel indices are at most two bytes wide, and so are the images' palette indices.
inline constexpr uint32_t kVIGMaxIndexCount = 65536;

struct VIGHeader {
    uint16_t version = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t imageCount = 0;
    int32_t value = 0;
    bool flag = false;
};

struct AnimFrameInfo {
    int32_t startTime = 0;  // milliseconds
    int32_t duration = 0;   // milliseconds
    uint16_t referenceImage = 0;
    uint16_t deltaImage = kVIGNoDelta;
    bool operator==(const AnimFrameInfo&) const = default;
};

struct VIGInfoLoadJobOutput {
    VIGHeader header;
    std::vector<uint32_t> paletteOffsets;
    std::vector<uint32_t> colors;  // RGBA, bytes R, G, B, A in memory order
    std::vector<AnimFrameInfo> frames;
    bool success = false;
};

struct VIGImageHeader {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t paletteIndex = 0;
    uint32_t valueA = 0xFFFFFFFF;
    uint32_t valueB = 0xFFFFFFFF;
    uint8_t indexFormat = 0;

    int32_t BytesPerPixel() const { return indexFormat == kVIGTwoByteIndex ? 2 : 1; }
};

struct VIGImageLoadJobOutput {
    VIGImageHeader header;
    std::vector<uint8_t> pixels;  // width x height indices, top row first
    bool success = false;
};

// What the two background jobs of a VIG image get: the level file and the header-only flag, or the
// level file and the index of one image.
struct VIGInfoLoadJobInput {
    Path path;
    bool headerOnly = false;
};
struct VIGImageLoadJobInput {
    Path path;
    int32_t imageIndex = 0;
};

struct VIGReadStats {
    bool compressed = false;
    int32_t storedSize = 0;
};

struct VIGFrameStats {
    int32_t frameCount = 0;
    int32_t offsetsTableSize = 0;
};

// The animation's length in milliseconds: the end of its last frame, 0 without frames.
int64_t AnimLength(const std::vector<AnimFrameInfo>& frames);

class VIGFile {
public:
    // The header and, unless headerOnly, the colour tables and timeline. A full read reports version
    // 2, the form its tables are then in; a header-only read the stored version.
    static VIGInfoLoadJobOutput Read(File& file, bool headerOnly, VIGFrameStats* frameStats = nullptr,
                                     VIGReadStats* stats = nullptr);
    // Image entry index of the file.
    static VIGImageLoadJobOutput ReadImage(File& file, int32_t index, VIGReadStats* stats = nullptr);

    static bool ReadHeader(Stream& stream, VIGHeader& header);
    // The palette block. Compressed data inflates no further than the format can use: 65536
    // palette offsets, and MaxColorCount colours for the file's image count.
    static bool ReadImageData(Stream& stream, uint16_t version, uint16_t imageCount,
                              std::vector<uint32_t>& paletteOffsets, std::vector<uint32_t>& colors,
                              VIGReadStats* stats = nullptr);
    // The colours that imageCount images can reach: 65536 from each image's offset (one image at
    // least).
    static uint64_t MaxColorCount(uint16_t imageCount);
    static std::vector<uint32_t> ConvertPaletteOffsets(const uint8_t* data, int32_t count, uint16_t version);
    static VIGImageLoadJobOutput ReadImageRecord(Stream& stream, VIGReadStats* stats = nullptr);
    static bool ReadAnimFrameInfo(Stream& stream, AnimFrameInfo& frame);

    // The stream form of the job results: a validity flag byte, then (when valid) the header, the
    // palette block and the counted frame records; an image result is its image record.
    static bool WriteHeader(Stream& stream, const VIGHeader& header);
    static bool WriteImageData(Stream& stream, const std::vector<uint32_t>& paletteOffsets,
                               const std::vector<uint32_t>& colors, bool compressed);
    static bool WriteAnimFrameInfo(Stream& stream, const AnimFrameInfo& frame);
    static bool WriteInfo(Stream& stream, const VIGInfoLoadJobOutput& info);
    static VIGInfoLoadJobOutput ReadInfo(Stream& stream);
    static bool WriteImageRecord(Stream& stream, const VIGImageHeader& header, const std::vector<uint8_t>& pixels,
                                 bool compressed, int32_t level);
    // An image job result: the validity flag byte, then the record written uncompressed.
    static bool WriteImageResult(Stream& stream, const VIGImageLoadJobOutput& image);
    static VIGImageLoadJobOutput ReadImageResult(Stream& stream);
    // Job inputs: the Path as streams write it, then the flag byte or the int32 index.
    static bool WriteInfoInput(Stream& stream, const VIGInfoLoadJobInput& input);
    static bool ReadInfoInput(Stream& stream, VIGInfoLoadJobInput& input);
    static bool WriteImageInput(Stream& stream, const VIGImageLoadJobInput& input);
    static bool ReadImageInput(Stream& stream, VIGImageLoadJobInput& input);
};

}  // namespace lorimo::image
