#include "engine/text/fonts/FontId.h"

#include <ostream>

namespace lorimo {

std::ostream& operator<<(std::ostream& os, FontId id) {
    if (!id.IsValid()) return os << "InvalidFont";
    if (id.IsDefaultFont()) return os << "DefaultFont";
    if (id.IsUserFont())
        os << "UserFont";
    else if (id.IsBuiltinGlyphMap())
        os << "BuiltinGlyphMap";
    else if (id.IsUserGlyphMap())
        os << "UserGlyphMap";
    return os << '_' << id.GetIndex();
}

std::ostream& operator<<(std::ostream& os, const GlyphKey& key) {
    return os << key.font << '[' << key.glyph << ']';
}

namespace {

// The text before the first ":" of rest, which loses it and the ":"; all of rest when it holds none.
std::string_view NextToken(std::string_view& rest) {
    const size_t colon = rest.find(':');
    std::string_view token = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    return token;
}

}  // namespace

FontFaceId::FontFaceId(std::string_view text) {
    family = std::string(NextToken(text));
    bold = NextToken(text) == "bold" ? 1 : 0;
    italic = NextToken(text) == "italic" ? 1 : 0;
}

std::string FontFaceId::ToString() const {
    return family + (bold == 1 ? ":bold" : ":normal") + (italic == 1 ? ":italic" : ":normal");
}

size_t FontFaceIdHash::operator()(const FontFaceId& face) const {
    uint64_t h = std::hash<std::string>()(face.family);
    h ^= (h << 6) + (h >> 2) + static_cast<uint64_t>(static_cast<int64_t>(face.bold)) + 0x9E3779B9u;
    h ^= (h << 6) + (h >> 2) + static_cast<uint64_t>(static_cast<int64_t>(face.italic)) + 0x9E3779B9u;
    return static_cast<size_t>(h);
}

}  // namespace lorimo
