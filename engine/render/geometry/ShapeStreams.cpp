#include "engine/render/geometry/ShapeStreams.h"

#include <cstring>
#include <utility>

#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "foundation/Stream.h"
#include "foundation/StreamValues.h"

namespace lorimo::render {

static_assert(sizeof(GradientStop) == 20, "stops are written as their in-memory bytes");

namespace {

// The smallest form of each list element, for checking counts against the bytes left.
constexpr int64_t kMinFillStyleBytes = 4;
constexpr int64_t kMinDashPatternBytes = 12;
constexpr int64_t kMinLineStyleBytes = kMinFillStyleBytes + 4 + 1 + 4 + 12 + kMinDashPatternBytes;
constexpr int64_t kMinPathBytes = 4 + 4 + 32 + 4;
constexpr int64_t kMinPathEntryBytes = kMinPathBytes + 8;
constexpr int64_t kMinMeshBytes = 6 * 4;
constexpr int64_t kRangeBytes = 5 * 4 + 16;

// Reads with bookkeeping: after the first failure every read is skipped.
class Reader {
public:
    Reader(Stream& s, bool* ok) : s_(s), ok_(ok) {}
    bool Ok() const { return good_; }
    void Fail() {
        good_ = false;
        if (ok_) *ok_ = false;
    }
    int64_t Remaining() const {
        const int64_t left = s_.GetSize() - s_.Tell();
        return left > 0 ? left : 0;
    }
    uint32_t U32() {
        uint32_t v = 0;
        if (good_ && s_.ReadUInt(v) != 4) Fail();
        return good_ ? v : 0;
    }
    int32_t I32() { return int32_t(U32()); }
    uint8_t U8() {
        uint8_t v = 0;
        if (good_ && s_.ReadUInt8(v) != 1) Fail();
        return good_ ? v : 0;
    }
    float F32(float fallback = 0.0f) {
        float v = fallback;
        if (good_ && s_.ReadFloat(v) != 4) Fail();
        return good_ ? v : fallback;
    }
    double F64() {
        double v = 0;
        if (good_ && s_.ReadDouble(v) != 8) Fail();
        return good_ ? v : 0;
    }
    // A count of elements of at least `elementBytes` each: refused (and the read failed) when the
    // remaining bytes cannot hold them.
    bool Fits(int64_t count, int64_t elementBytes) {
        if (!good_) return false;
        if (count < 0 || (elementBytes > 0 && count > Remaining() / elementBytes)) {
            Fail();
            return false;
        }
        return true;
    }
    bool Raw(void* out, int64_t bytes) {
        if (!Fits(bytes, 1)) return false;
        if (bytes > 0 && s_.Read(out, uint32_t(bytes)) != int32_t(bytes)) Fail();
        return good_;
    }
    Stream& stream() { return s_; }

private:
    Stream& s_;
    bool* ok_;
    bool good_ = true;
};

bool WriteAll(Stream& s, const void* data, size_t bytes) {
    return bytes == 0 || s.Write(data, uint32_t(bytes)) == int32_t(bytes);
}

bool WriteMatrix(Stream& s, const Matrix2D& m) {
    bool ok = true;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) ok &= s.WriteFloat(v) == 4;
    return ok;
}

Matrix2D ReadMatrix(Reader& r) {
    Matrix2D m;
    m.a = r.F32(1.0f);
    m.b = r.F32();
    m.c = r.F32();
    m.d = r.F32(1.0f);
    m.tx = r.F32();
    m.ty = r.F32();
    return m;
}

Box2d ReadBox2d(Reader& r) {
    Box2d b;
    const double v[4] = {r.F64(), r.F64(), r.F64(), r.F64()};
    if (r.Ok()) b = Box2d(v[0], v[1], v[2], v[3]);
    return b;
}

Box2f ReadBox2f(Reader& r) {
    Box2f b;
    const float v[4] = {r.F32(), r.F32(), r.F32(), r.F32()};
    if (r.Ok()) b = Box2f(v[0], v[1], v[2], v[3]);
    return b;
}

Path2D ReadPath(Reader& r) {
    VectorPathData data;
    const uint32_t n = r.U32();
    if (r.Fits(n, 1)) {
        data.commands.resize(n);
        r.Raw(data.commands.data(), n);
    }
    const uint32_t m = r.U32();
    if (r.Fits(m, 8)) {
        data.points.reserve(m);
        for (uint32_t i = 0; i < m && r.Ok(); ++i) {
            const float x = r.F32(), y = r.F32();
            if (r.Ok()) data.points.emplace_back(double(x), double(y));
        }
    }
    const Box2d bounds = ReadBox2d(r);
    if (r.Ok()) data.bounds = bounds;
    const uint32_t rule = r.U32();
    return Path2D(std::move(data), r.Ok() ? uint8_t(rule) : uint8_t(0));
}

Gradient ReadGradientForm(Reader& r) {
    Gradient g;
    g.x0 = r.F32();
    g.y0 = r.F32();
    g.x1 = r.F32();
    g.y1 = r.F32();
    g.r = r.F32();
    g.spread = GradientSpread(r.I32());
    g.unit = GradientUnit(r.I32());
    const uint32_t k = r.U32();
    if (r.Fits(k, sizeof(GradientStop))) {
        g.stops.resize(k);
        if (!r.Raw(g.stops.data(), int64_t(k) * int64_t(sizeof(GradientStop)))) g.stops.clear();
    }
    g.matrix = ReadMatrix(r);
    return g;
}

BitmapFillDef ReadBitmapForm(Reader& r) {
    BitmapFillDef b;
    b.kind = r.I32();
    b.wrapMode = BitmapWrapMode(r.I32());
    b.matrix = ReadMatrix(r);
    return b;
}

FillStyle ReadFill(Reader& r) {
    const int32_t index = r.I32();
    if (!r.Ok()) return FillStyle();
    switch (index) {
        case FillStyle::kColor: {
            const float a = r.F32(), red = r.F32(), g = r.F32(), b = r.F32();
            return r.Ok() ? FillStyle(Color(red, g, b, a)) : FillStyle();
        }
        case FillStyle::kGradient: return FillStyle(ReadGradientForm(r));
        case FillStyle::kBitmap: return FillStyle(ReadBitmapForm(r));
        default: return FillStyle();
    }
}

DashPatternRecord ReadDash(Reader& r) {
    DashPatternRecord d;
    d.offset = r.F32();
    d.scale = r.F32(1.0f);
    const uint32_t count = r.U32();
    if (r.Fits(count, 4)) {
        d.dashes.resize(count);
        if (!r.Raw(d.dashes.data(), int64_t(count) * 4)) d.dashes.clear();
    }
    return d;
}

LineStyle ReadLine(Reader& r) {
    LineStyle l;
    l.fill = ReadFill(r);
    l.width = r.F32(-1.0f);
    l.nonScalingStroke = r.U8() != 0;
    l.miterLimit = r.F32(3.0f);
    l.startCap = r.I32();
    l.endCap = r.I32();
    l.join = r.I32();
    DashPatternRecord d = ReadDash(r);
    l.dashOffset = d.offset;
    l.scale = d.scale;
    l.dashes = std::move(d.dashes);
    return l;
}

Shape2DBuilder ReadShape(Reader& r) {
    Shape2DBuilder shape;
    const int32_t fills = r.I32();
    if (fills > 0 && r.Fits(fills, kMinFillStyleBytes)) {
        shape.fillStyles.reserve(size_t(fills));
        for (int32_t i = 0; i < fills && r.Ok(); ++i) shape.fillStyles.push_back(ReadFill(r));
    }
    const int32_t lines = r.I32();
    if (lines > 0 && r.Fits(lines, kMinLineStyleBytes)) {
        shape.lineStyles.reserve(size_t(lines));
        for (int32_t i = 0; i < lines && r.Ok(); ++i) shape.lineStyles.push_back(ReadLine(r));
    }
    const int32_t paths = r.I32();
    if (paths > 0 && r.Fits(paths, kMinPathEntryBytes)) {
        shape.paths.reserve(size_t(paths));
        for (int32_t i = 0; i < paths && r.Ok(); ++i) {
            shape.paths.emplace_back();
            Shape2DPath& entry = shape.paths.back();
            entry.path = ReadPath(r);
            entry.lineStyle = r.I32();
            entry.fillStyle = r.I32();
            if (!r.Ok()) {
                entry.lineStyle = entry.fillStyle = -1;
            }
        }
    }
    const Box2d bounds = ReadBox2d(r);
    if (r.Ok()) shape.bounds = bounds;
    return shape;
}

Mesh ReadMeshForm(Reader& r) {
    const int32_t type = r.I32();
    const int32_t vertexCount = r.I32();
    const bool wide = r.U32() != 0;
    const int32_t indexCount = r.I32();
    if (!r.Ok()) return Mesh();
    Mesh mesh(type, 0, 0, wide);
    const int32_t stride = mesh.GetVertexStride();
    const int32_t indexStride = mesh.GetIndexStride();
    // The counts only size the mesh before its blocks replace the arrays; a count the stream could
    // not fill is refused before anything is allocated.
    if (!r.Fits(vertexCount, stride) || !r.Fits(indexCount, indexStride)) return Mesh(type, 0, 0, wide);
    const uint32_t vertexBytes = r.U32();
    if (!r.Fits(vertexBytes, 1)) return mesh;
    if (stride == 0 ? vertexBytes != 0 : vertexBytes % uint32_t(stride) != 0) {
        r.Fail();  // a block that is no whole number of vertices
        return mesh;
    }
    if (stride > 0) {
        mesh.SetVertexCount(int32_t(vertexBytes / uint32_t(stride)));
        if (!r.Raw(mesh.GetVertexData(), vertexBytes)) return Mesh(type, 0, 0, wide);
    }
    const uint32_t indexBytes = r.U32();
    if (!r.Fits(indexBytes, 1)) return mesh;
    if (indexBytes % uint32_t(indexStride) != 0) {
        r.Fail();
        return mesh;
    }
    mesh.SetIndexCount(int32_t(indexBytes / uint32_t(indexStride)));
    if (!r.Raw(mesh.GetIndexData(), indexBytes)) mesh.SetIndexCount(0);
    return mesh;
}

}  // namespace

