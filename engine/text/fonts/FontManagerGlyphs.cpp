// Glyph paths and coverage bitmaps of outline fonts and glyph maps.

#include <cmath>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/text/fonts/FontManager.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

// Unscaled, unhinted outlines in design units, whatever the face's transform or bitmap strikes.
constexpr FT_Int32 kOutlineLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                       FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_IGNORE_TRANSFORM |
                                       FT_LOAD_LINEAR_DESIGN | FT_LOAD_NO_AUTOHINT;
static_assert(kOutlineLoadFlags == 0xAA0B);

// FreeType counts outline points and contours in 16-bit signed integers.
constexpr size_t kMaxOutlinePoints = 32767;
constexpr size_t kMaxOutlineContours = 32767;
// Larger glyph-map bitmaps come only from broken shapes; they are not rendered.
constexpr int64_t kMaxBitmapSide = 16384;

struct Decomposition {
    VectorPath path;
    glm::dvec2 scale;

    glm::dvec2 Map(const FT_Vector* v) const {
        return glm::dvec2(static_cast<double>(v->x) * scale.x, static_cast<double>(v->y) * scale.y);
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->path.MoveTo(d->Map(to));
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->path.LineTo(d->Map(to));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->path.QuadTo(d->Map(control), d->Map(to));
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposition*>(user);
    d->path.CubicTo(d->Map(control1), d->Map(control2), d->Map(to));
    return 0;
}

// 26.6 fixed point, rounded half up and truncated toward zero; values beyond 32 bits saturate.
FT_Pos To26Dot6(double v) {
    const double fixed = v * 64.0 + 0.5;
    if (!(fixed > std::numeric_limits<int32_t>::min())) return std::isnan(fixed) ? 0 : std::numeric_limits<int32_t>::min();
    if (!(fixed < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(fixed);
}

// 8-bit coverage whose rows are exactly `width` bytes, as callers read it.
bool IsCoverage(const FT_Bitmap& bitmap) {
    return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
           (bitmap.rows == 0 || bitmap.width == 0 || bitmap.pitch == static_cast<int>(bitmap.width));
}

}  // namespace

const VectorPath* FontManager::FindGlyphMapPath(const GlyphKey& key) const {
    if (key.font.IsBuiltinGlyphMap()) {
        auto it = builtinGlyphs_.find(key.glyph);
        return it == builtinGlyphs_.end() ? nullptr : &it->second;
    }
    auto map = glyphMaps_.find(key.font);
    if (map == glyphMaps_.end()) return nullptr;
    auto it = map->second.glyphs.find(key.glyph);
    return it == map->second.glyphs.end() ? nullptr : &it->second;
}

Box2d FontManager::GetBuiltinGlyphBounds(uint32_t glyph) const {
    auto it = builtinGlyphs_.find(glyph);
    return it == builtinGlyphs_.end() ? Box2d() : it->second.bounds;
}

std::optional<VectorPath> FontManager::GetGlyphPath(const GlyphKey& key) {
    if (key.font.IsGlyphMap()) {
        const VectorPath* stored = FindGlyphMapPath(key);
        if (!stored) return std::nullopt;
        return *stored;
    }
    Font* font = GetFont(key.font);
    if (!font) return std::nullopt;
    FT_Face face = font->face;
    FT_Set_Char_Size(face, 0, 0, 0, 0);
    if (FT_Load_Glyph(face, key.glyph, kOutlineLoadFlags) != 0) return std::nullopt;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->units_per_EM == 0) return std::nullopt;

    // Em units with y down.
    const float perUnit = 1.0f / static_cast<float>(face->units_per_EM);
    Decomposition d;
    d.scale = glm::dvec2(perUnit, -perUnit);
    FT_Outline_Funcs funcs = {};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) return std::nullopt;
    d.path.flag = true;  // non-zero winding, as TrueType and CFF outlines fill
    return std::move(d.path);
}

bool FontManager::RenderGlyph(const GlyphKey& key, GlyphBitmap& bitmap, float sizePx) {
    if (key.font.IsGlyphMap()) return RenderGlyphMapGlyph(key, bitmap, sizePx);
    Font* font = GetFont(key.font);
    if (!font) return false;
    FT_Face face = font->face;
    // 26.6 points at 72 dpi: one point per pixel.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(sizePx * 64.0f), 0, 0) != 0) return false;
    auto render = [&](FT_Int32 flags) {
        return FT_Load_Glyph(face, key.glyph, flags) == 0 &&
               FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
               face->glyph->format == FT_GLYPH_FORMAT_BITMAP;
    };
    if (!render(FT_LOAD_NO_HINTING)) return false;
    // A bitmap strike of another kind (1-bit, colour, padded rows) would be misread as coverage:
    // take the glyph's outline instead, and give up when it has none.
    if (!IsCoverage(face->glyph->bitmap) &&
        (!render(FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) || !IsCoverage(face->glyph->bitmap)))
        return false;

    const FT_GlyphSlot slot = face->glyph;
    bitmap.left = static_cast<float>(slot->bitmap_left);
    bitmap.top = static_cast<float>(slot->bitmap_top);
    bitmap.width = static_cast<float>(slot->bitmap.width);
    bitmap.height = static_cast<float>(slot->bitmap.rows);
    bitmap.pixels = slot->bitmap.buffer;
    bitmap.columns = slot->bitmap.width;
    bitmap.rows = slot->bitmap.rows;
    return true;
}

