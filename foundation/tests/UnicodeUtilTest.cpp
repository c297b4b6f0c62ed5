#include "foundation/UnicodeUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace lorimo;

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::wstring wide;
};

const wchar_t R = 0xFFFD;

// Well-formed and malformed UTF-8: the strict check and the decoding of each.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true, L""},
    {"ascii", "Az", true, L"Az"},
    {"two-byte", "\xC3\xA9", true, {0xE9}},
    {"three-byte", "\xE2\x82\xAC", true, {0x20AC}},
    {"four-byte", "\xF0\x9F\x98\x80", true, {0x1F600}},
    {"largest scalar", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
    {"last before surrogates", "\xED\x9F\xBF", true, {0xD7FF}},
    {"first after surrogates", "\xEE\x80\x80", true, {0xE000}},
    {"U+FFFD itself", "\xEF\xBF\xBD", true, {0xFFFD}},
    {"overlong zero", "\xC0\x80", false, {R}},
    {"overlong two-byte", "\xC1\xBF", false, {R}},
    {"overlong three-byte", "\xE0\x80\xAF", false, {R}},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", false, {R}},
    {"high surrogate", "\xED\xA0\x80", false, {R}},
    {"low surrogate", "\xED\xBF\xBF", false, {R}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, {R}},
    {"lead F7", "\xF7\xBF\xBF\xBF", false, {R}},
    {"lead F8", "\xF8\x41", false, {R, L'A'}},
    {"lead FF", "\xFF", false, {R}},
    {"stray continuation", "\x80\x41", false, {R, L'A'}},
    {"two stray continuations", "\x80\xBF", false, {R, R}},
    {"two-byte, bad second", "\xC3\x41", false, {R}},
    {"three-byte, bad second", "\xE2\x41\x82", false, {R}},
    {"three-byte, bad third", "\xE2\x82\x41", false, {R}},
    {"four-byte, bad continuation", "\xF0\x9F\x41\x80", false, {R}},
    {"cut short three-byte", "\xE2\x82", false, {R}},
    {"cut short after text", "a\xF0\x9F\x98", false, {L'a', R}},
    {"cut short stops decoding", "\xC3", false, {R}},
    {"valid after invalid", "\xC0\x80\xC3\xA9", false, {R, 0xE9}},
};

