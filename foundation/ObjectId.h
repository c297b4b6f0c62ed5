#pragma once
// Process-wide object identifiers: a serial number in the low half, 1 in the high half.

#include <cstdint>

namespace lorimo {

struct ObjectId {
    uint32_t low = 0;   // serial number
    uint32_t high = 0;  // 1 for every id handed out; 0 marks an invalid id

    constexpr ObjectId() = default;
    constexpr ObjectId(uint32_t lowHalf, uint32_t highHalf) : low(lowHalf), high(highHalf) {}
    static constexpr ObjectId FromValue(uint64_t v) {
        return ObjectId(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
    }

    constexpr uint64_t GetValue() const { return (static_cast<uint64_t>(high) << 32) | low; }
    constexpr bool IsValid() const { return high != 0; }
    constexpr bool operator==(const ObjectId& o) const = default;
    constexpr bool operator<(const ObjectId& o) const { return GetValue() < o.GetValue(); }
};

// Ids are drawn on the main thread; the counter is not synchronised.
ObjectId NextObjectId();

}  // namespace lorimo
