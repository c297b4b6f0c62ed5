#include "engine/text/layout/BidiText.h"

#include <gtest/gtest.h>

namespace lorimo {
namespace {

constexpr ScriptTag kLatn = MakeScriptTag("Latn");
constexpr ScriptTag kGrek = MakeScriptTag("Grek");
constexpr ScriptTag kCyrl = MakeScriptTag("Cyrl");
constexpr ScriptTag kHebr = MakeScriptTag("Hebr");
constexpr ScriptTag kArab = MakeScriptTag("Arab");

const std::wstring kHebrew = L"\x05D0\x05D1\x05D2";  // alef bet gimel

std::vector<std::pair<uint64_t, uint64_t>> Paragraphs(const BidiText& text) {
    std::vector<std::pair<uint64_t, uint64_t>> result;
    for (uint64_t i = 0; i < text.GetParagraphCount(); ++i) {
        result.emplace_back(text.GetParagraph(i).offset, text.GetParagraph(i).length);
    }
    return result;
}

using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

TEST(BidiTextTest, EmptyTextHasNoParagraph) {
    for (bool bidirectional : {false, true}) {
        auto text = CreateBidiText(L"", BidiDirection::Auto, bidirectional);
        EXPECT_EQ(text->GetParagraphCount(), 0u);
        EXPECT_TRUE(text->GetText().empty());
    }
}

TEST(BidiTextTest, ParagraphsEndAfterTheirSeparator) {
    struct Case {
        std::wstring text;
        Spans ltr;
        Spans bidi;
    };
    const Case cases[] = {
        {L"ab\r\nc", {{0, 4}, {4, 1}}, {{0, 4}, {4, 1}}},
        {L"ab\rc", {{0, 3}, {3, 1}}, {{0, 3}, {3, 1}}},
        {L"ab\n", {{0, 3}}, {{0, 3}}},
        {L"a\x2028" L"b", {{0, 3}}, {{0, 3}}},
        {L"a\x2029\x0085" L"b", {{0, 2}, {2, 1}, {3, 1}}, {{0, 2}, {2, 1}, {3, 1}}},
        // The information separators end bidirectional paragraphs only.
        {L"a\x001C" L"b", {{0, 3}}, {{0, 2}, {2, 1}}},
        {L"\n\n", {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Paragraphs(*CreateBidiText(c.text, BidiDirection::Auto, false)), c.ltr);
        EXPECT_EQ(Paragraphs(*CreateBidiText(c.text, BidiDirection::Auto, true)), c.bidi);
    }
}

TEST(BidiTextTest, PartsJoinWithoutSeparatorAndDirectionComesFromTheParagraphStart) {
    auto two = CreateBidiText({{L"abc\n", BidiDirection::LeftToRight}, {kHebrew + L"\n", BidiDirection::Auto}}, true);
    EXPECT_EQ(two->GetText(), L"abc\n" + kHebrew + L"\n");
    ASSERT_EQ(two->GetParagraphCount(), 2u);
    EXPECT_FALSE(two->GetParagraph(0).rtl);
    EXPECT_TRUE(two->GetParagraph(1).rtl);

    // A later part inside the same paragraph does not change its direction.
    auto joined = CreateBidiText({{L"abc ", BidiDirection::LeftToRight}, {kHebrew, BidiDirection::RightToLeft}}, true);
    ASSERT_EQ(joined->GetParagraphCount(), 1u);
    EXPECT_FALSE(joined->GetParagraph(0).rtl);
}

TEST(BidiTextTest, DirectionCodes) {
    struct Case {
        std::wstring text;
        BidiDirection direction;
        bool paragraphRtl;
    };
    const Case cases[] = {
        {L"abc", BidiDirection::RightToLeft, true},
        {L"abc", BidiDirection::Auto, false},
        {L"abc", BidiDirection::AutoRightToLeft, false},
        {kHebrew, BidiDirection::Auto, true},
        {kHebrew, BidiDirection::LeftToRight, false},
        {L"123", BidiDirection::Auto, false},
        {L"123", BidiDirection::AutoRightToLeft, true},
        {L"abc", static_cast<BidiDirection>(7), false},
        {kHebrew, static_cast<BidiDirection>(-1), false},
    };
    for (const Case& c : cases) {
        auto text = CreateBidiText(c.text, c.direction, true);
        EXPECT_EQ(text->GetParagraph(0).rtl, c.paragraphRtl) << static_cast<int>(c.direction);
    }
    // Latin letters in a right-to-left paragraph resolve to an even level.
    auto latin = CreateBidiText(L"abc", BidiDirection::RightToLeft, true);
    EXPECT_EQ(latin->GetParagraphRuns(0), (std::vector<BidiRun>{{0, 3, kLatn, false}}));
}

TEST(BidiTextTest, ParagraphRunsSplitOnLevelAndScriptLineRunsOnLevelOnly) {
    // Latin then Cyrillic at one level: two paragraph runs, one line run.
    auto mixed = CreateBidiText(L"ab\x0431\x0432", BidiDirection::Auto, true);
    EXPECT_EQ(mixed->GetParagraphRuns(0), (std::vector<BidiRun>{{0, 2, kLatn, false}, {2, 2, kCyrl, false}}));
    EXPECT_EQ(mixed->GetLineRuns(0, 4), (std::vector<BidiRun>{{0, 4, kLatn, false}}));

    // Right-to-left paragraph: Hebrew, a space, Latin. Logical order puts Hebrew first, visual
    // order the Latin run leftmost.
    auto rtl = CreateBidiText(kHebrew + L" abc", BidiDirection::Auto, true);
    EXPECT_TRUE(rtl->GetParagraph(0).rtl);
    EXPECT_EQ(rtl->GetParagraphRuns(0), (std::vector<BidiRun>{{0, 4, kHebr, true}, {4, 3, kLatn, false}}));
    EXPECT_EQ(rtl->GetLineRuns(0, 7), (std::vector<BidiRun>{{4, 3, kLatn, false}, {0, 4, kHebr, true}}));

    // Left-to-right paragraph with an Arabic word in the middle: visual order keeps the sides.
    auto ltr = CreateBidiText(L"ab \x0645\x0646 cd", BidiDirection::Auto, true);
    const auto lineRuns = ltr->GetLineRuns(0, 8);
    ASSERT_EQ(lineRuns.size(), 3u);
    EXPECT_EQ(lineRuns[0], (BidiRun{0, 3, kLatn, false}));
    EXPECT_EQ(lineRuns[1], (BidiRun{3, 2, kArab, true}));
    EXPECT_EQ(lineRuns[2].offset, 5u);
}

TEST(BidiTextTest, LineRunsStayInsideTheParagraph) {
    for (bool bidirectional : {false, true}) {
        auto text = CreateBidiText(L"abc\ndef", BidiDirection::Auto, bidirectional);
        EXPECT_EQ(text->GetLineRuns(1, 100), (std::vector<BidiRun>{{1, 3, kLatn, false}})) << bidirectional;
        EXPECT_TRUE(text->GetLineRuns(2, 0).empty());
        EXPECT_TRUE(text->GetLineRuns(7, 1).empty());
    }
}

TEST(BidiTextTest, TrailingSpacesOfALineTakeTheParagraphLevel) {
    // In a right-to-left paragraph the Latin word's trailing space belongs to the paragraph
    // level at the end of a line, so it is placed at the far left of the line.
    auto text = CreateBidiText(kHebrew + L" abc ", BidiDirection::Auto, true);
    EXPECT_EQ(text->GetLineRuns(0, 8),
              (std::vector<BidiRun>{{7, 1, kLatn, true}, {4, 3, kLatn, false}, {0, 4, kHebr, true}}));
}

// The script of every character, read from a paragraph's runs.
std::vector<ScriptTag> CharScripts(const std::vector<BidiRun>& runs) {
    std::vector<ScriptTag> scripts;
    for (const BidiRun& run : runs) scripts.insert(scripts.end(), run.length, run.script);
    return scripts;
}

TEST(BidiTextTest, NeutralCharactersTakeTheScriptAroundThem) {
    using S = std::vector<ScriptTag>;
    const ScriptTag C = kScriptCommon;
    struct Case {
        std::wstring text;
        std::vector<BidiRun> ltrRuns;
        S bidiScripts;
    };
    const Case cases[] = {
        // Leading digits and space take the first letter's script.
        {L"12 ab", {{0, 5, kLatn, false}}, S(5, kLatn)},
        // Neutrals between scripts stay with the script before them.
        {L"ab 12 \x03B1\x03B2", {{0, 6, kLatn, false}, {6, 2, kGrek, false}},
         {kLatn, kLatn, kLatn, kLatn, kLatn, kLatn, kGrek, kGrek}},
        // Only neutral characters: Common throughout.
        {L"12.,", {{0, 4, C, false}}, S(4, C)},
        // The bidirectional pass gives a closing bracket the script of its opening bracket.
        {L"\x03B1(ab)", {{0, 2, kGrek, false}, {2, 3, kLatn, false}}, {kGrek, kGrek, kLatn, kLatn, kGrek}},
        // A combining mark keeps the script of its base.
        {L"\x03B1\x0301" L"a\x0301", {{0, 2, kGrek, false}, {2, 2, kLatn, false}}, {kGrek, kGrek, kLatn, kLatn}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateBidiText(c.text, BidiDirection::Auto, false)->GetParagraphRuns(0), c.ltrRuns);
        EXPECT_EQ(CharScripts(CreateBidiText(c.text, BidiDirection::Auto, true)->GetParagraphRuns(0)),
                  c.bidiScripts);
    }
}

TEST(BidiTextTest, DirectionProbes) {
    struct Case {
        std::wstring text;
        bool determined;
        bool rtl;
        bool ltrOnly;
    };
    const Case cases[] = {
        {L"", false, false, true},
        {L"123", false, false, true},
        {kHebrew, true, true, false},
        {L"abc", true, false, true},
        {L"abc\x05D0", true, false, false},
        // Only the first paragraph decides the detected direction.
        {L"1\n" + kHebrew, false, false, false},
    };
    for (const Case& c : cases) {
        const DetectedDirection d = DetectTextDirection(c.text);
        EXPECT_EQ(d.isDetermined, c.determined);
        EXPECT_EQ(d.isRightToLeft, c.rtl);
        EXPECT_EQ(IsLeftToRightOnly(c.text), c.ltrOnly);
    }
}

}  // namespace
}  // namespace lorimo
