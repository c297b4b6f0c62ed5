#pragma once
// Small SWF files for the loading tests, written with the test-side SWF writer.

#include <fstream>
#include <new>
#include <string>

#include "engine/vector/swf/Streams.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/Path.h"

namespace lorimo::xvg::test {

using namespace swf::testing;

inline swf::MATRIX Translate(int32_t x, int32_t y) {
    swf::MATRIX m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

inline swf::MATRIX Scale(double sx, double sy, int32_t x = 0, int32_t y = 0) {
    swf::MATRIX m = Translate(x, y);
    m.scaleX.raw = int32_t(sx * 65536);
    m.scaleY.raw = int32_t(sy * 65536);
    return m;
}

// PLACEOBJECT2 with a character, a matrix and, when given, a clip depth.
inline Bytes Place(uint16_t depth, uint16_t id, const swf::MATRIX& matrix = {}, uint16_t clipDepth = 0) {
    BitWriter w;
    w.UB(8, clipDepth ? 0x46 : 0x06);
    w.UI16(depth);
    w.UI16(id);
    WriteMATRIX(w, matrix);
    if (clipDepth) w.UI16(clipDepth);
    return TagBytes(26, w.Take());
}

inline Bytes ShowFrame() { return TagBytes(1, {}); }
inline Bytes End() { return TagBytes(0, {}); }
inline Bytes Sprite(uint16_t id, const Bytes& tags) { return TagBytes(39, DefineSpriteBody(id, 1, tags)); }

// A shape of one square stroked with a line of the given width (twips) and filled red.
inline Bytes StrokedSquareTag(uint16_t id, int32_t size, uint16_t lineWidth) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(255, 0, 0)}, {SolidLine(lineWidth, 0, 0, 255)}, 3);
    ShapeWriter s(w, 3, fb, lb);
    ShapeWriter::StyleChange start;
    start.moveTo = std::make_pair(0, 0);
    start.fill1 = 1;
    start.line = 1;
    s.Style(start);
    s.Straight(size, 0);
    s.Straight(0, size);
    s.Straight(-size, 0);
    s.Straight(0, -size);
    s.End();
    swf::RECT bounds;
    bounds.xmax = size;
    bounds.ymax = size;
    return TagBytes(32, DefineShapeBody(3, id, bounds, w.Take()));
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A reader that fails as memory exhaustion would.
class ThrowingReader final : public IStreamReader {
public:
    int GetPosition() override { return 0; }
    int Read(void*, int) override { throw std::bad_alloc(); }
};

}  // namespace lorimo::xvg::test
