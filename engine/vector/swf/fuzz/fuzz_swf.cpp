// The SWF reader over outside bytes: the header, every tag reader, sprites, the image-data helpers,
// lossless pixel decoding and the shape and glyph conversion.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/vector/swf/SWFReader.h"
#include "engine/vector/swf/ShapeToPath.h"
#include "foundation/Log.h"

using namespace lorimo::xvg;
using namespace lorimo::xvg::swf;

namespace {

class CountingShape final : public IShape {
public:
    int64_t calls = 0;
    void BeginShape() override { ++calls; }
    void BeginFills() override { ++calls; }
    void PrepareFill() override { ++calls; }
    void BeginFill(const FILLSTYLE&) override { ++calls; }
    void BeginLine(const LINESTYLE2&) override { ++calls; }
    void MoveTo(const int32_t p[2]) override { calls += p[0] & 1; }
    void CurveTo(const int32_t c[2], const int32_t a[2]) override { calls += (c[0] ^ a[1]) & 1; }
    void LineTo(const int32_t a[2]) override { calls += a[1] & 1; }
    void EndFill() override { ++calls; }
    void EndFills() override { ++calls; }
    void EndShape() override { ++calls; }
    void EndLine() override { ++calls; }
};

class NullSink final : public ISWFTraceSink {
public:
    void TraceAlign() override {}
    void TraceInt(const char*, int32_t, const char*) override {}
    void TraceUInt(const char*, uint32_t, const char*) override {}
    void TraceFloat(const char*, float, const char*) override {}
    void TraceDouble(const char*, double, const char*) override {}
    void TraceString(const char*, const std::string&, const char*) override {}
    void TraceFixed8(const char*, Fixed8, const char*) override {}
    void TraceFixed(const char*, Fixed, const char*) override {}
    void TraceData(const char*, const void*, int, int, const char*) override {}
    void TraceScope(const char*, bool) override {}
    void TraceLabel(const char*, const char*) override {}
    void TraceCount(const char*, int64_t) override {}
};

void DecodeLossless(const DEFINEBITSLOSSLESS& tag, const std::vector<uint8_t>& compressed) {
    InputMemoryStream memory(compressed.data(), compressed.size());
    BufferedStreamReader buffered(&memory);
    ZStreamReader inflating(&buffered);
    LosslessBitmapStream stream(&inflating, tag.width, tag.height, tag.format, tag.hasAlpha,
                                tag.format == 3 ? tag.maxColIndex + 1 : 0);
    std::vector<uint8_t> row(static_cast<size_t>(tag.width) * 4 + 4);
    for (int y = 0; y < tag.height; ++y) {
        if (!stream.ReadRow(row.data(), static_cast<int>(row.size()))) break;
    }
}

void Consume(Tag& tag, SWFStream& reader, CountingShape& shape, std::vector<uint8_t>& tables) {
    if (auto* s = dynamic_cast<DEFINESHAPE*>(&tag)) {
        ExportShape(shape, s->shape, reader, nullptr);
    } else if (auto* f = dynamic_cast<DEFINEFONT*>(&tag)) {
        for (size_t i = 0; i < f->glyphShapes.size(); ++i) {
            ExportGlyphShape(shape, f->glyphShapes[i]);
            shape.calls += static_cast<int64_t>(f->ReadGlyphShape(i).size());
        }
    } else if (auto* t = dynamic_cast<JPEGTABLES*>(&tag)) {
        tables = t->ReadData(reader);
    } else if (auto* b = dynamic_cast<DEFINEBITS*>(&tag)) {
        shape.calls += static_cast<int64_t>(b->ReadJPEGData(reader, tables).size());
    } else if (auto* l = dynamic_cast<DEFINEBITSLOSSLESS*>(&tag)) {
        DecodeLossless(*l, l->ReadData(reader));
    } else if (auto* j = dynamic_cast<DEFINEBITSJPEG*>(&tag)) {
        shape.calls += static_cast<int64_t>(j->ReadImageData(reader).size());
        if (j->HasAlpha()) shape.calls += static_cast<int64_t>(j->ReadAlphaData(reader).size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lorimo::SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    NullSink sink;
    // Odd sizes also run the trace calls; the source is buffered like a file.
    InputMemoryStream memory(data, size);
    BufferedStreamReader buffered(&memory);
    SWFReader reader(&buffered, size % 2 ? &sink : nullptr);
    if (!reader.IsSupported()) return 0;
    CountingShape shape;
    std::vector<uint8_t> tables;
    for (int i = 0; i < 4096; ++i) {
        ParsedTag parsed = reader.ReadTag();
        if (parsed.tag->code == 0) break;
        Consume(*parsed.tag, *parsed.reader, shape, tables);
        SkipToTagEnd(*parsed.tag, *parsed.reader);
    }
    return 0;
}
