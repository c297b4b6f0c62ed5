#include <gtest/gtest.h>

#include <vector>

#include "engine/vector/swf/SWFReader.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::xvg::swf {
namespace {

using namespace testing;

// An SWF file held in memory, read as the loader reads one: a reader over a plain source.
struct Opened {
    Bytes bytes;
    InputMemoryStream source;
    SWFReader reader;
    explicit Opened(Bytes b) : bytes(std::move(b)), source(bytes.data(), bytes.size()), reader(&source) {}
};

template <typename T>
T& As(const ParsedTag& parsed) {
    T* tag = dynamic_cast<T*>(parsed.tag.get());
    if (!tag) ADD_FAILURE() << "tag code " << parsed.tag->code << " has an unexpected class";
    static T empty{};
    return tag ? *tag : empty;
}

// Reads a tag body on its own, for the result of Tag::Read.
int ReadBody(Tag& tag, uint16_t code, const Bytes& body) {
    InputMemoryStream memory(body.data(), body.size());
    SWFStream stream(&memory);
    SWFStream reader(stream, static_cast<int64_t>(body.size()), SubStream::Exact{});
    tag.code = code;
    tag.start = 0;
    tag.length = static_cast<uint32_t>(body.size());
    return tag.Read(reader);
}

TEST(SWFReader, HeadersOfEachSignature) {
    const Bytes tags = Concat({TagBytes(1, {}), TagBytes(0, {})});
    FileOptions options;
    options.frame.xmin = -40;
    options.frameCount = 3;
    Opened plain(File(tags, options));
    EXPECT_TRUE(plain.reader.IsSupported());
    EXPECT_EQ(plain.reader.GetSignatureKind(), SWFSignatureKind::Uncompressed);
    EXPECT_EQ(plain.reader.GetVersion(), 10);
    EXPECT_EQ(plain.reader.GetFileLength(), plain.bytes.size());
    EXPECT_EQ(plain.reader.GetFrameRect().xmin, -40);
    EXPECT_EQ(plain.reader.GetFrameRect().xmax, 11000);
    EXPECT_EQ(plain.reader.GetFrameRate(), 24 << 8);
    EXPECT_EQ(plain.reader.GetFrameCount(), 3);
    EXPECT_EQ(plain.reader.GetStream().GetPosition(), static_cast<int>(plain.bytes.size()) - 4)
        << "positions count from the file's first byte";

    options.compressed = true;
    Opened zlib(File(tags, options));
    EXPECT_TRUE(zlib.reader.IsSupported());
    EXPECT_EQ(zlib.reader.GetSignatureKind(), SWFSignatureKind::Zlib);
    EXPECT_EQ(zlib.reader.GetFrameCount(), 3);
    EXPECT_EQ(zlib.reader.GetStream().GetPosition(), static_cast<int>(plain.bytes.size()) - 12)
        << "positions restart after the 8-byte header";

    struct Unsupported {
        Bytes header;
        SWFSignatureKind kind;
        uint8_t version;
    };
    const Unsupported others[] = {
        {{'Z', 'W', 'S', 13, 100, 0, 0, 0, 0xFF}, SWFSignatureKind::Lzma, 13},
        {{'G', 'W', 'S', 13, 100, 0, 0, 0}, SWFSignatureKind::None, 0},
        {{'F', 'W', 'X', 13, 100, 0, 0, 0}, SWFSignatureKind::None, 0},
        {{'F', 'W'}, SWFSignatureKind::None, 0},
    };
    for (const Unsupported& u : others) {
        Opened o(u.header);
        EXPECT_FALSE(o.reader.IsSupported());
        EXPECT_EQ(o.reader.GetSignatureKind(), u.kind);
        EXPECT_EQ(o.reader.GetVersion(), u.version);
        EXPECT_EQ(o.reader.GetFrameRect().xmax, 0);
        EXPECT_EQ(o.reader.ReadTag().tag->code, 0);
    }
}

TEST(SWFReader, TagSequenceShortLongAndPastTheEnd) {
    // A short tag the reader leaves half read, a long header on a short body, an unknown tag.
    const Bytes tags = Concat({TagBytes(9, {1, 2, 3, 99, 98}), TagBytes(56, {1, 0, 7, 0, 'a', 0}, true), TagBytes(200, {5, 5}),
                               TagBytes(1, {}), TagBytes(0, {})});
    Opened o(File(tags));
    const ParsedTag background = o.reader.ReadTag();
    EXPECT_EQ(background.tag->length, 5u);
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(background).b, 3);
    const ParsedTag exports = o.reader.ReadTag();
    ASSERT_EQ(As<EXPORTASSETS>(exports).assets.size(), 1u);
    EXPECT_EQ(As<EXPORTASSETS>(exports).assets[0].id, 7);
    EXPECT_EQ(As<EXPORTASSETS>(exports).assets[0].name, "a");
    const ParsedTag unknown = o.reader.ReadTag();
    EXPECT_EQ(unknown.tag->code, 200);
    EXPECT_EQ(std::string(GetTagName(unknown.tag->code)), "?");
    const ParsedTag frame = o.reader.ReadTag();
    EXPECT_EQ(frame.tag->code, 1);
    EXPECT_EQ(frame.tag->length, 0u);
    EXPECT_FALSE(o.reader.IsAtEnd());
    EXPECT_EQ(o.reader.ReadTag().tag->code, 0);
    EXPECT_TRUE(o.reader.IsAtEnd());
    const ParsedTag after = o.reader.ReadTag();
    EXPECT_EQ(after.tag->code, 0);
    EXPECT_EQ(after.tag->length, 0u);
}

