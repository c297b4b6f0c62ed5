#include "engine/viewer/session/PathPosition.h"

#include <ostream>

namespace lorimo::viewer {

std::ostream& operator<<(std::ostream& os, const PathPosition& position) {
    return os << "(" << position.step << ", " << position.action << ")";
}

uint64_t HashPathPosition(const PathPosition& position) {
    const uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(position.step));
    const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(position.action));
    return s ^ ((s << 6) + (s >> 2) + a + 0x9E3779B9ull);
}

}  // namespace lorimo::viewer
