#include "engine/vector/swf/SWFTags.h"

#include <algorithm>
#include <cstring>

namespace lorimo::xvg::swf {

int Tag::Read(SWFStream&) { return 0; }

std::vector<uint8_t> Tag::ReadBytes(SWFStream& reader, int64_t count) {
    std::vector<uint8_t> bytes;
    if (count <= 0) return bytes;
    bytes.reserve(static_cast<size_t>(std::min(count, reader.RemainingOrMax())));
    constexpr int kPiece = 65536;
    while (count > 0) {
        const int want = static_cast<int>(std::min<int64_t>(count, kPiece));
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(want));
        const int got = std::max(0, reader.ReadData(bytes.data() + at, want, nullptr));
        bytes.resize(at + static_cast<size_t>(got));
        if (got < want) break;
        count -= got;
    }
    return bytes;
}

std::vector<uint8_t> Tag::ReadRest(SWFStream& reader, int64_t from) const {
    const int64_t position = reader.GetPosition();
    if (from > position) {
        const int64_t skip = std::min<int64_t>(from, GetEnd()) - position;
        if (skip > 0) reader.ReadData(nullptr, static_cast<int>(skip), nullptr);
    }
    const int64_t begin = std::max<int64_t>(from, reader.GetPosition());
    return ReadBytes(reader, GetEnd() - begin);
}

ImageFormat DetectImageFormat(const std::vector<uint8_t>& b) {
    const size_t n = b.size();
    if ((n >= 2 && b[0] == 0xFF && b[1] == 0xD8) ||
        (n >= 4 && b[0] == 0xFF && b[1] == 0xD9 && b[2] == 0xFF && b[3] == 0xD8)) {
        return ImageFormat::JPEG;
    }
    static const uint8_t png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(b.data(), png, 8) == 0) return ImageFormat::PNG;
    if (n >= 6 && std::memcmp(b.data(), "GIF89a", 6) == 0) return ImageFormat::GIF;
    return ImageFormat::Other;
}

void RepairJPEGMarkers(std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4) return;
    size_t j = 0;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF && bytes[3] == 0xD8) j = 2;
    // One pass: the bytes before the cursor are final, so a removal only moves the input on.
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    while (n - j > 4) {
        if (bytes[j] == 0xFF && bytes[j + 1] == 0xD9 && bytes[j + 2] == 0xFF && bytes[j + 3] == 0xD8) {
            j += 4;
        } else {
            out.push_back(bytes[j++]);
        }
    }
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(j), bytes.end());
    bytes = std::move(out);
}

std::vector<uint8_t> MergeJPEGTables(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> result = tables;
    if (image.size() <= 2) return result;
    if (tables.size() >= 3) {
        result.insert(result.end() - 2, image.begin() + 2, image.end());
    } else {
        result.insert(result.end(), image.begin(), image.end());
    }
    return result;
}

