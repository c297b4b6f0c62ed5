#pragma once
// Test-side SWF writer: bit fields, the geometry and style records, shape records, text, button
// and font tag bodies, short and long tag headers, and whole files, uncompressed or with a zlib
// body. Tests and fuzz seeds build their SWF files with it; nothing here validates.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFRecords.h"
#include "engine/vector/swf/SWFTextRecords.h"

namespace lorimo::xvg::swf::testing {

using Bytes = std::vector<uint8_t>;

// The fewest bits that hold every value as a signed (SB) or unsigned (UB) field.
int SignedBits(std::initializer_list<int64_t> values);
int UnsignedBits(std::initializer_list<uint64_t> values);

class BitWriter {
public:
    void UB(int bits, uint64_t value);
    void SB(int bits, int64_t value) { UB(bits, static_cast<uint64_t>(value)); }
    void FB(int bits, Fixed value) { SB(bits, value.raw); }
    void Flag(bool value) { UB(1, value ? 1 : 0); }
    // Pads the current byte with zero bits.
    void Align();

    void UI8(uint8_t v);
    void UI16(uint16_t v);
    void UI32(uint32_t v);
    void SI16(int16_t v) { UI16(static_cast<uint16_t>(v)); }
    void Fixed8Value(Fixed8 v) { UI16(static_cast<uint16_t>(v.raw)); }
    void FixedValue(Fixed v) { UI32(static_cast<uint32_t>(v.raw)); }
    void Float(float v);
    void String(const std::string& text);  // with its zero terminator
    void Append(const Bytes& bytes);