TEST(SWFReader, CompressedBodiesEndWithEndTags) {
    FileOptions options;
    options.compressed = true;
    Opened o(File(Concat({TagBytes(9, {1, 2, 3})}), options));
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(o.reader.ReadTag()).g, 2);
    EXPECT_FALSE(o.reader.IsAtEnd()) << "a compressed body stays 8 below its file length";
    const ParsedTag end = o.reader.ReadTag();
    EXPECT_EQ(end.tag->code, 0);
    EXPECT_EQ(end.tag->length, 0u);
}

TEST(SWFReader, CompressedBodyPastItsDeclaredLengthIsRefused) {
    lorimo::test::LogCapture quiet;
    const Bytes tags = Concat({TagBytes(9, {1, 2, 3}), TagBytes(1, {}), TagBytes(0, {})});
    FileOptions options;
    options.compressed = true;
    Bytes good = File(tags, options);
    const uint32_t real = good[4] | good[5] << 8 | good[6] << 16 | uint32_t(good[7]) << 24;

    options.declaredLength = real - 1;
    Opened tooLong(File(tags, options));
    EXPECT_FALSE(tooLong.reader.IsSupported());
    EXPECT_TRUE(tooLong.reader.IsBodyRefused());
    EXPECT_EQ(tooLong.reader.ReadTag().tag->code, 0);

    options.declaredLength = real;
    Opened exact(File(tags, options));
    EXPECT_TRUE(exact.reader.IsSupported());

    // A body cut short reads as far as it goes.
    Bytes cut = good;
    cut.resize(cut.size() - 6);
    Opened shortBody(cut);
    EXPECT_TRUE(shortBody.reader.IsSupported());
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(shortBody.reader.ReadTag()).r, 1);
}

TEST(SWFReader, TagLengthsAreBoundedByTheData) {
    // A length near 4 GiB at the end of a small file, then a zero-length placement before a tag
    // it must not read into.
    const Bytes huge = Concat({TagHeader(6, 0xFFFFFFF0u, true), Bytes{0x2A, 0x00, 0xFF, 0xD8, 0x01}});
    Opened o(File(huge));
    const ParsedTag bits = o.reader.ReadTag();
    EXPECT_EQ(bits.tag->length, 5u);
    EXPECT_EQ(As<DEFINEBITS>(bits).id, 42);
    EXPECT_EQ(As<DEFINEBITS>(bits).ReadJPEGData(*bits.reader, {}), (Bytes{0xFF, 0xD8, 0x01}));
    EXPECT_EQ(o.reader.ReadTag().tag->code, 0);

    Opened zero(File(Concat({TagBytes(26, {}), TagBytes(9, {7, 8, 9}), TagBytes(0, {})})));
    const ParsedTag place = zero.reader.ReadTag();
    EXPECT_EQ(As<PLACEOBJECT>(place).depth, 0) << "a zero-length tag reads nothing of the next tag";
    EXPECT_EQ(As<PLACEOBJECT>(place).flags, 0);
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(zero.reader.ReadTag()).r, 7);

    // A tag running past the end of the data reads what is there, then zeros.
    Bytes cut = File(Concat({TagBytes(9, {4, 5, 6})}));
    cut.resize(cut.size() - 1);
    Opened past(cut);
    const ParsedTag partial = past.reader.ReadTag();
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(partial).g, 5);
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(partial).b, 0);
    EXPECT_EQ(past.reader.ReadTag().tag->code, 0);
}