bool WritePath2D(Stream& s, const Path2D& path) {
    bool ok = s.WriteUInt(uint32_t(path.commands.size())) == 4;
    ok &= WriteAll(s, path.commands.data(), path.commands.size());
    ok &= s.WriteUInt(uint32_t(path.points.size())) == 4;
    for (const glm::dvec2& p : path.points) {
        ok &= s.WriteFloat(float(p.x)) == 4;
        ok &= s.WriteFloat(float(p.y)) == 4;
    }
    ok &= WriteBox2d(s, path.bounds) == 8;
    ok &= s.WriteUInt(path.fillRule) == 4;
    return ok;
}

Path2D ReadPath2D(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadPath(r);
}

bool WriteGradient(Stream& s, const Gradient& g) {
    bool ok = true;
    for (float v : {g.x0, g.y0, g.x1, g.y1, g.r}) ok &= s.WriteFloat(v) == 4;
    ok &= s.WriteUInt(uint32_t(g.spread)) == 4;
    ok &= s.WriteUInt(uint32_t(g.unit)) == 4;
    ok &= s.WriteUInt(uint32_t(g.stops.size())) == 4;
    ok &= WriteAll(s, g.stops.data(), g.stops.size() * sizeof(GradientStop));
    ok &= WriteMatrix(s, g.matrix);
    return ok;
}

