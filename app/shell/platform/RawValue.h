#pragma once

// Enumerations named by raw values: the texts (or numbers) that stored files, service answers and
// links carry for their cases, and the key lists of JSON records (each case a record field, its
// raw value the JSON key). A value's identity is its raw value: two values compare equal exactly
// when their raw values do, and hash by their raw value, so two cases that share a raw value are
// one value to every table and comparison.
//
// A type joins by specialising RawValues<E> with `cases`, a constexpr array of {case, raw value}
// pairs in case order, and by placing LORIMO_RAW_VALUE_IDENTITY(E) beside it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lorimo::shell {

template <class E>
struct RawValues;

// A raw value that is a pair of numbers (a width and a height).
struct RawSize {
    double width = 0;
    double height = 0;
    constexpr bool operator==(const RawSize&) const = default;
};

namespace raw_value_detail {

inline size_t hashRaw(std::string_view text) { return std::hash<std::string_view>{}(text); }
// Numbers hash by their bit pattern.
inline size_t hashRaw(double number) { return std::hash<uint64_t>{}(std::bit_cast<uint64_t>(number)); }
inline size_t hashRaw(const RawSize& size) {
    const size_t h = hashRaw(size.width);
    return h ^ (hashRaw(size.height) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace raw_value_detail

// The raw value of a case. Every case has one; a value outside the declared cases (a cast) gives
// the first case's raw value.
template <class E>
constexpr auto rawValueOf(E value) {
    for (const auto& [entry, raw] : RawValues<E>::cases)
        if (static_cast<std::underlying_type_t<E>>(entry) == static_cast<std::underlying_type_t<E>>(value)) return raw;
    return RawValues<E>::cases[0].second;
}

// The first case, in case order, whose raw value equals the given one exactly; none otherwise.
template <class E, class Raw>
constexpr std::optional<E> caseForRawValue(const Raw& raw) {
    for (const auto& [entry, value] : RawValues<E>::cases)
        if (value == raw) return entry;
    return std::nullopt;
}

template <class E>
constexpr bool equalByRawValue(E a, E b) {
    return rawValueOf(a) == rawValueOf(b);
}

template <class E>
size_t hashByRawValue(E value) {
    return raw_value_detail::hashRaw(rawValueOf(value));
}

// For unordered containers keyed by such a type.
template <class E>
struct RawValueHash {
    size_t operator()(E value) const { return hashByRawValue(value); }
};

// Every case in case order.
template <class E>
constexpr auto allCases() {
    std::array<E, RawValues<E>::cases.size()> result{};
    for (size_t i = 0; i < result.size(); ++i) result[i] = RawValues<E>::cases[i].first;
    return result;
}

}  // namespace lorimo::shell

// Equality of E by raw value (declared in E's namespace so that every comparison finds it).
#define LORIMO_RAW_VALUE_IDENTITY(E)                                                        \
    inline constexpr bool operator==(E a, E b) { return ::lorimo::shell::equalByRawValue(a, b); }
