#pragma once
// Colour value types: a float RGBA colour, packed 8-bit forms, three-float colour models (RGB,
// HSV, HSL, Oklab) with conversions between them, and a colour transform (per-channel scale and
// offset). Plain values: no ownership, no allocation, conversions without side effects.
//
// Packing a float component c into a byte takes trunc(c * 255 + 0.5) in single precision and keeps
// only its low 8 bits; nothing is clamped, so 1.002 packs to 0 and -0.1 to 231. Callers that hold
// out-of-range components clamp them first.

#include <cstdint>
#include <iosfwd>

#include <glm/vec4.hpp>

namespace lorimo {

struct Color32;
struct Color24;
struct RGBColor;
struct HSVColor;
struct HSLColor;
struct OklabColor;

// Float RGBA colour; components nominally 0..1, never clamped on construction.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    Color32 ToColor32() const;
    Color24 ToColor24() const;  // alpha ignored
    RGBColor ToRGB() const;     // alpha dropped

    static Color FromColor32(Color32 c);
    // 0xRRGGBBAA.
    static Color FromRGBA32(uint32_t rgba);
    // Alpha is clamped to 0..1.
    static Color FromColor24(Color24 c, float alpha);
    // Alpha is copied as it is.
    static Color FromRGB(const RGBColor& c, float alpha);

    // a + (b - a) * t on all four channels, not clamped.
    static Color Lerp(const Color& a, const Color& b, float t);

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

// Packed 8-bit RGBA: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (in memory on a
// little-endian machine the bytes read r, g, b, a).
struct Color32 {
    uint32_t value = 0;

    constexpr Color32() = default;
    constexpr explicit Color32(uint32_t packed) : value(packed) {}
    constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : value(uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24) {}

    constexpr uint8_t R() const { return uint8_t(value); }
    constexpr uint8_t G() const { return uint8_t(value >> 8); }
    constexpr uint8_t B() const { return uint8_t(value >> 16); }
    constexpr uint8_t A() const { return uint8_t(value >> 24); }

    // A 24-bit colour carried in an integer (red lowest, as Color24) with an alpha byte on top.
    static constexpr Color32 FromColor24(uint32_t rgb24, uint8_t alpha) {
        return Color32((uint32_t(alpha) << 24) | (rgb24 & 0xFFFFFFu));
    }

    bool operator==(const Color32& o) const { return value == o.value; }
    bool operator!=(const Color32& o) const { return value != o.value; }
};

// Three bytes r, g, b; also handed around in the low 24 bits of an integer, red lowest.
struct Color24 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color24() = default;
    constexpr Color24(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    // Bits above 23 are ignored.
    static constexpr Color24 FromInt(uint32_t v) {
        return Color24(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
    }
    constexpr uint32_t ToInt() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

    // Exchanges the first and the third byte: turns the carrying integer of a Color24 into
    // 0xRRGGBB and back. The top byte of the result carries no meaning.
    static constexpr uint32_t SwapRedBlue(uint32_t v) {
        return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }

    bool operator==(const Color24& o) const { return ToInt() == o.ToInt(); }
    bool operator!=(const Color24& o) const { return !(*this == o); }
};
static_assert(sizeof(Color24) == 3);

struct RGBColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    constexpr RGBColor() = default;
    constexpr RGBColor(float red, float green, float blue) : r(red), g(green), b(blue) {}

    // 0xRRGGBB.
    static RGBColor FromHex(uint32_t rgb);
    static RGBColor FromColor24(Color24 c);

    Color24 ToColor24() const;
    HSVColor ToHSV() const;
    HSLColor ToHSL() const;
    // Components taken as linear light; no transfer curve is applied.
    OklabColor ToOklab() const;

    bool operator==(const RGBColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const RGBColor& o) const { return !(*this == o); }
};

// Hue in degrees.
struct HSVColor {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;

    constexpr HSVColor() = default;
    constexpr HSVColor(float hue, float sat, float value) : h(hue), s(sat), v(value) {}

    RGBColor ToRGB() const;
    HSLColor ToHSL() const;
    Color ToColor(float alpha) const;

    bool operator==(const HSVColor& o) const { return h == o.h && s == o.s && v == o.v; }
    bool operator!=(const HSVColor& o) const { return !(*this == o); }
};

// Hue in degrees.
struct HSLColor {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;

    constexpr HSLColor() = default;
    constexpr HSLColor(float hue, float sat, float light) : h(hue), s(sat), l(light) {}

    RGBColor ToRGB() const;
    HSVColor ToHSV() const;
    Color ToColor(float alpha) const;

    bool operator==(const HSLColor& o) const { return h == o.h && s == o.s && l == o.l; }
    bool operator!=(const HSLColor& o) const { return !(*this == o); }
};

struct OklabColor {
    float L = 0.0f;
    float a = 0.0f;
    float b = 0.0f;

    constexpr OklabColor() = default;
    constexpr OklabColor(float lightness, float aAxis, float bAxis) : L(lightness), a(aAxis), b(bAxis) {}

    RGBColor ToRGB() const;
    Color ToColor(float alpha) const;

    bool operator==(const OklabColor& o) const { return L == o.L && a == o.a && b == o.b; }
    bool operator!=(const OklabColor& o) const { return !(*this == o); }
};

// Colour transform: c' = c * scale + offset per channel (r, g, b, a). Default is the identity.
struct Cxform {
    glm::vec4 scale{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 offset{0.0f, 0.0f, 0.0f, 0.0f};

    Cxform() = default;
    Cxform(const glm::vec4& s, const glm::vec4& o) : scale(s), offset(o) {}

    // Scale exactly 1 and offset exactly 0 everywhere; a NaN anywhere gives false.
    bool IsIdentity() const;

    // Scale (1, 1, 1, alpha), no offset.
    static Cxform FromAlpha(float alpha);
    // Moves red, green and blue towards the tint colour by t (0 leaves colours unchanged, 1
    // replaces them); alpha is untouched.
    static Cxform Tint(float r, float g, float b, float t);
    // The transform that applies a, then b.
    static Cxform Compose(const Cxform& a, const Cxform& b);
    // The transformed colour, each channel clamped to 0..1.
    static Color Apply(const Cxform& x, const Color& c);

    bool operator==(const Cxform& o) const { return scale == o.scale && offset == o.offset; }
    bool operator!=(const Cxform& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Color32& c);
std::ostream& operator<<(std::ostream& os, const Color24& c);
std::ostream& operator<<(std::ostream& os, const RGBColor& c);
std::ostream& operator<<(std::ostream& os, const HSVColor& c);
std::ostream& operator<<(std::ostream& os, const HSLColor& c);
std::ostream& operator<<(std::ostream& os, const OklabColor& c);
// Vectors print as glm's to-string form with six decimals, in the C locale:
// Cxform(scale=vec4(1.000000, ...), offset=vec4(0.000000, ...)).
std::ostream& operator<<(std::ostream& os, const Cxform& x);

}  // namespace lorimo
