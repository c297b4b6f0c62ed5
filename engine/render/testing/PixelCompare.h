#pragma once
// Compares RGBA pixels read back from the GPU with a CPU reference, one unit of tolerance per
// channel; reports the first few differing pixels by position.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lorimo::render::test {

inline void ExpectPixelsNear(const std::vector<uint8_t>& gpu, const std::vector<uint8_t>& cpu, int32_t width) {
    ASSERT_EQ(gpu.size(), cpu.size());
    int32_t mismatches = 0;
    for (size_t k = 0; k < gpu.size(); ++k) {
        if (std::abs(int(gpu[k]) - int(cpu[k])) > 1 && mismatches++ < 5) {
            ADD_FAILURE() << "pixel " << (k / 4) % size_t(width) << "," << (k / 4) / size_t(width) << " channel "
                          << k % 4 << ": GPU " << int(gpu[k]) << ", CPU " << int(cpu[k]);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace lorimo::render::test
