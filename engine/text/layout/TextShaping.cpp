// TextLayout shaping: each run is shaped with the primary font; clusters that come back with
// missing glyphs are shaped again with the run script's fallback font, then cluster by cluster
// with the font of each character's own script, and last with the last-resort font.

#include "engine/text/layout/TextShaping.h"

#include <algorithm>
#include <cmath>

#include "engine/text/layout/ShapingFeatures.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo {

namespace {

constexpr ScriptTag kNoLetterSpacingScripts[] = {
    MakeScriptTag("Arab"), MakeScriptTag("Beng"), MakeScriptTag("Deva"), MakeScriptTag("Guru"),
    MakeScriptTag("Mand"), MakeScriptTag("Mani"), MakeScriptTag("Modi"), MakeScriptTag("Mong"),
    MakeScriptTag("Nkoo"), MakeScriptTag("Ogam"), MakeScriptTag("Phag"), MakeScriptTag("Phlp"),
    MakeScriptTag("Shrd"), MakeScriptTag("Sylo"), MakeScriptTag("Syrc"), MakeScriptTag("Tirh"),
};

hb_feature_t ParseFeature(const char* text) {
    hb_feature_t feature{};
    hb_feature_from_string(text, -1, &feature);
    return feature;
}

const std::vector<hb_feature_t>& NoFeatures() {
    static const std::vector<hb_feature_t> list;
    return list;
}

// Letter-spaced text must not join letters into ligatures.
const std::vector<hb_feature_t>& NoLigatureFeatures() {
    static const std::vector<hb_feature_t> list{ParseFeature("-liga"), ParseFeature("-clig")};
    return list;
}

bool IsControlBreak(uint32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tabs advance two em and line and paragraph separators nothing; both draw the space glyph.
void FixControlGlyph(TextLayout::Glyph& glyph, uint32_t c, const TextLayout::FontEntry& font) {
    if (c == 0x09) {
        glyph.xAdvance = 2 * font.unitsPerEm;
    } else if (IsControlBreak(c)) {
        glyph.xAdvance = 0;
    } else {
        return;
    }
    glyph.glyph = font.spaceGlyph;
}

}  // namespace

const hb_feature_t& NoKerningFeature() {
    static const hb_feature_t feature = ParseFeature("-kern");
    return feature;
}

const hb_feature_t& NoLigaturesFeature() {
    static const hb_feature_t feature = ParseFeature("-liga");
    return feature;
}

const hb_feature_t& NoContextualLigaturesFeature() {
    static const hb_feature_t feature = ParseFeature("-clig");
    return feature;
}

bool IsNoLetterSpacingScript(ScriptTag script) {
    return std::find(std::begin(kNoLetterSpacingScripts), std::end(kNoLetterSpacingScripts), script) !=
           std::end(kNoLetterSpacingScripts);
}

TextLayout::ShapingContext::ShapingContext()
    : buffer(hb_buffer_create()), language(hb_language_get_default()), features(&NoFeatures()) {}

TextLayout::ShapingContext::~ShapingContext() { hb_buffer_destroy(buffer); }

void TextLayout::ShapingContext::SetRun(const BidiRun& run, float letterSpacing) {
    script = run.script;
    direction = run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    features = letterSpacing > 0 && !IsNoLetterSpacingScript(run.script) ? &NoLigatureFeatures() : &NoFeatures();
}

TextLayout::ShapeResult TextLayout::ShapeRange(ShapingContext& context, const BidiRun&, uint64_t start,
                                               uint64_t count, uint64_t fontIndex) {
    const FontEntry& font = fonts[fontIndex];
    hb_buffer_t* buffer = context.buffer;
    hb_buffer_clear_contents(buffer);
    // The whole text goes in, so that HarfBuzz sees the characters around the range as context
    // and numbers clusters by their index in the text.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(textLength),
                        static_cast<unsigned>(start), static_cast<int>(count));
    hb_buffer_set_language(buffer, context.language);
    hb_buffer_set_script(buffer, ToHbScript(context.script));
    hb_buffer_set_direction(buffer, context.direction);
    hb_shape(font.hbFont, buffer, context.features->data(), static_cast<unsigned>(context.features->size()));

