#pragma once
// One loaded outline font: its FreeType face over the font's bytes, the HarfBuzz font that shapes
// with it, its metrics and a cache of glyph advances and extents. Created and owned by the
// FontManager, which hands out plain pointers.
//
// Metrics and glyph measures are in font design units (unitsPerEm per em), y up.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
struct hb_font_t;
struct hb_font_funcs_t;

namespace lorimo {

// Read and written as one 60-byte block: the field order and widths are part of the interface.
struct FontMetrics {
    int32_t unitsPerEm = 0;
    int32_t ascender = 0;
    int32_t descender = 0;  // negative below the baseline
    int32_t lineGap = 0;
    int32_t superscriptXOffset = 0;
    int32_t superscriptYOffset = 0;
    int32_t superscriptSize = 0;
    int32_t subscriptXOffset = 0;
    int32_t subscriptYOffset = 0;
    int32_t subscriptSize = 0;
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutSize = 0;
    uint8_t hasKernTable = 0;
    uint8_t hasGposTable = 0;
    // Set by the legacy metrics: rich-text shaping then turns kerning (ligatures) off.
    uint8_t kerningDisabled = 0;
    uint8_t ligaturesDisabled = 0;
};
static_assert(sizeof(FontMetrics) == 60);

// What FreeType reports for one glyph loaded without scaling; each query is made once, failures
// included.
struct GlyphCacheEntry {
    int32_t advance = 0;
    int32_t bearingX = 0;
    int32_t bearingY = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive
    int32_t advanceError = 0;
    int32_t extentsError = 0;
    uint8_t advanceLoaded = 0;
    uint8_t extentsLoaded = 0;
};

// A glyph's ink box in font units, y up: height positive downward from bearingY.
struct GlyphExtents {
    int32_t bearingX = 0;
    int32_t bearingY = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class Font {
public:
    // Takes the opened face (face index 0 over data) and the font's bytes, which the face reads in
    // place. Never fails.
    Font(FT_Face face, hb_font_funcs_t* funcs, std::vector<uint8_t> data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph functions the font manager shares between all its fonts; each takes its Font as
    // font data. The caller owns the result.
    static hb_font_funcs_t* CreateFontFuncs();

    // From the cache (loading the glyph on its first query); nothing when that load failed.
    std::optional<int32_t> GetGlyphAdvance(uint32_t glyph);
    std::optional<GlyphExtents> GetGlyphExtents(uint32_t glyph);

    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    FontMetrics metrics;
    std::unordered_map<uint32_t, GlyphCacheEntry> glyphCache;
    std::vector<uint8_t> data;

private:
    GlyphCacheEntry& LoadAdvance(uint32_t glyph);
    GlyphCacheEntry& LoadExtents(uint32_t glyph);
    void ReadMetrics();
};

}  // namespace lorimo
