#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/geometry/ShapeStreams.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "engine/render/geometry/tests/ShapeSamples.h"
#include "foundation/Stream.h"
#include "foundation/StreamValues.h"

namespace lorimo::render {
namespace {

using Bytes = std::vector<uint8_t>;

template <class F>
Bytes Written(F&& write) {
    Bytes bytes;
    VectorStreamWrapper s(bytes);
    EXPECT_TRUE(write(s));
    return bytes;
}

Bytes F32(float v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The path's points as float32 would hold them.
Path2D Narrowed(const Path2D& path) {
    Path2D out = path;
    for (glm::dvec2& p : out.points) p = glm::dvec2(float(p.x), float(p.y));
    return out;
}

void ExpectSameShape(const Shape2DBuilder& a, const Shape2DBuilder& b) {
    EXPECT_EQ(a.fillStyles, b.fillStyles);
    EXPECT_EQ(a.lineStyles, b.lineStyles);
    EXPECT_EQ(a.bounds, b.bounds);
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (size_t i = 0; i < a.paths.size(); ++i) {
        EXPECT_EQ(a.paths[i].path.commands, b.paths[i].path.commands) << i;
        EXPECT_EQ(Narrowed(a.paths[i].path).points, b.paths[i].path.points) << i;
        EXPECT_EQ(a.paths[i].path.bounds, b.paths[i].path.bounds) << i;
        EXPECT_EQ(a.paths[i].path.fillRule, b.paths[i].path.fillRule) << i;
        EXPECT_EQ(a.paths[i].fillStyle, b.paths[i].fillStyle) << i;
        EXPECT_EQ(a.paths[i].lineStyle, b.paths[i].lineStyle) << i;
    }
}

TEST(ShapeStreamsTest, ExampleBytes) {
    EXPECT_EQ(Written([](Stream& s) { return WriteFillStyle(s, FillStyle()); }), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Written([](Stream& s) { return WriteFillStyle(s, FillStyle(Color(1, 0.5f, 0.25f, 0.75f))); }),
              Cat({U32(0), F32(0.75f), F32(1), F32(0.5f), F32(0.25f)}));

    // An unknown index reads as no fill and consumes nothing more.
    Bytes unknown{5, 0, 0, 0, 9, 9};
    MemoryStream in(unknown.data(), int64_t(unknown.size()));
    bool ok = true;
    EXPECT_FALSE(ReadFillStyle(in, &ok).HasFill());
    EXPECT_TRUE(ok);
    EXPECT_EQ(in.Tell(), 4);

    // A mesh of three 8-byte vertices with 16-bit indices 0, 1, 2.
    Mesh mesh(kVertexPosition2D, 3, 0, false);
    for (uint32_t i : {0u, 1u, 2u}) mesh.AppendIndex(i);
    const Bytes meshBytes = Written([&](Stream& s) { return WriteMesh(s, mesh); });
    EXPECT_EQ(meshBytes, Cat({U32(0), U32(3), U32(0), U32(3), U32(24), Bytes(24, 0), U32(6), {0, 0, 1, 0, 2, 0}}));

    // A shape with two fill styles, one line style and one path using fill 1 and line 0: the line
    // index comes first.
    Shape2DBuilder shape;
    shape.fillStyles = {FillStyle(Color(1, 0, 0, 1)), FillStyle(Color(0, 0, 1, 1))};
    shape.lineStyles = {LineStyle(Color(0, 1, 0, 1), 2)};
    Path2D path;
    path.MoveTo({1, 2});
    path.LineTo({3, 4});
    shape.paths.push_back(Shape2DPath{path, 1, 0});
    shape.bounds = Box2d(1, 2, 3, 4);
    const Bytes fill0 = Written([&](Stream& s) { return WriteFillStyle(s, shape.fillStyles[0]); });
    const Bytes fill1 = Written([&](Stream& s) { return WriteFillStyle(s, shape.fillStyles[1]); });
    const Bytes line0 = Written([&](Stream& s) { return WriteLineStyle(s, shape.lineStyles[0]); });
    const Bytes pathBytes = Written([&](Stream& s) { return WritePath2D(s, path); });
    const Bytes bounds = Written([&](Stream& s) { return WriteBox2d(s, shape.bounds) == 8; });
    EXPECT_EQ(Written([&](Stream& s) { return WriteShape2D(s, shape); }),
              Cat({U32(2), fill0, fill1, U32(1), line0, U32(1), pathBytes, U32(0), U32(1), bounds}));
    EXPECT_EQ(pathBytes, Cat({U32(2), {0, 1}, U32(2), F32(1), F32(2), F32(3), F32(4),
                              Written([&](Stream& s) { return WriteBox2d(s, path.bounds) == 8; }), U32(0)}));
    const Bytes green = Written([](Stream& s) { return WriteFillStyle(s, FillStyle(Color(0, 1, 0, 1))); });
    EXPECT_EQ(line0, Cat({green, F32(2), {1}, F32(3), U32(0), U32(0), U32(0), F32(0), F32(1), U32(0)}));
}

TEST(ShapeStreamsTest, FormsRoundTrip) {
    const Shape2DBuilder shape = test::SampleShape();
    const Bytes bytes = Written([&](Stream& s) { return WriteShape2D(s, shape); });
    MemoryStream in(bytes.data(), int64_t(bytes.size()));
    bool ok = true;
    const Shape2DBuilder back = ReadShape2D(in, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(in.Tell(), int64_t(bytes.size()));
    ExpectSameShape(shape, back);

    // Points narrow to float32; the bounds keep their doubles.
    Path2D far;
    far.MoveTo({0.1, 1e300});
    const Bytes farBytes = Written([&](Stream& s) { return WritePath2D(s, far); });
    MemoryStream farIn(farBytes.data(), int64_t(farBytes.size()));
    const Path2D farBack = ReadPath2D(farIn);
    EXPECT_EQ(farBack.points[0].x, double(0.1f));
    EXPECT_EQ(farBack.points[0].y, double(HUGE_VALF));
    EXPECT_EQ(farBack.bounds, far.bounds);

    // A bitmap fill loses its image model.
    BitmapFillDef bitmap(3, reinterpret_cast<RenderModel*>(uintptr_t(0x1000)), BitmapWrapMode::Clamp,
                         Matrix2D{2, 0, 0, 2, 0, 0});
    const Bytes bitmapBytes = Written([&](Stream& s) { return WriteBitmapFillDef(s, bitmap); });
    EXPECT_EQ(bitmapBytes.size(), 8u + 24u);
    MemoryStream bitmapIn(bitmapBytes.data(), int64_t(bitmapBytes.size()));
    BitmapFillDef bitmapBack = ReadBitmapFillDef(bitmapIn);
    EXPECT_EQ(bitmapBack.imageModel, nullptr);
    bitmapBack.imageModel = bitmap.imageModel;
    EXPECT_EQ(bitmapBack, bitmap);

    // The job input and the tessellation of the sample.
    TessellatorJob input;
    input.shape = shape;
    input.strokePrecision = 80;
    input.curveTolerance = 0.25f;
    const Bytes inputBytes = Written([&](Stream& s) { return WriteTessellatorJobInput(s, input); });
    MemoryStream inputIn(inputBytes.data(), int64_t(inputBytes.size()));
    const TessellatorJob inputBack = ReadTessellatorJobInput(inputIn, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(inputBack.strokePrecision, 80);
    EXPECT_EQ(inputBack.curveTolerance, 0.25f);
    ExpectSameShape(shape, inputBack.shape);

    const TessJobResult result = TessellateShape(shape, 80, 0.25);
    ASSERT_GE(result.batches.size(), 2u) << "triangles, lines and stroke vertices";
    const Bytes resultBytes = Written([&](Stream& s) { return WriteTessJobResult(s, result); });
    MemoryStream resultIn(resultBytes.data(), int64_t(resultBytes.size()));
    const TessJobResult resultBack = ReadTessJobResult(resultIn, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(resultBack.batches.size(), result.batches.size());
    for (size_t b = 0; b < result.batches.size(); ++b) {
        const Mesh& m = result.batches[b].mesh;
        const Mesh& n = resultBack.batches[b].mesh;
        EXPECT_EQ(n.GetVertexType(), m.GetVertexType());
        EXPECT_EQ(n.Uses32BitIndices(), m.Uses32BitIndices());
        ASSERT_EQ(n.GetVertexByteSize(), m.GetVertexByteSize());
        ASSERT_EQ(n.GetIndexByteSize(), m.GetIndexByteSize());
        EXPECT_EQ(std::memcmp(n.GetVertexData(), m.GetVertexData(), size_t(m.GetVertexByteSize())), 0);
        EXPECT_EQ(std::memcmp(n.GetIndexData(), m.GetIndexData(), size_t(m.GetIndexByteSize())), 0);
        ASSERT_EQ(resultBack.batches[b].ranges.size(), result.batches[b].ranges.size());
        for (size_t r = 0; r < result.batches[b].ranges.size(); ++r) {
            const DrawRange& x = result.batches[b].ranges[r];
            const DrawRange& y = resultBack.batches[b].ranges[r];
            EXPECT_EQ(std::vector<int32_t>({x.kind, x.vertexStart, x.indexStart, x.indexCount, x.style}),
                      std::vector<int32_t>({y.kind, y.vertexStart, y.indexStart, y.indexCount, y.style}));
            EXPECT_EQ(x.bounds, y.bounds);
        }
    }

    // The dash record alone.
    const Bytes dashBytes = Written([](Stream& s) { return WriteDashPattern(s, DashPatternRecord{{1, 2, 3}, 0.5f, 2}); });
    EXPECT_EQ(dashBytes, Cat({F32(0.5f), F32(2), U32(3), F32(1), F32(2), F32(3)}));
}

TEST(ShapeStreamsTest, ReadersRefuseCountsTheStreamCannotHold) {
    const Shape2DBuilder shape = test::SampleShape();
    const Bytes bytes = Written([&](Stream& s) { return WriteShape2D(s, shape); });
    // Every cut of a well-formed stream is reported, never read past.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        MemoryStream in(bytes.data(), int64_t(keep));
        bool ok = true;
        ReadShape2D(in, &ok);
        EXPECT_FALSE(ok) << keep;
        EXPECT_LE(in.Tell(), int64_t(keep));
    }

    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(Stream&, bool*)> read;
    };
    auto path = [](Stream& s, bool* ok) { ReadPath2D(s, ok); };
    auto mesh = [](Stream& s, bool* ok) { ReadMesh(s, ok); };
    auto result = [](Stream& s, bool* ok) { ReadTessJobResult(s, ok); };
    auto line = [](Stream& s, bool* ok) { ReadLineStyle(s, ok); };
    auto gradient = [](Stream& s, bool* ok) { ReadGradient(s, ok); };
    auto shapeRead = [](Stream& s, bool* ok) { ReadShape2D(s, ok); };
    const Case cases[] = {
        {"command count", Cat({U32(0xFFFFFFF0), Bytes(40, 0)}), path},
        {"point count", Cat({U32(0), U32(0x20000000), Bytes(40, 0)}), path},
        {"vertex count", Cat({U32(0), U32(0x7FFFFFFF), U32(0), U32(0), U32(0), U32(0)}), mesh},
        {"negative index count", Cat({U32(0), U32(0), U32(1), U32(0x80000000), U32(0), U32(0)}), mesh},
        {"vertex block", Cat({U32(0), U32(1), U32(0), U32(0), U32(0x7FFFFFF8), Bytes(8, 0)}), mesh},
        {"vertex block of part of a vertex", Cat({U32(0), U32(1), U32(0), U32(0), U32(5), Bytes(9, 0)}), mesh},
        {"batch count", Cat({U32(0x10000000), Bytes(64, 0)}), result},
        {"range count", Cat({U32(1), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0xFFFFFF), Bytes(8, 0)}),
         result},
        {"dash count", Cat({U32(0xFFFFFFFF), F32(1), Bytes(14, 0), U32(0x40000000)}), line},
        {"stop count", Cat({Bytes(28, 0), U32(0x0FFFFFFF), Bytes(24, 0)}), gradient},
        {"path entries", Cat({U32(0), U32(0), U32(0x7FFFFFFF), Bytes(60, 0)}), shapeRead},
    };
    for (const Case& c : cases) {
        MemoryStream in(c.bytes.data(), int64_t(c.bytes.size()));
        bool ok = true;
        c.read(in, &ok);
        EXPECT_FALSE(ok) << c.name;
    }

    // The smallest batch (an empty mesh of an unknown vertex type, no ranges) still reads.
    const Bytes smallest = Cat({U32(1), U32(65536), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0)});
    MemoryStream small(smallest.data(), int64_t(smallest.size()));
    bool smallOk = true;
    EXPECT_EQ(ReadTessJobResult(small, &smallOk).batches.size(), 1u);
    EXPECT_TRUE(smallOk);

    // Counts of 0 or less read no entries of a shape's lists and are no error.
    const Bytes empty = Cat({U32(0xFFFFFFFF), U32(0), U32(0x80000000), Bytes(32, 0)});
    MemoryStream in(empty.data(), int64_t(empty.size()));
    bool ok = true;
    const Shape2DBuilder none = ReadShape2D(in, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(none.paths.empty() && none.fillStyles.empty() && none.lineStyles.empty());
}

}  // namespace
}  // namespace lorimo::render