TEST(SWFReader, DefineShapeOfEachVersion) {
    for (int version = 1; version <= 4; ++version) {
        BitWriter w;
        const auto [fb, lb] = WriteShapeWithStyle(w, {SolidFill(10, 20, 30, 40)}, {SolidLine(20, 1, 2, 3, 4)}, version);
        ShapeWriter s(w, version, fb, lb);
        ShapeWriter::StyleChange c;
        c.fill1 = 1;
        s.Style(c);
        s.Straight(100, 0);
        s.End();
        RECT bounds;
        bounds.xmax = 100;
        bounds.ymax = 50;
        Opened o(File(Concat({TagBytes(DefineShapeCode(version), DefineShapeBody(version, 12, bounds, w.Take())), TagBytes(0, {})})));
        const ParsedTag parsed = o.reader.ReadTag();
        auto& shape = As<DEFINESHAPE>(parsed);
        EXPECT_EQ(shape.version, version);
        EXPECT_EQ(shape.id, 12);
        EXPECT_EQ(shape.shapeBounds.ymax, 50);
        EXPECT_EQ(shape.edgeBounds.xmax, version == 4 ? 100 : 0);
        EXPECT_EQ(shape.hasScalingStrokes, version == 4 ? 1 : 0);
        ASSERT_EQ(shape.shape.fillStyles.size(), 1u);
        EXPECT_EQ(shape.shape.fillStyles[0].color, RGBA(10, 20, 30, version < 3 ? 255 : 40));
        EXPECT_EQ(shape.shape.lineStyles[0].color, RGBA(1, 2, 3, version < 3 ? 255 : 4));
        // The records stay in the tag's reader for the consumer.
        const auto records = ReadAllRecords(shape.shape, *parsed.reader);
        ASSERT_EQ(records.size(), 3u) << version;
        EXPECT_EQ(records[1]->kind, SHAPE::kStraightEdge);
    }
}

