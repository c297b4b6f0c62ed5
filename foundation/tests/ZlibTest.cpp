#include "foundation/Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

namespace {

// A zlib stream of n zero bytes, deflated piece by piece so that the test never holds n bytes.
std::vector<uint8_t> DeflatedZeros(uint64_t n) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    std::vector<uint8_t> zeros(1 << 16, 0);
    std::vector<uint8_t> out;
    uint8_t buffer[1 << 15];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && n > 0) {
            const uint64_t piece = std::min<uint64_t>(n, zeros.size());
            stream.next_in = zeros.data();
            stream.avail_in = static_cast<uInt>(piece);
            n -= piece;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, n == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

}  // namespace

TEST(Zlib, BoundedInflateStopsAtTheLimit) {
    const std::vector<uint8_t> input = SampleBytes(100000);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(zlib::Compress(input.data(), input.size(), packed, 6));

    struct Case {
        uint64_t limit;
        bool ok;
    };
    // The exact size fits; one byte less does not, even though the stream is otherwise sound.
    for (const Case& c : {Case{input.size(), true}, Case{UINT64_MAX, true}, Case{input.size() - 1, false},
                          Case{0, false}, Case{32768, false}}) {
        test::LogCapture capture;
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(zlib::DecompressBounded(packed.data(), packed.size(), c.limit, out), c.ok) << c.limit;
        if (c.ok) {
            EXPECT_EQ(out, input);
            EXPECT_TRUE(capture.empty());
        } else {
            EXPECT_TRUE(out.empty()) << c.limit;
            ASSERT_EQ(capture.size(), 1u);
            EXPECT_EQ(capture.All()[0], "ERROR zlib::Decompress: the stream inflates to more than the limit of " +
                                            std::to_string(c.limit) + " bytes");
        }
    }

    // A truncated stream inside the limit still reports its own fault.
    test::LogCapture capture;
    std::vector<uint8_t> out;
    EXPECT_FALSE(zlib::DecompressBounded(packed.data(), packed.size() / 2, input.size(), out));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "ERROR zlib::Decompress: Exception during zlib decompression: (-5) ");
}

TEST(Zlib, BoundedInflateRefusesABombWithoutHoldingIt) {
    // About 64 KiB that would inflate to 64 MiB.
    const std::vector<uint8_t> bomb = DeflatedZeros(uint64_t(64) << 20);
    ASSERT_LT(bomb.size(), 256u << 10);
    test::LogCapture capture;
    std::vector<uint8_t> out;
    EXPECT_FALSE(zlib::DecompressBounded(bomb.data(), bomb.size(), 1 << 20, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), 0u);
    EXPECT_EQ(capture.size(), 1u);
}