const char* GetTagName(int code) {
    static const char* const kNames[94] = {
        "END", "SHOWFRAME", "DEFINESHAPE", "FREECHARACTER", "PLACEOBJECT", "REMOVEOBJECT", "DEFINEBITS",
        "DEFINEBUTTON", "JPEGTABLES", "SETBACKGROUND", "DEFINEFONT", "DEFINETEXT", "DOACTION",
        "DEFINEFONTINFO", "DEFINESOUND", "STARTSOUND", "STOPSOUND", "DEFINEBUTTONSOUND", "SOUNDSTREAMHEAD",
        "SOUNDSTREAMBLOCK", "DEFINEBITSLOSSLESS", "DEFINEBITSJPEG2", "DEFINESHAPE2", "DEFINEBUTTONCXFORM",
        "PROTECT", "PATHSAREPOSTSCRIPT", "PLACEOBJECT2", "?", "REMOVEOBJECT2", "SYNCFRAME", "?", "FREEALL",
        "DEFINESHAPE3", "DEFINETEXT2", "DEFINEBUTTON2", "DEFINEBITSJPEG3", "DEFINEBITSLOSSLESS2",
        "DEFINEEDITTEXT", "DEFINEVIDEO", "DEFINESPRITE", "NAMECHARACTER", "SERIALNUMBER", "DEFINETEXTFORMAT",
        "FRAMELABEL", "DEFINEBEHAVIOR", "SOUNDSTREAMHEAD2", "DEFINEMORPHSHAPE", "FRAMETAG", "DEFINEFONT2",
        "GENCOMMAND", "DEFINECOMMANDOBJ", "CHARACTERSET", "FONTREF", "DEFINEFUNCTION", "PLACEFUNCTION",
        "GENTAGOBJECT", "EXPORTASSETS", "IMPORTASSETS", "ENABLEDEBUGGER", "DOINITACTION", "DEFINEVIDEOSTREAM",
        "VIDEOFRAME", "DEFINEFONTINFO2", "DEBUGID", "ENABLEDEBUGGER2", "SCRIPTLIMITS", "SETTABINDEX", "?", "?",
        "FILEATTRIBUTES", "PLACEOBJECT3", "IMPORTASSETS2", "?", "DEFINEFONTALIGNZONES", "CSMTEXTSETTINGS",
        "DEFINEFONT3", "SYMBOLCLASS", "METADATA", "DEFINESCALINGGRID", "?", "?", "?", "DOABC", "DEFINESHAPE4",
        "DEFINEMORPHSHAPE2", "?", "DEFINESCENEANDFRAMELABELDATA", "DEFINEBINARYDATA", "DEFINEFONTNAME",
        "STARTSOUND2", "DEFINEBITSJPEG4", "DEFINEFONT4", "?", "ENABLETELEMETRY"};
    return IsKnownTagCode(code) ? kNames[code] : "?";
}

int DEFINESHAPE::Read(SWFStream& reader) {
    switch (code) {
        case 2: version = 1; break;
        case 22: version = 2; break;
        case 32: version = 3; break;
        case 83: version = 4; break;
        default: return 1;
    }
    id = reader.ReadUI16("ID");
    shapeBounds = RECT(reader);
    if (version == 4) {
        edgeBounds = RECT(reader);
        reader.ReadUB(5);
        fillWindingRule = static_cast<uint8_t>(reader.ReadUB(1, "fill_winding_rule"));
        hasNonScalingStrokes = static_cast<uint8_t>(reader.ReadUB(1, "has_non_scaling_strokes"));
        hasScalingStrokes = static_cast<uint8_t>(reader.ReadUB(1, "has_scaling_strokes"));
    }
    shape = SHAPEWITHSTYLE(reader, version, static_cast<int>(GetEnd()));
    return 0;
}

int PLACEOBJECT::Read(SWFStream& reader) {
    if (code == 4) {
        version = 1;
        flags = kHasMatrix | kHasCharacterId;
        characterId = reader.ReadUI16("ID");
        depth = reader.ReadUI16("depth");
        matrix = MATRIX(reader);
        if (reader.GetPosition() < GetEnd()) {
            flags |= kHasCxform;
            cxform = CXFORM(reader, false);
        }
        return 0;
    }
    if (code == 26) {
        version = 2;
    } else if (code == 70) {
        version = 3;
    } else {
        return 1;
    }
    static const char* const kNames[8] = {"has_clip_actions", "has_clip_depth", "has_name", "has_ratio",
                                          "has_cxform", "has_matrix", "has_character_id", "has_move"};
    for (int i = 0; i < 8; ++i) {
        if (reader.ReadUB(1, kNames[i])) flags |= static_cast<uint16_t>(1u << i);
    }
    if (version == 3) {
        static const char* const kNames3[7] = {"has_opaque_bg", "has_visible", "has_image", "has_class_name",
                                               "has_cache_bitmap", "has_blend_mode", "has_filter_list"};
        reader.ReadUB(1);
        for (int i = 0; i < 7; ++i) {
            if (reader.ReadUB(1, kNames3[i])) flags |= static_cast<uint16_t>(0x100u << i);
        }
    }
    depth = reader.ReadUI16("depth");
    if (flags & kHasClassName) className = reader.ReadString("class_name");
    if (flags & kHasCharacterId) characterId = reader.ReadUI16("ID");
    if (flags & kHasMatrix) matrix = MATRIX(reader);
    if (flags & kHasCxform) cxform = CXFORMALPHA(reader);
    if (flags & kHasRatio) ratio = reader.ReadUI16("ratio");
    if (flags & kHasName) name = reader.ReadString("name");
    if (flags & kHasClipDepth) clipDepth = reader.ReadUI16("clip_depth");
    if (flags & kHasFilterList) filters = FILTERLIST(reader);
    if (flags & kHasBlendMode) blendMode = reader.ReadUI8("blend_mode");
    if (flags & kHasCacheBitmap) bitmapCache = reader.ReadUI8("bitmap_cache");
    if (flags & kHasVisible) {
        visible = reader.ReadUI8("visible");
        backgroundColor = RGBA(reader);
    }
    return 0;
}

