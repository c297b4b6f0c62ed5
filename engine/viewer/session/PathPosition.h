#pragma once
// A position on the presentation path: a step index and the number of that step's actions
// performed (0 is the step itself). Either part below 0 makes the position invalid; (-1, -1) is
// the invalid position.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace lorimo::viewer {

struct PathPosition {
    int32_t step = -1;
    int32_t action = -1;

    constexpr PathPosition() = default;
    constexpr PathPosition(int32_t s, int32_t a) : step(s), action(a) {}
    static constexpr PathPosition Invalid() { return PathPosition(-1, -1); }

    constexpr bool IsValid() const { return step >= 0 && action >= 0; }
    constexpr bool operator==(const PathPosition& o) const { return step == o.step && action == o.action; }
    constexpr bool operator!=(const PathPosition& o) const { return !(*this == o); }
    constexpr bool operator<(const PathPosition& o) const {
        return step < o.step || (step == o.step && action < o.action);
    }
    constexpr bool operator>(const PathPosition& o) const { return o < *this; }
    constexpr bool operator<=(const PathPosition& o) const {
        return step < o.step || (step == o.step && action <= o.action);
    }
    constexpr bool operator>=(const PathPosition& o) const { return o <= *this; }
};

// "(step, action)", for example "(2, 0)".
std::ostream& operator<<(std::ostream& os, const PathPosition& position);

// s ^ ((s << 6) + (s >> 2) + a + 0x9E3779B9) over both parts sign-extended to 64 bits.
uint64_t HashPathPosition(const PathPosition& position);

}  // namespace lorimo::viewer

template <>
struct std::hash<lorimo::viewer::PathPosition> {
    size_t operator()(const lorimo::viewer::PathPosition& p) const noexcept {
        return static_cast<size_t>(lorimo::viewer::HashPathPosition(p));
    }
};
