#include "engine/text/fonts/Font.h"

#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <hb.h>

namespace lorimo {

namespace {

constexpr FT_ULong kKernTag = FT_MAKE_TAG('k', 'e', 'r', 'n');
constexpr FT_ULong kGposTag = FT_MAKE_TAG('G', 'P', 'O', 'S');

bool HasTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0;
}

// HarfBuzz reads the font's tables through FreeType: each request gets its own copy, which the
// blob frees when HarfBuzz lets it go.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    FT_Face face = static_cast<FT_Face>(userData);
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return nullptr;
    FT_Byte* bytes = static_cast<FT_Byte*>(std::malloc(length > 0 ? length : 1));
    if (!bytes) return nullptr;
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes, &length) != 0) {
        std::free(bytes);
        return nullptr;
    }
    return hb_blob_create(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(length),
                          HB_MEMORY_MODE_WRITABLE, bytes, std::free);
}

hb_bool_t NominalGlyph(hb_font_t*, void* fontData, hb_codepoint_t unicode, hb_codepoint_t* glyph, void*) {
    if (!fontData) return false;
    const FT_UInt index = FT_Get_Char_Index(static_cast<Font*>(fontData)->face, unicode);
    *glyph = index;
    return index != 0;
}

hb_bool_t VariationGlyph(hb_font_t*, void* fontData, hb_codepoint_t unicode, hb_codepoint_t selector,
                         hb_codepoint_t* glyph, void*) {
    if (!fontData) return false;
    const FT_UInt index = FT_Face_GetCharVariantIndex(static_cast<Font*>(fontData)->face, unicode, selector);
    *glyph = index;
    return index != 0;
}

hb_position_t HorizontalAdvance(hb_font_t*, void* fontData, hb_codepoint_t glyph, void*) {
    if (!fontData) return 0;
    return static_cast<Font*>(fontData)->GetGlyphAdvance(glyph).value_or(0);
}

hb_bool_t Extents(hb_font_t*, void* fontData, hb_codepoint_t glyph, hb_glyph_extents_t* extents, void*) {
    if (!fontData) return false;
    const std::optional<GlyphExtents> e = static_cast<Font*>(fontData)->GetGlyphExtents(glyph);
    if (!e) return false;
    extents->x_bearing = e->bearingX;
    extents->y_bearing = e->bearingY;
    extents->width = e->width;
    // HarfBuzz measures height from the bearing point upward.
    extents->height = -e->height;
    return true;
}

hb_bool_t ContourPoint(hb_font_t*, void* fontData, hb_codepoint_t glyph, unsigned int pointIndex, hb_position_t* x,
                       hb_position_t* y, void*) {
    if (!fontData) return false;
    FT_Face face = static_cast<Font*>(fontData)->face;
    FT_Set_Char_Size(face, 0, 0, 0, 0);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const FT_Outline& outline = face->glyph->outline;
    if (outline.n_points < 0 || pointIndex >= static_cast<unsigned>(outline.n_points)) return false;
    *x = static_cast<hb_position_t>(outline.points[pointIndex].x);
    *y = static_cast<hb_position_t>(outline.points[pointIndex].y);
    return true;
}

hb_bool_t GlyphName(hb_font_t*, void* fontData, hb_codepoint_t glyph, char* name, unsigned int size, void*) {
    if (!fontData) return false;
    if (FT_Get_Glyph_Name(static_cast<Font*>(fontData)->face, glyph, name, size) != 0) return false;
    return size == 0 || name[0] != '\0';
}

}  // namespace

hb_font_funcs_t* Font::CreateFontFuncs() {
    hb_font_funcs_t* funcs = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(funcs, NominalGlyph, nullptr, nullptr);
    hb_font_funcs_set_variation_glyph_func(funcs, VariationGlyph, nullptr, nullptr);
    hb_font_funcs_set_glyph_h_advance_func(funcs, HorizontalAdvance, nullptr, nullptr);
    hb_font_funcs_set_glyph_extents_func(funcs, Extents, nullptr, nullptr);
    hb_font_funcs_set_glyph_contour_point_func(funcs, ContourPoint, nullptr, nullptr);
    hb_font_funcs_set_glyph_name_func(funcs, GlyphName, nullptr, nullptr);
    hb_font_funcs_make_immutable(funcs);
    return funcs;
}

