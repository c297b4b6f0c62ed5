#include "engine/vector/swf/testing/SWFWriter.h"

#include <cstring>

#include "engine/vector/swf/Streams.h"

namespace lorimo::xvg::swf::testing {

int SignedBits(std::initializer_list<int64_t> values) {
    int bits = 0;
    for (int64_t v : values) {
        int n = 1;
        while (n < 64 && (v < -(int64_t{1} << (n - 1)) || v >= (int64_t{1} << (n - 1)))) ++n;
        if (v != 0 && n > bits) bits = n;
    }
    return bits;
}

int UnsignedBits(std::initializer_list<uint64_t> values) {
    int bits = 0;
    for (uint64_t v : values) {
        int n = 0;
        while (n < 64 && (v >> n) != 0) ++n;
        if (n > bits) bits = n;
    }
    return bits;
}

void BitWriter::UB(int bits, uint64_t value) {
    for (int i = bits - 1; i >= 0; --i) {
        if (bitsUsed_ == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> bitsUsed_);
        bitsUsed_ = (bitsUsed_ + 1) & 7;
    }
}

void BitWriter::Align() { bitsUsed_ = 0; }

void BitWriter::UI8(uint8_t v) {
    Align();
    bytes_.push_back(v);
}

void BitWriter::UI16(uint16_t v) {
    UI8(static_cast<uint8_t>(v));
    UI8(static_cast<uint8_t>(v >> 8));
}

void BitWriter::UI32(uint32_t v) {
    UI16(static_cast<uint16_t>(v));
    UI16(static_cast<uint16_t>(v >> 16));
}

void BitWriter::Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    UI32(bits);
}

