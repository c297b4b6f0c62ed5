#pragma once
// The raw values of one value enumeration, in declaration order, with the ordinals sorted by raw
// value so that a text is found by binary search.

#include <cstdint>
#include <span>
#include <string_view>

namespace lorimo::eventlog {

struct RawValueTable {
    std::span<const std::string_view> raw;  // by ordinal
    std::span<const uint16_t> sorted;       // ordinals in ascending byte order of their raw values

    // The ordinal whose raw value equals `text` exactly, or -1.
    int find(std::string_view text) const;
};

}  // namespace lorimo::eventlog