Gradient ReadGradient(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadGradientForm(r);
}

bool WriteBitmapFillDef(Stream& s, const BitmapFillDef& b) {
    bool ok = s.WriteUInt(uint32_t(b.kind)) == 4;
    ok &= s.WriteUInt(uint32_t(b.wrapMode)) == 4;
    ok &= WriteMatrix(s, b.matrix);
    return ok;
}

BitmapFillDef ReadBitmapFillDef(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadBitmapForm(r);
}

bool WriteFillStyle(Stream& s, const FillStyle& style) {
    bool ok = s.WriteUInt(uint32_t(style.GetIndex())) == 4;
    if (const Color* c = style.GetSolidColor()) ok &= WriteColor(s, *c) == 4;
    if (const Gradient* g = style.GetGradient()) ok &= WriteGradient(s, *g);
    if (const BitmapFillDef* b = style.GetBitmapFill()) ok &= WriteBitmapFillDef(s, *b);
    return ok;
}

FillStyle ReadFillStyle(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadFill(r);
}

bool WriteDashPattern(Stream& s, const DashPatternRecord& d) {
    bool ok = s.WriteFloat(d.offset) == 4;
    ok &= s.WriteFloat(d.scale) == 4;
    ok &= s.WriteUInt(uint32_t(d.dashes.size())) == 4;
    ok &= WriteAll(s, d.dashes.data(), d.dashes.size() * 4);
    return ok;
}

DashPatternRecord ReadDashPattern(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadDash(r);
}

bool WriteLineStyle(Stream& s, const LineStyle& l) {
    bool ok = WriteFillStyle(s, l.fill);
    ok &= s.WriteFloat(l.width) == 4;
    ok &= s.WriteUInt8(l.nonScalingStroke ? 1 : 0) == 1;
    ok &= s.WriteFloat(l.miterLimit) == 4;
    ok &= s.WriteUInt(uint32_t(l.startCap)) == 4;
    ok &= s.WriteUInt(uint32_t(l.endCap)) == 4;
    ok &= s.WriteUInt(uint32_t(l.join)) == 4;
    ok &= WriteDashPattern(s, DashPatternRecord{l.dashes, l.dashOffset, l.scale});
    return ok;
}

