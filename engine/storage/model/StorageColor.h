#pragma once
// Colours of stored documents and their text forms: "#rrggbb" for an opaque colour and
// "#rrggbbaa" for a colour with alpha. Parsing accepts either case of hexadecimal digits and
// nothing else (no missing hash, no surrounding blanks); formatting always writes lower case.

#include <cstdint>
#include <string>
#include <string_view>

namespace lorimo::nimbo::internal::storage {

// Opaque 8-bit colour; the constructor keeps the low eight bits of each component.
struct RGBColor {
    static constexpr const char* kSerialName = "RGBColor";
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr RGBColor() = default;
    constexpr RGBColor(int red, int green, int blue)
        : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)), b(static_cast<uint8_t>(blue)) {}

    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// 8-bit colour with alpha; the constructor keeps the low eight bits of each component.
struct RGBAColor {
    static constexpr const char* kSerialName = "RGBAColor";
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr RGBAColor() = default;
    constexpr RGBAColor(int red, int green, int blue, int alpha)
        : r(static_cast<uint8_t>(red)),
          g(static_cast<uint8_t>(green)),
          b(static_cast<uint8_t>(blue)),
          a(static_cast<uint8_t>(alpha)) {}

    friend bool operator==(const RGBAColor&, const RGBAColor&) = default;
};

// "#" and exactly six (RGB) or eight (RGBA) hexadecimal digits. On any other text they return
// false and leave `out` as it was.
bool ParseRGBColor(RGBColor& out, std::string_view text);
bool ParseRGBAColor(RGBAColor& out, std::string_view text);

// Replace `out` with the lower-case text form. Always true; the result keeps the shape of the
// parsers so that field writers can treat every value conversion alike.
bool FormatRGBColor(const RGBColor& color, std::string& out);
bool FormatRGBAColor(const RGBAColor& color, std::string& out);
// The same over raw channel arrays in r, g, b(, a) order, for colour types kept as byte arrays.
bool FormatRGBColor(const uint8_t (&rgb)[3], std::string& out);
bool FormatRGBAColor(const uint8_t (&rgba)[4], std::string& out);

// Colour fields of serial documents are stored in these text forms.
inline bool SerialToText(const RGBColor& color, std::string& out) { return FormatRGBColor(color, out); }
inline bool SerialFromText(std::string_view text, RGBColor& color) { return ParseRGBColor(color, text); }
inline bool SerialToText(const RGBAColor& color, std::string& out) { return FormatRGBAColor(color, out); }
inline bool SerialFromText(std::string_view text, RGBAColor& color) { return ParseRGBAColor(color, text); }

}  // namespace lorimo::nimbo::internal::storage
