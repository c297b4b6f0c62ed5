#include "engine/image/VIGFile.h"

#include <algorithm>

#include "engine/image/ImageData.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"
#include "foundation/StreamValues.h"
#include "foundation/Zlib.h"

namespace lorimo::image {
namespace {

constexpr int32_t kFileBufferSize = 4096;
constexpr int64_t kHeaderOffset = 4;
constexpr int64_t kOffsetsTableField = 17;
constexpr int64_t kFrameRecordSize = 12;
constexpr int64_t kHeaderSize = 13;

void Error(const char* text) { LogMessage(LOG_ERROR, kLogChannel, text); }

bool SeekTo(Stream& stream, int64_t position) {
    return position >= 0 && stream.Seek(position, SEEK_SET) == position;
}

// Reads exactly count stored bytes. A negative count, one that claims more than the stream still
// holds, or one past the image size limit is refused before anything is allocated.
bool ReadBlock(Stream& stream, int64_t count, std::vector<uint8_t>& out) {
    out.clear();
    if (count < 0 || count > GetMaxImageBytes()) return false;
    const int64_t remaining = stream.GetSize() - stream.Tell();
    if (count > remaining) return false;
    out.resize(static_cast<size_t>(count));
    int64_t done = 0;
    while (done < count) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<int64_t>(count - done, int64_t{1} << 30));
        const int32_t got = stream.Read(out.data() + done, chunk);
        if (got <= 0) {
            out.clear();
            return false;
        }
        done += got;
    }
    return true;
}

bool Inflate(const std::vector<uint8_t>& stored, uint64_t bound, std::vector<uint8_t>& out) {
    return zlib::DecompressBounded(stored.data(), stored.size(), bound, out);
}

bool WriteBytes(Stream& stream, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(size - done, size_t{1} << 30));
        if (stream.Write(data + done, chunk) != static_cast<int32_t>(chunk)) return false;
        done += chunk;
    }
    return true;
}

// Whether the stream starts with the magic; its position is kept.
bool HasMagic(Stream& stream) {
    const int64_t position = stream.Tell();
    uint32_t magic = 0;
    stream.Seek(0, SEEK_SET);
    const bool read = stream.ReadUInt32LE(magic) == 4;
    stream.Seek(position, SEEK_SET);
    return read && magic == kVIGMagic;
}

VIGImageLoadJobOutput FailedImage() { return VIGImageLoadJobOutput{}; }

}  // namespace

int64_t AnimLength(const std::vector<AnimFrameInfo>& frames) {
    if (frames.empty()) return 0;
    return int64_t{frames.back().startTime} + frames.back().duration;
}

bool VIGFile::ReadHeader(Stream& stream, VIGHeader& header) {
    const int64_t start = stream.Tell();
    int32_t got = 0;
    got += stream.ReadUInt16LE(header.version);
    got += stream.ReadUInt16LE(header.width);
    got += stream.ReadUInt16LE(header.height);
    got += stream.ReadUInt16LE(header.imageCount);
    got += stream.ReadInt32LE(header.value);
    got += stream.ReadBool(header.flag);
    if (got != kHeaderSize || stream.Tell() - start != kHeaderSize) {
        Error("VIG: Unable to parse header!");
        return false;
    }
    if (header.version >= 3) {
        LogFormat(LOG_ERROR, "VIG: Unable to parse VIG of version %d!", static_cast<int>(header.version));
        return false;
    }
    return true;
}

std::vector<uint32_t> VIGFile::ConvertPaletteOffsets(const uint8_t* data, int32_t count, uint16_t version) {
    std::vector<uint32_t> offsets;
    if (data == nullptr || count <= 0) return offsets;
    if (version == 2) {
        offsets.resize(static_cast<size_t>(count / 4));
        for (size_t k = 0; k < offsets.size(); ++k) {
            const uint8_t* p = data + 4 * k;
            offsets[k] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        }
    } else if (version == 1) {
        offsets.resize(static_cast<size_t>(count / 2));
        for (size_t k = 0; k < offsets.size(); ++k) {
            offsets[k] = uint32_t{data[2 * k]} | uint32_t{data[2 * k + 1]} << 8;
        }
    }
    return offsets;
}

