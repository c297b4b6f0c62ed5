#pragma once
// Writes VIG animation files for tests and seed corpora: any version, either palette block form,
// compressed or stored images of one or two bytes per pixel. The field positions it reports let a
// test damage one field of an otherwise sound file.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/VIGFile.h"

namespace lorimo::image::testing {

struct VIGTestImage {
    VIGImageHeader header;
    std::vector<uint8_t> pixels;  // as stored before compression
    bool compressed = false;
};

struct VIGTestFile {
    VIGHeader header;  // version 0, 1 or 2 decides the palette-offset form
    bool paletteCompressed = false;
    std::vector<uint32_t> paletteOffsets;  // version 1 stores them as u16
    std::vector<uint32_t> colors;          // compressed colours lose their alpha
    std::vector<VIGTestImage> images;
    std::vector<AnimFrameInfo> frames;
    // Extra bytes after the frame records, inside the frame table (0 to 11 make no frame).
    int32_t frameTableSlack = 0;
};

// Where the written file keeps its fields, to patch them.
struct VIGLayout {
    int64_t offsetsTable = 0;   // position A
    int64_t paletteBlock = 0;   // position B
    int64_t frameTable = 0;     // position C
    std::vector<int64_t> imageRecords;
};

std::vector<uint8_t> WriteVIG(const VIGTestFile& file, VIGLayout* layout = nullptr);

void PatchI32(std::vector<uint8_t>& bytes, int64_t position, int32_t value);
void PatchU16(std::vector<uint8_t>& bytes, int64_t position, uint16_t value);

// A small sound animation: width x height, a handful of frames with deltas, given version and forms.
VIGTestFile SampleVIG(uint16_t version, bool paletteCompressed, bool imagesCompressed, bool twoByteIndices);

}  // namespace lorimo::image::testing