Font::Font(FT_Face face_, hb_font_funcs_t* funcs, std::vector<uint8_t> data_) : face(face_), data(std::move(data_)) {
    hb_face_t* hbFace = hb_face_create_for_tables(ReferenceTable, face, nullptr);
    hb_face_set_upem(hbFace, face->units_per_EM);
    hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_funcs(hbFont, funcs, this, nullptr);

    // One point at 72 dpi: one pixel per em. Shaping works in font units whatever the text size.
    FT_Set_Char_Size(face, 0, 0, 0, 0);
    hb_font_set_scale(hbFont, face->units_per_EM, face->units_per_EM);
    if (face->size) hb_font_set_ppem(hbFont, face->size->metrics.x_ppem, face->size->metrics.y_ppem);

    glyphCache.max_load_factor(1.0f);
    ReadMetrics();
}

Font::~Font() {
    FT_Done_Face(face);
    hb_font_destroy(hbFont);
}

void Font::ReadMetrics() {
    FontMetrics m;
    m.unitsPerEm = face->units_per_EM;
    m.ascender = face->ascender;
    m.descender = face->descender;
    m.lineGap = face->height - m.ascender + m.descender;

    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        constexpr FT_UShort kUseTypoMetrics = 1u << 7;
        if ((os2->fsSelection & kUseTypoMetrics) != 0 || m.ascender == 0) {
            m.ascender = os2->sTypoAscender;
            m.descender = os2->sTypoDescender;
            m.lineGap = os2->sTypoLineGap;
        }
        m.superscriptXOffset = os2->ySuperscriptXOffset;
        m.superscriptYOffset = os2->ySuperscriptYOffset;
        m.superscriptSize = os2->ySuperscriptYSize;
        m.subscriptXOffset = os2->ySubscriptXOffset;
        m.subscriptYOffset = os2->ySubscriptYOffset;
        m.subscriptSize = os2->ySubscriptYSize;
        m.strikeoutPosition = os2->yStrikeoutPosition;
        m.strikeoutSize = os2->yStrikeoutSize;
    }
    if (const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        m.underlinePosition = post->underlinePosition;
        m.underlineThickness = post->underlineThickness;
    }

    // Arithmetic shifts: the underline sits at the floor of half the descender.
    if (m.underlinePosition == 0) m.underlinePosition = m.descender >> 1;
    if (m.underlineThickness == 0) m.underlineThickness = (-m.descender) >> 2;
    if (m.strikeoutPosition <= 0) m.strikeoutPosition = m.unitsPerEm / 3;
    if (m.strikeoutSize <= 0) m.strikeoutSize = m.underlineThickness;

    m.hasKernTable = HasTable(face, kKernTag) ? 1 : 0;
    m.hasGposTable = HasTable(face, kGposTag) ? 1 : 0;
    metrics = m;
}

GlyphCacheEntry& Font::LoadAdvance(uint32_t glyph) {
    GlyphCacheEntry& entry = glyphCache[glyph];
    if (!entry.advanceLoaded) {
        FT_Fixed advance = 0;
        entry.advanceError = FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance);
        entry.advance = entry.advanceError == 0 ? static_cast<int32_t>(advance) : 0;
        entry.advanceLoaded = 1;
    }
    return entry;
}

GlyphCacheEntry& Font::LoadExtents(uint32_t glyph) {
    GlyphCacheEntry& entry = glyphCache[glyph];
    if (!entry.extentsLoaded) {
        entry.extentsError = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE);
        if (entry.extentsError == 0) {
            const FT_Glyph_Metrics& gm = face->glyph->metrics;
            entry.bearingX = static_cast<int32_t>(gm.horiBearingX);
            entry.bearingY = static_cast<int32_t>(gm.horiBearingY);
            entry.width = static_cast<int32_t>(gm.width);
            entry.height = static_cast<int32_t>(gm.height);
        }
        entry.extentsLoaded = 1;
    }
    return entry;
}

std::optional<int32_t> Font::GetGlyphAdvance(uint32_t glyph) {
    const GlyphCacheEntry& entry = LoadAdvance(glyph);
    if (entry.advanceError != 0) return std::nullopt;
    return entry.advance;
}

std::optional<GlyphExtents> Font::GetGlyphExtents(uint32_t glyph) {
    const GlyphCacheEntry& entry = LoadExtents(glyph);
    if (entry.extentsError != 0) return std::nullopt;
    return GlyphExtents{entry.bearingX, entry.bearingY, entry.width, entry.height};
}

}  // namespace lorimo