    unsigned length = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &length);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &length);

    ShapeResult result;
    result.glyphs.reserve(length);
    for (unsigned i = 0; i < length; ++i) {
        Glyph glyph;
        glyph.glyph = infos[i].codepoint;
        glyph.cluster = infos[i].cluster;
        glyph.xAdvance = positions[i].x_advance;
        glyph.xOffset = positions[i].x_offset;
        glyph.yOffset = positions[i].y_offset;
        if (glyph.cluster < textLength) FixControlGlyph(glyph, static_cast<uint32_t>(text[glyph.cluster]), font);
        result.glyphs.push_back(glyph);
    }

    const float spacingUnits = std::trunc(static_cast<float>(font.unitsPerEm) * ClampLetterSpacing(options.letterSpacing));
    // The largest float below 2^31, for fonts whose metrics claim an absurd em.
    const int32_t spacing = spacingUnits > 0 ? static_cast<int32_t>(std::min(spacingUnits, 2147483520.0f)) : 0;
    const bool rtl = context.direction == HB_DIRECTION_RTL;
    const bool letterSpacedScript = !IsNoLetterSpacingScript(context.script);
    const auto end = static_cast<int32_t>(start + count);
    size_t a = 0;
    while (a < length) {
        size_t f = a + 1;
        while (f < length && result.glyphs[f].cluster == result.glyphs[a].cluster) ++f;
        Cluster cluster;
        cluster.font = static_cast<int32_t>(fontIndex);
        cluster.charStart = static_cast<int32_t>(result.glyphs[a].cluster);
        if (rtl) {
            cluster.charEnd = a == 0 ? end : static_cast<int32_t>(result.glyphs[a - 1].cluster);
        } else {
            cluster.charEnd = f >= length ? end : static_cast<int32_t>(result.glyphs[f].cluster);
        }
        cluster.firstGlyph = static_cast<int32_t>(a);
        cluster.glyphCount = static_cast<int32_t>(f - a);
        bool allGlyphs = true;
        for (size_t g = a; g < f; ++g) {
            cluster.advance += result.glyphs[g].xAdvance;
            if (result.glyphs[g].glyph == 0) allGlyphs = false;
        }
        cluster.hasAllGlyphs = allGlyphs ? 1 : 0;
        bool whitespace = true;
        for (int32_t c = cluster.charStart; c < cluster.charEnd && whitespace; ++c) {
            whitespace = IsLayoutWhitespace(static_cast<uint32_t>(text[static_cast<size_t>(c)]));
        }
        cluster.isWhitespace = whitespace ? 1 : 0;
        cluster.letterSpacing = letterSpacedScript || whitespace ? spacing : 0;
        result.clusters.push_back(cluster);
        a = f;
    }
    if (rtl) std::reverse(result.clusters.begin(), result.clusters.end());
    return result;
}

bool TextLayout::AdvanceClusterGroup(const ShapeResult& result, ClusterGroup& group) {
    const std::vector<Cluster>& clusters = result.clusters;
    const uint64_t first = group.firstCluster + group.clusterCount;
    if (first >= clusters.size()) return false;
    uint64_t count = 1;
    const bool hasAll = clusters[first].hasAllGlyphs != 0;
    if (hasAll) {
        while (first + count < clusters.size() && clusters[first + count].hasAllGlyphs) ++count;
    } else {
        // Whitespace between two clusters that lack glyphs joins the group; whitespace after
        // the last of them does not.
        for (uint64_t k = first + 1; k < clusters.size(); ++k) {
            if (!clusters[k].hasAllGlyphs) {
                count = k - first + 1;
            } else if (!clusters[k].isWhitespace || k + 1 == clusters.size()) {
                break;
            }
        }
    }
    group.firstCluster = first;
    group.clusterCount = count;
    group.hasAllGlyphs = hasAll;
    group.charStart = static_cast<uint64_t>(clusters[first].charStart);
    const int64_t end = clusters[first + count - 1].charEnd;
    group.charLength = end > clusters[first].charStart ? static_cast<uint64_t>(end - clusters[first].charStart) : 0;
    return true;
}

void TextLayout::AppendClusters(const ShapeResult& result, uint64_t first, uint64_t count) {
    for (uint64_t i = first; i < first + count; ++i) {
        Cluster cluster = result.clusters[i];
        const auto from = result.glyphs.begin() + cluster.firstGlyph;
        cluster.firstGlyph = static_cast<int32_t>(glyphs.size());
        glyphs.insert(glyphs.end(), from, from + cluster.glyphCount);
        clusters.push_back(cluster);
    }
}

void TextLayout::AppendGroup(const ShapeResult& result, const ClusterGroup& group) {
    AppendClusters(result, group.firstCluster, group.clusterCount);
}

