#pragma once
// Stored line metrics for font files that presentations name as font sources (".swf" names):
// they replace the vertical metrics the font file reports. Applying them also turns kerning off
// for any font with a 'kern' table but no GPOS table.

#include <string>
#include <unordered_map>

#include "engine/text/fonts/FontId.h"

namespace lorimo {

class FontManager;

// Ascent and descent at a font size of 24, in the unit of that size; descent counts positive
// below the baseline.
struct LegacyMetrics {
    float ascent = 0;
    float descent = 0;
};

class LegacyFontMetrics {
public:
    // Keyed by the whole file name, byte for byte (case matters, no path).
    using Table = std::unordered_map<std::string, LegacyMetrics>;

    // Builds the table from the rows compiled into the program; runs once, during static
    // initialisation (later calls do nothing).
    static void InitTable();
    static const Table& GetTable();

    // Rewrites the metrics of a freshly loaded user font: from the table when fontFileName is in
    // it (ascender and descender from the stored values, no line gap, kerning and ligatures off),
    // and kerning off when the font has a 'kern' table but no GPOS. Other fonts are left alone.
    static void Apply(FontManager& fonts, FontId font, const std::string& fontFileName);
};

}  // namespace lorimo
