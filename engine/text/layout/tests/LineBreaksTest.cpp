#include "engine/text/layout/LineBreaks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/layout/LineBreakTable.h"

namespace lorimo {
namespace {

// Break kinds as a string: '.' none, 'a' allowed, 'R' required.
std::string Kinds(const LineBreaks& breaks) {
    std::string s;
    for (LineBreakKind k : breaks) s += k == LineBreakKind::None ? '.' : k == LineBreakKind::Allowed ? 'a' : 'R';
    return s;
}

using Breaker = LineBreaks (*)(const wchar_t*, size_t);

TEST(LineBreaksTest, EmptyAndSingleCharacter) {
    for (Breaker breaker : {&ComputeLineBreaks, &ComputeWordLineBreaks, &ComputePairTableLineBreaks}) {
        EXPECT_TRUE(breaker(L"", 0).empty());
        EXPECT_EQ(Kinds(breaker(L"x", 1)), "R");
    }
}

TEST(LineBreaksTest, PairTable) {
    struct Case {
        std::wstring text;
        std::string expected;
    };
    const Case cases[] = {
        {L"ab cd", "..a.R"},
        {L"ab   cd", "....a.R"},                // only after the last space
        {L"\x4E00\x4E8C", "aR"},                // ideograph, ideograph
        {L"a(b", "..R"},                        // no break before or after the parenthesis
        {L"a (b", ".a.R"},
        {L"a\n\x4E00", ".RR"},                  // the hard break stays Required
        {L"a\r\nb", ".RRR"},
        {L"a\x00A0" L"b", "..R"},               // no-break space
        {L"a\x2028" L"b", ".RR"},
        {L"1,000", "....R"},                     // numbers keep together
        {L"a-b", ".aR"},                         // break after a hyphen
        {L"\x3002\x4E00", "aR"},                 // ideographic full stop, then an ideograph
        {L"\x4E00\x3002", ".R"},                 // no break before closing punctuation
        {L"a\x0301 b", "..aR"},                  // the combining mark stays with its base
        {std::wstring(L"a") + wchar_t(0x10FFFE) + L" b", "..aR"},  // above the table: a letter
        // A leading hard break gets no entry of its own and counts as a word joiner before what follows.
        {L"\n b", ".aR"},
        {L"\n\x4E00", ".R"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kinds(ComputePairTableLineBreaks(c.text.data(), c.text.size())), c.expected)
            << "text of " << c.text.size() << " characters, expected " << c.expected;
    }
}

TEST(LineBreaksTest, ClassTableCoversEveryCodePoint) {
    const auto lasts = line_break_table::RangeLasts();
    const auto classes = line_break_table::RangeClasses();
    ASSERT_EQ(lasts.size(), classes.size());
    ASSERT_FALSE(lasts.empty());
    EXPECT_EQ(lasts.back(), 0x10FFFDu);
    for (size_t i = 1; i < lasts.size(); ++i) {
        ASSERT_LT(lasts[i - 1], lasts[i]);
        ASSERT_NE(classes[i - 1], classes[i]) << "neighbouring ranges of one class at " << i;
    }

    struct Case {
        uint32_t codePoint;
        LineBreakClass expected;
    };
    const Case cases[] = {
        {0x20, kLineBreakSP},    {0x0A, kLineBreakLF},    {0x0B, kLineBreakBK},   {0x2029, kLineBreakBK},
        {0x0D, kLineBreakCR},    {0x85, kLineBreakNL},    {0xD800, kLineBreakSG}, {0xFFFC, kLineBreakCB},
        {0x09, kLineBreakBA},    {0x28, kLineBreakOP},    {0x29, kLineBreakCP},   {0x30, kLineBreakNU},
        {0xA0, kLineBreakGL},    {0x200B, kLineBreakZW},  {0x200D, kLineBreakCM}, {0x2060, kLineBreakWJ},
        {0x1100, kLineBreakJL},  {0xAC00, kLineBreakH2},  {0xAC01, kLineBreakH3}, {0x3001, kLineBreakCL},
        {0x05D0, kLineBreakHL},  {0x0E01, kLineBreakAL},  {0xE000, kLineBreakAL}, {0x3041, kLineBreakID},
        {0x1F1E6, kLineBreakRI}, {0x1F44D, kLineBreakID}, {0x1F3FB, kLineBreakCM}, {0x20000, kLineBreakID},
        {0x10FFFE, kLineBreakAL}, {0xFFFFFFFF, kLineBreakAL},
    };
    for (const Case& c : cases) EXPECT_EQ(GetLineBreakClass(c.codePoint), c.expected) << std::hex << c.codePoint;
}

TEST(LineBreaksTest, Unibreak) {
    struct Case {
        std::wstring text;
        std::string lines;
        std::string words;
    };
    const Case cases[] = {
        {L"ab cd", "..a.R", "..a.R"},
        {L"ab\ncd", "..R.R", "..R.R"},
        {L"a\r\nb", "..RR", "..RR"},
        {L"\x4E00\x4E8C", "aR", "aR"},
        {L"e-mail x", ".a....aR", ".a....aR"},
        // Between two katakana a line may break, but it is no word boundary.
        {L"\x30AB\x30BF", "aR", ".R"},
        {L"a\x00A0" L"b", "..R", "..R"},
    };
    for (const Case& c : cases) {
        const LineBreaks lines = ComputeLineBreaks(c.text.data(), c.text.size());
        const LineBreaks words = ComputeWordLineBreaks(c.text.data(), c.text.size());
        EXPECT_EQ(Kinds(lines), c.lines) << c.lines;
        EXPECT_EQ(Kinds(words), c.words) << c.words;
    }
}

TEST(LineBreaksTest, CodePointsOutsideUnicodeBreakLikeTheReplacementCharacter) {
    // 0xFFFFFFFF is libunibreak's own end-of-text marker: passed through, it aborts the process.
    const wchar_t bad[] = {static_cast<wchar_t>(0xFFFFFFFF), static_cast<wchar_t>(0x110000),
                           static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF)};
    for (const wchar_t c : bad) {
        const std::wstring text = std::wstring(L"ab ") + c + L" cd";
        std::wstring replaced = text;
        replaced[3] = 0xFFFD;
        EXPECT_EQ(Kinds(ComputeLineBreaks(text.data(), text.size())),
                  Kinds(ComputeLineBreaks(replaced.data(), replaced.size())))
            << std::hex << static_cast<uint32_t>(c);
        EXPECT_EQ(Kinds(ComputeWordLineBreaks(text.data(), text.size())),
                  Kinds(ComputeWordLineBreaks(replaced.data(), replaced.size())))
            << std::hex << static_cast<uint32_t>(c);
        // The caller's text is not changed.
        EXPECT_EQ(static_cast<uint32_t>(text[3]), static_cast<uint32_t>(c));
    }
}

TEST(LineBreaksTest, WordFilterOnlyWithdrawsAllowedBreaks) {
    const std::wstring text =
        L"Hello, world! e-mail 1,5 km (x) \x4E00\x4E8C\x3002 \x05E9\x05DC\x05D5\x05DD. a\r\nb\x2028" L"c";
    const LineBreaks lines = ComputeLineBreaks(text.data(), text.size());
    const LineBreaks words = ComputeWordLineBreaks(text.data(), text.size());
    ASSERT_EQ(lines.size(), words.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != LineBreakKind::Allowed) {
            EXPECT_EQ(words[i], lines[i]) << i;
        }
    }
}

}  // namespace
}  // namespace lorimo
