#pragma once
// The fixed-advance test font for the rich-text tests, bound to the face "Fixed" in one
// FontManager per test binary. At size 16 every character advances 8 and inks 1 .. 7, the "fi"
// ligature advances 12 and U+0301 is a zero-width mark; a line is 12 above and 4 below its
// baseline with a gap of 2; underlines sit 2 below the baseline (1 thick), strikeouts 4 above.

#include <hb.h>

#include <string>
#include <vector>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/tests/TestFonts.h"
#include "engine/text/richtext/RichText.h"

namespace lorimo::test {

struct RichTextFonts {
    FontManager manager;
    FontId fixed;

    static RichTextFonts& Get() {
        static RichTextFonts* fonts = new RichTextFonts();
        return *fonts;
    }

private:
    RichTextFonts() {
        std::vector<uint8_t> bytes = TestFontBytes("fixed_advance.ttf");
        fixed = manager.LoadFont(bytes);
        const FontFaceId face("Fixed", 0, 0);
        manager.RegisterFontFace(face);
        manager.AssignFontToFontFace(face, fixed);
    }
};

// The test font's glyph for a code point, 0 when it has none.
inline uint32_t GlyphOf(uint32_t codePoint) {
    RichTextFonts& f = RichTextFonts::Get();
    hb_codepoint_t glyph = 0;
    hb_font_get_glyph(FontManager::GetHbFont(f.manager.GetFont(f.fixed)), codePoint, 0, &glyph);
    return glyph;
}

inline constexpr float kSize = 16;       // the usual span size
inline constexpr float kAdvance = 8;     // of every character at that size
inline constexpr float kLigature = 12;   // of "fi"
inline constexpr uint32_t kLigatureGlyph = 95;  // "fi": the second-last of the font's 97 glyphs
inline constexpr uint32_t kBlack = 0xFF000000u;

inline RichTextSpanStyle Fixed(float size = kSize, uint32_t color = kBlack) {
    RichTextSpanStyle s;
    s.face = FontFaceId("Fixed", 0, 0);
    s.color = Color32(color);
    s.fontSize = size;
    return s;
}

inline RichTextParagraphStyle Paragraph(int32_t alignment = RichTextParagraphStyle::kLeft,
                                        BidiDirection direction = BidiDirection::LeftToRight) {
    RichTextParagraphStyle p;
    p.direction = direction;
    p.alignment = alignment;
    return p;
}

// One span per paragraph, all in one style.
inline RichText BuildParagraphs(const std::vector<std::wstring>& texts, const RichTextParagraphStyle& paragraph = Paragraph(),
                                const RichTextSpanStyle& style = Fixed()) {
    RichTextBuilder builder;
    for (const std::wstring& t : texts) {
        builder.AddParagraph(paragraph, style);
        builder.AddSpan(t.data(), t.size(), style);
    }
    return std::move(*builder.Build());
}

}  // namespace lorimo::test
