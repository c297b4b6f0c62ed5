#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

#include "engine/text/fonts/FontId.h"
#include "foundation/FormatString.h"

namespace lorimo {
namespace {

template <class T>
std::string Text(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

TEST(FontIdTest, KindsAndTheirText) {
    struct Case {
        uint32_t value;
        bool valid, userFont, defaultFont, builtinMap, userMap, glyphMap;
        uint32_t index;
        const char* text;
    };
    const Case cases[] = {
        {0x00000000, false, false, false, false, false, false, 0, "InvalidFont"},
        {0x30000000, true, true, false, false, false, false, 0, "UserFont_0"},
        {0x3000000C, true, true, false, false, false, false, 12, "UserFont_12"},
        {0x70000000, true, false, true, false, false, false, 0, "DefaultFont"},
        {0x50000000, true, false, false, true, false, true, 0, "BuiltinGlyphMap_0"},
        {0x10000001, true, false, false, false, true, true, 1, "UserGlyphMap_1"},
        // Kinds the manager never makes: no name, only the index.
        {0x20000007, true, false, false, false, false, false, 7, "_7"},
        {0xF0000003, true, false, false, false, false, false, 3, "_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FontId id(c.value);
        EXPECT_EQ(id.IsValid(), c.valid);
        EXPECT_EQ(id.IsUserFont(), c.userFont);
        EXPECT_EQ(id.IsDefaultFont(), c.defaultFont);
        EXPECT_EQ(id.IsBuiltinGlyphMap(), c.builtinMap);
        EXPECT_EQ(id.IsUserGlyphMap(), c.userMap);
        EXPECT_EQ(id.IsGlyphMap(), c.glyphMap);
        EXPECT_EQ(id.GetIndex(), c.index);
        EXPECT_EQ(Text(id), c.text);
    }
}

TEST(FontIdTest, MakersMaskTheIndexAndIdsOrderAsUnsigned) {
    EXPECT_EQ(FontId::MakeUserFont((1ull << 28) + 5), FontId::MakeUserFont(5));
    EXPECT_EQ(FontId::MakeUserFont(5).value, 0x30000005u);
    EXPECT_EQ(FontId::MakeUserGlyphMap(2).value, 0x10000002u);
    EXPECT_EQ(FontId::Default().value, 0x70000000u);
    EXPECT_EQ(FontId::BuiltinGlyphMap().value, 0x50000000u);
    EXPECT_LT(FontId::MakeUserFont(1), FontId(0xF0000000u));
    EXPECT_GT(FontId::Default(), FontId::MakeUserFont(0x0FFFFFFF));
    EXPECT_EQ(FontIdHash()(FontId(0x30000004)), 0x30000004u);
}

TEST(FontIdTest, GlyphKeysOrderHashAndPrint) {
    const GlyphKey a(FontId::MakeUserFont(3), 42);
    EXPECT_EQ(Text(a), "UserFont_3[42]");
    EXPECT_EQ(Text(GlyphKey(FontId::Default(), 17)), "DefaultFont[17]");
    EXPECT_EQ(FormatString("%s", a), "UserFont_3[42]");

    // Font first, then glyph, both unsigned.
    EXPECT_LT(GlyphKey(FontId(0x30000000), 0xFFFFFFFF), GlyphKey(FontId(0x30000001), 0));
    EXPECT_LT(GlyphKey(FontId(0x30000001), 1), GlyphKey(FontId(0x30000001), 0x80000000u));

    const uint64_t f = 0x30000003, g = 42;
    EXPECT_EQ(GlyphKeyHash()(a), static_cast<size_t>(f ^ ((f << 6) + (f >> 2) + g + 0x9E3779B9u)));
}

TEST(FontFaceIdTest, ParsesTheTextForm) {
    struct Case {
        const char* text;
        const char* family;
        int32_t bold, italic;
    };
    const Case cases[] = {
        {"Title", "Title", 0, 0},
        {":bold", "", 1, 0},
        {"Title:Bold:italic", "Title", 0, 1},  // case-sensitive
        {"Title:normal:italic:x", "Title", 0, 1},
        {"Title:bold:italic", "Title", 1, 1},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FontFaceId face{std::string_view(c.text)};
        EXPECT_EQ(face.family, c.family);
        EXPECT_EQ(face.bold, c.bold);
        EXPECT_EQ(face.italic, c.italic);
    }
}

TEST(FontFaceIdTest, PrintsComparesAndHashes) {
    EXPECT_EQ(FontFaceId("Title", 1, 0).ToString(), "Title:bold:normal");
    EXPECT_EQ(FontFaceId().ToString(), "default:normal:normal");
    for (int bold = 0; bold < 2; ++bold) {
        for (int italic = 0; italic < 2; ++italic) {
            const FontFaceId face("Sans Serif", bold, italic);
            EXPECT_EQ(FontFaceId(std::string_view(face.ToString())), face);
        }
    }
    // Only 1 prints as bold, but 2 is still another face.
    EXPECT_EQ(FontFaceId("Title", 2, 0).ToString(), "Title:normal:normal");
    EXPECT_NE(FontFaceId("Title", 2, 0), FontFaceId("Title", 0, 0));

    uint64_t h = std::hash<std::string>()("Title");
    h ^= (h << 6) + (h >> 2) + uint64_t(1) + 0x9E3779B9u;
    h ^= (h << 6) + (h >> 2) + uint64_t(0) + 0x9E3779B9u;
    EXPECT_EQ(FontFaceIdHash()(FontFaceId("Title", 1, 0)), h);
    // A negative flag is widened with its sign.
    uint64_t n = std::hash<std::string>()("x");
    n ^= (n << 6) + (n >> 2) + uint64_t(-1) + 0x9E3779B9u;
    n ^= (n << 6) + (n >> 2) + 0 + 0x9E3779B9u;
    EXPECT_EQ(FontFaceIdHash()(FontFaceId("x", -1, 0)), n);

    std::unordered_set<FontFaceId> faces{FontFaceId("A", 0, 0), FontFaceId("A", 1, 0)};
    EXPECT_EQ(faces.count(FontFaceId("A", 1, 0)), 1u);
    EXPECT_EQ(faces.count(FontFaceId("A", 0, 1)), 0u);
}

}  // namespace
}  // namespace lorimo
