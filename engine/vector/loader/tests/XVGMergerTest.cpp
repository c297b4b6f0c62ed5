#include <gtest/gtest.h>

#include "engine/vector/loader/XVGMerger.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::xvg {
namespace {

// A shape of one open path with the given number of commands, starting at (x, 0).
SWFShapeDef PathShape(int32_t id, int commands, double x = 0.0) {
    render::Path2D path;
    path.MoveTo({x, 0.0});
    for (int i = 1; i < commands; ++i) path.LineTo({x + i, 1.0});
    render::Shape2DBuilder b;
    b.AddPath(std::move(path), render::FillStyle(Color(1, 0, 0, 1)), render::LineStyle());
    return SWFShapeDef{b.Build(), id, Box2f(0, 0, 20.0f * float(commands - 1), 20)};
}

SWFInstance Place(SWFInstanceKind kind, int32_t id, uint16_t depth, float tx = 0, float ty = 0) {
    SWFInstance i;
    i.kind = kind;
    i.characterId = id;
    i.depth = depth;
    i.matrix.tx = tx;
    i.matrix.ty = ty;
    return i;
}

SWFInstance Shape(int32_t id, uint16_t depth, float tx = 0) { return Place(SWFInstanceKind::Shape, id, depth, tx); }
SWFInstance Text(int32_t id, uint16_t depth, float tx = 0) { return Place(SWFInstanceKind::Text, id, depth, tx); }

SWFTextDef TextDef(int32_t id, std::vector<SWFGlyphInstance> glyphs) {
    return SWFTextDef{std::move(glyphs), Transform2Df(), Box2f(0, 0, 200, 100), id};
}

std::vector<SWFInstanceKind> Kinds(const std::vector<SWFInstance>& list) {
    std::vector<SWFInstanceKind> kinds;
    for (const SWFInstance& i : list) kinds.push_back(i.kind);
    return kinds;
}

TEST(XVGMergerTest, AdjacentLikeShapesBecomeOneShapeWithTheirPlacementsBakedIn) {
    SWFContent content;
    content.shapes[1] = PathShape(1, 2);
    content.shapes[2] = PathShape(2, 3);
    content.images[40] = SWFImageDef{};
    content.texts[7] = TextDef(7, {});
    content.displayList = {Shape(1, 1, 10), Shape(2, 2, 20), Shape(1, 3, 30)};

    XVGMerger merger(content, kMaxMergedPathCommands);
    EXPECT_EQ(merger.GetFreeId(), 41);  // above the largest shape, text and image id
    merger.Merge();

    ASSERT_EQ(content.displayList.size(), 1u);
    const SWFInstance& merged = content.displayList[0];
    EXPECT_EQ(merged.kind, SWFInstanceKind::Shape);
    EXPECT_EQ(merged.characterId, 41);
    EXPECT_EQ(merged.matrix, Transform2Df());
    EXPECT_EQ(merged.depth, 1);
    ASSERT_EQ(content.shapes.size(), 1u);  // the file's own definitions are gone
    EXPECT_TRUE(content.texts.empty());
    const SWFShapeDef& def = content.shapes.at(41);
    EXPECT_EQ(def.id, 41);
    ASSERT_EQ(def.shape.paths.size(), 3u);
    EXPECT_DOUBLE_EQ(def.shape.paths[0].path.points[0].x, 10.0);
    EXPECT_DOUBLE_EQ(def.shape.paths[1].path.points[0].x, 20.0);
    EXPECT_DOUBLE_EQ(def.shape.paths[2].path.points[0].x, 30.0);
    EXPECT_EQ(def.shape.fillStyles.size(), 1u);
    EXPECT_EQ(def.bounds, Box2f(200, 0, 620, 20));  // twips, each moved by its placement
    EXPECT_DOUBLE_EQ(def.shape.bounds.maxX, 31.0);
}

TEST(XVGMergerTest, ShapesThatLookDifferentOrExceedTheLimitStaySeparate) {
    struct Case {
        const char* name;
        int firstCommands, secondCommands;
        void (*change)(SWFInstance& second);
        size_t expectedInstances;
    };
    const Case cases[] = {
        {"alike", 2, 2, [](SWFInstance&) {}, 1},
        {"colour multiply", 2, 2, [](SWFInstance& s) { s.colorMultiply[2] = 0.5f; }, 2},
        {"colour add", 2, 2, [](SWFInstance& s) { s.colorAdd[3] = 0.1f; }, 2},
        {"clip depth", 2, 2, [](SWFInstance& s) { s.clipDepth = 9; }, 2},
        {"at the limit", 4000, 4191, [](SWFInstance&) {}, 1},
        {"above the limit", 4000, 4192, [](SWFInstance&) {}, 2},
    };
    for (const Case& c : cases) {
        SWFContent content;
        content.shapes[1] = PathShape(1, c.firstCommands);
        content.shapes[2] = PathShape(2, c.secondCommands);
        SWFInstance second = Shape(2, 2);
        c.change(second);
        content.displayList = {Shape(1, 1), second};
        XVGMerger(content, kMaxMergedPathCommands).Merge();
        EXPECT_EQ(content.displayList.size(), c.expectedInstances) << c.name;
        EXPECT_EQ(content.shapes.size(), c.expectedInstances) << c.name;
    }
}

TEST(XVGMergerTest, MasksSeparateWhatTheyCoverFromWhatTheyDoNot) {
    SWFContent content;
    for (int id = 1; id <= 5; ++id) content.shapes[id] = PathShape(id, 2);
    SWFInstance mask = Shape(1, 2);
    mask.clipDepth = 10;
    // Depths 3 and 10 lie under the mask and merge; 11 is outside it.
    content.displayList = {mask, Shape(2, 3), Shape(3, 10), Shape(4, 11)};
    test::LogCapture log;
    XVGMerger(content, kMaxMergedPathCommands).Merge();
    ASSERT_EQ(content.displayList.size(), 3u);
    EXPECT_EQ(content.displayList[0].clipDepth, 10);
    EXPECT_EQ(content.shapes.at(content.displayList[1].characterId).shape.paths.size(), 2u);
    EXPECT_EQ(content.displayList[2].depth, 11);
    EXPECT_TRUE(log.empty());

    // A mask reaching beyond the mask that holds it is reported and treated as nested.
    SWFContent nested;
    for (int id = 1; id <= 5; ++id) nested.shapes[id] = PathShape(id, 2);
    SWFInstance outer = Shape(1, 2), inner = Shape(2, 4);
    outer.clipDepth = 10;
    inner.clipDepth = 12;
    nested.displayList = {outer, Shape(3, 3), inner, Shape(4, 5), Shape(5, 11)};
    XVGMerger(nested, kMaxMergedPathCommands).Merge();
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN BuildLastMaskMap:: overlapping clip masks detected"});
    // Depths 5 and 11 both lie under the inner mask and merge; depth 3 lies under the outer one.
    ASSERT_EQ(nested.displayList.size(), 4u);
    EXPECT_EQ(nested.displayList[3].depth, 5);
    EXPECT_EQ(nested.shapes.at(nested.displayList[3].characterId).shape.paths.size(), 2u);
}

TEST(XVGMergerTest, TranslatedTextsMergeIntoTheSpaceOfTheFirst) {
    struct Case {
        const char* name;
        Transform2Df first, second;
        float expectedX;      // the second text's glyph after merging
        float expectedScale;  // its scale
        float boundsMaxX;     // twips
    };
    const Case cases[] = {
        {"translated", {1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 100, 0}, 103.0f, 2.0f, 2200.0f},
        {"scaled by two", {2, 0, 0, 2, 0, 0}, {2, 0, 0, 2, 100, 0}, 53.0f, 2.0f, 1200.0f},
        {"second larger", {1, 0, 0, 1, 0, 0}, {3, 0, 0, 3, 0, 0}, 9.0f, 6.0f, 600.0f},
    };
    for (const Case& c : cases) {
        SWFContent content;
        content.texts[1] = TextDef(1, {{1, 2, 2.0f, 5, 7, 0xFF0000FF}});
        content.texts[2] = TextDef(2, {{3, 4, 2.0f, 5, 8, 0x00FF00FF}});
        SWFInstance a = Text(1, 1), b = Text(2, 2);
        a.matrix = c.first;
        b.matrix = c.second;
        content.displayList = {a, b};
        XVGMerger(content, kMaxMergedPathCommands).Merge();
        ASSERT_EQ(content.displayList.size(), 1u) << c.name;
        const SWFInstance& merged = content.displayList[0];
        EXPECT_EQ(merged.matrix, c.first) << c.name;
        EXPECT_EQ(merged.kind, SWFInstanceKind::Text);
        const SWFTextDef& def = content.texts.at(merged.characterId);
        EXPECT_EQ(def.matrix, Transform2Df());
        ASSERT_EQ(def.glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(def.glyphs[0].x, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(def.glyphs[1].x, c.expectedX) << c.name;
        EXPECT_FLOAT_EQ(def.glyphs[1].scale, c.expectedScale) << c.name;
        EXPECT_EQ(def.glyphs[1].glyphIndex, 8u);
        EXPECT_EQ(def.glyphs[1].color, 0x00FF00FFu);
        EXPECT_FLOAT_EQ(def.bounds.maxX, c.boundsMaxX) << c.name;
        EXPECT_FLOAT_EQ(def.bounds.minX, 0.0f) << c.name;
    }
}

TEST(XVGMergerTest, TextsStaySeparateAcrossOtherPlacementsAndNonUniformMatrices) {
    struct Case {
        const char* name;
        std::vector<SWFInstance> list;
        std::vector<SWFInstanceKind> expected;
    };
    SWFInstance rotated = Text(2, 2);
    rotated.matrix = {0, 1, -1, 0, 5, 5};
    SWFInstance stretched = Text(2, 2);
    stretched.matrix.a = 2;
    SWFInstance tinted = Text(2, 2);
    tinted.colorAdd[0] = 0.5f;
    const auto T = SWFInstanceKind::Text;
    const auto S = SWFInstanceKind::Shape;
    const Case cases[] = {
        {"text shape text", {Text(1, 1), Shape(9, 2), Text(2, 3)}, {T, S, T}},
        {"rotated", {Text(1, 1), rotated, Text(3, 3)}, {T, T, T}},
        {"stretched", {Text(1, 1), stretched}, {T, T}},
        {"tinted", {Text(1, 1), tinted}, {T, T}},
        {"image between", {Text(1, 1), Place(SWFInstanceKind::Image, 40, 2), Text(2, 3)},
         {T, SWFInstanceKind::Image, T}},
        {"none dropped", {Text(1, 1), Place(SWFInstanceKind::None, 77, 2), Text(2, 3)}, {T, T}},
    };
    for (const Case& c : cases) {
        SWFContent content;
        for (int id = 1; id <= 3; ++id) content.texts[id] = TextDef(id, {{0, 0, 1.0f, 5, 1, 0}});
        content.shapes[9] = PathShape(9, 2);
        content.images[40] = SWFImageDef{};
        content.displayList = c.list;
        XVGMerger(content, kMaxMergedPathCommands).Merge();
        EXPECT_EQ(Kinds(content.displayList), c.expected) << c.name;
    }

    // The rotated text still gets a definition of its own and the instance keeps its matrix.
    SWFContent content;
    content.texts[2] = TextDef(2, {{0, 0, 1.0f, 5, 1, 0}});
    content.displayList = {rotated};
    XVGMerger(content, kMaxMergedPathCommands).Merge();
    ASSERT_EQ(content.displayList.size(), 1u);
    EXPECT_EQ(content.displayList[0].matrix, rotated.matrix);
    EXPECT_EQ(content.texts.size(), 1u);
}

TEST(XVGMergerTest, MissingAndEmptyDefinitionsAreDropped) {
    SWFContent content;
    content.texts[1] = TextDef(1, {{0, 0, 1.0f, 5, 1, 0}});
    content.texts[2] = TextDef(2, {});
    content.shapes[3] = PathShape(3, 2);
    content.displayList = {Shape(30, 1), Shape(3, 2), Text(2, 3), Text(1, 4), Text(50, 5), Text(1, 6)};
    test::LogCapture log;
    XVGMerger(content, kMaxMergedPathCommands).Merge();
    EXPECT_EQ(log.All(), (std::vector<std::string>{"WARN XVGMerger::ProcessShape: def ID 30 not found",
                                                   "WARN XVGMerger::ProcessText: text def ID 50 not found",
                                                   "WARN XVGMerger::ProcessText: previous text def ID 50 not found"}));
    // The shape, and the text after the empty one; the text after the missing one is dropped.
    EXPECT_EQ(Kinds(content.displayList), (std::vector<SWFInstanceKind>{SWFInstanceKind::Shape, SWFInstanceKind::Text}));
    EXPECT_EQ(content.displayList[1].depth, 4);
}

TEST(XVGMergerTest, SpriteListsAreMergedAndOtherKindsKeepTheirIds) {
    SWFContent content;
    content.shapes[1] = PathShape(1, 2);
    content.sprites[20] = {Shape(1, 1), Shape(1, 2)};
    content.sprites[21] = {Shape(1, 1)};
    content.displayList = {Place(SWFInstanceKind::Sprite, 20, 1), Place(SWFInstanceKind::Sprite, 21, 2)};
    XVGMerger(content, kMaxMergedPathCommands).Merge();
    ASSERT_EQ(content.displayList.size(), 2u);
    EXPECT_EQ(content.displayList[0].characterId, 20);
    ASSERT_EQ(content.sprites[20].size(), 1u);
    EXPECT_EQ(content.sprites[20][0].characterId, 2);  // sprites in id order
    EXPECT_EQ(content.sprites[21][0].characterId, 3);
    EXPECT_EQ(content.shapes.size(), 2u);
    EXPECT_EQ(content.shapes.at(2).shape.paths.size(), 2u);
}

}  // namespace
}  // namespace lorimo::xvg
