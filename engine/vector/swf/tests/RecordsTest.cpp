#include <gtest/gtest.h>

#include <vector>

#include "engine/vector/swf/SWFRecords.h"
#include "engine/vector/swf/SWFTextRecords.h"
#include "engine/vector/swf/testing/SWFWriter.h"

namespace lorimo::xvg::swf {
namespace {

using namespace testing;

struct Reader {
    Bytes bytes;
    InputMemoryStream memory;
    SWFStream stream;
    explicit Reader(Bytes b) : bytes(std::move(b)), memory(bytes.data(), bytes.size()), stream(&memory) {}
    bool AtEnd() { return stream.GetPosition() == static_cast<int>(bytes.size()); }
};

TEST(Records, GeometryAndColourRoundTrip) {
    BitWriter w;
    RECT rect;
    rect.xmin = -20;
    rect.xmax = 11000;
    rect.ymin = 7;
    rect.ymax = -8000;
    WriteRECT(w, rect);
    MATRIX m;
    m.scaleX = Fixed::FromRaw(3 * 65536 / 2);
    m.scaleY = Fixed::FromRaw(-65536);
    m.rotateSkew0 = Fixed::FromRaw(123);
    m.rotateSkew1 = Fixed::FromRaw(-456);
    m.translateX = -300;
    m.translateY = 4000;
    WriteMATRIX(w, m);
    MATRIX translateOnly;
    translateOnly.translateX = 5;
    WriteMATRIX(w, translateOnly);
    CXFORM cx;
    cx.hasMul = cx.hasAdd = 1;
    cx.redMul = 256;
    cx.greenMul = -3;
    cx.blueMul = 17;
    cx.alphaMul = 128;
    cx.redAdd = -255;
    cx.greenAdd = 1;
    cx.blueAdd = 0;
    cx.alphaAdd = 9;
    WriteCXFORM(w, cx, true);
    WriteCXFORM(w, cx, false);
    WriteRGBA(w, RGBA(1, 2, 3, 4));
    w.UI8(9);  // ARGB
    WriteRGB(w, RGBA(5, 6, 7, 0));

    Reader r(w.Take());
    const RECT rr(r.stream);
    EXPECT_EQ(std::tie(rr.xmin, rr.xmax, rr.ymin, rr.ymax), std::make_tuple(-20, 11000, 7, -8000));
    const MATRIX mm(r.stream);
    EXPECT_EQ(mm.scaleX, m.scaleX);
    EXPECT_EQ(mm.scaleY, m.scaleY);
    EXPECT_EQ(mm.rotateSkew0, m.rotateSkew0);
    EXPECT_EQ(mm.rotateSkew1, m.rotateSkew1);
    EXPECT_EQ(std::tie(mm.translateX, mm.translateY), std::make_tuple(-300, 4000));
    const MATRIX defaults(r.stream);
    EXPECT_EQ(defaults.scaleX, Fixed::One());
    EXPECT_EQ(defaults.rotateSkew0.raw, 0);
    EXPECT_EQ(defaults.translateX, 5);
    const CXFORMALPHA ca(r.stream);
    EXPECT_EQ(std::tie(ca.redMul, ca.greenMul, ca.blueMul, ca.alphaMul), std::make_tuple(int16_t{256}, int16_t{-3}, int16_t{17}, int16_t{128}));
    EXPECT_EQ(std::tie(ca.redAdd, ca.alphaAdd), std::make_tuple(int16_t{-255}, int16_t{9}));
    const CXFORM c(r.stream, false);
    EXPECT_EQ(c.alphaMul, 0);
    EXPECT_EQ(std::tie(c.redMul, c.blueAdd), std::make_tuple(int16_t{256}, int16_t{0}));
    EXPECT_EQ(RGBA(r.stream).ToRGBA32(), 0x01020304u);
    const ARGB argb(r.stream);
    EXPECT_EQ(argb.ToRGBA32(), 0x05060709u);
    EXPECT_TRUE(r.AtEnd());
}

TEST(Records, FillStyleArraysByVersion) {
    // Version 1: a count byte of 255 is 255 styles; from version 2 it announces a UI16 count.
    BitWriter w1;
    w1.UI8(255);
    for (int i = 0; i < 255; ++i) WriteFILLSTYLE(w1, SolidFill(uint8_t(i), 0, 0), 1);
    Reader r1(w1.Take());
    const auto v1 = FILLSTYLEARRAY(r1.stream, 1);
    ASSERT_EQ(v1.size(), 255u);
    EXPECT_EQ(v1[254].color, RGBA(254, 0, 0, 255)) << "version 1 colours are RGB with alpha 255";
    EXPECT_TRUE(r1.AtEnd());

    std::vector<FILLSTYLE> many(300, SolidFill(1, 2, 3, 4));
    BitWriter w3;
    WriteFILLSTYLEARRAY(w3, many, 3);
    Reader r3(w3.Take());
    const auto v3 = FILLSTYLEARRAY(r3.stream, 3);
    ASSERT_EQ(v3.size(), 300u);
    EXPECT_EQ(v3[299].color, RGBA(1, 2, 3, 4));
    EXPECT_TRUE(r3.AtEnd());
}

TEST(Records, GradientAndBitmapFills) {
    FILLSTYLE linear;
    linear.fillType = 0x10;
    linear.matrix.scaleX = Fixed::FromRaw(2 * 65536);
    linear.gradient.count = 15;
    for (int i = 0; i < 15; ++i) linear.gradient.records[i] = GRADRECORD();
    linear.gradient.records[14].ratio = 255;
    linear.gradient.records[14].color = RGBA(9, 8, 7, 6);
    FILLSTYLE focal;
    focal.fillType = 0x13;
    focal.gradient.spread = 1;
    focal.gradient.interpolation = 1;
    focal.gradient.count = 2;
    focal.gradient.records[1].color = RGBA(1, 1, 1, 1);
    focal.gradient.focusPoint = Fixed8::FromRaw(-128);
    FILLSTYLE bitmap;
    bitmap.fillType = 0x41;
    bitmap.bitmapId = 77;
    bitmap.matrix.translateY = 60;
    FILLSTYLE unknown;
    unknown.fillType = 0x99;
    BitWriter w;
    WriteFILLSTYLEARRAY(w, {linear, focal, bitmap, unknown}, 4);
    w.UI8(0xAA);
    Reader r(w.Take());
    const auto styles = FILLSTYLEARRAY(r.stream, 4);
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_TRUE(IsGradientFill(styles[0]));
    EXPECT_EQ(styles[0].matrix.scaleX.raw, 2 * 65536);
    EXPECT_EQ(styles[0].gradient.count, 15);
    EXPECT_EQ(styles[0].gradient.records[14].ratio, 255);
    EXPECT_EQ(styles[0].gradient.records[14].color, RGBA(9, 8, 7, 6));
    EXPECT_TRUE(IsGradientFill(styles[1]));
    EXPECT_EQ(styles[1].gradient.focal, 1);
    EXPECT_EQ(styles[1].gradient.spread, 1);
    EXPECT_EQ(styles[1].gradient.focusPoint.raw, -128);
    EXPECT_TRUE(IsBitmapFill(styles[2]) == false) << "only 0x40 counts as the bitmap fill";
    EXPECT_EQ(styles[2].bitmapId, 77);
    EXPECT_EQ(styles[2].matrix.translateY, 60);
    EXPECT_EQ(styles[3].fillType, 0x99);
    EXPECT_EQ(r.stream.ReadUI8(), 0xAA) << "an unknown fill type reads nothing more";
}

TEST(Records, LineStylesByVersion) {
    LINESTYLE2 miter = SolidLine(40, 1, 2, 3, 4);
    miter.join = 2;
    miter.miterLimit = 3 << 8;
    miter.startCap = 1;
    miter.endCap = 2;
    miter.noClose = 1;
    LINESTYLE2 round = SolidLine(20, 5, 6, 7, 8);
    round.join = 1;
    round.miterLimit = 999;  // not written without the miter join
    LINESTYLE2 filled;
    filled.width = 60;
    filled.hasFill = 1;
    filled.fill = SolidFill(9, 9, 9, 9);
    BitWriter w4;
    WriteLINESTYLEARRAY(w4, {miter, round, filled}, 4);
    Reader r4(w4.Take());
    const auto v4 = LINESTYLEARRAY(r4.stream, 4);
    ASSERT_EQ(v4.size(), 3u);
    EXPECT_EQ(v4[0].miterLimit, 3 << 8);
    EXPECT_EQ(std::tie(v4[0].startCap, v4[0].endCap, v4[0].noClose), std::make_tuple(uint8_t{1}, uint8_t{2}, uint8_t{1}));
    EXPECT_EQ(v4[0].color, RGBA(1, 2, 3, 4));
    EXPECT_EQ(v4[1].miterLimit, 0);
    EXPECT_EQ(v4[1].color, RGBA(5, 6, 7, 8));
    EXPECT_EQ(v4[2].fill.color, RGBA(9, 9, 9, 9));
    EXPECT_EQ(v4[2].color, RGBA()) << "a filled line keeps no colour";
    EXPECT_TRUE(r4.AtEnd());

    // Versions 1 and 2 read RGB colours; every version reads the long count.
    for (int version : {1, 2, 3}) {
        BitWriter w;
        WriteLINESTYLEARRAY(w, {SolidLine(7, 1, 2, 3, 200)}, version, true);
        Reader r(w.Take());
        const auto v = LINESTYLEARRAY(r.stream, version);
        ASSERT_EQ(v.size(), 1u) << version;
        EXPECT_EQ(v[0].color, RGBA(1, 2, 3, version < 3 ? 255 : 200)) << version;
        EXPECT_TRUE(r.AtEnd()) << version;
    }
}

TEST(Records, ShapeRecordsRoundTrip) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(1, 1, 1), SolidFill(2, 2, 2)}, {SolidLine(20, 0, 0, 0)}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(-100, 200);
    start.fill0 = 2;
    start.line = 1;
    s.Style(start);
    s.Straight(1, 0);       // horizontal, 2-bit deltas
    s.Straight(0, -2);      // vertical
    s.Straight(300, -400);  // general
    s.Curved(10, 20, -30, 40);
    ShapeWriter::StyleChange fresh;
    fresh.newFills = std::vector<FILLSTYLE>{SolidFill(3, 3, 3), SolidFill(4, 4, 4), SolidFill(5, 5, 5)};
    fresh.newLines = std::vector<LINESTYLE2>{};
    s.Style(fresh);
    ShapeWriter::StyleChange pick;
    pick.fill1 = 3;
    s.Style(pick);
    s.End();
    const Bytes bytes = w.Take();

