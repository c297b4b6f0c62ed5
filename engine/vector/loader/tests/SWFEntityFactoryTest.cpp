// SWF files to prefab data: the node tree with its masks and transforms, the models, the image
// records and glyph placements, the stage size.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/vector/loader/SWFEntityFactory.h"
#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/tests/SWFTestFiles.h"
#include "foundation/Stream.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::xvg {
namespace {

using namespace test;

SWFContent LoadContent(const Bytes& file) {
    MemoryStream stream(file.data(), int64_t(file.size()));
    SWFLoadResult r = SWFLoader::Load(SWFLoadOptions{Path(PathLocation::NONE, ""), true}, &stream);
    EXPECT_EQ(r.error, SWFLoadError::None);
    return std::move(r.content);
}

// The tree below a node, children in the order they were added: "index:kind" with the model
// index (S shape, I image, T text, G group), "~mask" when masked, "@tx,ty" when translated,
// "*a,d" when scaled.
std::string Dump(const render::PrefabData& data, int32_t index = 0) {
    const render::PrefabNode& node = data.nodes[size_t(index)];
    std::ostringstream out;
    out << index << ':';
    if (node.modelIndex < 0) {
        out << 'G';
    } else {
        const int32_t tag = data.modelDescs[size_t(node.modelIndex)].GetTag();
        out << (tag == 0 ? 'S' : tag == 1 ? 'I' : 'T') << node.modelIndex;
    }
    if (node.maskIndex >= 0) out << '~' << node.maskIndex;
    const render::Affine2D& t = node.transform;
    if (t.tx != 0 || t.ty != 0) out << '@' << t.tx + 0.0 << ',' << t.ty + 0.0;
    if (t.a != 1 || t.d != 1) out << '*' << t.a << ',' << t.d;
    std::vector<int32_t> children;
    for (int32_t c = node.firstChild; c >= 0; c = data.nodes[size_t(c)].followingSibling) children.push_back(c);
    if (!children.empty()) {
        out << '(';
        for (size_t i = children.size(); i-- > 0;) out << Dump(data, children[i]) << (i ? " " : "");
        out << ')';
    }
    return out.str();
}

TEST(SWFEntityFactory, FilesBecomeNodeTrees) {
    const Bytes shapes = Concat({SquareShapeTag(1, 0, 0, 100), StrokedSquareTag(2, 100, 40), StrokedSquareTag(3, 100, 0)});
    struct Case {
        const char* name;
        Bytes tags;
        const char* tree;
        size_t models;
        size_t warnings;
    } cases[] = {
        {"a clip layer masks the entries up to its clip depth",
         Concat({Place(1, 1, {}, 3), Place(2, 1, Translate(20, 0)), Place(3, 1), Place(4, 1)}),
         "0:G(1:S0 2:G~1(3:S0@1,0 4:S0) 5:S0)", 3, 0},
        {"a clip depth below the next entry closes at once",
         Concat({Place(2, 1, {}, 3), Place(5, 1)}), "0:G(1:S0 2:G~1 3:S0)", 3, 0},
        {"a last clip layer closes at once", Concat({Place(2, 1, {}, 2)}), "0:G(1:S0 2:G~1)", 3, 0},
        {"clip layers inside a clipping sprite are plain children",
         Concat({Sprite(10, Concat({Place(1, 1, {}, 2), Place(2, 1), ShowFrame()})), Place(1, 10, {}, 5)}),
         "0:G(1:G(2:S0 3:S0) 4:G~1)", 3, 0},
        {"a stroke under a non-uniform scale is baked",
         Concat({Sprite(10, Concat({Place(1, 2, Translate(20, 0)), ShowFrame()})), Place(1, 10, Scale(2, 1, 200, 0))}),
         "0:G(1:G@10,0*2,1(2:S3@-5,0*0.5,1))", 4, 0},
        {"a uniform scale keeps the shared model",
         Concat({Sprite(10, Concat({Place(1, 2, Translate(20, 0)), ShowFrame()})), Place(1, 10, Scale(2, 2))}),
         "0:G(1:G*2,2(2:S1@1,0))", 3, 0},
        {"hairlines are never baked",
         Concat({Sprite(10, Concat({Place(1, 3), ShowFrame()})), Place(1, 10, Scale(2, 1))}),
         "0:G(1:G*2,1(2:S2))", 3, 0},
        {"a sprite that places itself is entered once",
         Concat({Sprite(10, Concat({Place(1, 1), Place(2, 10), ShowFrame()})), Place(1, 10), Place(2, 10)}),
         "0:G(1:G(2:S0) 3:G(4:S0))", 3, 2},
        {"sprites placing each other stop at the cycle",
         Concat({Sprite(11, Concat({Place(1, 1), ShowFrame()})),
                 Sprite(12, Concat({Place(1, 11), ShowFrame()})),
                 Sprite(11, Concat({Place(2, 12), ShowFrame()})), Place(1, 12)}),
         "0:G(1:G(2:G(3:S0)))", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorimo::test::LogCapture log;
        SWFPrefabData prefab =
            SWFEntityFactory::CreatePrefabData("model_3", LoadContent(File(Concat({shapes, c.tags, ShowFrame()}))));
        EXPECT_EQ(Dump(prefab.data), c.tree);
        EXPECT_EQ(prefab.data.modelDescs.size(), c.models);
        EXPECT_EQ(log.Count("WARN"), c.warnings) << ::testing::PrintToString(log.All());
        EXPECT_EQ(prefab.size, TSize<float>(550, 400));
        EXPECT_TRUE(prefab.bounds.IsEmpty());
        if (c.models == 4) {
            // The baked copy: the placement and the sprite's scale in its points, its stroke
            // widened by the scale, the original model left alone.
            const render::PrefabShapeDesc* baked = prefab.data.GetShapeDesc(3);
            ASSERT_TRUE(baked);
            const Box2d& b = baked->shape.paths[0].path.bounds;
            EXPECT_EQ(b, Box2d(12, 0, 22, 5));
            EXPECT_NEAR(baked->shape.lineStyles.back().width, 3.1623, 1e-3);
            EXPECT_EQ(prefab.data.GetShapeDesc(1)->shape.lineStyles.back().width, 2.0f);
        }
    }
}

SWFInstance Entry(SWFInstanceKind kind, int32_t id, uint16_t depth, float tx = 0) {
    SWFInstance e;
    e.kind = kind;
    e.characterId = id;
    e.depth = depth;
    e.matrix.tx = tx;
    return e;
}

TEST(SWFEntityFactory, ImagesTextsAndMissingDefinitions) {
    SWFContent c;
    c.images[12] = SWFImageDef{Path(PathLocation::NONE, "/b/12.png"), 30, 20};
    c.images[13] = SWFImageDef{Path(PathLocation::NONE, "/b/13.jpg"), 8, 4};
    render::Shape2DBuilder shape;
    render::Path2D path;
    path.MoveTo({0, 0});
    path.LineTo({1, 1});
    render::BitmapFillDef found;
    found.kind = 13;
    render::BitmapFillDef missing;
    missing.kind = 99;
    shape.AddPath(path, render::FillStyle(Color()), render::LineStyle());
    shape.AddPath(path, render::FillStyle(found), render::LineStyle());
    shape.AddPath(path, render::FillStyle(missing), render::LineStyle());
    c.shapes[1].shape = shape.Build();
    c.glyphOutlines.resize(2);
    c.glyphOutlines[1].MoveTo({0, 0});
    c.fontGlyphs[3].glyphs = {{7, 1}, {2, 0}};
    SWFTextDef& text = c.texts[20];
    text.bounds = Box2f(-20, 0, 200, 40);
    text.matrix = {1, 0, 0, 1, 5, 10};
    text.glyphs = {{1, 2, 0.5f, 3, 7, 0x11223344}, {3, 4, 0.5f, 3, 8, 0}, {5, 6, 0.25f, 9, 7, 0}};
    c.texts[21];  // no glyphs
    c.displayList = {Entry(SWFInstanceKind::Image, 12, 1, 3), Entry(SWFInstanceKind::Image, 12, 2),
                     Entry(SWFInstanceKind::Text, 20, 3, 100), Entry(SWFInstanceKind::Text, 21, 4),
                     Entry(SWFInstanceKind::Shape, 1, 5), Entry(SWFInstanceKind::Shape, 2, 6),
                     Entry(SWFInstanceKind::Image, 14, 7), Entry(SWFInstanceKind::Sprite, 15, 8)};
    c.width = 11000;
    c.height = 8000;

    lorimo::test::LogCapture log;
    SWFPrefabData prefab = SWFEntityFactory::CreatePrefabData("model_3", std::move(c));
    render::PrefabData& d = prefab.data;
    ASSERT_EQ(d.images.size(), 2u);
    EXPECT_EQ(d.images[0], render::PrefabImageRecord::Make("model_3-bitmap-12", Path(PathLocation::NONE, "/b/12.png"), false));
    EXPECT_EQ(d.images[1], render::PrefabImageRecord::Make("model_3-bitmap-13", Path(PathLocation::NONE, "/b/13.jpg"), true));
    // Models: the shape, two texts, then one image model per image placement.
    EXPECT_EQ(Dump(d), "0:G(1:I3@3,0 2:I4 3:T1@105,10 4:S0)");
    const render::PrefabShapeDesc* s = d.GetShapeDesc(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bitmapImages, (std::vector<int32_t>{-1, 1, -1}));
    EXPECT_EQ(s->shape.fillStyles[2].GetBitmapFill()->kind, -1);
    const auto& t = std::get<render::PrefabTextDesc>(d.modelDescs[1].value);
    EXPECT_EQ(t.bounds, Box2f(-1, 0, 10, 2));
    ASSERT_EQ(t.glyphs.size(), 1u);
    EXPECT_EQ(t.glyphs[0], (render::PrefabGlyphPlacement{1, 2, 0.5f, 0x44332211, 1}));
    EXPECT_TRUE(std::get<render::PrefabTextDesc>(d.modelDescs[2].value).glyphs.empty());
    EXPECT_EQ(std::get<render::PrefabImageDesc>(d.modelDescs[3].value), (render::PrefabImageDesc{0, {30, 20}}));
    EXPECT_EQ(d.glyphs.size(), 2u);
    EXPECT_EQ(d.glyphs[1].commands.size(), 1u);
    EXPECT_EQ(prefab.size, TSize<float>(550, 400));
    for (const char* line : {"can't find bitmapFill image resource id 99 in model_3", "Glyph 3:8 not found",
                             "Glyph 9:7 not found", "CreateTextEntity: def ID 21 not found",
                             "CreateShapeEntity: def ID 2 not found", "CreateImageEntity: image def ID 14 not found",
                             "CreateEntityGroup: sprite def ID 15 not found"})
        EXPECT_EQ(log.Count(line), 1u) << line;
    EXPECT_EQ(log.All().size(), 7u) << ::testing::PrintToString(log.All());
}

// Outside files can nest sprites without a cycle yet without end: a chain longer than the stack
// allows, or sprites that each place the next one twice (2^n instances from a few hundred bytes).
// Both are cut at their limits and the load finishes.
TEST(SWFEntityFactory, DeepAndExplodingPlacementsAreCutAtTheirLimits) {
    const auto chain = [](int32_t count, int placements) {
        SWFContent c;
        c.images[1] = SWFImageDef{Path(PathLocation::NONE, "/b/1.png"), 10, 10};
        for (int32_t id = 100; id < 100 + count; ++id) {
            auto& list = c.sprites[id];
            for (int k = 0; k < placements; ++k)
                list.push_back(Entry(SWFInstanceKind::Sprite, id + 1, uint16_t(k + 1)));
        }
        c.sprites[100 + count] = {Entry(SWFInstanceKind::Image, 1, 1)};
        c.displayList = {Entry(SWFInstanceKind::Sprite, 100, 1)};
        c.width = c.height = 200;
        return c;
    };
    {
        lorimo::test::LogCapture log;
        SWFContent c = chain(100000, 1);
        EXPECT_TRUE(CalculateSWFBounds(c).IsEmpty()) << "the image lies past the nesting limit";
        SWFPrefabData prefab = SWFEntityFactory::CreatePrefabData("deep", std::move(c));
        EXPECT_EQ(prefab.data.nodes.size(), 1 + kMaxSpriteNesting);
        EXPECT_TRUE(log.Contains("sprites nested deeper than 256 left out"));
    }
    {
        lorimo::test::LogCapture log;
        SWFContent c = chain(60, 2);
        (void)CalculateSWFBounds(c);
        SWFPrefabData prefab = SWFEntityFactory::CreatePrefabData("wide", std::move(c));
        EXPECT_LE(prefab.data.nodes.size(), size_t(kMaxPlacedInstances) + 1);
        EXPECT_TRUE(log.Contains("more than 100000 placed instances, the rest left out"));
    }
}

}  // namespace
}  // namespace lorimo::xvg