TEST(SWFReader, PlacementsOfEachVersion) {
    MATRIX m;
    m.translateX = 200;
    CXFORM cx;
    cx.hasMul = 1;
    cx.redMul = 128;
    // Version 1 with and without a colour transform after the matrix.
    BitWriter v1;
    v1.UI16(3);
    v1.UI16(1);
    WriteMATRIX(v1, m);
    BitWriter v1cx;
    v1cx.Append(v1.bytes());
    WriteCXFORM(v1cx, cx, false);
    // Version 3: class name, character, matrix, name, filters, blend mode, visible + background.
    BitWriter v3;
    v3.UB(8, 0x26);  // has_name, has_matrix, has_character_id
    v3.UB(1, 0);
    v3.UB(7, 0b0101011);  // has_visible, has_class_name, has_blend_mode, has_filter_list
    v3.UI16(5);
    v3.String("Klass");
    v3.UI16(8);
    WriteMATRIX(v3, m);
    v3.String("inst");
    v3.UI8(1);
    v3.UI8(1);  // blur
    v3.FixedValue(Fixed::One());
    v3.FixedValue(Fixed::One());
    v3.UI8(0);
    v3.UI8(12);  // blend mode
    v3.UI8(0);   // invisible
    WriteRGBA(v3, RGBA(1, 2, 3, 4));
    Opened o(File(Concat({TagBytes(4, v1.bytes()), TagBytes(4, v1cx.bytes()), TagBytes(26, PlaceObject2Body(2, 9, m)),
                          TagBytes(70, v3.bytes()), TagBytes(28, {4, 0}), TagBytes(5, {1, 0, 2, 0}), TagBytes(0, {})})));
    const ParsedTag a = o.reader.ReadTag();
    EXPECT_EQ(As<PLACEOBJECT>(a).flags, PLACEOBJECT::kHasMatrix | PLACEOBJECT::kHasCharacterId);
    EXPECT_EQ(As<PLACEOBJECT>(a).matrix.translateX, 200);
    const ParsedTag b = o.reader.ReadTag();
    EXPECT_TRUE(As<PLACEOBJECT>(b).flags & PLACEOBJECT::kHasCxform);
    EXPECT_EQ(As<PLACEOBJECT>(b).cxform.redMul, 128);
    const ParsedTag c = o.reader.ReadTag();
    EXPECT_EQ(As<PLACEOBJECT>(c).version, 2);
    EXPECT_EQ(std::tie(As<PLACEOBJECT>(c).depth, As<PLACEOBJECT>(c).characterId), std::make_tuple(uint16_t{2}, uint16_t{9}));
    const ParsedTag d = o.reader.ReadTag();
    const auto& p3 = As<PLACEOBJECT>(d);
    EXPECT_EQ(p3.version, 3);
    EXPECT_EQ(p3.className, "Klass");
    EXPECT_EQ(p3.characterId, 8);
    EXPECT_EQ(p3.name, "inst");
    ASSERT_EQ(p3.filters.size(), 1u);
    EXPECT_EQ(p3.filters[0]->filterId, 1);
    EXPECT_EQ(p3.blendMode, 12);
    EXPECT_EQ(p3.visible, 0);
    EXPECT_EQ(p3.backgroundColor, RGBA(1, 2, 3, 4));
    const ParsedTag e = o.reader.ReadTag();
    EXPECT_EQ(As<REMOVEOBJECT>(e).depth, 4);
    const ParsedTag f = o.reader.ReadTag();
    EXPECT_EQ(std::tie(As<REMOVEOBJECT>(f).id, As<REMOVEOBJECT>(f).depth), std::make_tuple(uint16_t{1}, uint16_t{2}));
}

TEST(SWFReader, BitmapTagsAndTheirData) {
    const Bytes pixels = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6};
    BitWriter jpeg3;
    jpeg3.UI16(31);
    jpeg3.UI32(10);  // alpha data offset
    jpeg3.Append({0xFF, 0xD8, 0xFF, 0xD8, 1, 2, 0xFF, 0xD9, 0xFF, 0xD8});
    jpeg3.Append({0x78, 0x9C});
    BitWriter png;
    png.UI16(32);
    png.Append({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 7});
    Opened o(File(Concat({TagBytes(8, {0xFF, 0xD8, 0x11, 0xFF, 0xD9}), TagBytes(6, {5, 0, 0xFF, 0xD8, 0x22, 0xFF, 0xD9}),
                          TagBytes(36, DefineBitsLosslessBody(30, 5, 2, 1, 0, pixels, false)), TagBytes(35, jpeg3.bytes()),
                          TagBytes(21, png.bytes()), TagBytes(0, {})})));
    const ParsedTag tables = o.reader.ReadTag();
    const Bytes tableBytes = As<JPEGTABLES>(tables).ReadData(*tables.reader);
    EXPECT_EQ(tableBytes, (Bytes{0xFF, 0xD8, 0x11, 0xFF, 0xD9}));
    const ParsedTag bits = o.reader.ReadTag();
    EXPECT_EQ(As<DEFINEBITS>(bits).ReadJPEGData(*bits.reader, tableBytes),
              (Bytes{0xFF, 0xD8, 0x11, 0x22, 0xFF, 0xD9, 0xFF, 0xD9}));

    const ParsedTag lossless = o.reader.ReadTag();
    const auto& l = As<DEFINEBITSLOSSLESS>(lossless);
    EXPECT_EQ(std::tie(l.version, l.id, l.format, l.width, l.height, l.hasAlpha),
              std::make_tuple(uint8_t{2}, uint16_t{30}, uint8_t{5}, uint16_t{2}, uint16_t{1}, uint8_t{1}));
    const Bytes compressed = l.ReadData(*lossless.reader);
    InputMemoryStream memory(compressed.data(), compressed.size());
    BufferedStreamReader buffered(&memory);
    ZStreamReader inflating(&buffered);
    LosslessBitmapStream stream(&inflating, l.width, l.height, l.format, l.hasAlpha, 0);
    uint8_t row[8];
    ASSERT_TRUE(stream.ReadRow(row, 8));
    EXPECT_EQ(Bytes(row, row + 8), (Bytes{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}));

    const ParsedTag withAlpha = o.reader.ReadTag();
    const auto& j = As<DEFINEBITSJPEG>(withAlpha);
    EXPECT_EQ(j.version, 3);
    EXPECT_EQ(j.format, ImageFormat::JPEG);
    EXPECT_TRUE(j.HasAlpha());
    EXPECT_EQ(j.ReadImageData(*withAlpha.reader), (Bytes{0xFF, 0xD8, 1, 2, 0xFF, 0xD9, 0xFF, 0xD8}));
    EXPECT_EQ(j.ReadAlphaData(*withAlpha.reader), (Bytes{0x78, 0x9C}));

    const ParsedTag pngTag = o.reader.ReadTag();
    EXPECT_EQ(As<DEFINEBITSJPEG>(pngTag).format, ImageFormat::PNG);
    EXPECT_FALSE(As<DEFINEBITSJPEG>(pngTag).HasAlpha());
    EXPECT_EQ(As<DEFINEBITSJPEG>(pngTag).ReadImageData(*pngTag.reader).size(), 9u);
}