void BitWriter::String(const std::string& text) {
    Align();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

void BitWriter::Append(const Bytes& bytes) {
    Align();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

Bytes BitWriter::Take() {
    Align();
    return std::move(bytes_);
}

void WriteRECT(BitWriter& w, const RECT& r, int bits) {
    w.Align();
    const int n = bits >= 0 ? bits : SignedBits({r.xmin, r.xmax, r.ymin, r.ymax});
    w.UB(5, static_cast<uint64_t>(n));
    w.SB(n, r.xmin);
    w.SB(n, r.xmax);
    w.SB(n, r.ymin);
    w.SB(n, r.ymax);
}

void WriteMATRIX(BitWriter& w, const MATRIX& m) {
    w.Align();
    const bool hasScale = m.scaleX != Fixed::One() || m.scaleY != Fixed::One();
    w.Flag(hasScale);
    if (hasScale) {
        const int n = SignedBits({m.scaleX.raw, m.scaleY.raw});
        w.UB(5, static_cast<uint64_t>(n));
        w.FB(n, m.scaleX);
        w.FB(n, m.scaleY);
    }
    const bool hasRotate = m.rotateSkew0.raw != 0 || m.rotateSkew1.raw != 0;
    w.Flag(hasRotate);
    if (hasRotate) {
        const int n = SignedBits({m.rotateSkew0.raw, m.rotateSkew1.raw});
        w.UB(5, static_cast<uint64_t>(n));
        w.FB(n, m.rotateSkew0);
        w.FB(n, m.rotateSkew1);
    }
    const int n = SignedBits({m.translateX, m.translateY});
    w.UB(5, static_cast<uint64_t>(n));
    w.SB(n, m.translateX);
    w.SB(n, m.translateY);
}

void WriteRGB(BitWriter& w, const RGBA& c) {
    w.UI8(c.r);
    w.UI8(c.g);
    w.UI8(c.b);
}

void WriteRGBA(BitWriter& w, const RGBA& c) {
    WriteRGB(w, c);
    w.UI8(c.a);
}

void WriteColor(BitWriter& w, const RGBA& c, bool rgbOnly) {
    if (rgbOnly) {
        WriteRGB(w, c);
    } else {
        WriteRGBA(w, c);
    }
}

void WriteCXFORM(BitWriter& w, const CXFORM& c, bool withAlpha) {
    w.Align();
    w.Flag(c.hasAdd);
    w.Flag(c.hasMul);
    const int n = SignedBits({c.redMul, c.greenMul, c.blueMul, withAlpha ? c.alphaMul : 0, c.redAdd, c.greenAdd,
                              c.blueAdd, withAlpha ? c.alphaAdd : 0});
    w.UB(4, static_cast<uint64_t>(n));
    if (c.hasMul) {
        w.SB(n, c.redMul);
        w.SB(n, c.greenMul);
        w.SB(n, c.blueMul);
        if (withAlpha) w.SB(n, c.alphaMul);
    }
    if (c.hasAdd) {
        w.SB(n, c.redAdd);
        w.SB(n, c.greenAdd);
        w.SB(n, c.blueAdd);
        if (withAlpha) w.SB(n, c.alphaAdd);
    }
}

void WriteGRADIENT(BitWriter& w, const GRADIENT& g, int version, bool focal) {
    w.Align();
    w.UB(2, g.spread);
    w.UB(2, g.interpolation);
    w.UB(4, g.count);
    for (int i = 0; i < g.count; ++i) {
        w.UI8(g.records[i].ratio);
        WriteColor(w, g.records[i].color, version < 3);
    }
    if (focal) w.Fixed8Value(g.focusPoint);
}

void WriteFILLSTYLE(BitWriter& w, const FILLSTYLE& s, int version) {
    w.UI8(s.fillType);
    if (s.fillType == 0x00) {
        WriteColor(w, s.color, version < 3);
    } else if (s.fillType >= 0x40 && s.fillType <= 0x43) {
        w.UI16(s.bitmapId);
        WriteMATRIX(w, s.matrix);
    } else if (s.fillType >= 0x10 && s.fillType <= 0x13) {
        WriteMATRIX(w, s.matrix);
        WriteGRADIENT(w, s.gradient, version, s.fillType == 0x13);
    }
}

namespace {

// A style array's count: one byte, or the 255 escape and a UI16.
void WriteStyleCount(BitWriter& w, size_t count, bool longCount) {
    if (longCount || count >= 255) {
        w.UI8(255);
        w.UI16(static_cast<uint16_t>(count));
    } else {
        w.UI8(static_cast<uint8_t>(count));
    }
}

}  // namespace

void WriteFILLSTYLEARRAY(BitWriter& w, const std::vector<FILLSTYLE>& styles, int version, bool longCount) {
    WriteStyleCount(w, styles.size(), longCount);
    for (const FILLSTYLE& s : styles) WriteFILLSTYLE(w, s, version);
}

void WriteLINESTYLE2(BitWriter& w, const LINESTYLE2& s, int version) {
    w.UI16(s.width);
    if (version == 4) {
        w.Align();
        w.UB(2, s.startCap);
        w.UB(2, s.join);
        w.UB(1, s.hasFill);
        w.UB(1, s.noHScale);
        w.UB(1, s.noVScale);
        w.UB(1, s.pixelHint);
        w.UB(5, 0);
        w.UB(1, s.noClose);
        w.UB(2, s.endCap);
        if (s.join == 2) w.UI16(s.miterLimit);
    }
    if (version == 4 && s.hasFill) {
        WriteFILLSTYLE(w, s.fill, 4);
    } else {
        WriteColor(w, s.color, version < 3);
    }
}

void WriteLINESTYLEARRAY(BitWriter& w, const std::vector<LINESTYLE2>& styles, int version, bool longCount) {
    WriteStyleCount(w, styles.size(), longCount);
    for (const LINESTYLE2& s : styles) WriteLINESTYLE2(w, s, version);
}

FILLSTYLE SolidFill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    FILLSTYLE s;
    s.fillType = 0;
    s.color = RGBA(r, g, b, a);
    return s;
}

LINESTYLE2 SolidLine(uint16_t width, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    LINESTYLE2 s;
    s.width = width;
    s.color = RGBA(r, g, b, a);
    return s;
}

ShapeWriter::ShapeWriter(BitWriter& w, int version, int fillBits, int lineBits)
    : w_(w), version_(version), fillBits_(fillBits), lineBits_(lineBits) {}

void ShapeWriter::Style(const StyleChange& c) {
    const bool newStyles = c.newFills.has_value() || c.newLines.has_value();
    w_.UB(1, 0);
    w_.Flag(newStyles);
    w_.Flag(c.line.has_value());
    w_.Flag(c.fill1.has_value());
    w_.Flag(c.fill0.has_value());
    w_.Flag(c.moveTo.has_value());
    if (c.moveTo) {
        const int n = SignedBits({c.moveTo->first, c.moveTo->second});
        w_.UB(5, static_cast<uint64_t>(n));
        w_.SB(n, c.moveTo->first);
        w_.SB(n, c.moveTo->second);
    }
    if (c.fill0) w_.UB(fillBits_, *c.fill0);
    if (c.fill1) w_.UB(fillBits_, *c.fill1);
    if (c.line) w_.UB(lineBits_, *c.line);
    if (newStyles) {
        const std::vector<FILLSTYLE> fills = c.newFills.value_or(std::vector<FILLSTYLE>{});
        const std::vector<LINESTYLE2> lines = c.newLines.value_or(std::vector<LINESTYLE2>{});
        const auto [fb, lb] = WriteShapeWithStyle(w_, fills, lines, version_);
        fillBits_ = fb;
        lineBits_ = lb;
    }
}

void ShapeWriter::MoveTo(int32_t x, int32_t y) {
    StyleChange change;
    change.moveTo = std::make_pair(x, y);
    Style(change);
}

void ShapeWriter::Straight(int32_t dx, int32_t dy) {
    const int n = std::max(2, SignedBits({dx, dy}));
    w_.UB(1, 1);
    w_.UB(1, 1);
    w_.UB(4, static_cast<uint64_t>(n - 2));
    if (dx != 0 && dy != 0) {
        w_.UB(1, 1);
        w_.SB(n, dx);
        w_.SB(n, dy);
    } else if (dx == 0) {
        w_.UB(1, 0);
        w_.UB(1, 1);
        w_.SB(n, dy);
    } else {
        w_.UB(1, 0);
        w_.UB(1, 0);
        w_.SB(n, dx);
    }
}

void ShapeWriter::Curved(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy) {
    const int n = std::max(2, SignedBits({controlDx, controlDy, anchorDx, anchorDy}));
    w_.UB(1, 1);
    w_.UB(1, 0);
    w_.UB(4, static_cast<uint64_t>(n - 2));
    w_.SB(n, controlDx);
    w_.SB(n, controlDy);
    w_.SB(n, anchorDx);
    w_.SB(n, anchorDy);
}

void ShapeWriter::End() {
    w_.UB(1, 0);
    w_.UB(5, 0);
    w_.Align();
}

std::pair<int, int> WriteShapeWithStyle(BitWriter& w, const std::vector<FILLSTYLE>& fills,
                                        const std::vector<LINESTYLE2>& lines, int version) {
    w.Align();
    WriteFILLSTYLEARRAY(w, fills, version);
    WriteLINESTYLEARRAY(w, lines, version);
    const int fillBits = UnsignedBits({fills.size()});
    const int lineBits = UnsignedBits({lines.size()});
    w.UB(4, static_cast<uint64_t>(fillBits));
    w.UB(4, static_cast<uint64_t>(lineBits));
    return {fillBits, lineBits};
}

Bytes TagHeader(uint16_t code, uint32_t length, bool forceLong) {
    BitWriter w;
    if (forceLong || length >= 63) {
        w.UI16(static_cast<uint16_t>((code << 6) | 63));
        w.UI32(length);
    } else {
        w.UI16(static_cast<uint16_t>((code << 6) | length));
    }
    return w.Take();
}

Bytes TagBytes(uint16_t code, const Bytes& body, bool forceLong) {
    Bytes bytes = TagHeader(code, static_cast<uint32_t>(body.size()), forceLong);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

namespace {

class VectorSink final : public IStreamWriter {
public:
    explicit VectorSink(Bytes& out) : out_(out) {}
    int GetPosition() override { return static_cast<int>(out_.size()); }
    int Write(const void* data, int count) override {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + count);
        return count;
    }

private:
    Bytes& out_;
};

}  // namespace

Bytes ZlibCompress(const Bytes& data) {
    Bytes out;
    VectorSink sink(out);
    {
        ZStreamWriter writer(&sink, 6);
        writer.Write(data.data(), static_cast<int>(data.size()));
    }
    return out;
}

Bytes File(const Bytes& tags, const FileOptions& options) {
    BitWriter body;
    WriteRECT(body, options.frame);
    body.UI16(options.frameRate);
    body.UI16(options.frameCount);
    body.Append(tags);
    const Bytes rest = body.Take();
    const uint32_t length = options.declaredLength.value_or(static_cast<uint32_t>(8 + rest.size()));
    BitWriter file;
    file.UI8(options.compressed ? 'C' : 'F');
    file.UI8('W');
    file.UI8('S');
    file.UI8(options.version);
    file.UI32(length);
    file.Append(options.compressed ? ZlibCompress(rest) : rest);
    return file.Take();
}

uint16_t DefineShapeCode(int version) {
    static const uint16_t kCodes[5] = {0, 2, 22, 32, 83};
    return kCodes[version];
}

Bytes DefineShapeBody(int version, uint16_t id, const RECT& bounds, const Bytes& shape) {
    BitWriter w;
    w.UI16(id);
    WriteRECT(w, bounds);
    if (version == 4) {
        WriteRECT(w, bounds);
        w.UB(5, 0);
        w.UB(1, 0);
        w.UB(1, 0);
        w.UB(1, 1);
    }
    w.Append(shape);
    return w.Take();
}

namespace {

// A closed square from (x, y) with fill style 1 on its left or right side, then the end record.
void DrawSquare(ShapeWriter& s, int32_t x, int32_t y, int32_t size, bool leftFill) {
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(x, y);
    if (leftFill) {
        start.fill0 = 1;
    } else {
        start.fill1 = 1;
    }
    s.Style(start);
    s.Straight(size, 0);
    s.Straight(0, size);
    s.Straight(-size, 0);
    s.Straight(0, -size);
    s.End();
}

}  // namespace

Bytes SquareShapeTag(uint16_t id, int32_t x, int32_t y, int32_t size, bool leftFill) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0)}, {}, 3);
    ShapeWriter s(w, 3, fb, lb);
    DrawSquare(s, x, y, size, leftFill);
    RECT bounds;
    bounds.xmin = x;
    bounds.ymin = y;
    bounds.xmax = x + size;
    bounds.ymax = y + size;
    return TagBytes(32, DefineShapeBody(3, id, bounds, w.Take()));
}

