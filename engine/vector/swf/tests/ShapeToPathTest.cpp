#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFReader.h"
#include "engine/vector/swf/ShapeToPath.h"
#include "engine/vector/swf/testing/SWFWriter.h"

namespace lorimo::xvg {
namespace {

using namespace swf::testing;
using swf::RGBA;
using Calls = std::vector<std::string>;

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

std::string Point(const int32_t p[2]) { return std::to_string(p[0]) + "," + std::to_string(p[1]); }

class Recorder final : public IShape {
public:
    Calls calls;
    void BeginShape() override { calls.push_back("BeginShape"); }
    void BeginFills() override { calls.push_back("BeginFills"); }
    void PrepareFill() override { calls.push_back("PrepareFill"); }
    void BeginFill(const FILLSTYLE& s) override { calls.push_back("BeginFill " + Hex(s.color.ToRGBA32())); }
    void BeginLine(const LINESTYLE2& s) override { calls.push_back("BeginLine " + std::to_string(s.width)); }
    void MoveTo(const int32_t p[2]) override { calls.push_back("MoveTo " + Point(p)); }
    void CurveTo(const int32_t c[2], const int32_t a[2]) override { calls.push_back("CurveTo " + Point(c) + " " + Point(a)); }
    void LineTo(const int32_t a[2]) override { calls.push_back("LineTo " + Point(a)); }
    void EndFill() override { calls.push_back("EndFill"); }
    void EndFills() override { calls.push_back("EndFills"); }
    void EndShape() override { calls.push_back("EndShape"); }
    void EndLine() override { calls.push_back("EndLine"); }
};

// A shape: its style arrays, then records written by draw.
template <typename Draw>
Calls Convert(const std::vector<FILLSTYLE>& fills, const std::vector<LINESTYLE2>& lines, Draw draw,
              int* layers = nullptr) {
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, fills, lines, 3);
    ShapeWriter s(w, 3, fb, lb);
    draw(s);
    s.End();
    const Bytes bytes = w.Take();
    InputMemoryStream memory(bytes.data(), bytes.size());
    swf::SWFStream stream(&memory);
    swf::SHAPEWITHSTYLE shape(stream, 3, static_cast<int>(bytes.size()));
    Recorder recorder;
    int count = 0;
    ExportShape(recorder, shape, stream, [&count](const auto&, const auto&) { ++count; });
    if (layers) *layers = count;
    return recorder.calls;
}

ShapeWriter::StyleChange Change(std::optional<uint32_t> fill0, std::optional<uint32_t> fill1,
                                std::optional<uint32_t> line, std::optional<std::pair<int32_t, int32_t>> move = {}) {
    ShapeWriter::StyleChange c;
    c.fill0 = fill0;
    c.fill1 = fill1;
    c.line = line;
    c.moveTo = move;
    return c;
}

void Square(ShapeWriter& s, int32_t size) {
    s.Straight(size, 0);
    s.Straight(0, size);
    s.Straight(-size, 0);
    s.Straight(0, -size);
}

const FILLSTYLE kRed = SolidFill(255, 0, 0);
const FILLSTYLE kBlue = SolidFill(0, 0, 255);

TEST(ShapeToPath, OnlyAnEndRecord) {
    int layers = 0;
    EXPECT_EQ(Convert({}, {}, [](ShapeWriter&) {}, &layers), (Calls{"BeginShape", "EndShape"}));
    EXPECT_EQ(layers, 1);
}

TEST(ShapeToPath, SquaresByFillSide) {
    const Calls right = Convert({kRed}, {}, [](ShapeWriter& s) {
        s.Style(Change({}, 1, {}, std::make_pair(100, 100)));
        Square(s, 100);
    });
    EXPECT_EQ(right, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill FF0000FF", "MoveTo 100,100",
                            "LineTo 200,100", "LineTo 200,200", "LineTo 100,200", "LineTo 100,100", "EndFill",
                            "EndFills", "EndShape"}));
    // With the style on the left side the edges come reversed, in reverse order.
    const Calls left = Convert({kRed}, {}, [](ShapeWriter& s) {
        s.Style(Change(1, {}, {}, std::make_pair(100, 100)));
        Square(s, 100);
    });
    EXPECT_EQ(left, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill FF0000FF", "MoveTo 100,100",
                           "LineTo 100,200", "LineTo 200,200", "LineTo 200,100", "LineTo 100,100", "EndFill",
                           "EndFills", "EndShape"}));
    // A contour that starts at the origin gets no MoveTo.
    const Calls origin = Convert({kRed}, {}, [](ShapeWriter& s) {
        s.Style(Change({}, 1, {}));
        Square(s, 10);
    });
    EXPECT_EQ(origin[4], "LineTo 10,0");
}

