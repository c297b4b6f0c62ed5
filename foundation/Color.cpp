#include "foundation/Color.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace lorimo {

namespace {

// 1/255 in single precision; conversions multiply by it rather than divide.
constexpr float kByteToFloat = 0.003921569f;

// trunc(c * 255 + 0.5) in single precision, low 8 bits kept (no clamping: 256 wraps to 0).
uint8_t ComponentByte(float c) {
    const float scaled = c * 255.0f + 0.5f;
    // Out-of-range values (NaN, huge) have no defined integer conversion; map them through a
    // 64-bit integer only when they fit so that the wrap stays well defined.
    if (!(scaled > -9.2e18f && scaled < 9.2e18f)) return 0;
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}

float ByteToFloat(uint32_t byte) {
    return static_cast<float>(byte & 0xFFu) * kByteToFloat;
}

// Hue in degrees from the max/min of r, g, b; Δ must not be 0.
float HueOf(float r, float g, float b, float max, float delta) {
    float h;
    if (r == max)
        h = (g - b) * 60.0f / delta;
    else if (g == max)
        h = (b - r) * 60.0f / delta + 120.0f;
    else
        h = (r - g) * 60.0f / delta + 240.0f;
    if (h < 0.0f) h += 360.0f;
    return h;
}

int HueSector(float h) {
    const float sector = std::floor(h / 60.0f);
    if (!(sector >= -8.0f && sector <= 8.0f)) return 0;
    return static_cast<int>(sector);
}

}  // namespace

// ---- Color -------------------------------------------------------------------------------------

Color32 Color::ToColor32() const {
    return Color32(ComponentByte(r), ComponentByte(g), ComponentByte(b), ComponentByte(a));
}

Color24 Color::ToColor24() const {
    return Color24(ComponentByte(r), ComponentByte(g), ComponentByte(b));
}

RGBColor Color::ToRGB() const {
    return RGBColor(r, g, b);
}

Color Color::FromColor32(Color32 c) {
    return Color(ByteToFloat(c.R()), ByteToFloat(c.G()), ByteToFloat(c.B()), ByteToFloat(c.A()));
}

Color Color::FromRGBA32(uint32_t rgba) {
    return Color(ByteToFloat(rgba >> 24), ByteToFloat(rgba >> 16), ByteToFloat(rgba >> 8), ByteToFloat(rgba));
}

Color Color::FromColor24(Color24 c, float alpha) {
    float a = alpha;
    if (a < 0.0f) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    return Color(ByteToFloat(c.r), ByteToFloat(c.g), ByteToFloat(c.b), a);
}

Color Color::FromRGB(const RGBColor& c, float alpha) {
    return Color(c.r, c.g, c.b, alpha);
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// ---- RGBColor ----------------------------------------------------------------------------------

RGBColor RGBColor::FromHex(uint32_t rgb) {
    return RGBColor(ByteToFloat(rgb >> 16), ByteToFloat(rgb >> 8), ByteToFloat(rgb));
}

RGBColor RGBColor::FromColor24(Color24 c) {
    return RGBColor(ByteToFloat(c.r), ByteToFloat(c.g), ByteToFloat(c.b));
}

Color24 RGBColor::ToColor24() const {
    return Color24(ComponentByte(r), ComponentByte(g), ComponentByte(b));
}

HSVColor RGBColor::ToHSV() const {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    if (max == 0.0f) return HSVColor(0.0f, 0.0f, 0.0f);
    const float delta = max - min;
    if (delta == 0.0f) return HSVColor(0.0f, 0.0f, max);
    return HSVColor(HueOf(r, g, b, max, delta), delta / max, max);
}

HSLColor RGBColor::ToHSL() const {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) * 0.5f;
    const float delta = max - min;
    if (l == 0.0f || l == 1.0f || delta == 0.0f) return HSLColor(0.0f, 0.0f, l);
    return HSLColor(HueOf(r, g, b, max, delta), (max - l) / std::min(l, 1.0f - l), l);
}

OklabColor RGBColor::ToOklab() const {
    const float l = 0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b;
    const float m = 0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b;
    const float s = 0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b;
    const float l_ = cbrtf(l);
    const float m_ = cbrtf(m);
    const float s_ = cbrtf(s);
    return OklabColor(0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
                      1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
                      0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_);
}

// ---- HSVColor ----------------------------------------------------------------------------------

RGBColor HSVColor::ToRGB() const {
    if (s == 0.0f) return RGBColor(v, v, v);
    const float hp = h / 60.0f;
    const float fi = std::floor(hp);
    const float f = hp - fi;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (HueSector(h)) {
        case 1:
            return RGBColor(q, v, p);
        case 2:
            return RGBColor(p, v, t);
        case 3:
            return RGBColor(p, q, v);
        case 4:
            return RGBColor(t, p, v);
        case 5:
            return RGBColor(v, p, q);
        default:
            return RGBColor(v, t, p);
    }
}

HSLColor HSVColor::ToHSL() const {
    const float l = (1.0f - s / 2.0f) * v;
    const float sat = (l == 0.0f || l == 1.0f) ? 0.0f : (v - l) / std::min(l, 1.0f - l);
    return HSLColor(h, sat, l);
}

Color HSVColor::ToColor(float alpha) const {
    return Color::FromRGB(ToRGB(), alpha);
}

// ---- HSLColor ----------------------------------------------------------------------------------

