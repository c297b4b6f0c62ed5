// Rich-text shaping: every bidi run of both texts is cut where the font, size, script position or
// the presence of letter spacing changes, and each piece is shaped in one HarfBuzz call. Colour,
// decorations and the amount of letter spacing may change inside a piece: a zero-width non-joiner
// goes between such neighbours and its glyphs are dropped.

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>

#include <hb.h>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/layout/ShapingFeatures.h"
#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/ShapedRichText.h"

namespace lorimo {

namespace {

struct ShapedTextPart {
    const BidiText* bidi = nullptr;
    const std::wstring* text = nullptr;
    std::vector<int32_t> styleIds;
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedChar> chars;

    void Init(const BidiText& b) {
        bidi = &b;
        text = &b.GetText();
        styleIds.assign(text->size(), -1);
        chars.assign(text->size(), ShapedChar{});
    }
};

struct FontSlot {
    FontId id;
    FontMetrics metrics;
    hb_font_t* hbFont = nullptr;  // owned by the font manager's Font
};

// A glyph kept from HarfBuzz's output, in font units.
struct KeptGlyph {
    uint32_t glyph = 0;
    size_t character = 0;
    int32_t xAdvance = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t left = 0;
    int32_t right = 0;
};

bool IsMarkCategory(hb_unicode_general_category_t category) {
    return category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
}

class RichTextShaper {
public:
    RichTextShaper(FontManager& fonts, const RichText& richText)
        : fonts_(fonts), richText_(richText), buffer_(hb_buffer_create()), unicode_(hb_unicode_funcs_get_default()) {
        fontSlotsById_.max_load_factor(1.0f);
    }
    ~RichTextShaper() { hb_buffer_destroy(buffer_); }
    RichTextShaper(const RichTextShaper&) = delete;
    RichTextShaper& operator=(const RichTextShaper&) = delete;

    ShapedRichText Shape() {
        body_.Init(*richText_.text);
        labels_.Init(*richText_.labels);
        hb_buffer_set_language(buffer_, hb_language_get_default());

        for (const RichTextStyleRun& run : richText_.styleRuns) {
            for (int32_t i = run.start; i < run.end; ++i) body_.styleIds[static_cast<size_t>(i)] = run.style;
        }
        for (const RichTextParagraph& p : richText_.paragraphs) {
            for (int32_t i = p.labelStart; i < p.labelEnd; ++i) labels_.styleIds[static_cast<size_t>(i)] = p.labelStyle;
        }
        ShapeText(body_);
        ShapeText(labels_);

        ShapedRichText result;
        result.fonts.reserve(slots_.size());
        for (const FontSlot& slot : slots_) result.fonts.push_back(ShapedFont{slot.id, slot.metrics});
        result.bodyGlyphs = std::move(body_.glyphs);
        result.bodyChars = std::move(body_.chars);
        result.labelGlyphs = std::move(labels_.glyphs);
        result.labelChars = std::move(labels_.chars);
        return result;
    }

private:
    const RichTextSpanStyle& StyleOf(const ShapedTextPart& part, size_t i) const {
        return richText_.styles[static_cast<size_t>(part.styleIds[i])];
    }

    // Whether a shaping run must end between two characters of different styles.
    static bool CutsRun(const RichTextSpanStyle& a, const RichTextSpanStyle& b) {
        return !(a.fontSize == b.fontSize) || !(a.face == b.face) || a.scriptPosition != b.scriptPosition ||
               (a.letterSpacing == 0.0f) != (b.letterSpacing == 0.0f);
    }

    void ShapeText(ShapedTextPart& part) {
        const uint64_t count = part.bidi->GetParagraphCount();
        for (uint64_t p = 0; p < count; ++p) {
            for (const BidiRun& run : part.bidi->GetParagraphRuns(p)) {
                const size_t start = run.offset;
                const size_t length = run.length;
                size_t c = 0;
                for (size_t j = 1; j < length; ++j) {
                    const int32_t before = part.styleIds[start + j - 1];
                    const int32_t after = part.styleIds[start + j];
                    if (before == after) continue;
                    if (!CutsRun(StyleOf(part, start + j - 1), StyleOf(part, start + j))) continue;
                    ShapeRun(part, start + c, j - c, run.script, run.rtl);
                    c = j;
                }
                if (length > c) ShapeRun(part, start + c, length - c, run.script, run.rtl);
            }
        }
    }

    // The slot of a font, created on its first use; -1 when the manager has no such font.
    int32_t SlotFor(FontId id) {
        auto it = fontSlotsById_.find(id);
        if (it != fontSlotsById_.end()) return it->second;
        const Font* font = fonts_.GetFont(id);
        if (!font) return -1;
        const int32_t index = static_cast<int32_t>(slots_.size());
        slots_.push_back(FontSlot{id, *FontManager::GetMetrics(font), FontManager::GetHbFont(font)});
        fontSlotsById_.emplace(id, index);
        return index;
    }

