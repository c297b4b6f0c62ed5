#include "foundation/Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/testing/LogCapture.h"

using namespace lorimo;

namespace {

std::vector<uint8_t> SampleBytes(size_t n) {
    // Half text-like (compressible), half random, so that both stored and deflated blocks occur.
    std::vector<uint8_t> v(n);
    std::mt19937 rng(7);
    for (size_t i = 0; i < n; ++i) v[i] = (i / 1000) % 2 ? uint8_t(rng()) : uint8_t('a' + i % 7);
    return v;
}

}  // namespace

TEST(Zlib, RoundTripAtEveryLevel) {
    const std::vector<uint8_t> input = SampleBytes(200000);  // several 32 KiB output buffers
    for (int level : {-1, 0, 1, 6, 9}) {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(zlib::Compress(input.data(), input.size(), packed, level)) << level;
        // The result is an ordinary zlib stream that the library's one-shot decoder accepts too.
        std::vector<uint8_t> check(input.size());
        uLongf checkLen = check.size();
        ASSERT_EQ(uncompress(check.data(), &checkLen, packed.data(), packed.size()), Z_OK) << level;
        EXPECT_EQ(checkLen, input.size());

        std::vector<uint8_t> unpacked;
        ASSERT_TRUE(zlib::Decompress(packed.data(), packed.size(), unpacked)) << level;
        EXPECT_EQ(unpacked, input) << level;
    }
}

TEST(Zlib, EmptyInputGivesMinimalStream) {
    test::LogCapture capture;
    std::vector<uint8_t> packed{1, 2, 3};
    ASSERT_TRUE(zlib::Compress(nullptr, 0, packed, 9));
    EXPECT_EQ(packed.size(), 8u);
    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(zlib::Decompress(packed.data(), packed.size(), unpacked));
    EXPECT_TRUE(unpacked.empty());
    EXPECT_TRUE(capture.empty());
}

TEST(Zlib, DecompressFailures) {
    const std::vector<uint8_t> input = SampleBytes(50000);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(zlib::Compress(input.data(), input.size(), packed, 6));

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::string log;
    };
    std::vector<uint8_t> corrupt = packed;
    corrupt[0] = 0x00;  // bad header check
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2),
         "ERROR zlib::Decompress: Exception during zlib decompression: (-5) "},
        {"empty", {}, "ERROR zlib::Decompress: Exception during zlib decompression: (-5) "},
        {"bad header", corrupt,
         "ERROR zlib::Decompress: Exception during zlib decompression: (-3) incorrect header check"},
    };
    for (const Case& c : cases) {
        test::LogCapture capture;
        std::vector<uint8_t> out;
        EXPECT_FALSE(zlib::Decompress(c.data.data(), c.data.size(), out)) << c.name;
        ASSERT_EQ(capture.size(), 1u) << c.name;
        EXPECT_EQ(capture.All()[0], c.log) << c.name;
    }
}

TEST(Zlib, DecompressReplacesPreviousContents) {
    const std::string text = "hello hello hello";
    std::vector<uint8_t> packed;
    ASSERT_TRUE(zlib::Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed, 6));
    std::vector<uint8_t> out(100000, 0xEE);  // leftovers must not disturb the result
    ASSERT_TRUE(zlib::Decompress(packed.data(), packed.size(), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST(Zlib, CompressRejectsBadLevelAndKeepsOutput) {
    test::LogCapture capture;
    std::vector<uint8_t> out{9, 9};
    const uint8_t byte = 1;
    EXPECT_FALSE(zlib::Compress(&byte, 1, out, 42));
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 9}));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "ERROR zlib::Compress: deflateInit failed");
}
