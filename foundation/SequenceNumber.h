#pragma once
// Process-wide sequence numbers for observer and listener ids: 1, 2, 3, ...
// Main thread only; not atomic.

#include <cstdint>

namespace lorimo {

int32_t NextSequenceNumber();

}  // namespace lorimo