TEST(JPEGHelpers, FormatsRepairsAndMerges) {
    const std::pair<Bytes, ImageFormat> formats[] = {
        {{0xFF, 0xD8}, ImageFormat::JPEG},
        {{0xFF, 0xD9, 0xFF, 0xD8}, ImageFormat::JPEG},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::PNG},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::GIF},
        {{'G', 'I', 'F', '8', '7', 'a'}, ImageFormat::Other},
        {{0xFF}, ImageFormat::Other},
    };
    for (const auto& [bytes, format] : formats) EXPECT_EQ(DetectImageFormat(bytes), format);

    const std::pair<Bytes, Bytes> repairs[] = {
        {{0xFF, 0xD8, 0xFF, 0xD8, 1, 0xFF, 0xD9, 0xFF, 0xD8, 2, 3}, {0xFF, 0xD8, 1, 2, 3}},
        {{1, 0xFF, 0xD9, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 5}, {1, 0xFF, 0xD9, 0xFF, 0xD8, 5}},
        {{1, 0xFF, 0xD9, 0xFF, 0xD8}, {1, 0xFF, 0xD9, 0xFF, 0xD8}},  // a pair in the last four bytes stays
        {{0xFF, 0xD8, 0xFF}, {0xFF, 0xD8, 0xFF}},
    };
    for (const auto& [in, out] : repairs) {
        Bytes bytes = in;
        RepairJPEGMarkers(bytes);
        EXPECT_EQ(bytes, out);
    }
    EXPECT_EQ(MergeJPEGTables({0xFF, 0xD8, 0x11, 0xFF, 0xD9}, {0xFF, 0xD8, 0x22, 0xFF, 0xD9}),
              (Bytes{0xFF, 0xD8, 0x11, 0x22, 0xFF, 0xD9, 0xFF, 0xD9}));
    EXPECT_EQ(MergeJPEGTables({}, {0xFF, 0xD8, 0x22}), (Bytes{0xFF, 0xD8, 0x22}));
    EXPECT_EQ(MergeJPEGTables({0xFF, 0xD8, 0x11}, {0xFF, 0xD8}), (Bytes{0xFF, 0xD8, 0x11}));
}

