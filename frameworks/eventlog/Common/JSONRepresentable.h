#pragma once
// Values that write themselves as JSON text: the building blocks of an event's one-line text.
// Strings are written as the platform JSON writer writes them ("/" as "\/", other control
// characters as lower-case \u00xx, everything else unescaped UTF-8); floats in their shortest
// form that reads back as the same single-precision value.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace lorimo::eventlog {

// Anything with a JSON text of its own: fields and events.
class JSONRepresentable {
public:
    virtual ~JSONRepresentable() = default;
    virtual std::string jsonRepresentation() const = 0;
};

// The quoted literal of a text. Text that is not well-formed UTF-8 has no literal and is written
// as the empty literal "".
std::string jsonRepresentation(std::string_view text);
inline std::string jsonRepresentation(const std::string& text) { return jsonRepresentation(std::string_view(text)); }
inline std::string jsonRepresentation(const char* text) { return jsonRepresentation(std::string_view(text)); }

// Decimal digits with a leading "-" when negative.
std::string jsonRepresentation(int64_t value);
template <std::signed_integral T>
    requires(!std::same_as<T, int64_t>)
std::string jsonRepresentation(T value) {
    return jsonRepresentation(static_cast<int64_t>(value));
}

// Plain notation with at least one digit after the point when the magnitude lies between 0.0001
// and 2^24 (30.0, 0.25), exponent notation with at least two exponent digits otherwise (1e-05,
// 1e+08); zero is 0.0 or -0.0. NaN and the infinities have no JSON number: they write null.
std::string jsonRepresentation(float value);
std::string jsonRepresentation(double value) = delete;  // no double-precision values

std::string jsonRepresentation(bool value);

// The same texts appended to `out`, for writers that build one line from many values.
void AppendJson(std::string& out, std::string_view text);
void AppendJson(std::string& out, int64_t value);
void AppendJson(std::string& out, float value);
void AppendJson(std::string& out, bool value);

}  // namespace lorimo::eventlog
