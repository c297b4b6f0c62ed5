// Writes the seed corpus of the SWF fuzz target with the test-side SWF writer: small files of each
// tag class, uncompressed and zlib-compressed, with truncated variants, and small costly files.
//
//   build/test/engine/vector/swf_fuzz_seeds engine/vector/swf/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/vector/swf/testing/HostileSWF.h"
#include "engine/vector/swf/testing/SWFWriter.h"

using namespace lorimo::xvg::swf;
using namespace lorimo::xvg::swf::testing;

namespace {

std::filesystem::path gRoot;

void Write(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(gRoot);
    std::ofstream(gRoot / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file plain and compressed, and plain cut in the middle.
void WriteAll(const std::string& name, const Bytes& tags) {
    const Bytes plain = File(tags);
    Write(name + ".swf", plain);
    FileOptions compressed;
    compressed.compressed = true;
    Write(name + "_z.swf", File(tags, compressed));
    Write(name + "_cut.swf", Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(plain.size() * 2 / 3)));
}

Bytes Shape(int version, bool lines, bool curves, bool newStyles) {
    FILLSTYLE gradient;
    gradient.fillType = version >= 4 ? 0x13 : 0x10;
    gradient.gradient.count = 2;
    gradient.gradient.records[1].ratio = 255;
    gradient.gradient.records[1].color = RGBA(0, 0, 255, 255);
    FILLSTYLE bitmap;
    bitmap.fillType = 0x40;
    bitmap.bitmapId = 3;
    LINESTYLE2 line = SolidLine(40, 0, 0, 0);
    line.join = 2;
    line.miterLimit = 3 << 8;
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0), gradient, bitmap},
                                              lines ? std::vector<LINESTYLE2>{line} : std::vector<LINESTYLE2>{}, version);
    ShapeWriter s(w, version, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(100, 100);
    start.fill1 = 1;
    start.fill0 = 2;
    if (lines) start.line = 1;
    s.Style(start);
    s.Straight(500, 0);
    if (curves) {
        s.Curved(100, 250, -100, 250);
    } else {
        s.Straight(0, 500);
    }
    s.Straight(-500, 0);
    s.Straight(0, -500);
    if (newStyles) {
        ShapeWriter::StyleChange fresh;
        fresh.newFills = std::vector<FILLSTYLE>{SolidFill(0, 255, 0)};
        fresh.newLines = std::vector<LINESTYLE2>{SolidLine(20, 1, 2, 3)};
        s.Style(fresh);
        ShapeWriter::StyleChange pick;
        pick.fill0 = 0;
        pick.fill1 = 1;
        pick.line = 1;
        pick.moveTo = std::make_pair(0, 0);
        s.Style(pick);
        s.Straight(50, 50);
        s.Straight(-50, 0);
        s.Straight(0, -50);
    }
    s.End();
    RECT bounds;
    bounds.xmin = 100;
    bounds.ymin = 100;
    bounds.xmax = 700;
    bounds.ymax = 600;
    return TagBytes(DefineShapeCode(version), DefineShapeBody(version, 1, bounds, w.Take()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    const Bytes end = TagBytes(0, {});
    const Bytes frame = TagBytes(1, {});
    MATRIX m;
    m.translateX = 200;
    m.scaleX = lorimo::xvg::Fixed::FromRaw(3 << 15);

    for (int version = 1; version <= 4; ++version) {
        WriteAll("shape" + std::to_string(version),
                 Concat({Shape(version, version % 2 == 0, version >= 3, version == 4),
                         TagBytes(26, PlaceObject2Body(1, 1, m)), frame, end}));
    }

    FontSpec font;
    font.glyphs = {SquareGlyph(1024), {}, SquareGlyph(512)};
    font.codes = {'A', ' ', 'B'};
    font.advances = std::vector<int16_t>{1100, 300, 600};
    font.kerning = {KERNINGRECORD()};
    FontSpec wide = font;
    wide.wideOffsets = true;
    wide.wideCodes = false;
    wide.version = 2;
    TextRecordSpec record;
    record.font = 1;
    record.height = 240;
    record.color = RGBA(0, 0, 0, 255);
    record.xOffset = 20;
    record.glyphs = {{0, 1100}, {1, 300}, {2, 600}};
    RECT textBounds;
    textBounds.xmax = 4000;
    textBounds.ymax = 400;
    WriteAll("text", Concat({TagBytes(75, DefineFontBody(font)), TagBytes(48, DefineFontBody(wide)),
                             TagBytes(33, DefineTextBody(2, 2, textBounds, m, 2, 12, {record})),
                             TagBytes(11, DefineTextBody(1, 3, textBounds, m, 2, 12, {record}, false)), frame, end}));

    BitWriter v1font;
    v1font.UI16(4);
    v1font.UI16(4);
    v1font.UI16(4 + static_cast<uint16_t>(SquareGlyph(100).size()));
    v1font.Append(SquareGlyph(100));
    v1font.Append(SquareGlyph(200));
    BitWriter edit;
    edit.UI16(5);
    WriteRECT(edit, textBounds);
    edit.Align();
    edit.UB(16, 0b1000010110100010);
    edit.UI16(4);
    edit.String("Sans");
    edit.UI16(360);
    WriteRGBA(edit, RGBA(1, 2, 3, 255));
    edit.UI8(0);
    edit.UI16(10);
    edit.UI16(10);
    edit.UI16(0);
    edit.SI16(40);
    edit.String("v");
    edit.String("Hello");
    WriteAll("font1_edit", Concat({TagBytes(10, v1font.bytes()), TagBytes(37, edit.bytes()), frame, end}));

    BitWriter button1;
    button1.UI16(6);
    WriteButtonRecord(button1, 1, 0x0F, 1, 1, m);
    button1.UI8(0);
    button1.Append({0x07, 0x83, 0x06, 0x00, 'u', 'r', 'l', 0, '_', 0, 0x00});
    BitWriter button2;
    button2.UI16(7);
    button2.UI8(0);
    button2.UI16(20);
    WriteButtonRecord(button2, 2, 0x31, 1, 1, m);
    button2.UI8(1);
    button2.UI8(2);
    WriteRGBA(button2, RGBA(0, 0, 0, 128));
    button2.UI32(1 << 16);
    button2.UI32(1 << 16);
    button2.UI16(256);
    button2.UI8(0x81);
    button2.UI8(1);
    button2.UI8(0);
    button2.Append({0, 0, 0x01, 0x00, 0x07, 0x00});
    WriteAll("buttons", Concat({Shape(3, true, false, false), TagBytes(7, button1.bytes()),
                                TagBytes(34, button2.bytes()), frame, end}));

    const Bytes inner = Concat({TagBytes(26, PlaceObject2Body(1, 1, m)), TagBytes(28, {1, 0}), frame, end});
    WriteAll("sprite", Concat({Shape(2, true, false, false), TagBytes(39, DefineSpriteBody(8, 2, inner)),
                               TagBytes(26, PlaceObject2Body(2, 8, m)), TagBytes(56, {1, 0, 8, 0, 'S', 0}),
                               TagBytes(78, {8, 0, 0x50, 0x10, 0x20}), frame, end}));

    Bytes pixels32;
    for (int i = 0; i < 4 * 3; ++i) pixels32.insert(pixels32.end(), {0xFF, uint8_t(i * 20), 0x40, 0x80});
    Bytes mapped = {255, 0, 0, 0, 255, 0};
    for (int y = 0; y < 3; ++y) mapped.insert(mapped.end(), {0, 1, 0, 1, 0, 0, 0, 0});
    mapped.resize(6 + 3 * 4);
    BitWriter jpeg3;
    jpeg3.UI16(13);
    jpeg3.UI32(10);
    jpeg3.Append({0xFF, 0xD8, 0xFF, 0xD8, 1, 2, 0xFF, 0xD9, 0xFF, 0xD8});
    jpeg3.Append(ZlibCompress(Bytes(4, 0x80)));
    WriteAll("bitmaps", Concat({TagBytes(8, {0xFF, 0xD8, 0x11, 0xFF, 0xD9}), TagBytes(6, {10, 0, 0xFF, 0xD8, 0x22, 0xFF, 0xD9}),
                                TagBytes(36, DefineBitsLosslessBody(11, 5, 4, 3, 0, pixels32, false)),
                                TagBytes(20, DefineBitsLosslessBody(12, 3, 4, 3, 1, mapped, true)),
                                TagBytes(20, DefineBitsLosslessBody(14, 4, 2, 2, 0, {0x1F, 0x7C, 0, 0x7C, 0xE0, 3, 0, 0}, false)),
                                TagBytes(35, jpeg3.bytes()), frame, end}));

    BitWriter place3;
    place3.UB(8, 0x3E);
    place3.UB(8, 0b00101011);
    place3.UI16(3);
    place3.String("Cls");
    place3.UI16(1);
    WriteMATRIX(place3, m);
    CXFORM cx;
    cx.hasMul = 1;
    cx.redMul = 128;
    WriteCXFORM(place3, cx, true);
    place3.UI16(7);
    place3.String("name");
    place3.UI8(3);
    place3.UI8(0);
    place3.Append(Bytes(23, 1));
    place3.UI8(6);
    place3.Append(Bytes(80, 0));
    place3.UI8(5);
    place3.UI8(2);
    place3.UI8(2);
    place3.Append(Bytes(8 + 16 + 5, 0));
    place3.UI8(4);
    place3.UI8(0);
    WriteAll("place3", Concat({Shape(1, false, false, false), TagBytes(70, place3.bytes()), TagBytes(4, {1, 0, 2, 0, 0}),
                               TagBytes(9, {1, 2, 3}, true), frame, end}));

    // Odd cases: a huge tag length, an empty body, a declared length past the body.
    Write("huge_tag.swf", File(Concat({TagHeader(2, 0xFFFFFFF0u, true), Bytes(10, 0xFF)})));
    FileOptions lying;
    lying.compressed = true;
    lying.declaredLength = 20;
    Write("declared_short_z.swf", File(Concat({Shape(3, true, true, true), end}), lying));
    Write("empty.swf", File({}));

    // Costly shapes and placements in small files, for the loading targets: edges meeting at one
    // vertex, empty placements in a sprite, style arrays, one shape placed many times, nested
    // sprites doubling stroked copies.
    Write("spokes_z.swf", SpokesFile(2000));
    Write("empty_placements_z.swf", EmptyPlacementsFile(5000));
    Write("style_arrays_z.swf", StyleArraysFile(20, 200));
    Write("repeated_placements_z.swf", RepeatedPlacementsFile(200, 100));
    Write("nested_sprites_z.swf", NestedSpritesFile(8));
    return 0;
}