int REMOVEOBJECT::Read(SWFStream& reader) {
    if (code == 5) id = reader.ReadUI16("ID");
    depth = reader.ReadUI16("depth");
    return 0;
}

int DEFINEBITS::Read(SWFStream& reader) {
    id = reader.ReadUI16("ID");
    dataStart = static_cast<uint32_t>(reader.GetPosition());
    return 0;
}

std::vector<uint8_t> DEFINEBITS::ReadJPEGData(SWFStream& reader, const std::vector<uint8_t>& tables) const {
    std::vector<uint8_t> bytes = ReadRest(reader, dataStart);
    RepairJPEGMarkers(bytes);
    return MergeJPEGTables(tables, bytes);
}

int JPEGTABLES::Read(SWFStream& reader) {
    dataStart = static_cast<uint32_t>(reader.GetPosition());
    return 0;
}

int SETBACKGROUNDCOLOR::Read(SWFStream& reader) {
    const RGB color(reader);
    r = color.r;
    g = color.g;
    b = color.b;
    return 0;
}

int DEFINEBITSLOSSLESS::Read(SWFStream& reader) {
    if (code == 20) {
        version = 1;
    } else {
        version = 2;
        hasAlpha = 1;
    }
    id = reader.ReadUI16("ID");
    format = reader.ReadUI8("format");
    width = reader.ReadUI16("width");
    height = reader.ReadUI16("height");
    if (format == 3) maxColIndex = reader.ReadUI8("max_col_index");
    dataStart = static_cast<uint32_t>(reader.GetPosition());
    return 0;
}

int DEFINEBITSJPEG::Read(SWFStream& reader) {
    switch (code) {
        case 21: version = 2; break;
        case 35: version = 3; break;
        case 90: version = 4; break;
        default: return 1;
    }
    id = reader.ReadUI16("ID");
    if (version >= 3) alphaDataOffset = reader.ReadUI32("alpha_data_offset");
    if (version == 4) deblockParam = reader.ReadUI16("deblock_param");
    dataStart = static_cast<uint32_t>(reader.GetPosition());
    ReadHeader(reader);
    return 0;
}

void DEFINEBITSJPEG::ReadHeader(SWFStream& reader) {
    std::memset(header, 0, sizeof header);
    reader.ReadData(header, 8, nullptr);
    format = DetectImageFormat(std::vector<uint8_t>(header, header + 8));
}

std::vector<uint8_t> DEFINEBITSJPEG::ReadImageData(SWFStream& reader) const {
    int64_t n = alphaDataOffset;
    if (n == 0) n = std::max<int64_t>(0, GetEnd() - dataStart);
    // An image shorter than its 8 header bytes is those of its bytes that it has.
    std::vector<uint8_t> bytes(header, header + std::min<int64_t>(n, 8));
    if (n > 8) {
        const std::vector<uint8_t> more = ReadBytes(reader, n - 8);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    if (format == ImageFormat::JPEG) RepairJPEGMarkers(bytes);
    return bytes;
}

int EXPORTASSETS::Read(SWFStream& reader) {
    const uint16_t count = reader.ReadUI16("count");
    // Every pair takes at least three bytes.
    const int64_t n = std::min<int64_t>(count, reader.RemainingOrMax() / 3);
    assets.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        Asset asset;
        asset.id = reader.ReadUI16("ID");
        asset.name = reader.ReadString("name");
        assets.push_back(std::move(asset));
    }
    return 0;
}

int DEFINESCALINGGRID::Read(SWFStream& reader) {
    id = reader.ReadUI16("ID");
    splitter = RECT(reader);
    return 0;
}

}  // namespace lorimo::xvg::swf