    Reader r(bytes);
    SHAPEWITHSTYLE shape(r.stream, 3, static_cast<int>(bytes.size()) + 10);
    EXPECT_EQ(shape.fillStyles.size(), 2u);
    EXPECT_EQ(shape.lineStyles.size(), 1u);
    const auto records = ReadAllRecords(shape, r.stream);
    ASSERT_EQ(records.size(), 8u);
    const auto& style = static_cast<const SHAPE::STYLE_RECORD&>(*records[0]);
    EXPECT_EQ(std::tie(style.move, style.moveX, style.moveY), std::make_tuple(uint8_t{1}, -100, 200));
    EXPECT_EQ(std::tie(style.changeFill0, style.fillStyle0, style.changeLine, style.lineStyle, style.changeFill1),
              std::make_tuple(uint8_t{1}, 2u, uint8_t{1}, 1u, uint8_t{0}));
    const auto edge = [&](size_t i) { return static_cast<const SHAPE::STRAIGHT_EDGE_RECORD&>(*records[i]); };
    EXPECT_EQ(std::make_pair(edge(1).dx, edge(1).dy), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(edge(2).dx, edge(2).dy), std::make_pair(0, -2));
    EXPECT_EQ(std::make_pair(edge(3).dx, edge(3).dy), std::make_pair(300, -400));
    const auto& curve = static_cast<const SHAPE::CURVED_EDGE_RECORD&>(*records[4]);
    EXPECT_EQ(std::tie(curve.controlDx, curve.controlDy, curve.anchorDx, curve.anchorDy), std::make_tuple(10, 20, -30, 40));
    const auto& fresh2 = static_cast<const SHAPE::STYLE_RECORD&>(*records[5]);
    EXPECT_EQ(fresh2.fillStyles.size(), 3u);
    EXPECT_EQ(shape.fillBits, 2) << "new styles bring their own index bit counts";
    EXPECT_EQ(static_cast<const SHAPE::STYLE_RECORD&>(*records[6]).fillStyle1, 3u);
    EXPECT_EQ(records[7]->kind, SHAPE::kEnd);
    EXPECT_TRUE(shape.ended);
    EXPECT_EQ(shape.ReadRecord(r.stream), nullptr);