uint64_t VIGFile::MaxColorCount(uint16_t imageCount) {
    return uint64_t{std::max<uint16_t>(imageCount, 1)} * kVIGMaxIndexCount;
}

bool VIGFile::ReadImageData(Stream& stream, uint16_t version, uint16_t imageCount,
                            std::vector<uint32_t>& paletteOffsets, std::vector<uint32_t>& colors,
                            VIGReadStats* stats) {
    paletteOffsets.clear();
    colors.clear();
    bool compressed = false;
    int32_t paletteSize = 0;
    if (stream.ReadBool(compressed) != 1 || stream.ReadInt32LE(paletteSize) != 4) {
        Error("VIG: Unable to read palette offset data!");
        return false;
    }
    std::vector<uint8_t> stored;
    std::vector<uint8_t> inflated;
    // A compressed block inflates no further than the format can use: an image's palette index is
    // 16 bits wide, so 65536 offsets of four bytes; each image reaches 65536 colours from its
    // offset, three bytes each.
    const uint64_t imageBound = static_cast<uint64_t>(GetMaxImageBytes());
    const uint64_t offsetsBound = std::min<uint64_t>(imageBound, uint64_t{kVIGMaxIndexCount} * 4);
    const uint64_t colorsBound = std::min<uint64_t>(imageBound, MaxColorCount(imageCount) * 3);
    if (compressed) {
        if (!ReadBlock(stream, paletteSize, stored)) {
            Error("VIG: Unable to read compressed palette offset data!");
            return false;
        }
        if (!Inflate(stored, offsetsBound, inflated) || inflated.size() > INT32_MAX) {
            Error("VIG: Unable to decompress palette offset data!");
            return false;
        }
        paletteOffsets = ConvertPaletteOffsets(inflated.data(), static_cast<int32_t>(inflated.size()), version);
    } else if (version != 0) {
        // Version 1 counts 16-bit entries, version 2 bytes.
        const int64_t bytes = version == 1 ? int64_t{paletteSize} * 2 : int64_t{paletteSize};
        if (!ReadBlock(stream, bytes, stored)) {
            Error("VIG: Unable to read palette offset data!");
            return false;
        }
        paletteOffsets = ConvertPaletteOffsets(stored.data(), static_cast<int32_t>(stored.size()), version);
    }

    int32_t colorSize = 0;
    if (stream.ReadInt32LE(colorSize) != 4) {
        Error(compressed ? "VIG: Unable to read compressed color data!" : "VIG: Unable to read color data!");
        return false;
    }
    if (compressed) {
        if (!ReadBlock(stream, colorSize, stored)) {
            Error("VIG: Unable to read compressed color data!");
            return false;
        }
        if (!Inflate(stored, colorsBound, inflated)) {
            Error("VIG: Unable to decompress color data!");
            return false;
        }
        colors.resize(inflated.size() / 3);
        for (size_t k = 0; k < colors.size(); ++k) {
            const uint8_t* p = inflated.data() + 3 * k;
            colors[k] = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
        }
    } else {
        if (!ReadBlock(stream, int64_t{colorSize} * 4, stored)) {
            Error("VIG: Unable to read color data!");
            return false;
        }
        colors.resize(stored.size() / 4);
        for (size_t k = 0; k < colors.size(); ++k) {
            const uint8_t* p = stored.data() + 4 * k;
            colors[k] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        }
    }
    if (stats != nullptr) {
        stats->compressed = compressed;
        stats->storedSize = static_cast<int32_t>(static_cast<uint32_t>(paletteSize) + static_cast<uint32_t>(colorSize));
    }
    return true;
}

bool VIGFile::ReadAnimFrameInfo(Stream& stream, AnimFrameInfo& frame) {
    const int64_t start = stream.Tell();
    int32_t got = 0;
    got += stream.ReadInt32LE(frame.startTime);
    got += stream.ReadInt32LE(frame.duration);
    got += stream.ReadUInt16LE(frame.referenceImage);
    got += stream.ReadUInt16LE(frame.deltaImage);
    if (got != kFrameRecordSize || stream.Tell() - start != kFrameRecordSize) {
        Error("VIG: Unable to parse AnimFrameInfo!");
        return false;
    }
    return true;
}

