#pragma once
// A RichText shaped into glyphs, character by character: every glyph belongs to exactly one
// character and sits relative to that character's origin, so that line breaking and layout place
// characters, not runs. Sizes are layout units; glyph y offsets point up as HarfBuzz gives them.

#include <cstdint>
#include <vector>

#include "engine/text/fonts/Font.h"
#include "engine/text/fonts/FontId.h"

namespace lorimo {

class FontManager;
struct RichText;

struct ShapedGlyph {
    uint32_t glyph = 0;  // in the font of the character's slot; glyph 0 (missing) included
    float x = 0;         // from the character's origin
    float y = 0;         // HarfBuzz's y offset, positive up
};

struct ShapedChar {
    int32_t fontSlot = -1;  // index into ShapedRichText::fonts; -1 when never shaped
    uint32_t color = 0;
    float fontSize = 0;  // the style's size, times 0.6 for superscript and subscript
    bool underline = false;
    bool strikethrough = false;
    bool rightToLeft = false;
    bool boundaryBefore = true;  // a cluster boundary lies before it in its run
    bool boundaryAfter = true;   // ... and after it
    int32_t firstGlyph = -1;     // its glyphs in the text's glyph vector; -1 and -1 when none
    int32_t endGlyph = -1;
    float advance = 0;
    float letterSpacing = 0;  // space after the character; 0 inside a cluster
    float inkLeft = 0;        // ink extent from the character's origin
    float inkRight = 0;
    float baselineShift = 0;  // y down: negative for superscript, positive for subscript
};

struct ShapedFont {
    FontId fontId;
    FontMetrics metrics;  // copied when the slot was created
};

struct ShapedRichText {
    std::vector<ShapedGlyph> bodyGlyphs;
    std::vector<ShapedChar> bodyChars;  // one per character of the body text
    std::vector<ShapedGlyph> labelGlyphs;
    std::vector<ShapedChar> labelChars;  // one per character of the label text
    std::vector<ShapedFont> fonts;       // font slots, in order of first use (body first)
};

// Shapes the body and label texts with HarfBuzz and the manager's fonts. A style whose face has
// no font takes the default font; characters whose font is not loaded keep default records.
// Never fails; fills the glyph caches of the manager's fonts.
ShapedRichText ShapeRichText(FontManager& fonts, const RichText& richText);

}  // namespace lorimo