LineStyle ReadLineStyle(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadLine(r);
}

bool WriteShape2D(Stream& s, const Shape2DBuilder& shape) {
    bool ok = s.WriteUInt(uint32_t(shape.fillStyles.size())) == 4;
    for (const FillStyle& f : shape.fillStyles) ok &= WriteFillStyle(s, f);
    ok &= s.WriteUInt(uint32_t(shape.lineStyles.size())) == 4;
    for (const LineStyle& l : shape.lineStyles) ok &= WriteLineStyle(s, l);
    ok &= s.WriteUInt(uint32_t(shape.paths.size())) == 4;
    for (const Shape2DPath& entry : shape.paths) {
        ok &= WritePath2D(s, entry.path);
        ok &= s.WriteUInt(uint32_t(entry.lineStyle)) == 4;
        ok &= s.WriteUInt(uint32_t(entry.fillStyle)) == 4;
    }
    ok &= WriteBox2d(s, shape.bounds) == 8;
    return ok;
}

Shape2DBuilder ReadShape2D(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadShape(r);
}

bool WriteMesh(Stream& s, const Mesh& mesh) {
    bool ok = s.WriteUInt(uint32_t(mesh.GetVertexType())) == 4;
    ok &= s.WriteUInt(uint32_t(mesh.GetVertexCount())) == 4;
    ok &= s.WriteUInt(mesh.Uses32BitIndices() ? 1 : 0) == 4;
    ok &= s.WriteUInt(uint32_t(mesh.GetIndexCount())) == 4;
    ok &= s.WriteUInt(uint32_t(mesh.GetVertexByteSize())) == 4;
    ok &= WriteAll(s, mesh.GetVertexData(), size_t(mesh.GetVertexByteSize()));
    ok &= s.WriteUInt(uint32_t(mesh.GetIndexByteSize())) == 4;
    ok &= WriteAll(s, mesh.GetIndexData(), size_t(mesh.GetIndexByteSize()));
    return ok;
}

Mesh ReadMesh(Stream& s, bool* ok) {
    Reader r(s, ok);
    return ReadMeshForm(r);
}

bool WriteTessellatorJobInput(Stream& s, const TessellatorJob& input) {
    bool ok = s.WriteFloat(input.strokePrecision) == 4;
    ok &= s.WriteFloat(input.curveTolerance) == 4;
    ok &= WriteShape2D(s, input.shape);
    return ok;
}

TessellatorJob ReadTessellatorJobInput(Stream& s, bool* ok) {
    Reader r(s, ok);
    TessellatorJob input;
    input.strokePrecision = r.F32();
    input.curveTolerance = r.F32();
    input.shape.Assign(ReadShape(r));
    return input;
}

bool WriteTessJobResult(Stream& s, const TessJobResult& result) {
    bool ok = s.WriteUInt(uint32_t(result.batches.size())) == 4;
    for (const MeshBatch& batch : result.batches) {
        ok &= WriteMesh(s, batch.mesh);
        ok &= s.WriteUInt(uint32_t(batch.ranges.size())) == 4;
        for (const DrawRange& range : batch.ranges) {
            ok &= s.WriteUInt(range.kind) == 4;
            ok &= s.WriteUInt(uint32_t(range.vertexStart)) == 4;
            ok &= s.WriteUInt(uint32_t(range.indexStart)) == 4;
            ok &= s.WriteUInt(uint32_t(range.indexCount)) == 4;
            ok &= s.WriteUInt(uint32_t(range.style)) == 4;
            ok &= WriteBox2f(s, range.bounds) == 4;
        }
    }
    return ok;
}

TessJobResult ReadTessJobResult(Stream& s, bool* ok) {
    Reader r(s, ok);
    TessJobResult result;
    const uint32_t batches = r.U32();
    if (!r.Fits(batches, kMinMeshBytes + 4)) return result;
    result.batches.reserve(batches);
    for (uint32_t b = 0; b < batches && r.Ok(); ++b) {
        MeshBatch batch{ReadMeshForm(r), {}};
        const uint32_t ranges = r.U32();
        if (r.Fits(ranges, kRangeBytes)) {
            batch.ranges.reserve(ranges);
            for (uint32_t i = 0; i < ranges && r.Ok(); ++i) {
                DrawRange range;
                range.kind = uint8_t(r.U32());
                range.vertexStart = r.I32();
                range.indexStart = r.I32();
                range.indexCount = r.I32();
                range.style = r.I32();
                range.bounds = ReadBox2f(r);
                if (r.Ok()) batch.ranges.push_back(range);
            }
        }
        result.batches.push_back(std::move(batch));
    }
    return result;
}

}  // namespace lorimo::render
