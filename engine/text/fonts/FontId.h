#pragma once
// Names of what the font manager holds: FontId (one loaded font or glyph map), GlyphKey (one glyph
// of one of them) and FontFaceId (a face of a font family as a document asks for it).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace lorimo {

// A 32-bit font handle: the kind in the top 4 bits, an index in the low 28; 0 is no font.
// Bit 28 is set in every valid id, bit 29 for the kinds backed by an outline font file, bit 30 for
// the built-in kinds.
struct FontId {
    static constexpr uint32_t kKindMask = 0xF0000000u;
    static constexpr uint32_t kIndexMask = 0x0FFFFFFFu;
    static constexpr uint32_t kUserGlyphMap = 0x10000000u;
    static constexpr uint32_t kUserFont = 0x30000000u;
    static constexpr uint32_t kBuiltinGlyphMap = 0x50000000u;
    static constexpr uint32_t kDefaultFont = 0x70000000u;

    uint32_t value = 0;

    constexpr FontId() = default;
    constexpr explicit FontId(uint32_t v) : value(v) {}

    constexpr bool IsValid() const { return value != 0; }
    constexpr bool IsUserFont() const { return (value & kKindMask) == kUserFont; }
    constexpr bool IsDefaultFont() const { return (value & kKindMask) == kDefaultFont; }
    constexpr bool IsBuiltinGlyphMap() const { return (value & kKindMask) == kBuiltinGlyphMap; }
    constexpr bool IsUserGlyphMap() const { return (value & kKindMask) == kUserGlyphMap; }
    // Either glyph-map kind: valid, and not backed by a font file.
    constexpr bool IsGlyphMap() const { return value != 0 && (value & 0x20000000u) == 0; }
    constexpr uint32_t GetIndex() const { return value & kIndexMask; }

    static constexpr FontId Default() { return FontId(kDefaultFont); }
    static constexpr FontId BuiltinGlyphMap() { return FontId(kBuiltinGlyphMap); }
    // Index bits above bit 27 are dropped.
    static constexpr FontId MakeUserFont(uint64_t index) {
        return FontId(static_cast<uint32_t>(index & kIndexMask) | kUserFont);
    }
    static constexpr FontId MakeUserGlyphMap(uint64_t index) {
        return FontId(static_cast<uint32_t>(index & kIndexMask) | kUserGlyphMap);
    }

    constexpr auto operator<=>(const FontId&) const = default;
};

// "InvalidFont", "DefaultFont", or the kind's name, "_" and the index (UserFont_12,
// BuiltinGlyphMap_0, UserGlyphMap_1); an unknown kind writes only "_" and the index.
std::ostream& operator<<(std::ostream& os, FontId id);

struct FontIdHash {
    size_t operator()(FontId id) const { return id.value; }
};

// One glyph of a font or glyph map: for an outline font the glyph index, for a glyph map the key
// under which the map stores the glyph's shape.
struct GlyphKey {
    FontId font;
    uint32_t glyph = 0;

    constexpr GlyphKey() = default;
    constexpr GlyphKey(FontId f, uint32_t g) : font(f), glyph(g) {}

    constexpr auto operator<=>(const GlyphKey&) const = default;
};

// The font's text, "[", the glyph number and "]": UserFont_3[42], DefaultFont[17].
std::ostream& operator<<(std::ostream& os, const GlyphKey& key);

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const {
        const uint64_t f = key.font.value;
        const uint64_t g = key.glyph;
        return static_cast<size_t>(f ^ ((f << 6) + (f >> 2) + g + 0x9E3779B9u));
    }
};

// A font face as a document names it. bold and italic hold 1 or 0; the default value, family
// "default" regular, is also what face resolution falls back to.
struct FontFaceId {
    std::string family = "default";
    int32_t bold = 0;
    int32_t italic = 0;

    FontFaceId() = default;
    FontFaceId(std::string family_, int32_t bold_, int32_t italic_)
        : family(std::move(family_)), bold(bold_), italic(italic_) {}
    // The inverse of ToString: "family:bold:italic", where only the exact words "bold" and
    // "italic" set the flags and further fields are ignored ("Title" is Title regular).
    explicit FontFaceId(std::string_view text);

    // "Title:bold:normal", "default:normal:normal".
    std::string ToString() const;

    bool operator==(const FontFaceId& o) const {
        return family == o.family && bold == o.bold && italic == o.italic;
    }
};

struct FontFaceIdHash {
    size_t operator()(const FontFaceId& face) const;
};

}  // namespace lorimo

template <>
struct std::hash<lorimo::FontId> : lorimo::FontIdHash {};
template <>
struct std::hash<lorimo::GlyphKey> : lorimo::GlyphKeyHash {};
template <>
struct std::hash<lorimo::FontFaceId> : lorimo::FontFaceIdHash {};