TEST(SWFReader, SpritesHoldTheirControlTagsOnly) {
    MATRIX m;
    const Bytes inner = Concat({TagBytes(26, PlaceObject2Body(1, 4, m)), TagBytes(1, {}), TagBytes(0, {})});
    // A sprite inside a sprite stays a plain tag, and a sprite without an END ends at its tag end.
    const Bytes nested = TagBytes(39, DefineSpriteBody(6, 1, Concat({TagBytes(39, DefineSpriteBody(7, 1, inner)), TagBytes(1, {})})));
    Opened o(File(Concat({TagBytes(39, DefineSpriteBody(5, 2, inner)), nested, TagBytes(9, {1, 2, 3}), TagBytes(0, {})})));
    const ParsedTag sprite = o.reader.ReadTag();
    const auto& s = As<DEFINESPRITE>(sprite);
    EXPECT_EQ(std::tie(s.id, s.frameCount), std::make_tuple(uint16_t{5}, uint16_t{2}));
    ASSERT_EQ(s.tags.size(), 3u);
    EXPECT_EQ(dynamic_cast<const PLACEOBJECT&>(*s.tags[0]).characterId, 4);
    EXPECT_EQ(s.tags[2]->code, 0);
    const ParsedTag outer = o.reader.ReadTag();
    const auto& n = As<DEFINESPRITE>(outer);
    ASSERT_EQ(n.tags.size(), 2u);
    EXPECT_EQ(n.tags[0]->code, 39);
    EXPECT_EQ(dynamic_cast<const DEFINESPRITE*>(n.tags[0].get()), nullptr);
    EXPECT_EQ(n.tags[1]->code, 1);
    EXPECT_EQ(As<SETBACKGROUNDCOLOR>(o.reader.ReadTag()).b, 3);
}

TEST(FontTags, DefineFont2And3) {
    struct Case {
        const char* name;
        int version;
        bool wideOffsets;
        bool wideCodes;
        bool layout;
    };
    const Case cases[] = {
        {"font2 narrow", 2, false, true, true},
        {"font3 wide offsets, narrow codes", 3, true, false, true},
        {"font2 without layout", 2, false, true, false},
    };
    for (const Case& c : cases) {
        FontSpec font;
        font.id = 4;
        font.version = c.version;
        font.glyphs = {SquareGlyph(1024), {}, SquareGlyph(512)};
        font.codes = {'A', ' ', 'C'};
        font.wideOffsets = c.wideOffsets;
        font.wideCodes = c.wideCodes;
        if (c.layout) {
            font.advances = std::vector<int16_t>{1100, 300, -5};
            font.kerning = {KERNINGRECORD()};
            font.kerning[0].code1 = 'A';
            font.kerning[0].code2 = 'C';
            font.kerning[0].adjustment = 0xFFF0;
        }
        Opened o(File(Concat({TagBytes(c.version == 2 ? 48 : 75, DefineFontBody(font)), TagBytes(0, {})})));
        const ParsedTag parsed = o.reader.ReadTag();
        const auto& f = As<DEFINEFONT>(parsed);
        DEFINEFONT again;
        EXPECT_EQ(ReadBody(again, c.version == 2 ? 48 : 75, DefineFontBody(font)), 0) << c.name;
        EXPECT_EQ(f.version, c.version) << c.name;
        EXPECT_EQ(f.name, (Bytes{'F', 'o', 'n', 't'})) << c.name;
        ASSERT_EQ(f.glyphShapes.size(), 3u) << c.name;
        EXPECT_EQ(f.glyphShapes[0], SquareGlyph(1024)) << c.name;
        EXPECT_TRUE(f.glyphShapes[1].empty()) << c.name;
        EXPECT_EQ(f.codeTable, (std::vector<uint16_t>{'A', ' ', 'C'})) << c.name;
        EXPECT_EQ(f.advances.size(), c.layout ? 3u : 0u) << c.name;
        if (c.layout) {
            EXPECT_EQ(f.advances[2], -5);
            EXPECT_EQ(f.ascent, 900);
            ASSERT_EQ(f.kerning.size(), 1u);
            EXPECT_EQ(f.kerning[0].adjustment, 0xFFF0);
        }
        const auto records = f.ReadGlyphShape(2);
        ASSERT_EQ(records.size(), 6u) << c.name;
        EXPECT_EQ(static_cast<const SHAPE::STRAIGHT_EDGE_RECORD&>(*records[1]).dx, 512);
        const DEFINEFONT copy = f;
        EXPECT_EQ(copy.glyphShapes, f.glyphShapes);
    }
}