RGBColor HSLColor::ToRGB() const {
    if (l == 0.0f) return RGBColor(0.0f, 0.0f, 0.0f);
    const float c = std::clamp((1.0f - std::fabs(2.0f * l - 1.0f)) * s, 0.0f, 1.0f);
    const float m = std::clamp(l - c / 2.0f, 0.0f, 1.0f);
    const float hp = h / 60.0f;
    const float f = hp - std::floor(hp);
    switch (HueSector(h)) {
        case 1:
            return RGBColor(c * (1.0f - f) + m, c + m, m);
        case 2:
            return RGBColor(m, c + m, f * c + m);
        case 3:
            return RGBColor(m, c * (1.0f - f) + m, c + m);
        case 4:
            return RGBColor(f * c + m, m, c + m);
        case 5:
            return RGBColor(c + m, m, c * (1.0f - f) + m);
        default:
            return RGBColor(c + m, f * c + m, m);
    }
}

HSVColor HSLColor::ToHSV() const {
    const float v = l + s * std::min(l, 1.0f - l);
    const float sat = v == 0.0f ? 0.0f : 2.0f * (1.0f - l / v);
    return HSVColor(h, sat, v);
}

Color HSLColor::ToColor(float alpha) const {
    return Color::FromRGB(ToRGB(), alpha);
}

// ---- OklabColor --------------------------------------------------------------------------------

RGBColor OklabColor::ToRGB() const {
    const float l_ = L + 0.3963377774f * a + 0.2158037573f * b;
    const float m_ = L - 0.1055613458f * a - 0.0638541728f * b;
    const float s_ = L - 0.0894841775f * a - 1.2914855480f * b;
    const float l = l_ * l_ * l_;
    const float m = m_ * m_ * m_;
    const float s = s_ * s_ * s_;
    return RGBColor(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
                    -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
                    -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s);
}

Color OklabColor::ToColor(float alpha) const {
    return Color::FromRGB(ToRGB(), alpha);
}

// ---- Cxform ------------------------------------------------------------------------------------

bool Cxform::IsIdentity() const {
    return scale.r == 1.0f && scale.g == 1.0f && scale.b == 1.0f && scale.a == 1.0f && offset.r == 0.0f &&
           offset.g == 0.0f && offset.b == 0.0f && offset.a == 0.0f;
}

Cxform Cxform::FromAlpha(float alpha) {
    return Cxform(glm::vec4(1.0f, 1.0f, 1.0f, alpha), glm::vec4(0.0f));
}

Cxform Cxform::Tint(float r, float g, float b, float t) {
    Cxform x;
    if (t != 0.0f) {
        x.scale = glm::vec4(1.0f - t, 1.0f - t, 1.0f - t, 1.0f);
        x.offset = glm::vec4(r * t, g * t, b * t, 0.0f);
    }
    return x;
}

Cxform Cxform::Compose(const Cxform& a, const Cxform& b) {
    return Cxform(a.scale * b.scale, a.offset * b.scale + b.offset);
}

Color Cxform::Apply(const Cxform& x, const Color& c) {
    auto channel = [](float v, float s, float o) {
        float out = v * s + o;
        if (out < 0.0f) out = 0.0f;
        if (out > 1.0f) out = 1.0f;
        return out;
    };
    return Color(channel(c.r, x.scale.r, x.offset.r), channel(c.g, x.scale.g, x.offset.g),
                 channel(c.b, x.scale.b, x.offset.b), channel(c.a, x.scale.a, x.offset.a));
}

// ---- Text forms --------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

std::ostream& operator<<(std::ostream& os, const Color32& c) {
    return os << "Color32(" << unsigned(c.R()) << ", " << unsigned(c.G()) << ", " << unsigned(c.B()) << ", "
              << unsigned(c.A()) << ")";
}

std::ostream& operator<<(std::ostream& os, const Color24& c) {
    return os << "Color24(" << unsigned(c.r) << ", " << unsigned(c.g) << ", " << unsigned(c.b) << ")";
}

std::ostream& operator<<(std::ostream& os, const RGBColor& c) {
    return os << "RGBColor(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::ostream& operator<<(std::ostream& os, const HSVColor& c) {
    return os << "HSVColor(" << c.h << ", " << c.s << ", " << c.v << ")";
}

std::ostream& operator<<(std::ostream& os, const HSLColor& c) {
    return os << "HSLColor(" << c.h << ", " << c.s << ", " << c.l << ")";
}

std::ostream& operator<<(std::ostream& os, const OklabColor& c) {
    return os << "OklabColor(" << c.L << ", " << c.a << ", " << c.b << ")";
}

namespace {

// "%f" of one component, always with a decimal point whatever the locale.
void WriteFixed(std::ostream& os, float v) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    if (res.ec == std::errc()) {
        os.write(buf, res.ptr - buf);
    } else {
        // Only values beyond the buffer (around 1e57 and more) land here; float tops out near 3.4e38.
        os << "?";
    }
}

void WriteVec4(std::ostream& os, const glm::vec4& v) {
    os << "vec4(";
    WriteFixed(os, v.x);
    os << ", ";
    WriteFixed(os, v.y);
    os << ", ";
    WriteFixed(os, v.z);
    os << ", ";
    WriteFixed(os, v.w);
    os << ")";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Cxform& x) {
    os << "Cxform(scale=";
    WriteVec4(os, x.scale);
    os << ", offset=";
    WriteVec4(os, x.offset);
    return os << ")";
}

}  // namespace lorimo
