// Loading SWF files written by the test-side writer: header handling and errors, shape
// definitions, placements with sprites and buttons, fonts and glyph runs.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/tests/SWFTestFiles.h"
#include "foundation/Stream.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::xvg {
namespace {

using namespace test;

SWFLoadResult LoadBytes(const Bytes& file, bool loadContent = true) {
    MemoryStream stream(file.data(), int64_t(file.size()));
    return SWFLoader::Load(SWFLoadOptions{Path(PathLocation::NONE, ""), loadContent}, &stream);
}

TEST(SWFLoader, HeaderAndEndOfDataDecideTheOutcome) {
    FileOptions swapped;
    swapped.frame.xmin = 11000;
    swapped.frame.xmax = 1000;
    FileOptions lzma;
    FileOptions compressed;
    compressed.compressed = true;
    const Bytes shape = SquareShapeTag(1, 0, 0, 100);
    struct Case {
        const char* name;
        Bytes file;
        SWFLoadError error;
        size_t shapes;
        float width, height;
    } cases[] = {
        {"show frame first", File(Concat({ShowFrame(), shape, End()})), SWFLoadError::None, 0, 11000, 8000},
        {"tags after the frame", File(Concat({shape, ShowFrame(), SquareShapeTag(2, 0, 0, 5), End()})),
         SWFLoadError::None, 1, 11000, 8000},
        {"minimum above maximum", File(Concat({End()}), swapped), SWFLoadError::None, 0, 10000, 8000},
        {"compressed", File(Concat({shape, End()}), compressed), SWFLoadError::None, 1, 11000, 8000},
        {"no end tag", File(shape), SWFLoadError::UnexpectedEnd, 0, 0, 0},
        {"not an SWF", Bytes{'X', 'Y', 'Z', 1, 2, 3, 4, 5, 6}, SWFLoadError::Unsupported, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWFLoadResult r = LoadBytes(c.file);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.content.shapes.size(), c.shapes);
        EXPECT_EQ(r.content.width, c.width);
        EXPECT_EQ(r.content.height, c.height);
    }
    Bytes zws = File(Concat({shape, End()}));
    zws[0] = 'Z';
    EXPECT_EQ(LoadBytes(zws).error, SWFLoadError::Unsupported);
}

TEST(SWFLoader, MissingFileIsAnIOErrorWithOneLine) {
    lorimo::test::TempDir dir;
    lorimo::test::LogCapture log;
    const Path missing(PathLocation::NONE, dir / "missing.swf");
    CoroutineContext<SWFLoadResult> load = SWFLoader::Load(SWFLoadOptions{}, missing);
    SWFLoadResult r = SWFLoader::Wait(load);
    EXPECT_EQ(r.error, SWFLoadError::IOError);
    ASSERT_EQ(log.All().size(), 1u);
    EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Could not open"));
}

TEST(SWFLoader, AnExceptionLeavesTheLoadPending) {
    SWFLoader loader(SWFLoadOptions{});
    ThrowingReader reader;
    CoroutineContext<SWFLoadResult> load = loader.LoadFromReader(reader);
    SWFLoadResult r = SWFLoader::Wait(load);
    EXPECT_EQ(r.error, SWFLoadError::Pending);
    EXPECT_TRUE(r.content.shapes.empty());
}

TEST(SWFLoader, ALaterShapeOfOneIdReplacesTheFirst) {
    const Bytes file = File(Concat({SquareShapeTag(1, 0, 0, 100), SquareShapeTag(1, 40, 60, 20), ShowFrame()}));
    SWFLoadResult r = LoadBytes(file);
    ASSERT_EQ(r.error, SWFLoadError::None);
    const SWFShapeDef& def = r.content.shapes.at(1);
    EXPECT_EQ(def.id, 1);
    EXPECT_EQ(def.bounds, Box2f(40, 60, 60, 80));
    ASSERT_EQ(def.shape.paths.size(), 1u);
    EXPECT_EQ(def.shape.bounds, Box2d(2, 3, 3, 4));  // the second square, in pixels

    SWFLoadResult bare = LoadBytes(file, false);
    ASSERT_EQ(bare.error, SWFLoadError::None);
    EXPECT_TRUE(bare.content.shapes.at(1).shape.paths.empty());
    EXPECT_EQ(bare.content.shapes.at(1).bounds, Box2f(40, 60, 60, 80));
}

TEST(SWFLoader, PlacementsResolveTheirKindAndSortByDepth) {
    lorimo::test::LogCapture log;
    // Depth 3 places shape 1; depth 1 places the sprite; depth 2 places id 9, defined only later;
    // a second placement at depth 3 adds a second instance.
    const Bytes file = File(Concat({
        SquareShapeTag(1, 0, 0, 100),
        Sprite(5, Concat({Place(4, 1, Translate(20, 0)), Place(2, 5), ShowFrame(), Place(1, 1), End()})),
        Place(3, 1, Translate(200, -40)),
        Place(1, 5),
        Place(2, 9),
        Place(3, 5),
        SquareShapeTag(9, 0, 0, 10),
        ShowFrame(),
    }));
    SWFLoadResult r = LoadBytes(file);
    ASSERT_EQ(r.error, SWFLoadError::None);
    struct Row {
        int32_t id;
        uint16_t depth;
        SWFInstanceKind kind;
        float tx, ty;
    };
    auto rows = [](const std::vector<SWFInstance>& list) {
        std::vector<Row> out;
        for (const SWFInstance& i : list) out.push_back({i.characterId, i.depth, i.kind, i.matrix.tx, i.matrix.ty});
        return out;
    };
    const std::vector<Row> main = rows(r.content.displayList);
    const Row expectedMain[] = {{5, 1, SWFInstanceKind::Sprite, 0, 0},
                                {1, 3, SWFInstanceKind::Shape, 10, -2},
                                {5, 3, SWFInstanceKind::Sprite, 0, 0}};
    ASSERT_EQ(main.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(main[i].id, expectedMain[i].id) << i;
        EXPECT_EQ(main[i].depth, expectedMain[i].depth) << i;
        EXPECT_EQ(main[i].kind, expectedMain[i].kind) << i;
        EXPECT_EQ(main[i].tx, expectedMain[i].tx) << i;
        EXPECT_EQ(main[i].ty, expectedMain[i].ty) << i;
    }
    // The sprite places itself (resolved, since its entry exists) and shape 1; later frames do
    // not count.
    const std::vector<Row> sprite = rows(r.content.sprites.at(5));
    ASSERT_EQ(sprite.size(), 2u);
    EXPECT_EQ(sprite[0].id, 5);
    EXPECT_EQ(sprite[0].kind, SWFInstanceKind::Sprite);
    EXPECT_EQ(sprite[1].id, 1);
    EXPECT_EQ(sprite[1].tx, 1);
    EXPECT_EQ(log.Count("No def found for ID 9 in swf"), 1u);
}

TEST(SWFLoader, CreateInstanceLooksInTheMapsInOrder) {
    SWFLoader loader(SWFLoadOptions{});
    SWFContent& c = loader.GetContent();
    c.shapes[1];
    c.sprites[1];
    c.images[2];
    c.texts[3];
    c.sprites[3];
    c.images[4];
    c.sprites[4];
    struct Case {
        uint16_t id;
        bool hasImage;
        SWFInstanceKind kind;
    } cases[] = {
        {1, false, SWFInstanceKind::Shape},  {2, false, SWFInstanceKind::None},  {2, true, SWFInstanceKind::Image},
        {3, true, SWFInstanceKind::Text},    {4, false, SWFInstanceKind::Sprite}, {4, true, SWFInstanceKind::Image},
        {7, true, SWFInstanceKind::None},
    };
    lorimo::test::LogCapture log;
    for (const Case& k : cases) {
        swf::PLACEOBJECT tag;
        tag.characterId = k.id;
        tag.flags = swf::PLACEOBJECT::kHasCharacterId | (k.hasImage ? swf::PLACEOBJECT::kHasImage : 0);
        EXPECT_EQ(loader.CreateInstance(tag).kind, k.kind) << k.id << " " << k.hasImage;
    }
    EXPECT_EQ(log.All().size(), 2u);

    // Colour transforms: terms over 256, alpha only from records with alpha.
    swf::PLACEOBJECT tag;
    tag.characterId = 1;
    tag.flags = swf::PLACEOBJECT::kHasCxform | swf::PLACEOBJECT::kHasClipDepth;
    tag.clipDepth = 6;
    tag.cxform.hasMul = tag.cxform.hasAdd = 1;
    tag.cxform.redMul = 128;
    tag.cxform.alphaMul = 64;
    tag.cxform.blueAdd = 256;
    tag.cxform.alphaAdd = 32;
    SWFInstance noAlpha = loader.CreateInstance(tag);
    EXPECT_EQ(noAlpha.colorMultiply[0], 0.5f);
    EXPECT_EQ(noAlpha.colorMultiply[3], 1.0f);
    EXPECT_EQ(noAlpha.colorAdd[2], 1.0f);
    EXPECT_EQ(noAlpha.colorAdd[3], 0.0f);
    EXPECT_EQ(noAlpha.clipDepth, 6);
    tag.cxform.withAlpha = 1;
    SWFInstance withAlpha = loader.CreateInstance(tag);
    EXPECT_EQ(withAlpha.colorMultiply[3], 0.25f);
    EXPECT_EQ(withAlpha.colorAdd[3], 0.125f);
}

TEST(SWFLoader, ButtonsKeepTheirUpStateInRecordDepthOrder) {
    SWFLoader loader(SWFLoadOptions{});
    loader.GetContent().shapes[1];
    loader.GetContent().sprites[8].push_back(SWFInstance{});  // a sprite sharing the button's id
    swf::DEFINEBUTTON button;
    button.id = 8;
    auto record = [](uint8_t flags, uint16_t depth, int32_t x) {
        swf::BUTTONRECORD r;
        r.flags = flags;
        r.characterId = 1;
        r.depth = depth;
        r.matrix = Translate(x, 0);
        return r;
    };
    button.records = {record(swf::BUTTONRECORD::kUp, 5, 100), record(swf::BUTTONRECORD::kUp, 2, 40),
                      record(swf::BUTTONRECORD::kOver, 9, 0)};
    loader.HandleButton(button);
    const std::vector<SWFInstance>& list = loader.GetContent().sprites.at(8);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].depth, 0);
    EXPECT_EQ(list[1].matrix.tx, 2);
    EXPECT_EQ(list[2].depth, 1);
    EXPECT_EQ(list[2].matrix.tx, 5);
    EXPECT_EQ(list[2].colorMultiply[0], 1.0f);
    EXPECT_EQ(list[2].colorAdd[0], 0.0f);
}

