#pragma once
// An integer ratio, e.g. a frame rate or an aspect ratio.

#include <cstdint>
#include <ostream>

namespace lorimo {

struct Ratio {
    int32_t numerator = 0;
    int32_t denominator = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Ratio& r) {
    return os << "Ratio(" << r.numerator << ", " << r.denominator << ")";
}

}  // namespace lorimo