bool FontManager::RenderGlyphMapGlyph(const GlyphKey& key, GlyphBitmap& bitmap, float sizePx) {
    const VectorPath* path = FindGlyphMapPath(key);
    if (!path || path->commands.empty()) return false;

    // The path as a FreeType outline at the pixel size, in 26.6 units (y still down).
    const double scale = sizePx;
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    Box2d scaledBox;
    auto add = [&](const glm::dvec2& p, char tag) {
        if (contours.empty() || points.size() >= kMaxOutlinePoints) return;
        const glm::dvec2 q = p * scale;
        scaledBox.Extend(q);
        contours.back() = static_cast<short>(points.size());
        tags.push_back(tag);
        points.push_back(FT_Vector{To26Dot6(q.x), To26Dot6(q.y)});
    };
    size_t cursor = 0;
    for (uint8_t command : path->commands) {
        const size_t count = static_cast<size_t>(VectorPath::CommandPointCount(command));
        if (cursor + count > path->points.size()) break;  // a stored path short of points
        const glm::dvec2* p = path->points.data() + cursor;
        switch (static_cast<VectorPathCommand>(command)) {
            case VectorPathCommand::MoveTo:
                // A new contour ends before its first point until that point is added.
                if (contours.size() < kMaxOutlineContours) contours.push_back(static_cast<short>(points.size() - 1));
                add(p[0], FT_CURVE_TAG_ON);
                break;
            case VectorPathCommand::LineTo:
                add(p[0], FT_CURVE_TAG_ON);
                break;
            case VectorPathCommand::QuadTo:
                add(p[0], FT_CURVE_TAG_CONIC);
                add(p[1], FT_CURVE_TAG_ON);
                break;
            case VectorPathCommand::CubicTo:
                add(p[0], FT_CURVE_TAG_CUBIC);
                add(p[1], FT_CURVE_TAG_CUBIC);
                add(p[2], FT_CURVE_TAG_ON);
                break;
            case VectorPathCommand::ArcTo:
            case VectorPathCommand::EllipticalArcTo: {
                static LogOnce once(LOG_ERROR, kLogChannel, "Invalid glyph outline command");
                break;
            }
            default:  // FreeType closes contours by itself
                break;
        }
        cursor += count;
    }
    // A path that does not start with a move has no contour to put points in.
    if (points.empty()) return false;

    FT_Pos xMin = points[0].x, yMin = points[0].y, xMax = points[0].x, yMax = points[0].y;
    for (const FT_Vector& v : points) {
        xMin = std::min(xMin, v.x);
        yMin = std::min(yMin, v.y);
        xMax = std::max(xMax, v.x);
        yMax = std::max(yMax, v.y);
    }

    FT_Outline outline = {};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(contours.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = contours.data();
    outline.flags = path->flag ? 0 : FT_OUTLINE_EVEN_ODD_FILL;

    bitmap.left = static_cast<float>(scaledBox.minX);
    bitmap.top = static_cast<float>(-scaledBox.minY);
    bitmap.width = static_cast<float>(scaledBox.GetWidth());
    bitmap.height = static_cast<float>(scaledBox.GetHeight());

    GlyphMapEntry& entry = glyphMaps_[key.font];
    if (FT_Outline_Check(&outline) != 0) {
        LogMessage(LOG_ERROR, kLogChannel, "FontManager: invalid outline");
        return false;
    }
    const int64_t columns = (static_cast<int64_t>(xMax) - xMin + 63) >> 6;
    const int64_t rows = (static_cast<int64_t>(yMax) - yMin + 63) >> 6;
    if (columns > kMaxBitmapSide || rows > kMaxBitmapSide || !library_) {
        LogMessage(LOG_ERROR, kLogChannel, "FontManager: could not render outline");
        return false;
    }
    entry.rasterBuffer.assign(static_cast<size_t>(columns * rows), 0);

    if (columns > 0 && rows > 0) {
        // A negative pitch makes FreeType store the row of smallest y first: with y pointing down,
        // the top row.
        FT_Bitmap target = {};
        target.rows = static_cast<unsigned>(rows);
        target.width = static_cast<unsigned>(columns);
        target.pitch = -static_cast<int>(columns);
        target.buffer = entry.rasterBuffer.data();
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Translate(&outline, -xMin, -yMin);
        FT_Raster_Params params = {};
        params.target = &target;
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA;
        if (FT_Outline_Render(library_, &outline, &params) != 0) {
            LogMessage(LOG_ERROR, kLogChannel, "FontManager: could not render outline");
            return false;
        }
    }
    bitmap.pixels = entry.rasterBuffer.data();
    bitmap.columns = static_cast<uint32_t>(columns);
    bitmap.rows = static_cast<uint32_t>(rows);
    return true;
}

}  // namespace lorimo
