#include "engine/text/layout/TextLayout.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/text/layout/tests/TextLayoutTestFonts.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

using test::LayoutFonts;

constexpr ScriptTag kLatn = MakeScriptTag("Latn");
constexpr ScriptTag kHebr = MakeScriptTag("Hebr");
constexpr ScriptTag kArab = MakeScriptTag("Arab");
constexpr ScriptTag kDeva = MakeScriptTag("Deva");
constexpr ScriptTag kHani = MakeScriptTag("Hani");
constexpr ScriptTag kThai = MakeScriptTag("Thai");
constexpr ScriptTag kGrek = MakeScriptTag("Grek");

TextLayout Layout(FontId primary, const std::wstring& text, FallbackFonts fallback = {},
                  TextLayoutOptions options = {}, bool detectListItems = false) {
    return TextLayout(LayoutFonts::Get().manager, primary, fallback, text, options, detectListItems);
}

FallbackFonts AllFallbacks(FontId lastResort = FontId::Default()) {
    LayoutFonts& f = LayoutFonts::Get();
    return FallbackFonts{{{kHebr, f.hebrew}, {kArab, f.arabic}, {kDeva, f.devanagari}, {kHani, f.cjk}}, lastResort};
}

// The font of the cluster that covers character i.
FontId FontAt(const TextLayout& layout, size_t i) {
    const int32_t cluster = layout.charClusters[i];
    if (cluster < 0) return FontId();
    return layout.fonts[static_cast<size_t>(layout.clusters[static_cast<size_t>(cluster)].font)].fontId;
}

bool ClusterHasGlyphs(const TextLayout& layout, size_t i) {
    return layout.clusters[static_cast<size_t>(layout.charClusters[i])].hasAllGlyphs != 0;
}

TEST(TextLayoutTest, FontEntriesHoldTheMetricsInEm) {
    const TextLayout layout = Layout(LayoutFonts::Get().basic, L"A");
    ASSERT_EQ(layout.fonts.size(), 1u);
    const TextLayout::FontEntry& e = layout.fonts[0];
    EXPECT_EQ(e.unitsPerEm, 1000);
    EXPECT_EQ(e.spaceGlyph, test::kSpaceGlyph);
    EXPECT_FLOAT_EQ(e.scale, 0.001f);
    EXPECT_FLOAT_EQ(e.ascender, 0.8f);
    EXPECT_FLOAT_EQ(e.descender, -0.41f);
    EXPECT_FLOAT_EQ(e.height, 1.21f);
    EXPECT_FLOAT_EQ(e.lineGap, 0.09f);
    EXPECT_FALSE(layout.hasLastResortFont);
    EXPECT_EQ(layout.lastResortFont, TextLayout::kNoFont);
}