    const Bytes& bytes() const { return bytes_; }
    Bytes Take();

private:
    Bytes bytes_;
    int bitsUsed_ = 0;  // bits of the last byte already written; 0 when aligned
};

// Records. Bit counts are the fewest that hold the values unless given.
void WriteRECT(BitWriter& w, const RECT& r, int bits = -1);
void WriteMATRIX(BitWriter& w, const MATRIX& m);
void WriteRGB(BitWriter& w, const RGBA& c);
void WriteRGBA(BitWriter& w, const RGBA& c);
void WriteColor(BitWriter& w, const RGBA& c, bool rgbOnly);
void WriteCXFORM(BitWriter& w, const CXFORM& c, bool withAlpha);
void WriteGRADIENT(BitWriter& w, const GRADIENT& g, int version, bool focal);
void WriteFILLSTYLE(BitWriter& w, const FILLSTYLE& s, int version);
// longCount writes the 255 escape and a UI16 count even for small counts.
void WriteFILLSTYLEARRAY(BitWriter& w, const std::vector<FILLSTYLE>& styles, int version, bool longCount = false);
void WriteLINESTYLE2(BitWriter& w, const LINESTYLE2& s, int version);
void WriteLINESTYLEARRAY(BitWriter& w, const std::vector<LINESTYLE2>& styles, int version, bool longCount = false);

// Convenience styles.
FILLSTYLE SolidFill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
LINESTYLE2 SolidLine(uint16_t width, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// Shape records, bit-packed back to back after the style arrays.
class ShapeWriter {
public:
    ShapeWriter(BitWriter& w, int version, int fillBits, int lineBits);

    struct StyleChange {
        std::optional<std::pair<int32_t, int32_t>> moveTo;
        std::optional<uint32_t> fill0, fill1, line;
        // New style arrays (they replace the shape's index bit counts with the fewest that fit).
        std::optional<std::vector<FILLSTYLE>> newFills;
        std::optional<std::vector<LINESTYLE2>> newLines;
    };
    void Style(const StyleChange& change);
    void MoveTo(int32_t x, int32_t y);
    void Straight(int32_t dx, int32_t dy);
    void Curved(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy);
    void End();

private:
    BitWriter& w_;
    int version_;
    int fillBits_;
    int lineBits_;
};

// The body of a SHAPEWITHSTYLE header: both style arrays and the two index bit counts (the
// fewest that hold the array sizes). Returns {fillBits, lineBits}.
std::pair<int, int> WriteShapeWithStyle(BitWriter& w, const std::vector<FILLSTYLE>& fills,
                                        const std::vector<LINESTYLE2>& lines, int version);

// Tags and files.
// A tag header and body; a long header when the body is 63 bytes or more, or when forced.
Bytes TagBytes(uint16_t code, const Bytes& body, bool forceLong = false);
// A tag header only, claiming length bytes.
Bytes TagHeader(uint16_t code, uint32_t length, bool forceLong = false);

struct FileOptions {
    uint8_t version = 10;
    RECT frame = [] {
        RECT r;
        r.xmax = 11000;
        r.ymax = 8000;
        return r;
    }();
    uint16_t frameRate = 24 << 8;
    uint16_t frameCount = 1;
    bool compressed = false;
    // The header's file length; the real one when not given.
    std::optional<uint32_t> declaredLength;
};

// A whole file: header, frame header, then tags as given (add the END tag yourself).
Bytes File(const Bytes& tags, const FileOptions& options = {});
Bytes Concat(std::initializer_list<Bytes> parts);

// Tag bodies (codes in parentheses).
// DEFINESHAPE 1–4 (2, 22, 32, 83): id, bounds, (version 4: edge bounds and flags), then the shape
// bytes as written by WriteShapeWithStyle and a ShapeWriter.
Bytes DefineShapeBody(int version, uint16_t id, const RECT& bounds, const Bytes& shape);
uint16_t DefineShapeCode(int version);

// A square of side size at (x, y) drawn with fill style 1 (or fill style 0 when leftFill), in its
// own DEFINESHAPE3 tag with one solid fill.
Bytes SquareShapeTag(uint16_t id, int32_t x, int32_t y, int32_t size, bool leftFill = false);

// PLACEOBJECT2 (26) with a character, depth and matrix.
Bytes PlaceObject2Body(uint16_t depth, uint16_t characterId, const MATRIX& matrix);

// DEFINEFONT2/3 (48, 75): glyph shape bytes (each starting with the fill and line bit counts),
// codes; wide offsets and wide codes as asked; layout with advances when given.
struct FontSpec {
    uint16_t id = 1;
    int version = 3;
    std::string name = "Font";
    std::vector<Bytes> glyphs;
    std::vector<uint16_t> codes;
    bool wideOffsets = false;
    bool wideCodes = true;
    std::optional<std::vector<int16_t>> advances;  // writes the layout block
    std::vector<KERNINGRECORD> kerning;
};
Bytes DefineFontBody(const FontSpec& font);
// A glyph: a closed square of side size drawn with fill style 1, as a font stores it.
Bytes SquareGlyph(int32_t size);

// DEFINETEXT/2 (11, 33) with records; the end byte is written unless omitted.
struct TextRecordSpec {
    std::optional<uint16_t> font;
    std::optional<uint16_t> height;
    std::optional<RGBA> color;
    std::optional<int16_t> xOffset, yOffset;
    std::vector<std::pair<uint32_t, int32_t>> glyphs;  // index, advance
};
Bytes DefineTextBody(int version, uint16_t id, const RECT& bounds, const MATRIX& matrix, int glyphBits,
                     int advanceBits, const std::vector<TextRecordSpec>& records, bool endByte = true);

// A button record; the version decides whether a colour transform follows.
void WriteButtonRecord(BitWriter& w, int version, uint8_t flags, uint16_t characterId, uint16_t depth,
                       const MATRIX& matrix);

// DEFINEBITSLOSSLESS/2 (20, 36): the pixel data is zlib-compressed here.
Bytes DefineBitsLosslessBody(uint16_t id, uint8_t format, uint16_t width, uint16_t height, uint8_t maxColIndex,
                             const Bytes& pixelData, bool withColorIndex);

// DEFINESPRITE (39) holding the given tags.
Bytes DefineSpriteBody(uint16_t id, uint16_t frameCount, const Bytes& tags);

Bytes ZlibCompress(const Bytes& data);

}  // namespace lorimo::xvg::swf::testing