Bytes FontTag(uint16_t id, int version, int glyphs) {
    FontSpec font;
    font.id = id;
    font.version = version;
    for (int i = 0; i < glyphs; ++i) {
        font.glyphs.push_back(SquareGlyph(1024 * (i + 1)));
        font.codes.push_back(uint16_t('a' + i));
    }
    return TagBytes(version == 3 ? 75 : 48, DefineFontBody(font));
}

Bytes TextTag(uint16_t id, const std::vector<TextRecordSpec>& records) {
    swf::RECT bounds;
    bounds.xmin = -20;
    bounds.xmax = 2000;
    bounds.ymax = 400;
    return TagBytes(11, DefineTextBody(1, id, bounds, Translate(100, 200), 8, 16, records));
}

TEST(SWFLoader, TextsShareOneOutlinePerGlyph) {
    lorimo::test::LogCapture log;
    TextRecordSpec first;
    first.font = 3;
    first.height = 400;
    first.color = swf::RGBA(0x11, 0x22, 0x33, 0xFF);
    first.xOffset = 40;
    first.yOffset = 300;
    first.glyphs = {{1, 100}, {1, 60}, {7, 10}};
    TextRecordSpec second;
    second.xOffset = 0;
    second.glyphs = {{0, 5}};
    TextRecordSpec noFont;  // font 0 does not exist
    noFont.font = 0;
    noFont.height = 20;
    noFont.glyphs = {{0, 5}};
    TextRecordSpec other;
    other.font = 4;
    other.height = 20;
    other.glyphs = {{1, 5}};
    const Bytes file = File(Concat({
        TextTag(20, {first}),  // before its font: dropped
        FontTag(3, 3, 2),
        FontTag(4, 2, 2),
        TextTag(21, {first, second, noFont, other}),
        TextTag(22, {first}),
        ShowFrame(),
    }));
    SWFLoadResult r = LoadBytes(file);
    ASSERT_EQ(r.error, SWFLoadError::None);
    const SWFContent& c = r.content;
    EXPECT_TRUE(c.texts.at(20).glyphs.empty());
    EXPECT_EQ(c.texts.at(20).bounds, Box2f(-20, 0, 2000, 400));
    EXPECT_EQ(c.texts.at(20).matrix.tx, 5);
    EXPECT_EQ(c.texts.at(20).matrix.ty, 10);
    EXPECT_EQ(log.Count("Could not find definefont id #3"), 1u);
    EXPECT_EQ(log.Count("Could not find definefont id #0"), 1u);

    struct G {
        float x, y, scale;
        int32_t font;
        uint32_t glyph, color;
    };
    const float s3 = 400 / 16.666666f;
    const G expected[] = {{2, 15, s3, 3, 1, 0x112233FF},  {7, 15, s3, 3, 1, 0x112233FF},
                          {10, 15, s3, 3, 7, 0x112233FF}, {0, 15, s3, 3, 0, 0x112233FF},
                          {0.25f, 15, 20 / 0.8333333f, 4, 1, 0x112233FF}};
    const std::vector<SWFGlyphInstance>& glyphs = c.texts.at(21).glyphs;
    ASSERT_EQ(glyphs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(glyphs[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(glyphs[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(glyphs[i].scale, expected[i].scale);
        EXPECT_EQ(glyphs[i].fontId, expected[i].font);
        EXPECT_EQ(glyphs[i].glyphIndex, expected[i].glyph);
        EXPECT_EQ(glyphs[i].color, expected[i].color);
    }
    EXPECT_EQ(c.texts.at(22).glyphs.size(), 3u);
    // Glyphs 1, 7 and 0 of font 3 and glyph 1 of font 4: four outlines, glyph 7 (beyond the font)
    // empty, the others the font's squares over 24576.
    ASSERT_EQ(c.glyphOutlines.size(), 4u);
    const int32_t g1 = c.fontGlyphs.at(3).glyphs.at(1), g7 = c.fontGlyphs.at(3).glyphs.at(7);
    EXPECT_EQ(c.fontGlyphs.at(3).fontId, 3);
    EXPECT_TRUE(c.glyphOutlines[size_t(g7)].commands.empty());
    EXPECT_DOUBLE_EQ(c.glyphOutlines[size_t(g1)].bounds.maxX, 2048.0 / 24576.0);
    EXPECT_NE(c.fontGlyphs.at(4).glyphs.at(1), g1);

    SWFLoadResult bare = LoadBytes(file, false);
    EXPECT_EQ(bare.content.texts.size(), 3u);
    EXPECT_TRUE(bare.content.texts.at(21).glyphs.empty());
    EXPECT_TRUE(bare.content.glyphOutlines.empty());
    EXPECT_TRUE(bare.content.fontGlyphs.empty());
}

}  // namespace
}  // namespace lorimo::xvg
