#include "engine/vector/swf/testing/HostileSWF.h"

namespace lorimo::xvg::swf::testing {

namespace {

Bytes Compressed(const Bytes& tags) {
    FileOptions options;
    options.compressed = true;
    return File(tags, options);
}

Bytes PlaceTag(uint16_t depth, uint16_t id, const MATRIX& matrix = {}) {
    return TagBytes(26, PlaceObject2Body(depth, id, matrix));
}

Bytes ShowFrameTag() { return TagBytes(1, {}); }
Bytes EndTag() { return TagBytes(0, {}); }

MATRIX Stretch(int32_t x) {
    MATRIX m;
    m.scaleX.raw = 2 * 65536;
    m.translateX = x;
    return m;
}

RECT Bounds(int32_t size) {
    RECT r;
    r.xmin = -size;
    r.ymin = -size;
    r.xmax = size;
    r.ymax = size;
    return r;
}

}  // namespace

SpokeEdge Spoke(int index) {
    static const int32_t kDirections[8][2] = {{100, 0}, {70, 70}, {0, 100}, {-70, 70},
                                              {-100, 0}, {-70, -70}, {0, -100}, {70, -70}};
    const int32_t* d = kDirections[(index / 2) % 8];
    if (index % 2 == 0) return {0, 0, d[0], d[1]};
    return {d[0], d[1], 0, 0};
}

Bytes SpokesFile(int edges) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0)}, {SolidLine(20, 0, 0, 255)}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(0, 0);
    start.fill1 = 1;
    start.line = 1;
    s.Style(start);
    for (int i = 0; i < edges; ++i) {
        const SpokeEdge e = Spoke(i);
        s.Straight(e.toX - e.fromX, e.toY - e.fromY);
    }
    s.End();
    return Compressed(Concat({TagBytes(32, DefineShapeBody(3, 1, Bounds(100), w.Take())), PlaceTag(1, 1),
                              ShowFrameTag(), EndTag()}));
}

Bytes DistinctSpokesFile(int edges) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0)}, {SolidLine(20, 0, 0, 255)}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(0, 0);
    start.fill1 = 1;
    start.line = 1;
    s.Style(start);
    for (int i = 0; i < edges / 2; ++i) {
        // Distinct points of a grid, 400 to a row, within the 17 bits an edge record can hold.
        const int32_t dx = 1000 + 150 * (i % 400), dy = 150 * (i / 400) - 30000;
        s.Straight(dx, dy);
        s.Straight(-dx, -dy);
    }
    s.End();
    return Compressed(Concat({TagBytes(32, DefineShapeBody(3, 1, Bounds(4000000), w.Take())), PlaceTag(1, 1),
                              ShowFrameTag(), EndTag()}));
}

Bytes EmptyPlacementsFile(int count) {
    Bytes inner;
    const Bytes empty = TagBytes(26, {0x00, 0x01, 0x00});
    inner.reserve(empty.size() * static_cast<size_t>(count) + 2);
    for (int i = 0; i < count; ++i) inner.insert(inner.end(), empty.begin(), empty.end());
    inner = Concat({inner, ShowFrameTag()});
    return Compressed(Concat({TagBytes(39, DefineSpriteBody(1, 1, inner)), PlaceTag(1, 1), ShowFrameTag(), EndTag()}));
}

Bytes StyleArraysFile(int count, int stylesEach) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {}, {}, 3);
    ShapeWriter s(w, 3, fb, lb);
    FILLSTYLE unknown;
    unknown.fillType = 0x01;  // no fields follow its type byte
    const std::vector<FILLSTYLE> fills(static_cast<size_t>(stylesEach), unknown);
    for (int i = 0; i < count; ++i) {
        ShapeWriter::StyleChange change;
        change.newFills = fills;
        change.newLines = std::vector<LINESTYLE2>{};
        s.Style(change);
    }
    s.End();
    return Compressed(Concat({TagBytes(32, DefineShapeBody(3, 1, Bounds(100), w.Take())), PlaceTag(1, 1),
                              ShowFrameTag(), EndTag()}));
}

Bytes RepeatedPlacementsFile(int edges, int count) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(0, 128, 0)}, {}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(0, 0);
    start.fill1 = 1;
    s.Style(start);
    for (int i = 0; i < edges; ++i) s.Straight(10, i % 2 == 0 ? 10 : -10);
    s.End();
    Bytes tags = TagBytes(32, DefineShapeBody(3, 1, Bounds(10 * edges), w.Take()));
    for (int i = 0; i < count; ++i) {
        MATRIX m;
        m.translateX = 20 * i;
        tags = Concat({tags, PlaceTag(static_cast<uint16_t>(i + 1), 1, m)});
    }
    return Compressed(Concat({tags, ShowFrameTag(), EndTag()}));
}

Bytes EmptyGlyphEntriesFile(int count) {
    TextRecordSpec record;
    record.glyphs.assign(255, {0, 0});
    const std::vector<TextRecordSpec> records(static_cast<size_t>(count), record);
    return Compressed(Concat({TagBytes(11, DefineTextBody(1, 1, Bounds(100), MATRIX(), 0, 0, records)), PlaceTag(1, 1),
                              ShowFrameTag(), EndTag()}));
}

Bytes EmptyFontGlyphsFile(int count) {
    FontSpec font;
    font.glyphs.assign(static_cast<size_t>(count), Bytes{});
    font.codes.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) font.codes[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    font.wideOffsets = true;
    return Compressed(Concat({TagBytes(75, DefineFontBody(font)), ShowFrameTag(), EndTag()}));
}

Bytes NestedSpritesFile(int levels, int edges) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0)}, {SolidLine(40, 0, 0, 255)}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(0, 0);
    start.fill1 = 1;
    start.line = 1;
    s.Style(start);
    if (edges > 4) {
        for (int i = 0; i < edges; ++i) s.Straight(10, i % 2 == 0 ? 10 : -10);
    } else {
        s.Straight(100, 0);
        s.Straight(0, 100);
        s.Straight(-100, 0);
        s.Straight(0, -100);
    }
    s.End();
    Bytes tags = TagBytes(32, DefineShapeBody(3, 1, Bounds(edges > 4 ? 10 * edges : 100), w.Take()));
    for (int level = 0; level < levels; ++level) {
        const auto id = static_cast<uint16_t>(level + 2);
        const auto below = static_cast<uint16_t>(level + 1);
        const Bytes inner = Concat({PlaceTag(1, below, Stretch(0)), PlaceTag(2, below, Stretch(300)), ShowFrameTag()});
        tags = Concat({tags, TagBytes(39, DefineSpriteBody(id, 1, inner))});
    }
    return Compressed(Concat({tags, PlaceTag(1, static_cast<uint16_t>(levels + 1)), ShowFrameTag(), EndTag()}));
}

}  // namespace lorimo::xvg::swf::testing