TEST(ShapeToPath, FillStylesComeInAscendingOrderAndSharedEdgesTwice) {
    // Two squares sharing the edge x = 10: style 2 drawn first, and the shared edge has style 2 on
    // its left and style 1 on its right.
    const Calls calls = Convert({kRed, kBlue}, {}, [](ShapeWriter& s) {
        s.Style(Change({}, 2, {}, std::make_pair(10, 0)));
        s.Straight(10, 0);
        s.Straight(0, 10);
        s.Straight(-10, 0);
        s.Style(Change(2, 1, {}));
        s.Straight(0, -10);
        s.Style(Change(0, 1, {}));
        s.Straight(-10, 0);
        s.Straight(0, 10);
        s.Straight(10, 0);
    });
    const auto first = std::find(calls.begin(), calls.end(), "BeginFill FF0000FF");
    const auto second = std::find(calls.begin(), calls.end(), "BeginFill 0000FFFF");
    ASSERT_NE(first, calls.end());
    ASSERT_NE(second, calls.end());
    EXPECT_LT(first, second);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EndFill"), 2);
    // Each square closes: four segments each.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("LineTo", 0) == 0; }), 8);
}

TEST(ShapeToPath, LayerBreaksSplitTheShape) {
    int layers = 0;
    const Calls calls = Convert({kRed}, {SolidLine(20, 0, 0, 0)}, [](ShapeWriter& s) {
        s.Style(Change({}, 1, 1));
        Square(s, 10);
        s.Style(Change(0, 0, 0));
        s.Style(Change({}, {}, 1, std::make_pair(50, 50)));
        s.Straight(10, 0);
    }, &layers);
    EXPECT_EQ(layers, 2);
    EXPECT_EQ(calls, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill FF0000FF", "LineTo 10,0",
                            "LineTo 10,10", "LineTo 0,10", "LineTo 0,0", "EndFill", "EndFills", "BeginLine 20",
                            "LineTo 10,0", "LineTo 10,10", "LineTo 0,10", "LineTo 0,0", "EndLine", "EndShape",
                            "BeginShape", "BeginLine 20", "MoveTo 50,50", "LineTo 60,50", "EndLine", "EndShape"}));
}

TEST(ShapeToPath, NewStylesRemapLocalIndices) {
    std::vector<std::vector<uint32_t>> seen;
    BitWriter w;
    const auto [fb, lb] = WriteShapeWithStyle(w, {kRed, kRed}, {}, 3);
    ShapeWriter s(w, 3, fb, lb);
    s.Style(Change({}, 2, {}, std::make_pair(0, 5)));
    Square(s, 5);
    ShapeWriter::StyleChange fresh;
    fresh.newFills = std::vector<FILLSTYLE>{kBlue, SolidFill(0, 255, 0)};
    fresh.newLines = std::vector<LINESTYLE2>{};
    s.Style(fresh);
    s.Style(Change({}, 1, {}, std::make_pair(100, 100)));
    Square(s, 5);
    s.End();
    const Bytes bytes = w.Take();
    InputMemoryStream memory(bytes.data(), bytes.size());
    swf::SWFStream stream(&memory);
    swf::SHAPEWITHSTYLE shape(stream, 3, static_cast<int>(bytes.size()));
    Recorder recorder;
    std::vector<uint32_t> colours;
    ExportShape(recorder, shape, stream, [&colours](const std::vector<const FILLSTYLE*>& fills, const auto&) {
        for (const FILLSTYLE* f : fills) colours.push_back(f->color.ToRGBA32());
    });
    // Global index 2 (the second red) and global index 3 = 2 + local 1 (blue).
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF0000FFu, 0x0000FFFFu}));
}

