#pragma once
// Fonts for the text layout tests, loaded once per test binary into one FontManager: the
// generated test font (only "A", "B" and space, 1000 units per em, ascender 800, descender -410,
// line gap 90; A and B advance 600, space 250, the missing glyph 500), fallback fonts for Hebrew,
// Arabic, Devanagari and CJK, DejaVu Sans, and the built-in default font (Arimo).

#include <hb.h>

#include <string>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/tests/TestFonts.h"

namespace lorimo::test {

struct LayoutFonts {
    FontManager manager;
    FontId basic;  // the generated test font
    FontId hebrew;
    FontId arabic;
    FontId devanagari;
    FontId cjk;
    FontId dejavu;  // joins "fi" into a ligature

    static LayoutFonts& Get() {
        static LayoutFonts* fonts = new LayoutFonts();
        return *fonts;
    }

    FontId Load(const std::string& path) {
        std::vector<uint8_t> bytes = ReadBytes(path);
        return manager.LoadFont(bytes);
    }

    // The glyph of a code point in a loaded font, 0 when it has none.
    uint32_t GlyphOf(FontId font, uint32_t codePoint) {
        hb_codepoint_t glyph = 0;
        hb_font_get_glyph(FontManager::GetHbFont(manager.GetFont(font)), codePoint, 0, &glyph);
        return glyph;
    }

private:
    LayoutFonts() {
        basic = Load(TestFontPath("no_os2.ttf"));
        const std::string noto = LORIMO_NOTO_FONT_DIR;
        hebrew = Load(noto + "/NotoSansHebrew-Regular.ttf");
        arabic = Load(noto + "/NotoSansArabic-Regular.ttf");
        devanagari = Load(noto + "/NotoSansDevanagari-Regular.ttf");
        cjk = Load(LORIMO_DROID_FALLBACK);
        dejavu = Load(LORIMO_DEJAVU_SANS);
    }
};

}  // namespace lorimo::test