Bytes PlaceObject2Body(uint16_t depth, uint16_t characterId, const MATRIX& matrix) {
    BitWriter w;
    // has_clip_actions … has_move, most significant first: character and matrix.
    w.UB(8, 0x06);
    w.UI16(depth);
    w.UI16(characterId);
    WriteMATRIX(w, matrix);
    return w.Take();
}

Bytes SquareGlyph(int32_t size) {
    BitWriter w;
    w.UB(4, 1);
    w.UB(4, 0);
    ShapeWriter s(w, 3, 1, 0);
    DrawSquare(s, 0, 0, size, false);
    return w.Take();
}

Bytes DefineFontBody(const FontSpec& font) {
    BitWriter w;
    w.UI16(font.id);
    uint8_t flags = 0;
    if (font.advances) flags |= 0x80;
    if (font.wideOffsets) flags |= 0x08;
    if (font.wideCodes) flags |= 0x04;
    w.UI8(flags);
    w.UI8(0);
    w.UI8(static_cast<uint8_t>(font.name.size()));
    w.Append(Bytes(font.name.begin(), font.name.end()));
    const auto n = static_cast<uint16_t>(font.glyphs.size());
    w.UI16(n);
    if (n == 0) return w.Take();
    const uint32_t width = font.wideOffsets ? 4 : 2;
    uint32_t offset = width * (n + 1u);
    for (const Bytes& glyph : font.glyphs) {
        if (font.wideOffsets) {
            w.UI32(offset);
        } else {
            w.UI16(static_cast<uint16_t>(offset));
        }
        offset += static_cast<uint32_t>(glyph.size());
    }
    if (font.wideOffsets) {
        w.UI32(offset);
    } else {
        w.UI16(static_cast<uint16_t>(offset));
    }
    for (const Bytes& glyph : font.glyphs) w.Append(glyph);
    for (uint16_t code : font.codes) {
        if (font.wideCodes) {
            w.UI16(code);
        } else {
            w.UI8(static_cast<uint8_t>(code));
        }
    }
    if (font.advances) {
        w.UI16(900);
        w.UI16(200);
        w.SI16(50);
        for (int16_t advance : *font.advances) w.SI16(advance);
        for (size_t i = 0; i < font.glyphs.size(); ++i) {
            RECT r;
            r.xmax = 1000;
            r.ymax = 1000;
            WriteRECT(w, r);
        }
        w.UI16(static_cast<uint16_t>(font.kerning.size()));
        for (const KERNINGRECORD& k : font.kerning) {
            if (font.wideCodes) {
                w.UI16(k.code1);
                w.UI16(k.code2);
            } else {
                w.UI8(static_cast<uint8_t>(k.code1));
                w.UI8(static_cast<uint8_t>(k.code2));
            }
            w.UI16(k.adjustment);
        }
    }
    return w.Take();
}