TEST(ShapeToPath, ContourTurnChoice) {
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 4>> edges;
        std::vector<std::array<int32_t, 4>> contours;
    };
    const Case cases[] = {
        {"smallest turn wins",
         {{0, 0, 10, 0}, {10, 0, 20, -10}, {10, 0, 20, 10}},
         {{0, 0, 10, 0}, {10, 0, 20, 10}, {10, 0, 20, -10}}},
        {"an edge ending here is taken reversed",
         {{0, 0, 10, 0}, {20, 0, 10, 0}},
         {{0, 0, 10, 0}, {10, 0, 20, 0}}},
        {"zero-length edges go", {{5, 5, 5, 5}, {0, 0, 1, 1}}, {{0, 0, 1, 1}}},
        {"equal turns keep list order",
         {{0, 0, 10, 0}, {10, 0, 20, 0}, {10, 0, 20, 0}},
         {{0, 0, 10, 0}, {10, 0, 20, 0}, {20, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        EdgeMap map;
        for (const auto& e : c.edges) {
            ShapeEdge edge;
            edge.kind = 1;
            edge.fillStyle = 1;
            edge.fromX = e[0];
            edge.fromY = e[1];
            edge.toX = e[2];
            edge.toY = e[3];
            map[1].push_back(edge);
        }
        BuildContours(map, false);
        std::vector<std::array<int32_t, 4>> got;
        for (const ShapeEdge& e : map[1]) got.push_back({e.fromX, e.fromY, e.toX, e.toY});
        EXPECT_EQ(got, c.contours) << c.name;
    }
}

TEST(ShapeToPath, EveryEdgeLandsInExactlyOneContour) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(0, 4);
    for (int round = 0; round < 50; ++round) {
        EdgeMap map;
        std::vector<std::array<int32_t, 4>> expected;
        for (int i = 0; i < 40; ++i) {
            ShapeEdge e;
            e.kind = 1 + (i % 2);
            e.fromX = coordinate(random);
            e.fromY = coordinate(random);
            e.toX = coordinate(random);
            e.toY = coordinate(random);
            map[1].push_back(e);
            if (e.fromX != e.toX || e.fromY != e.toY) {
                std::array<int32_t, 4> key = {e.fromX, e.fromY, e.toX, e.toY};
                if (std::make_pair(key[0], key[1]) > std::make_pair(key[2], key[3])) key = {key[2], key[3], key[0], key[1]};
                expected.push_back(key);
            }
        }
        BuildContours(map, false);
        std::vector<std::array<int32_t, 4>> got;
        for (const ShapeEdge& e : map[1]) {
            std::array<int32_t, 4> key = {e.fromX, e.fromY, e.toX, e.toY};
            if (std::make_pair(key[0], key[1]) > std::make_pair(key[2], key[3])) key = {key[2], key[3], key[0], key[1]};
            got.push_back(key);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

// The contour builder as plainly as it can be said: at every step scan every free edge at the
// vertex. Quadratic at busy vertices, but a reference for what the builder must produce.
std::vector<ShapeEdge> ScanContours(const std::vector<ShapeEdge>& input, bool closedOnly) {
    std::vector<ShapeEdge> edges;
    for (const ShapeEdge& e : input)
        if (e.fromX != e.toX || e.fromY != e.toY) edges.push_back(e);
    std::map<std::pair<int32_t, int32_t>, int32_t> ids;
    std::vector<std::pair<int32_t, int32_t>> points;
    auto vertex = [&](int32_t x, int32_t y) {
        auto [it, inserted] = ids.try_emplace({x, y}, int32_t(points.size()));
        if (inserted) points.push_back({x, y});
        return it->second;
    };
    for (ShapeEdge& e : edges) {
        e.fromVertex = vertex(e.fromX, e.fromY);
        e.toVertex = vertex(e.toX, e.toY);
    }
    std::vector<std::vector<size_t>> lists(points.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        lists[size_t(edges[i].fromVertex)].push_back(i);
        lists[size_t(edges[i].toVertex)].push_back(i);
    }
    std::vector<bool> taken(edges.size(), false);
    std::vector<std::vector<ShapeEdge>> contours;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (taken[first]) continue;
        contours.emplace_back();
        size_t current = first;
        bool reversed = false;
        for (;;) {
            taken[current] = true;
            ShapeEdge t = edges[current];
            if (reversed) {
                std::swap(t.fromX, t.toX);
                std::swap(t.fromY, t.toY);
                std::swap(t.fromVertex, t.toVertex);
            }
            contours.back().push_back(t);
            const auto [cx, cy] = points[size_t(t.toVertex)];
            const auto [px, py] = points[size_t(t.fromVertex)];
            float best = FLT_MAX;
            long winner = -1;
            bool winnerReversed = false;
            for (size_t k : lists[size_t(t.toVertex)]) {
                if (taken[k]) continue;
                const bool backwards = edges[k].toVertex == t.toVertex;
                const auto [qx, qy] = points[size_t(backwards ? edges[k].fromVertex : edges[k].toVertex)];
                const uint64_t a = uint64_t(int64_t{px} - cx), b = uint64_t(int64_t{py} - cy);
                const uint64_t c = uint64_t(int64_t{qx} - cx), d = uint64_t(int64_t{qy} - cy);
                const auto turn = float(int64_t(a * d - b * c));
                if (turn < best) {
                    best = turn;
                    winner = long(k);
                    winnerReversed = backwards;
                }
            }
            if (winner < 0) break;
            current = size_t(winner);
            reversed = winnerReversed;
        }
    }
    std::vector<ShapeEdge> out;
    for (const auto& contour : contours) {
        if (closedOnly && (contour.size() < 2 || (contour.size() == 2 && contour[0].kind == 1 && contour[1].kind == 1)))
            continue;
        out.insert(out.end(), contour.begin(), contour.end());
    }
    return out;
}

TEST(ShapeToPath, ContoursMatchTheStraightforwardScan) {
    // Few distinct points make busy vertices, many parallel edges and many equal turns; wide
    // coordinates make the cross product wrap and round as a float.
    struct Case {
        const char* name;
        int32_t low, high;
        int edges;
    };
    const Case cases[] = {
        {"crowded", 0, 3, 60}, {"sparse", -50, 50, 80}, {"wide", INT32_MIN, INT32_MAX, 40}, {"busy", 0, 1, 200},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        std::uniform_int_distribution<int32_t> coordinate(c.low, c.high);
        for (int round = 0; round < 40; ++round) {
            std::vector<ShapeEdge> edges;
            for (int i = 0; i < c.edges; ++i) {
                ShapeEdge e;
                e.kind = 1 + int32_t(random() % 2);
                e.fillStyle = 1;
                e.fromX = coordinate(random);
                e.fromY = coordinate(random);
                e.toX = coordinate(random);
                e.toY = coordinate(random);
                e.controlX = i;
                edges.push_back(e);
            }
            for (const bool closedOnly : {false, true}) {
                EdgeMap map;
                map[1] = edges;
                BuildContours(map, closedOnly);
                const std::vector<ShapeEdge> expected = ScanContours(edges, closedOnly);
                ASSERT_EQ(map[1].size(), expected.size()) << c.name << " round " << round;
                for (size_t i = 0; i < expected.size(); ++i) {
                    // Vertex numbers mean nothing after the build.
                    ShapeEdge got = map[1][i], want = expected[i];
                    got.fromVertex = got.toVertex = want.fromVertex = want.toVertex = 0;
                    ASSERT_EQ(got, want) << c.name << " round " << round << " edge " << i;
                }
            }
        }
    }
}

TEST(ShapeToPath, DegenerateFillsDropAndLinesStay) {
    const Calls spike = Convert({kRed}, {SolidLine(20, 0, 0, 0)}, [](ShapeWriter& s) {
        s.Style(Change({}, 1, {}, std::make_pair(0, 0)));
        s.Straight(10, 0);
        s.Straight(-10, 0);
        s.Style(Change({}, 0, 1, std::make_pair(0, 0)));
        s.Straight(30, 0);
    });
    EXPECT_EQ(spike, (Calls{"BeginShape", "BeginLine 20", "LineTo 30,0", "EndLine", "EndShape"}));

    // A line run broken by a move without a style change stays one entry: chained where the ends
    // meet, with a MoveTo where they do not.
    const Calls lines = Convert({}, {SolidLine(20, 0, 0, 0)}, [](ShapeWriter& s) {
        s.Style(Change({}, {}, 1, std::make_pair(0, 0)));
        s.Straight(10, 0);
        s.MoveTo(50, 50);
        s.Straight(10, 0);
        s.MoveTo(10, 0);
        s.Straight(0, 10);
    });
    EXPECT_EQ(lines, (Calls{"BeginShape", "BeginLine 20", "LineTo 10,0", "LineTo 10,10", "MoveTo 50,50",
                            "LineTo 60,50", "EndLine", "EndShape"}));
}

TEST(ShapeToPath, StyleIndicesPastTheArrayAreSkipped) {
    // Fill index 9 of a one-style array (the index bits allow it): its edges make no calls.
    BitWriter w;
    WriteFILLSTYLEARRAY(w, {kRed}, 3);
    WriteLINESTYLEARRAY(w, {}, 3);
    w.UB(4, 4);
    w.UB(4, 0);
    ShapeWriter s(w, 3, 4, 0);
    s.Style(Change({}, 9, {}, std::make_pair(0, 0)));
    s.Straight(10, 0);
    s.Straight(0, 10);
    s.Straight(-10, -10);
    s.Style(Change({}, 1, {}));
    s.Straight(0, 10);
    s.Straight(-10, 0);
    s.Straight(10, -10);
    s.End();
    const Bytes bytes = w.Take();
    InputMemoryStream memory(bytes.data(), bytes.size());
    swf::SWFStream stream(&memory);
    swf::SHAPEWITHSTYLE shape(stream, 3, static_cast<int>(bytes.size()));
    Recorder recorder;
    ExportShape(recorder, shape, stream, nullptr);
    EXPECT_EQ(recorder.calls, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill FF0000FF", "LineTo 0,10",
                                     "LineTo -10,10", "LineTo 0,0", "EndFill", "EndFills", "EndShape"}));
}

TEST(ShapeToPath, CurvesAndGlyphs) {
    const Calls curve = Convert({}, {SolidLine(20, 0, 0, 0)}, [](ShapeWriter& s) {
        s.Style(Change({}, {}, 1, std::make_pair(0, 10)));
        s.Curved(10, 10, 10, -10);
    });
    EXPECT_EQ(curve, (Calls{"BeginShape", "BeginLine 20", "MoveTo 0,10", "CurveTo 10,20 20,10", "EndLine",
                            "EndShape"}));

    Recorder glyph;
    ExportGlyphShape(glyph, SquareGlyph(1024));
    EXPECT_EQ(glyph.calls, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill 00000000", "LineTo 1024,0",
                                  "LineTo 1024,1024", "LineTo 0,1024", "LineTo 0,0", "EndFill", "EndFills",
                                  "EndShape"}));
    Recorder empty;
    ExportGlyphShape(empty, {});
    EXPECT_EQ(empty.calls, (Calls{"BeginShape", "EndShape"}));
}