TEST(FontTags, DefineFontEdgeCases) {
    // Version 1: three glyphs; the last runs to the tag end.
    BitWriter v1;
    v1.UI16(2);
    v1.UI16(6);
    v1.UI16(8);
    v1.UI16(9);
    v1.Append({0xA1, 0xA2, 0xB1, 0xC1, 0xC2, 0xC3});
    // Glyph count 0: nothing after the count.
    FontSpec none;
    none.glyphs = {};
    // The last glyph's end offset points past the tag end.
    FontSpec pastEnd;
    pastEnd.glyphs = {SquareGlyph(10), SquareGlyph(20)};
    pastEnd.codes = {1, 2};
    Bytes pastEndBody = DefineFontBody(pastEnd);
    const size_t lastOffset = 2 + 3 + 4 + 2 + 4;  // id, flags/lang/len, name, count, second offset
    pastEndBody[lastOffset] = 0xFF;
    // Decreasing offsets.
    FontSpec backwards = pastEnd;
    Bytes backwardsBody = DefineFontBody(backwards);
    backwardsBody[lastOffset] = static_cast<uint8_t>(backwardsBody[lastOffset - 2] - 1);  // ends before it starts
    DEFINEFONT refused;
    EXPECT_EQ(ReadBody(refused, 75, pastEndBody), 1);
    DEFINEFONT reversed;
    EXPECT_EQ(ReadBody(reversed, 75, backwardsBody), 1);
    EXPECT_TRUE(reversed.glyphShapes[1].empty());
    Opened o(File(Concat({TagBytes(10, v1.bytes()), TagBytes(48, DefineFontBody(none)), TagBytes(75, pastEndBody),
                          TagBytes(75, backwardsBody), TagBytes(0, {})})));

    const ParsedTag a = o.reader.ReadTag();
    const auto& font1 = As<DEFINEFONT>(a);
    ASSERT_EQ(font1.glyphShapes.size(), 3u);
    EXPECT_EQ(font1.glyphShapes[0], (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(font1.glyphShapes[1], (Bytes{0xB1}));
    EXPECT_EQ(font1.glyphShapes[2], (Bytes{0xC1, 0xC2, 0xC3}));

    const ParsedTag b = o.reader.ReadTag();
    EXPECT_TRUE(As<DEFINEFONT>(b).glyphShapes.empty());
    EXPECT_EQ(As<DEFINEFONT>(b).flags, 0x04);

    for (const char* what : {"past the end", "backwards"}) {
        const ParsedTag t = o.reader.ReadTag();
        const auto& f = As<DEFINEFONT>(t);
        EXPECT_TRUE(f.codeTable.empty()) << what;
        ASSERT_EQ(f.glyphShapes.size(), 2u) << what;
        EXPECT_EQ(f.glyphShapes[0], SquareGlyph(10)) << what;
        EXPECT_TRUE(f.glyphShapes[1].empty()) << what;
    }
}

TEST(FontTags, TextsEditTextsAndButtons) {
    RECT bounds;
    bounds.xmax = 400;
    MATRIX m;
    m.translateY = 30;
    TextRecordSpec first;
    first.font = 4;
    first.height = 240;
    first.color = RGBA(10, 20, 30, 40);
    first.xOffset = -7;
    first.glyphs = {{0, 500}, {2, 480}};
    TextRecordSpec second;
    second.yOffset = 300;
    second.glyphs = {{1, 10}};
    // DEFINETEXT2 without the end byte ends at the tag end.
    const Bytes text2 = DefineTextBody(2, 20, bounds, m, 2, 11, {first, second}, false);
    const Bytes text1 = DefineTextBody(1, 21, bounds, m, 2, 11, {first}, true);

    BitWriter edit;
    edit.UI16(22);
    WriteRECT(edit, bounds);
    edit.Align();
    edit.UB(16, 0b1000010110100010);  // has_text, has_text_color, has_font, has_font_class, has_layout, has_html
    edit.UI16(4);
    edit.String("Serif");
    edit.UI16(360);
    WriteRGBA(edit, RGBA(1, 2, 3, 4));
    edit.UI8(2);
    edit.UI16(10);
    edit.UI16(11);
    edit.UI16(12);
    edit.SI16(-13);
    edit.String("var");
    edit.String("Hello");

    MATRIX bm;
    BitWriter button1;
    button1.UI16(30);
    WriteButtonRecord(button1, 1, 0x0F, 1, 1, bm);
    button1.UI8(0);
    button1.Append({0x07, 0x83, 0x04, 0x00, 'u', 0, 't', 0, 0x00});  // two actions, then the end

    BitWriter button2;
    button2.UI16(31);
    button2.UI8(0);
    button2.UI16(0);  // action offset 0: no condition actions even with bytes after
    WriteButtonRecord(button2, 2, 0x01, 1, 1, bm);
    button2.UI8(0);
    button2.Append({8, 0, 1, 2, 0x07, 0x00});

    BitWriter button3;
    button3.UI16(32);
    button3.UI8(0);
    button3.UI16(3);
    button3.UI8(0);
    button3.Append({8, 0, 0x01, 0x02, 0x07, 0x00});  // size 8, flags, one action
    button3.Append({0, 0, 0x00, 0x04, 0x06, 0x00});  // size 0 ends the list
    Opened o(File(Concat({TagBytes(33, text2), TagBytes(11, text1), TagBytes(37, edit.bytes()), TagBytes(7, button1.bytes()),
                          TagBytes(34, button2.bytes()), TagBytes(34, button3.bytes()), TagBytes(0, {})})));

    const ParsedTag t2 = o.reader.ReadTag();
    const auto& text = As<DEFINETEXT>(t2);
    EXPECT_EQ(text.version, 2);
    EXPECT_EQ(text.matrix.translateY, 30);
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.records[0].color, RGBA(10, 20, 30, 40));
    EXPECT_EQ(text.records[0].xOffset, -7);
    EXPECT_EQ(text.records[0].glyphs[1].advance, 480);
    EXPECT_EQ(text.records[1].yOffset, 300);
    const ParsedTag t1 = o.reader.ReadTag();
    ASSERT_EQ(As<DEFINETEXT>(t1).records.size(), 1u);
    EXPECT_EQ(As<DEFINETEXT>(t1).records[0].color, RGBA(10, 20, 30, 255));

    const ParsedTag e = o.reader.ReadTag();
    const auto& et = As<DEFINEEDITTEXT>(e);
    EXPECT_EQ(et.fontId, 4);
    EXPECT_EQ(et.fontClass, "Serif");
    EXPECT_EQ(et.fontHeight, 360);
    EXPECT_EQ(et.textColor, RGBA(1, 2, 3, 4));
    EXPECT_EQ(std::tie(et.align, et.leftMargin, et.indent, et.leading),
              std::make_tuple(uint8_t{2}, uint16_t{10}, uint16_t{12}, int16_t{-13}));
    EXPECT_EQ(et.varName, "var");
    EXPECT_EQ(et.initialText, "Hello");
    EXPECT_TRUE(et.flags & DEFINEEDITTEXT::kHasHTML);

    const ParsedTag b1 = o.reader.ReadTag();
    const auto& button = As<DEFINEBUTTON>(b1);
    EXPECT_EQ(button.version, 1);
    ASSERT_EQ(button.records.size(), 1u);
    EXPECT_EQ(button.records[0].flags, 0x0F);
    ASSERT_EQ(button.actions.size(), 2u);
    EXPECT_EQ(button.actions[0].flags, 0x0800);
    EXPECT_EQ(button.actions[0].actions[0]->code, 7);
    EXPECT_EQ(dynamic_cast<const GETURL_ACTIONRECORD&>(*button.actions[1].actions[0]).url, "u");
    const ParsedTag b2 = o.reader.ReadTag();
    EXPECT_EQ(As<DEFINEBUTTON>(b2).records.size(), 1u);
    EXPECT_TRUE(As<DEFINEBUTTON>(b2).actions.empty());
    const ParsedTag b3 = o.reader.ReadTag();
    ASSERT_EQ(As<DEFINEBUTTON>(b3).actions.size(), 2u);
    EXPECT_EQ(As<DEFINEBUTTON>(b3).actions[0].flags, 0x0201);
    EXPECT_EQ(As<DEFINEBUTTON>(b3).actions[1].condActionSize, 0);
    EXPECT_EQ(As<DEFINEBUTTON>(b3).actions[1].actions[0]->code, 6);
}

}  // namespace
}  // namespace lorimo::xvg::swf