TEST(TextLayoutTest, UnresolvedFontsAreLoggedAndDoNotShiftTheOthers) {
    LayoutFonts& f = LayoutFonts::Get();
    const FontId missing1 = FontId::MakeUserFont(100001);
    const FontId missing2 = FontId::MakeUserFont(100002);
    test::LogCapture log;
    const FallbackFonts fallback{
        {{kHebr, missing1}, {kLatn, missing2}, {kGrek, missing2}, {kArab, f.arabic}, {kHani, f.cjk}},
        FontId::Default()};
    const std::wstring text = L"\x0633\x0644\x0627\x0645 \x4E00";  // Arabic word, space, ideograph
    const TextLayout layout = Layout(FontId::MakeUserFont(100003), text, fallback);

    EXPECT_EQ(log.Count("ERROR TextLayout::Init: invalid font: UserFont_10000"), 4u);
    ASSERT_EQ(layout.fonts.size(), 3u);
    EXPECT_EQ(layout.scriptFonts.count(kHebr), 0u);
    EXPECT_EQ(layout.scriptFonts.count(kLatn), 0u);
    ASSERT_EQ(layout.scriptFonts.count(kArab), 1u);
    EXPECT_EQ(layout.fonts[layout.scriptFonts.at(kArab)].fontId, f.arabic);
    EXPECT_EQ(layout.fonts[layout.scriptFonts.at(kHani)].fontId, f.cjk);
    ASSERT_TRUE(layout.hasLastResortFont);
    EXPECT_EQ(layout.fonts[layout.lastResortFont].fontId, FontId::Default());

    // Every character is drawn with the font meant for it.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(ClusterHasGlyphs(layout, i)) << i;
    }
    EXPECT_EQ(FontAt(layout, 0), f.arabic);
    EXPECT_EQ(FontAt(layout, 5), f.cjk);
    EXPECT_TRUE(ClusterHasGlyphs(layout, 5));

    // No font at all: nothing is shaped and nothing is laid out.
    const TextLayout none = Layout(missing1, L"AB", FallbackFonts{{}, missing2});
    EXPECT_TRUE(none.fonts.empty());
    EXPECT_TRUE(none.clusters.empty());
    EXPECT_EQ(none.charClusters, (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(TextLayout::LineLayout(none, 1.0f).lines.empty());
}

TEST(TextLayoutTest, RepeatedFontsGetAnEntryEach) {
    LayoutFonts& f = LayoutFonts::Get();
    const TextLayout layout = Layout(f.basic, L"A", FallbackFonts{{{kLatn, f.basic}}, f.basic});
    ASSERT_EQ(layout.fonts.size(), 3u);
    EXPECT_EQ(layout.fonts[1].fontId, f.basic);
    EXPECT_EQ(layout.fonts[2].spaceGlyph, layout.fonts[0].spaceGlyph);
    EXPECT_EQ(layout.scriptFonts.at(kLatn), 1u);
    EXPECT_EQ(layout.lastResortFont, 2u);
}

TEST(TextLayoutTest, EmptyText) {
    const TextLayout layout = Layout(LayoutFonts::Get().basic, L"", AllFallbacks());
    EXPECT_EQ(layout.textLength, 0u);
    EXPECT_TRUE(layout.charScripts.empty());
    EXPECT_EQ(layout.fonts.size(), 6u);
    EXPECT_TRUE(layout.glyphs.empty());
    EXPECT_TRUE(layout.clusters.empty());
    EXPECT_TRUE(layout.breakUnits.empty());
    EXPECT_TRUE(layout.paragraphs.empty());
    EXPECT_TRUE(layout.charClusters.empty());
    const TextLayout::LineLayout lines(layout, 1.0f);
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_TRUE(lines.bounds.IsEmpty());
    EXPECT_FALSE(lines.fitFailed);
}

TEST(TextLayoutTest, CodePointsAreCharacters) {
    const TextLayout layout = Layout(FontId::Default(), L"\x1F600");
    EXPECT_EQ(layout.textLength, 1u);
    EXPECT_EQ(layout.charScripts.size(), 1u);
    EXPECT_EQ(layout.charClusters.size(), 1u);
}

TEST(TextLayoutTest, ControlCharactersDrawTheSpaceGlyph) {
    const std::wstring text = L"A\tB\r\nA\x0085" L"B\x2028" L"A\x2029" L"B\x000B\x000C" L"A";
    const TextLayout layout = Layout(LayoutFonts::Get().basic, text);
    size_t controls = 0;
    for (const TextLayout::Glyph& g : layout.glyphs) {
        const wchar_t c = text[g.cluster];
        if (c == L'A' || c == L'B') {
            EXPECT_EQ(g.xAdvance, 600);
            continue;
        }
        ++controls;
        EXPECT_EQ(g.glyph, test::kSpaceGlyph) << std::hex << int(c);
        EXPECT_EQ(g.xAdvance, c == L'\t' ? 2000 : 0) << std::hex << int(c);
    }
    EXPECT_EQ(controls, 8u);
}

TEST(TextLayoutTest, LetterSpacingAndLigatures) {
    // DejaVu Sans joins "fi" into one glyph unless letter spacing turns ligatures off.
    const FontId dejavu = LayoutFonts::Get().dejavu;
    const TextLayout plain = Layout(dejavu, L"fi fi");
    ASSERT_EQ(plain.clusters.size(), 3u);
    EXPECT_EQ(plain.clusters[0].charEnd - plain.clusters[0].charStart, 2);
    for (const auto& c : plain.clusters) EXPECT_EQ(c.letterSpacing, 0);

    const TextLayout spaced = Layout(dejavu, L"fi fi", {}, TextLayoutOptions{0, 0, 0.1f});
    ASSERT_EQ(spaced.clusters.size(), 5u);
    for (const auto& c : spaced.clusters) EXPECT_EQ(c.letterSpacing, 204);  // 0.1 x 2048, truncated

    const TextLayout negative = Layout(dejavu, L"fi fi", {}, TextLayoutOptions{0, 0, -0.1f});
    ASSERT_EQ(negative.clusters.size(), 3u);
    for (const auto& c : negative.clusters) EXPECT_EQ(c.letterSpacing, 0);

    // Arabic keeps its ligatures (lam-alef) and only its spaces get the spacing.
    const std::wstring arabic = L"\x0633\x0644\x0627\x0645 \x0633\x0644\x0627\x0645";
    const TextLayout joined = Layout(LayoutFonts::Get().arabic, arabic, {}, TextLayoutOptions{0, 0, 0.1f});
    bool ligature = false;
    for (const auto& c : joined.clusters) {
        EXPECT_EQ(c.letterSpacing, c.isWhitespace ? 100 : 0) << c.charStart;
        ligature = ligature || c.charEnd - c.charStart >= 2;
    }
    EXPECT_TRUE(ligature);
}

TEST(TextLayoutTest, RightToLeftClustersAreInLogicalOrder) {
    const std::wstring text = L"\x05E9\x05DC\x05D5\x05DD \x05E2\x05D5\x05DC\x05DD";
    const TextLayout layout = Layout(LayoutFonts::Get().hebrew, text);
    ASSERT_EQ(layout.paragraphs.size(), 1u);
    EXPECT_EQ(layout.paragraphs[0].rightToLeft, 1);
    ASSERT_EQ(layout.clusters.size(), text.size());
    for (size_t i = 0; i < layout.clusters.size(); ++i) {
        EXPECT_EQ(layout.clusters[i].charStart, static_cast<int32_t>(i));
        EXPECT_EQ(layout.clusters[i].charEnd, static_cast<int32_t>(i + 1));
        EXPECT_EQ(layout.glyphs[static_cast<size_t>(layout.clusters[i].firstGlyph)].cluster, i);
    }
}

TEST(TextLayoutTest, FallbackFontsAndScriptSets) {
    LayoutFonts& f = LayoutFonts::Get();
    using Set = std::set<ScriptTag>;
    auto set = [](const std::unordered_set<ScriptTag>& s) { return Set(s.begin(), s.end()); };
    struct Case {
        const char* what;
        std::wstring text;
        FallbackFonts fallback;
        size_t probe;  // a character whose font is checked
        FontId expectedFont;
        bool drawn;
        Set fallbackScripts;
        Set missingScripts;
    };
    const Case cases[] = {
        {"primary font", L"AB", AllFallbacks(), 0, f.basic, true, {}, {}},
        {"run script font", L"AB \x05D0\x05D1", AllFallbacks(), 3, f.hebrew, true, {kHebr}, {}},
        {"last-resort font", L"AB ab", AllFallbacks(), 3, FontId::Default(), true, {}, {kLatn}},
        {"no font has it", L"\x0E20\x0E32", AllFallbacks(), 0, FontId::Default(), false, {}, {kThai}},
        {"no last-resort font", L"ab", AllFallbacks(FontId()), 0, f.basic, false, {}, {kLatn}},
        {"script font lacks it, last resort has it", L"\x4E00",
         FallbackFonts{{{kHani, f.hebrew}}, f.cjk}, 0, f.cjk, true, {kHani}, {kHani}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = Layout(f.basic, c.text, c.fallback);
        EXPECT_EQ(FontAt(layout, c.probe), c.expectedFont) << c.what;
        EXPECT_EQ(ClusterHasGlyphs(layout, c.probe), c.drawn) << c.what;
        EXPECT_EQ(set(layout.fallbackScripts), c.fallbackScripts) << c.what;
        EXPECT_EQ(set(layout.missingScripts), c.missingScripts) << c.what;
    }

    const TextLayout latin = Layout(f.basic, L"AB", AllFallbacks());
    EXPECT_EQ(set(latin.primaryScripts), Set{kLatn});

    // An emoji no font has keeps glyph 0; the missing scripts also name emoji.
    const TextLayout emoji = Layout(f.basic, L"AB \x1F600", AllFallbacks());
    EXPECT_FALSE(ClusterHasGlyphs(emoji, 3));
    EXPECT_EQ(emoji.missingScripts.count(kScriptEmoji), 1u);
}

TEST(TextLayoutTest, MissingWordsAreReshapedTogetherWithTheSpacesBetweenThem) {
    LayoutFonts& f = LayoutFonts::Get();
    // Two Devanagari words, each followed by a space, then Latin letters.
    const std::wstring text = L"\x0928\x092E\x0938\x094D\x0924\x0947 \x0926\x0941\x0928\x093F\x092F\x093E AB";
    const TextLayout layout = Layout(f.basic, text, AllFallbacks());
    EXPECT_EQ(FontAt(layout, 0), f.devanagari);
    EXPECT_EQ(FontAt(layout, 6), f.devanagari);   // the space between the words
    EXPECT_EQ(FontAt(layout, 13), f.basic);       // the space after the last word
    EXPECT_EQ(FontAt(layout, 14), f.basic);
    EXPECT_EQ(layout.fallbackScripts, (std::unordered_set<ScriptTag>{kDeva}));
    EXPECT_TRUE(layout.missingScripts.empty());
}

TEST(TextLayoutTest, ListItems) {
    struct Case {
        std::wstring text;
        bool previous;
        bool expected;
    };
    const Case cases[] = {
        {L"- a", false, true},       {L"* a", false, true},      {L"\x2022 a", false, true},
        {L"\x25E6\n", false, true},  {L"*", false, true},        {L"12. a", false, true},
        {L"12 a", false, false},     {L"12", false, false},      {L"1.2", false, false},
        {L"-a", false, false},       {L"  - a", false, false},   {L"  - a", true, true},
        {L"   ", true, false},       {L"", false, false},        {L"a", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsListItemStart(c.text.data(), c.text.size(), c.previous), c.expected)
            << c.text.size() << " characters, previous " << c.previous;
    }

    LayoutFonts& f = LayoutFonts::Get();
    auto flags = [&](const std::wstring& text, bool detect) {
        const TextLayout layout = Layout(f.basic, text, {}, {}, detect);
        std::vector<int> result;
        for (const auto& p : layout.paragraphs) result.push_back(p.isListItem);
        return result;
    };
    EXPECT_EQ(flags(L"- A\n  - B\nA", true), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(flags(L"A\n  - B", true), (std::vector<int>{0, 0}));
    EXPECT_EQ(flags(L"- A\n- B", false), (std::vector<int>{0, 0}));
}

TEST(TextLayoutTest, BreakUnits) {
    LayoutFonts& f = LayoutFonts::Get();
    const TextLayout layout = Layout(f.basic, L"AB  A\n", {}, TextLayoutOptions{0, 0, 0.01f});
    ASSERT_EQ(layout.breakUnits.size(), 2u);
    const TextLayout::BreakUnit& word = layout.breakUnits[0];
    EXPECT_FLOAT_EQ(word.width, 1.74f);  // 600 + 600 + 250 + 250 and 10 of spacing each
    EXPECT_FLOAT_EQ(word.visibleWidth, 1.21f);
    EXPECT_EQ(word.clusterCount, 4);
    EXPECT_EQ(word.visibleClusterCount, 2);
    EXPECT_EQ(word.breakAfter, 1);
    const TextLayout::BreakUnit& last = layout.breakUnits[1];
    EXPECT_FLOAT_EQ(last.width, 0.62f);
    EXPECT_FLOAT_EQ(last.visibleWidth, 0.6f);
    EXPECT_EQ(last.firstCluster, 4);
    EXPECT_EQ(last.visibleClusterCount, 1);
    EXPECT_EQ(last.breakAfter, 2);
    EXPECT_EQ(layout.lineBreaks.size(), 6u);
    EXPECT_EQ(layout.charClusters, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    const TextLayout spaces = Layout(f.basic, L"  A\nB");
    ASSERT_EQ(spaces.breakUnits.size(), 3u);
    EXPECT_EQ(spaces.breakUnits[0].visibleWidth, 0.0f);
    EXPECT_EQ(spaces.breakUnits[0].visibleClusterCount, 0);
    EXPECT_FLOAT_EQ(spaces.breakUnits[0].width, 0.5f);
    EXPECT_EQ(spaces.breakUnits[2].paragraph, 1);
    ASSERT_EQ(spaces.paragraphs.size(), 2u);
    EXPECT_EQ(spaces.paragraphs[1].firstUnit, 2);
    EXPECT_EQ(spaces.paragraphs[1].unitCount, 1);
}

}  // namespace
}  // namespace lorimo
