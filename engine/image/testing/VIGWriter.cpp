#include "engine/image/testing/VIGWriter.h"

#include "foundation/Zlib.h"

namespace lorimo::image::testing {
namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> packed;
    zlib::Compress(bytes.data(), bytes.size(), packed, 9);
    return packed;
}

}  // namespace

void PatchI32(std::vector<uint8_t>& bytes, int64_t position, int32_t value) {
    for (int k = 0; k < 4; ++k) bytes[position + k] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k));
}

void PatchU16(std::vector<uint8_t>& bytes, int64_t position, uint16_t value) {
    bytes[position] = static_cast<uint8_t>(value);
    bytes[position + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> WriteVIG(const VIGTestFile& file, VIGLayout* layout) {
    VIGLayout where;
    std::vector<uint8_t> out;
    PutU32(out, kVIGMagic);
    PutU16(out, file.header.version);
    PutU16(out, file.header.width);
    PutU16(out, file.header.height);
    PutU16(out, file.header.imageCount);
    PutI32(out, file.header.value);
    out.push_back(file.header.flag ? 1 : 0);
    const size_t tableFields = out.size();
    PutI32(out, 0);
    PutI32(out, 0);

    // Palette block.
    where.paletteBlock = static_cast<int64_t>(out.size());
    std::vector<uint8_t> offsetBytes;
    for (uint32_t v : file.paletteOffsets) {
        if (file.header.version == 1) {
            PutU16(offsetBytes, static_cast<uint16_t>(v));
        } else {
            PutU32(offsetBytes, v);
        }
    }
    const int32_t offsetCount = file.header.version == 1 ? static_cast<int32_t>(file.paletteOffsets.size())
                                                         : static_cast<int32_t>(offsetBytes.size());
    std::vector<uint8_t> colorBytes;
    for (uint32_t c : file.colors) {
        for (int shift = 0; shift < (file.paletteCompressed ? 24 : 32); shift += 8) {
            colorBytes.push_back(static_cast<uint8_t>(c >> shift));
        }
    }
    out.push_back(file.paletteCompressed ? 1 : 0);
    if (file.paletteCompressed) {
        const auto packed = Deflate(offsetBytes);
        PutI32(out, static_cast<int32_t>(packed.size()));
        PutBytes(out, packed);
        const auto packedColors = Deflate(colorBytes);
        PutI32(out, static_cast<int32_t>(packedColors.size()));
        PutBytes(out, packedColors);
    } else {
        PutI32(out, offsetCount);
        if (file.header.version != 0) PutBytes(out, offsetBytes);
        PutI32(out, static_cast<int32_t>(file.colors.size()));
        PutBytes(out, colorBytes);
    }
    const int64_t paletteSize = static_cast<int64_t>(out.size()) - where.paletteBlock;

    // Image records.
    for (const VIGTestImage& image : file.images) {
        where.imageRecords.push_back(static_cast<int64_t>(out.size()));
        const VIGImageHeader& h = image.header;
        PutU16(out, h.x);
        PutU16(out, h.y);
        PutU16(out, h.width);
        PutU16(out, h.height);
        PutU16(out, h.paletteIndex);
        PutU32(out, h.valueA);
        PutU32(out, h.valueB);
        out.push_back(h.indexFormat);
        out.push_back(image.compressed ? 1 : 0);
        const auto data = image.compressed ? Deflate(image.pixels) : image.pixels;
        PutI32(out, static_cast<int32_t>(data.size()));
        PutBytes(out, data);
    }

    // Frame table.
    where.frameTable = static_cast<int64_t>(out.size());
    for (const AnimFrameInfo& frame : file.frames) {
        PutI32(out, frame.startTime);
        PutI32(out, frame.duration);
        PutU16(out, frame.referenceImage);
        PutU16(out, frame.deltaImage);
    }
    out.insert(out.end(), static_cast<size_t>(file.frameTableSlack), uint8_t{0});
    const int64_t frameSize = static_cast<int64_t>(out.size()) - where.frameTable;

    // Offsets table.
    where.offsetsTable = static_cast<int64_t>(out.size());
    PutI32(out, static_cast<int32_t>(where.paletteBlock));
    PutI32(out, static_cast<int32_t>(paletteSize));
    PutI32(out, static_cast<int32_t>(where.frameTable));
    PutI32(out, static_cast<int32_t>(frameSize));
    for (size_t k = 0; k < file.images.size(); ++k) {
        const int64_t end = k + 1 < file.images.size() ? where.imageRecords[k + 1] : where.frameTable;
        PutI32(out, static_cast<int32_t>(where.imageRecords[k]));
        PutI32(out, static_cast<int32_t>(end - where.imageRecords[k]));
    }
    PatchI32(out, static_cast<int64_t>(tableFields), static_cast<int32_t>(where.offsetsTable));
    PatchI32(out, static_cast<int64_t>(tableFields) + 4, static_cast<int32_t>(16 + 8 * file.images.size()));
    if (layout != nullptr) *layout = where;
    return out;
}

VIGTestFile SampleVIG(uint16_t version, bool paletteCompressed, bool imagesCompressed, bool twoByteIndices) {
    VIGTestFile file;
    file.header = VIGHeader{version, 8, 6, 3, 77, true};
    file.paletteCompressed = paletteCompressed;
    file.paletteOffsets = {0, 4, 9};
    for (uint32_t k = 0; k < 16; ++k) {
        // Opaque colours survive the compressed form, which drops alpha.
        file.colors.push_back(0xFF000000u | (k * 16) << 16 | (255 - k * 8) << 8 | (k * 5));
    }
    const int32_t bpp = twoByteIndices ? 2 : 1;
    auto makeImage = [&](uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t palette, uint8_t seed) {
        VIGTestImage image;
        image.header = VIGImageHeader{x, y, w, h, palette, 0x01020304u + seed, 0xA0B0C0D0u - seed,
                                      static_cast<uint8_t>(twoByteIndices ? kVIGTwoByteIndex : 1)};
        image.compressed = imagesCompressed;
        for (int32_t k = 0; k < w * h * bpp; ++k) image.pixels.push_back(static_cast<uint8_t>((k * 3 + seed) % 5));
        return image;
    };
    file.images = {makeImage(0, 0, 8, 6, 0, 1), makeImage(2, 1, 3, 2, 1, 2), makeImage(4, 3, 4, 3, 2, 3)};
    file.frames = {{0, 100, 0, kVIGNoDelta}, {100, 0, 0, 1}, {100, 150, 0, 2}, {250, 50, 0, 1}};
    return file;
}

}  // namespace lorimo::image::testing