TEST(ShapeToPath, CoordinatesWrapInsteadOfOverflowing) {
    // A pen carried past the 32-bit range by many long edges wraps like the format's integers.
    int layers = 0;
    const Calls calls = Convert({kRed}, {SolidLine(1, 0, 0, 0)}, [](ShapeWriter& s) {
        s.Style(Change({}, 1, 1, std::make_pair((1 << 30) - 1, 0)));
        for (int i = 0; i < 20000; ++i) s.Straight(65535, i % 2 ? 65535 : -65535);
    }, &layers);
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(calls.front(), "BeginShape");
    EXPECT_EQ(calls.back(), "EndShape");
}

TEST(ShapeToPath, ShapeTagsOfAFileConvertFromTheirReader) {
    // As a loader runs it: a compressed file, the tag's shape and the records left in its reader.
    FileOptions options;
    options.compressed = true;
    const Bytes file = File(Concat({SquareShapeTag(1, 40, 60, 20, true), TagBytes(1, {}), TagBytes(0, {})}), options);
    InputMemoryStream source(file.data(), file.size());
    swf::SWFReader reader(&source);
    const swf::ParsedTag parsed = reader.ReadTag();
    auto& shape = dynamic_cast<swf::DEFINESHAPE&>(*parsed.tag);
    Recorder recorder;
    ExportShape(recorder, shape.shape, *parsed.reader, nullptr);
    EXPECT_EQ(recorder.calls, (Calls{"BeginShape", "BeginFills", "PrepareFill", "BeginFill FF0000FF", "MoveTo 40,60",
                                     "LineTo 40,80", "LineTo 60,80", "LineTo 60,60", "LineTo 40,60", "EndFill",
                                     "EndFills", "EndShape"}));
    EXPECT_EQ(reader.ReadTag().tag->code, 1);
}

}  // namespace
}  // namespace lorimo::xvg
