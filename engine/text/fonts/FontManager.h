#pragma once
// The engine's registry of fonts: the default font compiled into the program, fonts loaded at run
// time from bytes or files, glyph maps (fonts made of vector glyph shapes), and which loaded font
// serves which font face of a document. Hands out FontId values and turns them back into Fonts,
// glyph paths and glyph bitmaps. One instance per engine application, used on the main thread.
//
// Failures are logged on the engine channel and answered with 0, null, false or an empty result.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/text/fonts/Font.h"
#include "engine/text/fonts/FontId.h"
#include "foundation/Bounds.h"
#include "foundation/Path.h"
#include "foundation/VectorPath.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_MemoryRec_* FT_Memory;

namespace lorimo {

// Glyph shapes by glyph number, in em units (1.0 is one em), y down, origin on the baseline.
using GlyphMap = std::unordered_map<uint32_t, VectorPath>;

// A glyph rendered as 8-bit coverage (0 empty, 255 full), rows top first, each `columns` bytes.
// left/top place the bitmap in pixels from the glyph origin: top is measured up from the baseline.
// pixels stay valid until the next render (or glyph load) on the same font, a Clear or the
// manager's destruction.
struct GlyphBitmap {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    const uint8_t* pixels = nullptr;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

// The largest font file (bytes) the manager accepts unless the configuration key
// "core.text.max_font_bytes" says otherwise: large CJK fonts run to a few tens of megabytes.
inline constexpr int32_t kDefaultMaxFontBytes = 64 << 20;

class FontManager {
public:
    // Reads the font size limit from the engine configuration.
    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Drops the user fonts, glyph maps and face and file tables. Ids handed out before stay safe
    // to pass and name nothing afterwards; new ids continue counting.
    void Clear();

    // Font file bytes, optionally preceded by the 16-byte marker (which is skipped). On success
    // the manager takes the bytes (data becomes empty) and returns a UserFont id; on failure 0 and
    // the caller keeps them. More bytes than the size limit are refused.
    FontId LoadFont(std::vector<uint8_t>& data);
    // Each path is read once: later calls return the first result, a failed load's 0 included,
    // until the next Clear. A file larger than the size limit is refused without being read; one
    // of unknown size (a pipe) is read no further than one byte past the limit.
    FontId LoadFontFile(const Path& path);
    int64_t GetMaxFontBytes() const { return maxFontBytes_; }

    // The user font of a current UserFont id or the default font; null for anything else.
    Font* GetFont(FontId id) const;
    // Replaces a user font's metrics; false for any other id.
    bool SetFontMetrics(FontId id, const FontMetrics& metrics);

    void RegisterFontFace(const FontFaceId& face);
    // Binds a user font to the face (registered or not); other ids are refused with a log line.
    void AssignFontToFontFace(const FontFaceId& face, FontId id);
    // The font bound to exactly this face, or null.
    const FontId* FindFontFace(const FontFaceId& face) const;
    // The first registered face of: the face, without italic, without bold, without both; else
    // the default face.
    FontFaceId ResolveFontFace(const FontFaceId& face) const;
    // The font bound to the resolved face, or the default font.
    FontId GetFontForFace(const FontFaceId& face) const;

    // Registers a glyph map under a new UserGlyphMap id (1, 2, ...; counting on across Clear).
    FontId AddUserGlyphMap(GlyphMap glyphs);

    static hb_font_t* GetHbFont(const Font* font);
    static FT_Face GetFace(const Font* font);
    static const FontMetrics* GetMetrics(const Font* font);

    // Glyph shapes in em units, y down: non-zero fill for outline fonts, a copy of the stored
    // path for glyph maps. Empty when the key names no glyph.
    std::optional<VectorPath> GetGlyphPath(const GlyphKey& key);
    // The glyph as coverage at sizePx pixels per em; false when it cannot be rendered.
    bool RenderGlyph(const GlyphKey& key, GlyphBitmap& bitmap, float sizePx);
    // The stored shape of a glyph-map glyph, or null.
    const VectorPath* FindGlyphMapPath(const GlyphKey& key) const;

    // The built-in list bullets: 0 a disc, 1 a ring, in em units above the baseline.
    static GlyphKey GetBuiltinGlyph(uint32_t glyph) { return GlyphKey(FontId::BuiltinGlyphMap(), glyph); }
    // The bounds of a built-in glyph's path, or the empty box.
    Box2d GetBuiltinGlyphBounds(uint32_t glyph) const;

private:
    struct GlyphMapEntry {
        GlyphMap glyphs;
        std::vector<uint8_t> rasterBuffer;  // reused by every bitmap of this glyph map
    };

    void LoadDefaultFont();
    bool RenderGlyphMapGlyph(const GlyphKey& key, GlyphBitmap& bitmap, float sizePx);

    std::unique_ptr<struct FT_MemoryRec_> memory_;
    FT_Library library_ = nullptr;
    hb_font_funcs_t* fontFuncs_ = nullptr;
    std::unique_ptr<Font> defaultFont_;
    std::vector<std::unique_ptr<Font>> userFonts_;
    GlyphMap builtinGlyphs_;
    std::unordered_map<FontId, GlyphMapEntry, FontIdHash> glyphMaps_;
    std::unordered_map<FontFaceId, FontId, FontFaceIdHash> faceFonts_;
    std::unordered_set<FontFaceId, FontFaceIdHash> registeredFaces_;
    std::unordered_map<Path, FontId> fileFonts_;
    int64_t maxFontBytes_ = kDefaultMaxFontBytes;
    uint64_t userFontBase_ = 0;
    uint64_t glyphMapCounter_ = 1;
};

}  // namespace lorimo