Bytes DefineTextBody(int version, uint16_t id, const RECT& bounds, const MATRIX& matrix, int glyphBits,
                     int advanceBits, const std::vector<TextRecordSpec>& records, bool endByte) {
    BitWriter w;
    w.UI16(id);
    WriteRECT(w, bounds);
    WriteMATRIX(w, matrix);
    w.UI8(static_cast<uint8_t>(glyphBits));
    w.UI8(static_cast<uint8_t>(advanceBits));
    for (const TextRecordSpec& r : records) {
        uint8_t flags = 0x80;
        if (r.font) flags |= 8;
        if (r.color) flags |= 4;
        if (r.yOffset) flags |= 2;
        if (r.xOffset) flags |= 1;
        w.UI8(flags);
        if (r.font) w.UI16(*r.font);
        if (r.color) WriteColor(w, *r.color, version == 1);
        if (r.xOffset) w.SI16(*r.xOffset);
        if (r.yOffset) w.SI16(*r.yOffset);
        if (r.font) w.UI16(r.height.value_or(0));
        w.UI8(static_cast<uint8_t>(r.glyphs.size()));
        for (const auto& [index, advance] : r.glyphs) {
            w.UB(glyphBits, index);
            w.SB(advanceBits, advance);
        }
        w.Align();
    }
    if (endByte) w.UI8(0);
    return w.Take();
}

void WriteButtonRecord(BitWriter& w, int version, uint8_t flags, uint16_t characterId, uint16_t depth,
                       const MATRIX& matrix) {
    w.UI8(flags);
    w.UI16(characterId);
    w.UI16(depth);
    WriteMATRIX(w, matrix);
    if (version == 2) {
        CXFORM identity;
        WriteCXFORM(w, identity, true);
    }
}

Bytes DefineBitsLosslessBody(uint16_t id, uint8_t format, uint16_t width, uint16_t height, uint8_t maxColIndex,
                             const Bytes& pixelData, bool withColorIndex) {
    BitWriter w;
    w.UI16(id);
    w.UI8(format);
    w.UI16(width);
    w.UI16(height);
    if (withColorIndex) w.UI8(maxColIndex);
    w.Append(ZlibCompress(pixelData));
    return w.Take();
}

Bytes DefineSpriteBody(uint16_t id, uint16_t frameCount, const Bytes& tags) {
    BitWriter w;
    w.UI16(id);
    w.UI16(frameCount);
    w.Append(tags);
    return w.Take();
}

}  // namespace lorimo::xvg::swf::testing