VIGInfoLoadJobOutput VIGFile::Read(File& file, bool headerOnly, VIGFrameStats* frameStats, VIGReadStats* stats) {
    FileStream stream(&file, kFileBufferSize);
    VIGInfoLoadJobOutput result;
    if (!HasMagic(stream)) {
        Error("Error: Not a VIG file.");
        return result;
    }
    VIGHeader header;
    if (!SeekTo(stream, kHeaderOffset) || !ReadHeader(stream, header)) return result;
    if (headerOnly) {
        result.header = header;
        result.success = true;
        return result;
    }

    int32_t tablePosition = 0, tableSize = 0;
    int32_t palettePosition = 0, paletteSize = 0, framePosition = 0, frameSize = 0;
    if (stream.ReadInt32LE(tablePosition) != 4 || stream.ReadInt32LE(tableSize) != 4 ||
        !SeekTo(stream, tablePosition) || stream.ReadInt32LE(palettePosition) != 4 ||
        stream.ReadInt32LE(paletteSize) != 4 || stream.ReadInt32LE(framePosition) != 4 ||
        stream.ReadInt32LE(frameSize) != 4) {
        Error("VIG: Unable to read the offsets table!");
        return result;
    }
    if (!SeekTo(stream, palettePosition)) {
        Error("VIG: Unable to read palette offset data!");
        return result;
    }
    if (!ReadImageData(stream, header.version, header.imageCount, result.paletteOffsets, result.colors, stats)) {
        result.paletteOffsets.clear();
        result.colors.clear();
        return result;
    }

    const int64_t frameCount = frameSize < kFrameRecordSize ? 0 : frameSize / kFrameRecordSize;
    // Only images the header counts are ever made, and only entries of the table can be read.
    const int64_t imageEntries = std::min<int64_t>(tableSize < 16 ? 0 : (int64_t{tableSize} - 16) / 8,
                                                   header.imageCount);
    if (frameCount > 0 && !SeekTo(stream, framePosition)) {
        Error("VIG: Unable to parse AnimFrameInfo!");
        return VIGInfoLoadJobOutput{};
    }
    std::vector<AnimFrameInfo> frames;
    for (int64_t k = 0; k < frameCount; ++k) {
        AnimFrameInfo frame;
        if (!ReadAnimFrameInfo(stream, frame)) return VIGInfoLoadJobOutput{};
        // A frame that names an image the file does not have could never be drawn.
        if (frame.referenceImage >= imageEntries ||
            (frame.deltaImage != kVIGNoDelta && frame.deltaImage >= imageEntries)) {
            Error("VIG: Frame refers to a missing image!");
            return VIGInfoLoadJobOutput{};
        }
        frames.push_back(frame);
    }
    if (frameStats != nullptr) {
        frameStats->frameCount = static_cast<int32_t>(frameCount);
        frameStats->offsetsTableSize = tableSize;
    }
    result.header = header;
    result.header.version = 2;
    result.frames = std::move(frames);
    result.success = true;
    return result;
}

VIGImageLoadJobOutput VIGFile::ReadImageRecord(Stream& stream, VIGReadStats* stats) {
    VIGImageLoadJobOutput result;
    VIGImageHeader& h = result.header;
    bool compressed = false;
    int32_t dataSize = 0;
    int32_t got = 0;
    got += stream.ReadUInt16LE(h.x);
    got += stream.ReadUInt16LE(h.y);
    got += stream.ReadUInt16LE(h.width);
    got += stream.ReadUInt16LE(h.height);
    got += stream.ReadUInt16LE(h.paletteIndex);
    got += stream.ReadUInt32LE(h.valueA);
    got += stream.ReadUInt32LE(h.valueB);
    got += stream.ReadUInt8(h.indexFormat);
    got += stream.ReadBool(compressed);
    got += stream.ReadInt32LE(dataSize);
    // Every pixel of the image must have its index; the texture is filled from these bytes.
    const uint64_t expected = uint64_t{h.width} * h.height * static_cast<uint64_t>(h.BytesPerPixel());
    std::vector<uint8_t> stored;
    if (got != 24 || !ReadBlock(stream, dataSize, stored)) {
        Error("VIG: Unable to read image data!");
        return FailedImage();
    }
    if (compressed) {
        // A few bytes of deflate data may stand for gigabytes of indices: the image's stated size
        // is held to the library's image size limit before anything is inflated.
        if (expected > static_cast<uint64_t>(GetMaxImageBytes()) || !Inflate(stored, expected, result.pixels) ||
            result.pixels.size() != expected) {
            Error("VIG: Image data decompression failed!");
            return FailedImage();
        }
    } else {
        if (stored.size() < expected) {
            Error("VIG: Unable to read image data!");
            return FailedImage();
        }
        result.pixels = std::move(stored);
    }
    if (stats != nullptr) {
        stats->compressed = compressed;
        stats->storedSize = dataSize;
    }
    result.success = true;
    return result;
}