    // At the end position nothing is read.
    Reader again(bytes);
    SHAPEWITHSTYLE stopped(again.stream, 3, 0);
    EXPECT_EQ(stopped.ReadRecord(again.stream), nullptr);
    EXPECT_FALSE(stopped.ended);
}

TEST(Records, StyleCountsNeverAllocatePastTheData) {
    // A fill style array that claims 65535 styles in a four-byte stream.
    Reader r({0xFF, 0xFF, 0xFF, 0x00});
    const auto styles = FILLSTYLEARRAY(r.stream, 3);
    EXPECT_LE(styles.size(), 1u);
    Reader lines({0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(LINESTYLEARRAY(lines.stream, 4).empty());
}

TEST(TextRecords, TextRecordsByVersion) {
    for (int version : {1, 2}) {
        BitWriter w;
        w.UI8(0x8C);  // font, colour
        w.UI16(7);
        WriteColor(w, RGBA(1, 2, 3, 4), version == 1);
        w.UI16(240);
        w.UI8(3);
        const std::pair<uint32_t, int32_t> glyphs[] = {{5, 100}, {0, -3}, {31, 0}};
        for (const auto& [i, a] : glyphs) {
            w.UB(5, i);
            w.SB(9, a);
        }
        w.UI8(0);
        Reader r(w.Take());
        const TEXTRECORD t(r.stream, version, 5, 9);
        EXPECT_EQ(t.font, 7);
        EXPECT_EQ(t.height, 240);
        EXPECT_EQ(t.color, RGBA(1, 2, 3, version == 1 ? 255 : 4));
        ASSERT_EQ(t.glyphs.size(), 3u);
        EXPECT_EQ(std::make_pair(t.glyphs[0].index, t.glyphs[0].advance), std::make_pair(5u, 100));
        EXPECT_EQ(t.glyphs[1].advance, -3);
        EXPECT_EQ(t.glyphs[2].index, 31u);
        EXPECT_EQ(TEXTRECORD(r.stream, version, 5, 9).flags, 0) << "the next record starts on the next byte";
    }
    // Glyph entries of no bits cannot multiply past the data.
    Reader zero({0x80, 0xFF});
    EXPECT_TRUE(TEXTRECORD(zero.stream, 2, 0, 0).glyphs.empty());
}

TEST(TextRecords, KerningAndActions) {
    Reader k({0x41, 0x42, 0xF6, 0xFF, 0x41, 0x00, 0x56, 0x00, 0x05, 0x00});
    const KERNINGRECORD narrow(k.stream, false);
    EXPECT_EQ(std::tie(narrow.code1, narrow.code2, narrow.adjustment), std::make_tuple(uint16_t{'A'}, uint16_t{'B'}, uint16_t{0xFFF6}));
    const KERNINGRECORD wide(k.stream, true);
    EXPECT_EQ(std::tie(wide.code1, wide.code2, wide.adjustment), std::make_tuple(uint16_t{'A'}, uint16_t{'V'}, uint16_t{5}));

    BitWriter w;
    w.Append({0x81, 0x02, 0x00, 0x05, 0x00});
    w.UI8(0x83);
    w.UI16(12);
    w.String("http://x");
    w.String("_b");
    w.UI8(0);
    Reader r(w.Take());
    auto plain = ReadActionRecord(r.stream);
    EXPECT_EQ(plain->code, 1);
    auto url = ReadActionRecord(r.stream);
    ASSERT_EQ(url->code, 3);
    auto copy = url->Clone();
    const auto& getUrl = dynamic_cast<const GETURL_ACTIONRECORD&>(*copy);
    EXPECT_EQ(getUrl.url, "http://x");
    EXPECT_EQ(getUrl.target, "_b");
    EXPECT_EQ(ReadActionRecord(r.stream)->code, 0);
}

TEST(TextRecords, ButtonRecordsByVersion) {
    MATRIX m;
    m.translateX = 40;
    for (int version : {1, 2}) {
        BitWriter w;
        WriteButtonRecord(w, version, 0x31, 9, 2, m);  // up state, filter list and blend mode flags
        if (version == 2) {
            w.UI8(1);  // one blur filter
            w.UI8(1);
            w.FixedValue(Fixed::One());
            w.FixedValue(Fixed::One());
            w.UB(5, 2);
            w.UB(3, 0);
            w.UI8(3);  // blend mode
        }
        w.UI8(0xEE);
        Reader r(w.Take());
        const BUTTONRECORD b(r.stream, version);
        EXPECT_EQ(std::tie(b.flags, b.characterId, b.depth), std::make_tuple(uint8_t{0x31}, uint16_t{9}, uint16_t{2}));
        EXPECT_EQ(b.matrix.translateX, 40);
        EXPECT_EQ(b.hasCxform, version == 2 ? 1 : 0);
        EXPECT_EQ(b.blendMode, version == 2 ? 3 : 0);
        EXPECT_EQ(r.stream.ReadUI8(), 0xEE) << version;
    }
}

TEST(TextRecords, FilterList) {
    BitWriter w;
    w.UI8(4);
    // Gradient bevel (7) with two colours.
    w.UI8(7);
    w.UI8(2);
    WriteRGBA(w, RGBA(1, 2, 3, 4));
    WriteRGBA(w, RGBA(5, 6, 7, 8));
    w.UI8(0);
    w.UI8(255);
    for (int i = 0; i < 4; ++i) w.FixedValue(Fixed::FromRaw(i + 1));
    w.Fixed8Value(Fixed8::One());
    w.UB(4, 0b1010);
    w.UB(4, 3);
    // Glow (2).
    w.UI8(2);
    WriteRGBA(w, RGBA(9, 9, 9, 9));
    w.FixedValue(Fixed::One());
    w.FixedValue(Fixed::One());
    w.Fixed8Value(Fixed8::One());
    w.UB(3, 0b100);
    w.UB(5, 17);
    // Convolution (5), 2 × 1.
    w.UI8(5);
    w.UI8(2);
    w.UI8(1);
    w.Float(2.0f);
    w.Float(0.5f);
    w.Float(-1.0f);
    w.Float(3.0f);
    WriteRGBA(w, RGBA(0, 0, 0, 255));
    w.UB(6, 0);
    w.UB(1, 1);
    w.UB(1, 0);
    // Unknown id 9: an empty entry, no body.
    w.UI8(9);
    w.UI8(0x77);
    Reader r(w.Take());
    const auto filters = FILTERLIST(r.stream);
    ASSERT_EQ(filters.size(), 4u);
    const auto& bevel = dynamic_cast<const GRADIENTBEVELFILTER&>(*filters[0]);
    EXPECT_EQ(bevel.filterId, 7);
    EXPECT_EQ(bevel.colors.size(), 2u);
    EXPECT_EQ(bevel.ratios[1], 255);
    EXPECT_EQ(bevel.distance.raw, 4);
    EXPECT_EQ(std::tie(bevel.innerShadow, bevel.knockout, bevel.composite, bevel.onTop, bevel.passes),
              std::make_tuple(uint8_t{1}, uint8_t{0}, uint8_t{1}, uint8_t{0}, uint8_t{3}));
    const auto& glow = dynamic_cast<const GLOWFILTER&>(*filters[1]);
    EXPECT_EQ(glow.innerGlow, 1);
    EXPECT_EQ(glow.passes, 17);
    const auto& convolution = dynamic_cast<const CONVOLUTIONFILTER&>(*filters[2]);
    EXPECT_EQ(convolution.matrix, (std::vector<float>{-1.0f, 3.0f}));
    EXPECT_EQ(convolution.divisor, 2.0f);
    EXPECT_EQ(convolution.clamp, 1);
    EXPECT_EQ(filters[3], nullptr);
    EXPECT_EQ(r.stream.ReadUI8(), 0x77);
}

}  // namespace
}  // namespace lorimo::xvg::swf
