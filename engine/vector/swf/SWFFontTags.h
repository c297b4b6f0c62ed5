#pragma once
// SWF font, static text, edit text and button tags. A font keeps each glyph's shape as raw bytes,
// parsed on demand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFTags.h"

namespace lorimo::xvg::swf {

class DEFINEFONT : public Tag {
public:
    enum Flags : uint8_t { kHasLayout = 0x80, kShiftJIS = 0x40, kSmallText = 0x20, kANSI = 0x10,
                           kWideOffsets = 0x08, kWideCodes = 0x04, kItalic = 0x02, kBold = 0x01 };
    // 1 when the glyph data or offsets run past the tag end (or go backwards): the glyphs read so
    // far stay, the rest are empty and the tables after them are not read.
    int Read(SWFStream& reader) override;
    // The glyph's shape records (shape version 3); empty for an index out of range.
    std::vector<std::unique_ptr<SHAPE::RECORD>> ReadGlyphShape(size_t glyphIndex) const;

    std::vector<std::vector<uint8_t>> glyphShapes;
    std::vector<uint16_t> codeTable;
    std::vector<int16_t> advances;
    std::vector<RECT> bounds;
    std::vector<KERNINGRECORD> kerning;
    int32_t version = 0;
    uint16_t id = 0;
    uint16_t ascent = 0;
    uint16_t descent = 0;
    int16_t leading = 0;
    uint8_t flags = 0;
    uint8_t language = 0;
    std::vector<uint8_t> name;
};

class DEFINETEXT : public Tag {
public:
    int Read(SWFStream& reader) override;
    MATRIX matrix;
    RECT bounds;
    std::vector<TEXTRECORD> records;
    uint8_t version = 0;
    uint16_t id = 0;
};

class DEFINEEDITTEXT : public Tag {
public:
    enum Flags : uint16_t {
        kHasText = 0x0001, kHasWordWrap = 0x0002, kHasMultiline = 0x0004, kHasPassword = 0x0008,
        kHasReadOnly = 0x0010, kHasTextColor = 0x0020, kHasMaxLength = 0x0040, kHasFont = 0x0080,
        kHasFontClass = 0x0100, kHasAutoSize = 0x0200, kHasLayout = 0x0400, kHasNoSelect = 0x0800,
        kHasBorder = 0x1000, kHasStatic = 0x2000, kHasHTML = 0x4000, kHasOutlines = 0x8000,
    };
    int Read(SWFStream& reader) override;
    RECT bounds;
    RGBA textColor;
    std::string fontClass;
    std::string varName;
    std::string initialText;
    uint16_t id = 0;
    uint16_t flags = 0;
    uint16_t fontId = 0;
    uint16_t fontHeight = 0;
    uint16_t maxLength = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    uint8_t align = 0;
};

class DEFINEBUTTON : public Tag {
public:
    int Read(SWFStream& reader) override;
    uint16_t id = 0;
    uint8_t version = 0;
    std::vector<BUTTONRECORD> records;
    std::vector<BUTTONCONDACTION> actions;
};

}  // namespace lorimo::xvg::swf
