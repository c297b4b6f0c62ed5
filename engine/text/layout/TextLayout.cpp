// TextLayout construction: copying the inputs, resolving the font list into font entries, and the
// paragraph pass that shapes each paragraph and cuts its clusters into break units.

#include "engine/text/layout/TextLayout.h"

#include <algorithm>

#include <hb.h>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/layout/TextShaping.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

bool IsListMarkerSymbol(wchar_t c) { return c == L'*' || c == L'-' || c == 0x2022 || c == 0x25E6; }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

bool IsLayoutWhitespace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsListItemStart(const wchar_t* chars, size_t count, bool previousIsListItem) {
    size_t i = 0;
    if (previousIsListItem) {
        while (i < count && IsLayoutWhitespace(static_cast<uint32_t>(chars[i]))) ++i;
    }
    if (i >= count) return false;
    if (IsListMarkerSymbol(chars[i])) {
        ++i;
    } else if (IsAsciiDigit(chars[i])) {
        while (i < count && IsAsciiDigit(chars[i])) ++i;
        if (i >= count || chars[i] != L'.') return false;
        ++i;
    } else {
        return false;
    }
    return i == count || IsLayoutWhitespace(static_cast<uint32_t>(chars[i]));
}

TextLayout::TextLayout(FontManager& fontManager, FontId primaryFont, const FallbackFonts& fallbackFonts,
                       const std::wstring& text_, const TextLayoutOptions& options_, bool detectListItems_) {
    Init(fontManager, primaryFont, fallbackFonts, text_, options_, detectListItems_);
    Shape();
}

TextLayout::~TextLayout() = default;

void TextLayout::Init(FontManager& fontManager, FontId primaryFont, const FallbackFonts& fallbackFonts,
                      const std::wstring& text_, const TextLayoutOptions& options_, bool detectListItems_) {
    text = text_;
    bidiText = CreateBidiText(text, BidiDirection::Auto, true);
    textLength = text.size();
    options = options_;
    detectListItems = detectListItems_;
    clusters.reserve(textLength);
    glyphs.reserve(textLength);
    lineBreaks.reserve(textLength);

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    charScripts.resize(textLength);
    for (size_t i = 0; i < textLength; ++i) {
        charScripts[i] = static_cast<ScriptTag>(hb_unicode_script(unicode, static_cast<hb_codepoint_t>(text[i])));
    }

    // Resolves one listed font; its index in fonts, or kNoFont when it does not resolve. Indices
    // are taken from the entries actually made, so a font that fails does not shift the others.
    auto addFont = [&](FontId id) -> uint64_t {
        const Font* font = fontManager.GetFont(id);
        hb_font_t* hbFont = FontManager::GetHbFont(font);
        const FontMetrics* metrics = FontManager::GetMetrics(font);
        if (!hbFont || !metrics || metrics->unitsPerEm <= 0) {
            LogFormat(LOG_ERROR, "TextLayout::Init: invalid font: %s", id);
            return kNoFont;
        }
        FontEntry entry;
        entry.fontId = id;
        entry.hbFont = hbFont;
        hb_codepoint_t space = 0;
        if (!hb_font_get_glyph(hbFont, 0x20, 0, &space)) {
            LogFormat(LOG_WARN, "TextLayout::Init: missing space glyph in %s", id);
            space = 0;
        }
        entry.spaceGlyph = space;
        entry.unitsPerEm = metrics->unitsPerEm;
        entry.scale = 1.0f / static_cast<float>(metrics->unitsPerEm);
        entry.height = static_cast<float>(metrics->ascender - metrics->descender) * entry.scale;
        entry.lineGap = static_cast<float>(metrics->lineGap) * entry.scale;
        entry.ascender = static_cast<float>(metrics->ascender) * entry.scale;
        entry.descender = static_cast<float>(metrics->descender) * entry.scale;
        fonts.push_back(entry);
        return fonts.size() - 1;
    };

    addFont(primaryFont);
    for (const auto& [script, id] : fallbackFonts.fonts) {
        const uint64_t index = addFont(id);
        if (index != kNoFont) scriptFonts[script] = index;
    }
    if (fallbackFonts.lastResort.IsValid()) {
        lastResortFont = addFont(fallbackFonts.lastResort);
        hasLastResortFont = lastResortFont != kNoFont;
    }
}

void TextLayout::Shape() {
    ShapingContext context;
    bool listItem = false;
    for (uint64_t p = 0; p < bidiText->GetParagraphCount(); ++p) {
        const BidiParagraph paragraph = bidiText->GetParagraph(p);
        const std::vector<BidiRun> runs = bidiText->GetParagraphRuns(p);
        const wchar_t* chars = text.data() + paragraph.offset;
        if (detectListItems) listItem = IsListItemStart(chars, paragraph.length, listItem);

        const LineBreaks breaks = ComputeWordLineBreaks(chars, paragraph.length);
        lineBreaks.insert(lineBreaks.end(), breaks.begin(), breaks.end());

        const size_t clustersBefore = clusters.size();
        const size_t unitsBefore = breakUnits.size();
        // Without any usable font nothing can be shaped; the paragraph keeps no units.
        if (!fonts.empty()) {
            for (const BidiRun& run : runs) {
                context.SetRun(run, options.letterSpacing);
                ShapeRun(context, run);
            }
        }
        BuildBreakUnits(clustersBefore);
        AddParagraph(unitsBefore, listItem, paragraph.rtl);
    }
    BuildCharClusters();
}

void TextLayout::BuildBreakUnits(size_t firstCluster) {
    size_t i = firstCluster;
    while (i < clusters.size()) {
        BreakUnit unit;
        unit.firstCluster = static_cast<int32_t>(i);
        while (i < clusters.size()) {
            const Cluster& cluster = clusters[i++];
            const float scale = fonts[static_cast<size_t>(cluster.font)].scale;
            if (!cluster.isWhitespace) {
                unit.visibleWidth = unit.width + static_cast<float>(cluster.advance) * scale;
                unit.visibleClusterCount = unit.clusterCount + 1;
            }
            unit.width += static_cast<float>(int64_t{cluster.advance} + cluster.letterSpacing) * scale;
            ++unit.clusterCount;

            LineBreakKind kind = LineBreakKind::None;
            for (int32_t c = cluster.charStart; c < cluster.charEnd; ++c) {
                kind = std::max(kind, lineBreaks[static_cast<size_t>(c)]);
            }
            if (kind != LineBreakKind::None) {
                unit.breakAfter = static_cast<uint8_t>(kind);
                break;
            }
        }
        breakUnits.push_back(unit);
    }
}

void TextLayout::AddParagraph(size_t firstUnit, bool isListItem, bool rightToLeft) {
    const int32_t index = static_cast<int32_t>(paragraphs.size());
    for (size_t u = firstUnit; u < breakUnits.size(); ++u) breakUnits[u].paragraph = index;
    Paragraph paragraph;
    paragraph.firstUnit = static_cast<int32_t>(firstUnit);
    paragraph.unitCount = static_cast<int32_t>(breakUnits.size() - firstUnit);
    paragraph.isListItem = isListItem ? 1 : 0;
    paragraph.rightToLeft = rightToLeft ? 1 : 0;
    paragraphs.push_back(paragraph);
}

void TextLayout::BuildCharClusters() {
    charClusters.assign(textLength, -1);
    for (size_t i = 0; i < clusters.size(); ++i) {
        for (int32_t c = clusters[i].charStart; c < clusters[i].charEnd; ++c) {
            charClusters[static_cast<size_t>(c)] = static_cast<int32_t>(i);
        }
    }
}

}  // namespace lorimo
