#include "foundation/Crc64.h"

#include <array>

namespace lorimo {
namespace {

constexpr uint64_t kPolynomial = 0x42F0E1EBA9EA3693ull;

// Entry i: the register after byte i, placed in the top eight bits, went through eight steps.
constexpr std::array<uint64_t, 256> MakeTable() {
    std::array<uint64_t, 256> table{};
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t crc = i << 56;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & (1ull << 63)) ? (crc << 1) ^ kPolynomial : crc << 1;
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint64_t, 256> kTable = MakeTable();

}  // namespace

uint64_t ComputeCrc64(const void* bytes, int32_t length) {
    if (length <= 0) {
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint64_t crc = ~0ull;
    for (int32_t i = 0; i < length; ++i) {
        crc = (crc << 8) ^ kTable[(p[i] ^ (crc >> 56)) & 0xFF];
    }
    return ~crc;
}

}  // namespace lorimo
