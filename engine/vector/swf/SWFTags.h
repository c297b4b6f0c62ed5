#pragma once
// SWF tags: the tag base and the tag classes of shapes, placement, removal, bitmaps, JPEG tables,
// background colour, sprites, exports and scaling grids, with the image-data helpers that pull and
// repair embedded image bytes. Fonts, texts, edit texts and buttons are in SWFFontTags.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFRecords.h"
#include "engine/vector/swf/SWFTextRecords.h"

namespace lorimo::xvg::swf {

class Tag {
public:
    Tag() = default;
    virtual ~Tag() = default;
    Tag(const Tag&) = default;
    Tag& operator=(const Tag&) = default;

    // Reads the tag's fields from its reader: 0 on success, 1 when the tag cannot be read.
    virtual int Read(SWFStream& reader);

    int64_t GetEnd() const { return int64_t{start} + length; }
    // count bytes of the reader; fewer when the data ends first (nothing is allocated ahead of
    // the bytes that arrive).
    static std::vector<uint8_t> ReadBytes(SWFStream& reader, int64_t count);
    // The bytes from stream position from (or the reader's position when it is further) to the
    // tag end.
    std::vector<uint8_t> ReadRest(SWFStream& reader, int64_t from) const;

    uint16_t code = 0;
    uint32_t length = 0;
    uint32_t start = 0;
};

enum class ImageFormat : uint8_t { Other = 0, JPEG = 1, PNG = 2, GIF = 3 };

ImageFormat DetectImageFormat(const std::vector<uint8_t>& bytes);
// Drops a doubled start-of-image marker at the front and every end-of-image marker that is
// directly followed by a start-of-image marker.
void RepairJPEGMarkers(std::vector<uint8_t>& bytes);
// The tables with the image (without its start-of-image marker) inserted before their
// end-of-image marker.
std::vector<uint8_t> MergeJPEGTables(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& image);

const char* GetTagName(int code);
inline bool IsKnownTagCode(int code) { return code >= 0 && code < 94; }

class DEFINESHAPE : public Tag {
public:
    int Read(SWFStream& reader) override;
    RECT shapeBounds;
    SHAPEWITHSTYLE shape;
    uint8_t version = 0;
    uint16_t id = 0;
    RECT edgeBounds;
    uint8_t fillWindingRule = 0, hasScalingStrokes = 0, hasNonScalingStrokes = 0;
};

class PLACEOBJECT : public Tag {
public:
    enum Flags : uint16_t {
        kHasClipActions = 0x0001, kHasClipDepth = 0x0002, kHasName = 0x0004, kHasRatio = 0x0008,
        kHasCxform = 0x0010, kHasMatrix = 0x0020, kHasCharacterId = 0x0040, kHasMove = 0x0080,
        kHasOpaqueBackground = 0x0100, kHasVisible = 0x0200, kHasImage = 0x0400, kHasClassName = 0x0800,
        kHasCacheBitmap = 0x1000, kHasBlendMode = 0x2000, kHasFilterList = 0x4000,
    };
    int Read(SWFStream& reader) override;
    uint8_t version = 0;
    uint16_t characterId = 0;
    uint16_t depth = 0;
    uint16_t flags = 0;
    MATRIX matrix;
    CXFORM cxform;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    std::string name;
    std::vector<std::unique_ptr<FILTER>> filters;
    RGBA backgroundColor;
    uint8_t blendMode = 0;
    uint8_t bitmapCache = 0;
    uint8_t visible = 1;
    std::string className;
};

class REMOVEOBJECT : public Tag {
public:
    int Read(SWFStream& reader) override;
    uint16_t id = 0;
    uint16_t depth = 0;
};

class JPEGTABLES;

class DEFINEBITS : public Tag {
public:
    int Read(SWFStream& reader) override;
    // The image bytes, repaired, merged with the shared tables.
    std::vector<uint8_t> ReadJPEGData(SWFStream& reader, const std::vector<uint8_t>& tables) const;
    uint16_t id = 0;
    uint32_t dataStart = 0;
};

class JPEGTABLES : public Tag {
public:
    int Read(SWFStream& reader) override;
    std::vector<uint8_t> ReadData(SWFStream& reader) const { return ReadRest(reader, dataStart); }
    uint32_t dataStart = 0;
};

class SETBACKGROUNDCOLOR : public Tag {
public:
    int Read(SWFStream& reader) override;
    uint8_t r = 0, g = 0, b = 0;
};

class DEFINEBITSLOSSLESS : public Tag {
public:
    int Read(SWFStream& reader) override;
    // The zlib-compressed pixel bytes.
    std::vector<uint8_t> ReadData(SWFStream& reader) const { return ReadRest(reader, dataStart); }
    uint8_t version = 0;
    uint16_t id = 0;
    uint16_t width = 0, height = 0;
    uint8_t format = 0;
    uint8_t maxColIndex = 0;
    uint32_t dataStart = 0;
    uint8_t hasAlpha = 0;
};

class DEFINEBITSJPEG : public Tag {
public:
    int Read(SWFStream& reader) override;
    std::vector<uint8_t> ReadImageData(SWFStream& reader) const;
    bool HasAlpha() const { return version > 2 && format == ImageFormat::JPEG && alphaDataOffset != 0; }
    // The zlib-compressed alpha plane.
    std::vector<uint8_t> ReadAlphaData(SWFStream& reader) const {
        return ReadRest(reader, int64_t{dataStart} + alphaDataOffset);
    }
    void ReadHeader(SWFStream& reader);
    uint16_t id = 0;
    uint32_t alphaDataOffset = 0;
    uint16_t deblockParam = 0;
    uint32_t dataStart = 0;
    uint8_t version = 0;
    ImageFormat format = ImageFormat::Other;
    uint8_t header[8] = {};
};

class DEFINESPRITE : public Tag {
public:
    int Read(SWFStream& reader) override;
    uint16_t id = 0;
    uint16_t frameCount = 0;
    uint32_t controlTagsStart = 0;
    std::vector<std::unique_ptr<Tag>> tags;
};

class EXPORTASSETS : public Tag {
public:
    struct Asset {
        uint16_t id = 0;
        std::string name;
    };
    int Read(SWFStream& reader) override;
    std::vector<Asset> assets;
};

class DEFINESCALINGGRID : public Tag {
public:
    int Read(SWFStream& reader) override;
    uint16_t id = 0;
    RECT splitter;
};

}  // namespace lorimo::xvg::swf