    void ShapeRun(ShapedTextPart& part, size_t start, size_t length, ScriptTag script, bool rtl) {
        const RichTextSpanStyle& runStyle = StyleOf(part, start);
        const int32_t slotIndex = SlotFor(fonts_.GetFontForFace(runStyle.face));
        if (slotIndex < 0) return;
        const FontSlot& slot = slots_[static_cast<size_t>(slotIndex)];
        const bool spaced = runStyle.letterSpacing != 0.0f;

        hb_feature_t features[3];
        unsigned featureCount = 0;
        if (slot.metrics.kerningDisabled) features[featureCount++] = NoKerningFeature();
        if (slot.metrics.ligaturesDisabled || spaced) features[featureCount++] = NoLigaturesFeature();
        if (spaced) features[featureCount++] = NoContextualLigaturesFeature();

        const std::wstring& text = *part.text;
        codePoints_.clear();
        origins_.clear();
        for (size_t w = start; w < start + length; ++w) {
            if (w > start && part.styleIds[w] != part.styleIds[w - 1]) {
                codePoints_.push_back(0x200C);
                origins_.push_back(-1);
            }
            codePoints_.push_back(static_cast<uint32_t>(text[w]));
            origins_.push_back(static_cast<int64_t>(w));
        }

        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf32(buffer_, codePoints_.data(), static_cast<int>(codePoints_.size()), 0, -1);
        hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_set_script(buffer_, ToHbScript(script));
        hb_buffer_set_direction(buffer_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_shape(slot.hbFont, buffer_, featureCount > 0 ? features : nullptr, featureCount);

        unsigned glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &glyphCount);
        std::vector<KeptGlyph> kept;
        kept.reserve(glyphCount);
        for (unsigned g = 0; g < glyphCount; ++g) {
            const uint32_t cluster = infos[g].cluster;
            if (cluster >= origins_.size() || origins_[cluster] < 0) continue;
            hb_glyph_extents_t extents{};
            hb_font_get_glyph_extents(slot.hbFont, infos[g].codepoint, &extents);
            kept.push_back(KeptGlyph{infos[g].codepoint, static_cast<size_t>(origins_[cluster]), positions[g].x_advance,
                                     positions[g].x_offset, positions[g].y_offset, extents.x_bearing,
                                     extents.x_bearing + extents.width});
        }

        struct CharGlyphs {
            int32_t first = -1;
            int32_t end = -1;
        };
        std::vector<CharGlyphs> table(length);
        for (size_t k = 0; k < kept.size(); ++k) {
            CharGlyphs& entry = table[kept[k].character - start];
            if (entry.first == -1) entry.first = static_cast<int32_t>(k);
            entry.end = static_cast<int32_t>(k + 1);
        }

        for (size_t i = 0; i < length; ++i) {
            const RichTextSpanStyle& s = StyleOf(part, start + i);
            float scale = 1.0f;
            float shift = 0.0f;
            if (s.scriptPosition == RichTextSpanStyle::kSuperscript) {
                scale = 0.6f;
                shift = -0.4f;
            } else if (s.scriptPosition == RichTextSpanStyle::kSubscript) {
                scale = 0.6f;
                shift = 0.14f;
            }
            ShapedChar& ch = part.chars[start + i];
            ch.fontSlot = slotIndex;
            ch.color = s.color.value;
            ch.fontSize = s.fontSize * scale;
            ch.underline = s.underline;
            ch.strikethrough = s.strikethrough;
            ch.rightToLeft = rtl;
            ch.letterSpacing = ch.fontSize * ClampLetterSpacing(s.letterSpacing);
            ch.baselineShift = shift * s.fontSize;
            const CharGlyphs& entry = table[i];
            if (entry.first == -1) {
                ch.advance = 0;
                ch.inkLeft = 0;
                ch.inkRight = 0;
                ch.firstGlyph = -1;
                ch.endGlyph = -1;
                continue;
            }
            // A font without units per em scales everything to nothing rather than dividing by 0.
            const float u = slot.metrics.unitsPerEm > 0 ? s.fontSize * scale / static_cast<float>(slot.metrics.unitsPerEm)
                                                        : 0.0f;
            ch.firstGlyph = static_cast<int32_t>(part.glyphs.size());
            int64_t pen = 0;
            int64_t left = INT32_MAX;
            int64_t right = INT32_MIN;
            for (int32_t k = entry.first; k < entry.end; ++k) {
                const KeptGlyph& g = kept[static_cast<size_t>(k)];
                const int64_t x0 = pen + g.xOffset;
                part.glyphs.push_back(ShapedGlyph{g.glyph, static_cast<float>(x0) * u, static_cast<float>(g.yOffset) * u});
                left = std::min(left, x0 + g.left);
                right = std::max(right, x0 + g.right);
                pen += g.xAdvance;
            }
            ch.advance = static_cast<float>(pen) * u;
            ch.inkLeft = static_cast<float>(left) * u;
            ch.inkRight = static_cast<float>(right) * u;
            ch.endGlyph = static_cast<int32_t>(part.glyphs.size());
        }

        if (length == 0) return;
        part.chars[start].boundaryBefore = true;
        part.chars[start].boundaryAfter = true;
        for (size_t i = 1; i < length; ++i) {
            ShapedChar& ch = part.chars[start + i];
            ShapedChar& previous = part.chars[start + i - 1];
            ch.boundaryBefore = true;
            ch.boundaryAfter = true;
            const bool mark = IsMarkCategory(hb_unicode_general_category(unicode_, static_cast<hb_codepoint_t>(text[start + i])));
            if (table[i].first == -1 || mark) {
                previous.boundaryAfter = false;
                ch.boundaryBefore = false;
                // The character that stands left of the pair on screen gives up its spacing.
                (rtl ? ch : previous).letterSpacing = 0;
            }
        }
    }

    FontManager& fonts_;
    const RichText& richText_;
    hb_buffer_t* buffer_;
    hb_unicode_funcs_t* unicode_;
    std::unordered_map<FontId, int32_t, FontIdHash> fontSlotsById_;
    std::vector<FontSlot> slots_;
    ShapedTextPart body_;
    ShapedTextPart labels_;
    std::vector<uint32_t> codePoints_;
    std::vector<int64_t> origins_;
};

}  // namespace

ShapedRichText ShapeRichText(FontManager& fonts, const RichText& richText) {
    if (!richText.text || !richText.labels) return ShapedRichText{};
    RichTextShaper shaper(fonts, richText);
    return shaper.Shape();
}

}  // namespace lorimo