VIGImageLoadJobOutput VIGFile::ReadImage(File& file, int32_t index, VIGReadStats* stats) {
    FileStream stream(&file, kFileBufferSize);
    if (!HasMagic(stream)) return FailedImage();

    int32_t tablePosition = 0, tableSize = 0;
    if (!SeekTo(stream, kOffsetsTableField) || stream.ReadInt32LE(tablePosition) != 4 ||
        stream.ReadInt32LE(tableSize) != 4) {
        return FailedImage();
    }
    const int64_t entries = tableSize < 16 ? 0 : (int64_t{tableSize} - 16) / 8;
    if (index < 0 || index >= entries) return FailedImage();
    int32_t recordPosition = 0, recordSize = 0;
    if (!SeekTo(stream, int64_t{tablePosition} + 16 + 8 * int64_t{index}) ||
        stream.ReadInt32LE(recordPosition) != 4 || stream.ReadInt32LE(recordSize) != 4 ||
        !SeekTo(stream, recordPosition)) {
        Error("VIG: Unable to read image data!");
        return FailedImage();
    }
    return ReadImageRecord(stream, stats);
}

bool VIGFile::WriteHeader(Stream& stream, const VIGHeader& header) {
    int32_t put = 0;
    put += stream.WriteUInt16LE(header.version);
    put += stream.WriteUInt16LE(header.width);
    put += stream.WriteUInt16LE(header.height);
    put += stream.WriteUInt16LE(header.imageCount);
    put += stream.WriteInt32LE(header.value);
    put += stream.WriteBool(header.flag);
    return put == kHeaderSize;
}

