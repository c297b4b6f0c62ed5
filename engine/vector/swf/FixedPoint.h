#pragma once
// Fixed-point value types of SWF data: a raw signed integer over a fixed denominator. SWF records
// keep the raw values; conversions happen where the values are used.

#include <cstdint>

namespace lorimo::xvg {

template <typename Raw, int64_t Denominator>
struct FixedValue {
    Raw raw = 0;

    static constexpr FixedValue FromRaw(int64_t value) { return FixedValue{static_cast<Raw>(value)}; }
    static constexpr FixedValue Zero() { return FixedValue{0}; }
    static constexpr FixedValue One() { return FixedValue{static_cast<Raw>(Denominator)}; }

    constexpr FixedValue& operator=(Raw value) {
        raw = value;
        return *this;
    }
    constexpr auto operator<=>(const FixedValue&) const = default;

    constexpr FixedValue operator-() const { return FromRaw(-static_cast<int64_t>(raw)); }
    constexpr FixedValue operator+(FixedValue o) const { return FromRaw(static_cast<int64_t>(raw) + o.raw); }
    constexpr FixedValue operator-(FixedValue o) const { return FromRaw(static_cast<int64_t>(raw) - o.raw); }
    // Products and quotients are rescaled by the denominator, truncating toward zero. A quotient
    // by zero is zero.
    constexpr FixedValue operator*(FixedValue o) const {
        return FromRaw(static_cast<int64_t>(raw) * o.raw / Denominator);
    }
    constexpr FixedValue operator/(FixedValue o) const {
        return o.raw == 0 ? Zero() : FromRaw(static_cast<int64_t>(raw) * Denominator / o.raw);
    }

    constexpr float ToFloat() const { return static_cast<float>(static_cast<double>(raw) / Denominator); }
    constexpr double ToDouble() const { return static_cast<double>(raw) / Denominator; }
    explicit constexpr operator float() const { return ToFloat(); }
    explicit constexpr operator double() const { return ToDouble(); }
};

// A length in twips (1/20 pixel).
using Twips = FixedValue<int32_t, 20>;
// 8.8 fixed point.
using Fixed8 = FixedValue<int16_t, 256>;
// 16.16 fixed point.
using Fixed = FixedValue<int32_t, 65536>;

}  // namespace lorimo::xvg