template <class OnMissing>
void TextLayout::AppendGroups(const ShapeResult& result, OnMissing&& onMissing) {
    ClusterGroup group;
    while (AdvanceClusterGroup(result, group)) {
        if (group.hasAllGlyphs) {
            AppendGroup(result, group);
        } else {
            onMissing(result, group);
        }
    }
}

void TextLayout::ShapeRun(ShapingContext& context, const BidiRun& run) {
    const ShapeResult result = ShapeRange(context, run, run.offset, run.length, 0);
    ClusterGroup group;
    while (AdvanceClusterGroup(result, group)) {
        if (group.hasAllGlyphs) {
            AppendGroup(result, group);
            NotePrimaryScripts(group.charStart, group.charLength);
        } else {
            ShapeWithRunScriptFont(context, run, result, group);
        }
    }
}

void TextLayout::ShapeWithRunScriptFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                        const ClusterGroup& group) {
    const auto font = scriptFonts.find(run.script);
    if (font == scriptFonts.end()) {
        ShapeByCharacterScript(context, run, result, group);
        return;
    }
    fallbackScripts.insert(run.script);
    AppendGroups(ShapeRange(context, run, group.charStart, group.charLength, font->second),
                 [&](const ShapeResult& r, const ClusterGroup& g) { ShapeByCharacterScript(context, run, r, g); });
}

void TextLayout::ShapeByCharacterScript(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                        const ClusterGroup& group) {
    for (uint64_t i = group.firstCluster; i < group.firstCluster + group.clusterCount; ++i) {
        const Cluster& cluster = result.clusters[i];
        if (cluster.hasAllGlyphs || cluster.charEnd <= cluster.charStart) {
            AppendClusters(result, i, 1);
            continue;
        }
        const auto start = static_cast<uint64_t>(cluster.charStart);
        const auto length = static_cast<uint64_t>(cluster.charEnd - cluster.charStart);
        const ScriptTag script = GetScriptTag(static_cast<uint32_t>(text[start]));
        bool oneScript = true;
        for (uint64_t c = start + 1; c < start + length && oneScript; ++c) {
            oneScript = GetScriptTag(static_cast<uint32_t>(text[c])) == script;
        }
        if (oneScript) {
            ClusterGroup single{i, 1, start, length, false};
            ShapeWithScriptFont(context, run, result, single, script);
        } else {
            ShapeScriptRuns(context, run, start, length);
        }
    }
}

void TextLayout::ShapeScriptRuns(ShapingContext& context, const BidiRun& run, uint64_t start, uint64_t length) {
    uint64_t i = start;
    while (i < start + length) {
        const ScriptTag script = GetScriptTag(static_cast<uint32_t>(text[i]));
        uint64_t j = i + 1;
        while (j < start + length && GetScriptTag(static_cast<uint32_t>(text[j])) == script) ++j;
        AppendGroups(ShapeRange(context, run, i, j - i, 0), [&](const ShapeResult& r, const ClusterGroup& g) {
            ShapeWithScriptFont(context, run, r, g, script);
        });
        i = j;
    }
}

void TextLayout::ShapeWithScriptFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                     const ClusterGroup& group, ScriptTag script) {
    const auto missing = [&](const ShapeResult& r, const ClusterGroup& g) {
        ShapeWithLastResortFont(context, run, r, g);
        NoteMissingEmoji(g.charStart, g.charLength);
        missingScripts.insert(script);
    };
    const auto font = scriptFonts.find(script);
    if (font == scriptFonts.end()) {
        missing(result, group);
        return;
    }
    fallbackScripts.insert(script);
    AppendGroups(ShapeRange(context, run, group.charStart, group.charLength, font->second), missing);
}

void TextLayout::ShapeWithLastResortFont(ShapingContext& context, const BidiRun& run, const ShapeResult& result,
                                         const ClusterGroup& group) {
    if (!hasLastResortFont) {
        AppendGroup(result, group);
        return;
    }
    const ShapeResult reshaped = ShapeRange(context, run, group.charStart, group.charLength, lastResortFont);
    AppendClusters(reshaped, 0, reshaped.clusters.size());
}

void TextLayout::NoteMissingEmoji(uint64_t start, uint64_t length) {
    for (uint64_t i = start; i < start + length; ++i) {
        if (IsExtendedPictographic(static_cast<uint32_t>(text[i]))) {
            missingScripts.insert(kScriptEmoji);
            return;
        }
    }
}

void TextLayout::NotePrimaryScripts(uint64_t start, uint64_t count) {
    for (uint64_t i = start; i < start + count; ++i) primaryScripts.insert(charScripts[i]);
}

}  // namespace lorimo