bool VIGFile::WriteImageData(Stream& stream, const std::vector<uint32_t>& paletteOffsets,
                             const std::vector<uint32_t>& colors, bool compressed) {
    std::vector<uint8_t> offsetBytes;
    offsetBytes.reserve(paletteOffsets.size() * 4);
    for (uint32_t v : paletteOffsets) {
        for (int shift = 0; shift < 32; shift += 8) offsetBytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    std::vector<uint8_t> colorBytes;
    colorBytes.reserve(colors.size() * (compressed ? 3 : 4));
    for (uint32_t c : colors) {
        for (int shift = 0; shift < (compressed ? 24 : 32); shift += 8) colorBytes.push_back(static_cast<uint8_t>(c >> shift));
    }
    if (stream.WriteBool(compressed) != 1) return false;
    if (compressed) {
        std::vector<uint8_t> packed;
        if (!zlib::Compress(offsetBytes.data(), offsetBytes.size(), packed, 9) ||
            stream.WriteInt32LE(static_cast<int32_t>(packed.size())) != 4 ||
            !WriteBytes(stream, packed.data(), packed.size())) {
            return false;
        }
        if (!zlib::Compress(colorBytes.data(), colorBytes.size(), packed, 9) ||
            stream.WriteInt32LE(static_cast<int32_t>(packed.size())) != 4 ||
            !WriteBytes(stream, packed.data(), packed.size())) {
            return false;
        }
        return true;
    }
    return stream.WriteInt32LE(static_cast<int32_t>(offsetBytes.size())) == 4 &&
           WriteBytes(stream, offsetBytes.data(), offsetBytes.size()) &&
           stream.WriteInt32LE(static_cast<int32_t>(colors.size())) == 4 &&
           WriteBytes(stream, colorBytes.data(), colorBytes.size());
}

bool VIGFile::WriteAnimFrameInfo(Stream& stream, const AnimFrameInfo& frame) {
    int32_t put = 0;
    put += stream.WriteInt32LE(frame.startTime);
    put += stream.WriteInt32LE(frame.duration);
    put += stream.WriteUInt16LE(frame.referenceImage);
    put += stream.WriteUInt16LE(frame.deltaImage);
    return put == kFrameRecordSize;
}

bool VIGFile::WriteInfo(Stream& stream, const VIGInfoLoadJobOutput& info) {
    if (stream.WriteBool(info.success) != 1) return false;
    if (!info.success) return true;
    if (info.frames.size() > 0xFFFF) return false;
    if (!WriteHeader(stream, info.header) || !WriteImageData(stream, info.paletteOffsets, info.colors, false) ||
        stream.WriteUInt16LE(static_cast<uint16_t>(info.frames.size())) != 2) {
        return false;
    }
    for (const AnimFrameInfo& frame : info.frames) {
        if (!WriteAnimFrameInfo(stream, frame)) return false;
    }
    return true;
}

VIGInfoLoadJobOutput VIGFile::ReadInfo(Stream& stream) {
    VIGInfoLoadJobOutput result;
    bool valid = false;
    if (stream.ReadBool(valid) != 1 || !valid) return result;
    uint16_t frameCount = 0;
    if (!ReadHeader(stream, result.header) ||
        !ReadImageData(stream, result.header.version, result.header.imageCount, result.paletteOffsets,
                       result.colors) ||
        stream.ReadUInt16LE(frameCount) != 2) {
        return VIGInfoLoadJobOutput{};
    }
    for (uint16_t k = 0; k < frameCount; ++k) {
        AnimFrameInfo frame;
        if (!ReadAnimFrameInfo(stream, frame)) return VIGInfoLoadJobOutput{};
        result.frames.push_back(frame);
    }
    result.success = true;
    return result;
}

bool VIGFile::WriteImageRecord(Stream& stream, const VIGImageHeader& header, const std::vector<uint8_t>& pixels,
                               bool compressed, int32_t level) {
    std::vector<uint8_t> packed;
    const std::vector<uint8_t>* data = &pixels;
    if (compressed) {
        if (!zlib::Compress(pixels.data(), pixels.size(), packed, level)) return false;
        data = &packed;
    }
    if (data->size() > INT32_MAX) return false;
    int32_t put = 0;
    put += stream.WriteUInt16LE(header.x);
    put += stream.WriteUInt16LE(header.y);
    put += stream.WriteUInt16LE(header.width);
    put += stream.WriteUInt16LE(header.height);
    put += stream.WriteUInt16LE(header.paletteIndex);
    put += stream.WriteUInt32LE(header.valueA);
    put += stream.WriteUInt32LE(header.valueB);
    put += stream.WriteUInt8(header.indexFormat);
    put += stream.WriteBool(compressed);
    put += stream.WriteInt32LE(static_cast<int32_t>(data->size()));
    return put == 24 && WriteBytes(stream, data->data(), data->size());
}

bool VIGFile::WriteImageResult(Stream& stream, const VIGImageLoadJobOutput& image) {
    if (stream.WriteBool(image.success) != 1) return false;
    return !image.success || WriteImageRecord(stream, image.header, image.pixels, false, 0);
}

VIGImageLoadJobOutput VIGFile::ReadImageResult(Stream& stream) {
    bool valid = false;
    if (stream.ReadBool(valid) != 1 || !valid) return FailedImage();
    return ReadImageRecord(stream);
}

bool VIGFile::WriteInfoInput(Stream& stream, const VIGInfoLoadJobInput& input) {
    return WritePath(stream, input.path) > 0 && stream.WriteBool(input.headerOnly) == 1;
}

bool VIGFile::ReadInfoInput(Stream& stream, VIGInfoLoadJobInput& input) {
    input.path = ReadPath(stream);
    return stream.ReadBool(input.headerOnly) == 1;
}

bool VIGFile::WriteImageInput(Stream& stream, const VIGImageLoadJobInput& input) {
    return WritePath(stream, input.path) > 0 && stream.WriteInt32LE(input.imageIndex) == 4;
}

bool VIGFile::ReadImageInput(Stream& stream, VIGImageLoadJobInput& input) {
    input.path = ReadPath(stream);
    return stream.ReadInt32LE(input.imageIndex) == 4;
}

}  // namespace lorimo::image
