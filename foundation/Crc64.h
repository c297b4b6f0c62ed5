#pragma once
// CRC-64/WE checksum (ECMA-182 polynomial, most significant bit first, register and result
// inverted), as used for the asset file names.

#include <cstdint>

namespace lorimo {

// Checksum of length bytes; 0 for an empty range or a negative length.
uint64_t ComputeCrc64(const void* bytes, int32_t length);

}  // namespace lorimo
