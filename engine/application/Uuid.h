#pragma once
// Random version-4 UUIDs as text: 36 lowercase hexadecimal characters with dashes (8-4-4-4-12).

#include <string>

namespace lorimo::nimbo {

// The 16 bytes come from the kernel's random source (getrandom). Never throws: should that source
// fail, /dev/urandom is read, and failing that a pseudo-random generator seeded from the clocks
// fills the bytes (with an ERROR line).
std::string GenerateUuid();

}  // namespace lorimo::nimbo