bool HasOnlyScalarValues(const std::wstring& text) {
    for (wchar_t unit : text) {
        uint32_t c = static_cast<uint32_t>(unit);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(Utf8, MalformedInputTable) {
    for (const auto& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        std::wstring wide = Utf8ToWide(c.bytes);
        EXPECT_EQ(wide, c.wide);
        // Decoding and counting step alike, so the decoded length is the count.
        EXPECT_EQ(wide.size(), CountUtf8CodePoints(c.bytes.data(), c.bytes.size()));
        // Whatever came in, what goes out again is well-formed.
        std::string back = WideToUtf8(wide);
        EXPECT_TRUE(IsValidUtf8(back));
        if (c.valid) {
            EXPECT_EQ(back, c.bytes);
        }
    }
}

TEST(Utf8, RandomBytesNeverDecodeToNonScalarValues) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> length(0, 12);
    // Bias towards bytes that start or continue sequences.
    const unsigned char pool[] = {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                  0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
    std::uniform_int_distribution<size_t> pick(0, sizeof(pool) - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        int n = length(rng);
        for (int i = 0; i < n; ++i) {
            bytes.push_back(static_cast<char>(pool[pick(rng)]));
        }
        std::wstring wide = Utf8ToWide(bytes);
        ASSERT_TRUE(HasOnlyScalarValues(wide));
        ASSERT_EQ(wide.size(), CountUtf8CodePoints(bytes.data(), bytes.size()));
        std::string back = WideToUtf8(wide);
        ASSERT_TRUE(IsValidUtf8(back));
        if (IsValidUtf8(bytes)) {
            ASSERT_EQ(back, bytes);
        }
    }
}

TEST(Utf8, CountCodePoints) {
    EXPECT_EQ(CountUtf8CodePoints("\x80\x80\x41", 3), 3u);
    EXPECT_EQ(CountUtf8CodePoints("\xE2\x82", 2), 1u);
    EXPECT_EQ(CountUtf8CodePoints("a\xC3\xA9\xF0\x9F\x98\x80", 7), 3u);
    EXPECT_EQ(CountUtf8CodePoints("", 0), 0u);
}

TEST(Utf8, WideToUtf8Encoding) {
    struct Case {
        std::wstring wide;
        std::string bytes;
    };
    const Case cases[] = {
        {{0x41}, "A"},
        {{0x7F}, "\x7F"},
        {{0x80}, "\xC2\x80"},
        {{0x7FF}, "\xDF\xBF"},
        {{0x800}, "\xE0\xA0\x80"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0x10000}, "\xF0\x90\x80\x80"},
        {{0x1F600}, "\xF0\x9F\x98\x80"},
        {{0x10FFFF}, "\xF4\x8F\xBF\xBF"},
        // Nothing is written for values outside Unicode, a negative unit included.
        {{0x110000}, ""},
        {{L'a', static_cast<wchar_t>(-1), L'b'}, "ab"},
        // A lone surrogate would make ill-formed UTF-8; it becomes U+FFFD.
        {{0xD800}, "\xEF\xBF\xBD"},
        {{0xDFFF, L'x'}, "\xEF\xBF\xBDx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(WideToUtf8(c.wide), c.bytes);
        EXPECT_EQ(Utf8Length(c.wide.data(), c.wide.size()), c.bytes.size());
    }
}

TEST(ScriptTags, TagTextForms) {
    EXPECT_EQ(TagToString(0x44464C54), "DFLT");
    EXPECT_EQ(TagToString(0x4C61746E), "Latn");
    EXPECT_EQ(TagToString(0x41004243), "A");
    EXPECT_EQ(TagToString(0), "");

    EXPECT_EQ(ParseScriptTag("latn"), 0x4C61746Eu);
    EXPECT_EQ(ParseScriptTag("LATN"), 0x4C61746Eu);
    EXPECT_EQ(ParseScriptTag("hAnI"), ParseScriptTag("Hani"));
    for (const char* bad : {"lat", "latin", "la1n", "", "la n", "\xC3\xA9tin"}) {
        EXPECT_EQ(ParseScriptTag(bad), 0u) << bad;
    }
}

TEST(UnicodeLookup, BlocksAndScripts) {
    struct Case {
        uint32_t codePoint;
        uint32_t block;
        const char* script;
    };
    const Case cases[] = {
        {0x0000, 1, "Latn"},
        {0x0041, 1, "Latn"},
        {0x007F, 1, "Latn"},
        {0x0080, 2, "Latn"},
        {0x0250, 5, "Zzzz"},     // IPA Extensions
        {0x0301, 7, "Zzzz"},     // combining acute accent
        {0x03B1, 8, "Grek"},
        {0x0416, 9, "Cyrl"},
        {0x0500, 10, "Cyrl"},
        {0x0531, 11, "Armn"},
        {0x05D0, 12, "Hebr"},
        {0x0627, 13, "Arab"},
        {0x4E00, 120, "Hani"},   // CJK Unified Ideographs
        {0xAC00, 147, "Hang"},
        {0x1F600, 288, "Zzzz"},  // Emoticons
        {0x30000, 304, "Hani"},  // CJK Unified Ideographs Extension G
        {0x3134F, 304, "Hani"},
        {0xE0001, 305, "Zzzz"},  // a tag character
        {0x10FFFF, 308, "Zzzz"},
        {0x0870, 0, "Zzzz"},     // between blocks
        {0x3FFFF, 0, "Zzzz"},
        {0x110000, 0, "Zzzz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "U+" << c.codePoint);
        EXPECT_EQ(GetUnicodeBlock(c.codePoint), c.block);
        EXPECT_EQ(TagToString(GetScriptTag(c.codePoint)), c.script);
    }
}

TEST(UnicodeLookup, ExtendedPictographic) {
    struct Case {
        uint32_t codePoint;
        bool pictographic;
    };
    const Case cases[] = {
        {0x00A9, true},  {0x00AA, false}, {0x00A8, false}, {0x00AE, true},  {0x203C, true},
        {0x1F600, true}, {0x1F1E6, false},  // regional indicators are not pictographic
        {0x1FC00, true}, {0x1FFFD, true}, {0x1FFFE, false}, {0x41, false},   {0x10FFFF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsExtendedPictographic(c.codePoint), c.pictographic)
            << std::hex << "U+" << c.codePoint;
    }
}
