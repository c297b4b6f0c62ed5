#include "foundation/Crc64.h"

#include <gtest/gtest.h>

#include <string>

using namespace lorimo;

namespace {

// Bit-by-bit CRC-64/WE, to check the table-driven version on arbitrary data.
uint64_t SlowCrc64(const std::string& bytes) {
    uint64_t crc = ~0ull;
    for (unsigned char b : bytes) {
        crc ^= uint64_t(b) << 56;
        for (int i = 0; i < 8; ++i) {
            crc = (crc >> 63) ? (crc << 1) ^ 0x42F0E1EBA9EA3693ull : crc << 1;
        }
    }
    return ~crc;
}

}  // namespace

TEST(Crc64, StandardCheckValue) {
    EXPECT_EQ(ComputeCrc64("123456789", 9), 0x62EC59E3F1A4F00Aull);
}

TEST(Crc64, EmptyAndNegativeLengthGiveZero) {
    EXPECT_EQ(ComputeCrc64("abc", 0), 0u);
    EXPECT_EQ(ComputeCrc64("abc", -5), 0u);
    EXPECT_EQ(ComputeCrc64(nullptr, 0), 0u);
}

TEST(Crc64, MatchesBitwiseDefinitionForEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<char>(i));
        std::string one(1, static_cast<char>(i));
        ASSERT_EQ(ComputeCrc64(one.data(), 1), SlowCrc64(one)) << "byte " << i;
    }
    EXPECT_EQ(ComputeCrc64(all.data(), int32_t(all.size())), SlowCrc64(all));
    // One changed bit changes the checksum.
    std::string other = all;
    other[100] ^= 1;
    EXPECT_NE(ComputeCrc64(other.data(), int32_t(other.size())),
              ComputeCrc64(all.data(), int32_t(all.size())));
}
