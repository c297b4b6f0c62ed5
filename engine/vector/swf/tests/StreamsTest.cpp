#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "engine/vector/swf/Streams.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/Zlib.h"

namespace lorimo::xvg {
namespace {

using Bytes = std::vector<uint8_t>;

// A source that counts its reads and hands out at most chunk bytes each time, like a file.
class CountingSource final : public IStreamReader {
public:
    CountingSource(Bytes bytes, int chunk = 1 << 30) : bytes_(std::move(bytes)), chunk_(chunk) {}
    int GetPosition() override { return static_cast<int>(position_); }
    int Read(void* buffer, int count) override {
        ++reads;
        const size_t n = std::min({static_cast<size_t>(count), static_cast<size_t>(chunk_), bytes_.size() - position_});
        if (buffer) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<int>(n);
    }
    int reads = 0;

private:
    Bytes bytes_;
    int chunk_;
    size_t position_ = 0;
};

Bytes Sequence(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

TEST(BufferedStreamReader, ReadsAcrossTheBufferBoundaryAndSkips) {
    const Bytes data = Sequence(10000);
    CountingSource source(data);
    BufferedStreamReader reader(&source);
    EXPECT_EQ(reader.Read(nullptr, 0), 0);
    EXPECT_EQ(source.reads, 0) << "a read of nothing must not fill";

    Bytes first(8000);
    ASSERT_EQ(reader.Read(first.data(), 8000), 8000);
    EXPECT_EQ(reader.GetPosition(), 8000);
    ASSERT_EQ(reader.Read(nullptr, 500), 500);  // skip across 8192
    EXPECT_EQ(reader.GetPosition(), 8500);
    Bytes rest(20000);
    EXPECT_EQ(reader.Read(rest.data(), 20000), 1500);
    EXPECT_EQ(reader.GetPosition(), 10000);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 1500, data.begin() + 8500));
    EXPECT_EQ(reader.Read(rest.data(), 1), 0);
}

TEST(InputMemoryStream, ShortReadZeroesTheBufferAndSkips) {
    const Bytes data = {1, 2, 3};
    InputMemoryStream stream(data.data(), data.size());
    uint8_t one;
    ASSERT_EQ(stream.Read(&one, 1), 1);
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(stream.Read(buffer, 4), 2);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{2, 3, 0, 0}));
    EXPECT_EQ(stream.GetPosition(), 3);

    InputMemoryStream skipping(data.data(), data.size());
    EXPECT_EQ(skipping.Read(nullptr, 2), 2);
    EXPECT_EQ(skipping.Remaining(), 1);
}

TEST(SubStream, LimitsAndKeepsTheSourcePositions) {
    const Bytes data = Sequence(20);
    InputMemoryStream source(data.data(), data.size());
    source.Read(nullptr, 3);
    SubStream limited(&source, 5);
    uint8_t buffer[8];
    EXPECT_EQ(limited.GetPosition(), 3);
    EXPECT_EQ(limited.Read(buffer, 4), 4);
    EXPECT_EQ(limited.Read(buffer, 4), 1);
    EXPECT_EQ(limited.Read(buffer, 4), 0);
    EXPECT_EQ(limited.GetPosition(), 8);

    SubStream unlimited(&source, 0);
    EXPECT_EQ(unlimited.Read(nullptr, 100), 12);

    // An exact view of zero bytes is empty rather than unlimited.
    InputMemoryStream again(data.data(), data.size());
    SubStream empty(&again, 0, SubStream::Exact{});
    EXPECT_EQ(empty.Read(buffer, 4), 0);
    EXPECT_EQ(empty.Remaining(), 0);
}

TEST(ZStreams, WriterOutputInflatesAndReaderInflatesInPieces) {
    const Bytes data = Sequence(50000);
    const Bytes compressed = swf::testing::ZlibCompress(data);
    Bytes check;
    ASSERT_TRUE(zlib::Decompress(compressed.data(), compressed.size(), check));
    EXPECT_EQ(check, data);

    // A source of 100-byte pieces makes the inflater refill many times.
    CountingSource source(compressed, 100);
    BufferedStreamReader buffered(&source);
    ZStreamReader inflating(&buffered);
    Bytes out(60000);
    EXPECT_EQ(inflating.Read(out.data(), 60000), 50000);
    out.resize(50000);
    EXPECT_EQ(out, data);
}

TEST(ZStreams, DamagedDataReadsAsAShortBody) {
    const Bytes data = Sequence(40000);
    Bytes compressed = swf::testing::ZlibCompress(data);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes truncated(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(compressed.size() / 2));
    Bytes corrupt = compressed;
    for (size_t i = compressed.size() / 2; i < compressed.size(); ++i) corrupt[i] ^= 0x5A;
    for (const Case& c : {Case{"truncated", truncated}, Case{"corrupt", corrupt}, Case{"garbage", Bytes(100, 0xAB)}}) {
        InputMemoryStream memory(c.bytes.data(), c.bytes.size());
        BufferedStreamReader buffered(&memory);
        ZStreamReader inflating(&buffered);
        Bytes out(50000);
        const int got = inflating.Read(out.data(), 50000);
        EXPECT_LT(got, 40000) << c.name;
        // Damage inside a block may decode to wrong bytes before inflate notices; a cut cannot.
        if (c.bytes.size() < compressed.size()) {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, data.begin())) << c.name;
        }
        EXPECT_EQ(inflating.Read(out.data(), 10), 0) << c.name;
    }
}

// Lossless bitmaps: the decompressed pixel data of a tag, through Read (Fill) and ReadRow.
struct Lossless {
    Bytes pixels;
    InputMemoryStream memory;
    swf::LosslessBitmapStream stream;
    Lossless(Bytes bytes, uint16_t w, uint16_t h, uint8_t format, uint8_t alpha, int colors)
        : pixels(std::move(bytes)), memory(pixels.data(), pixels.size()), stream(&memory, w, h, format, alpha, colors) {}
};

TEST(LosslessBitmapStream, ConvertsEachFormat) {
    struct Case {
        const char* name;
        uint8_t format;
        uint8_t alpha;
        int colors;
        Bytes source;  // palette first, then one pixel (padded rows of width 1)
        Bytes rgba;
    };
    const Case cases[] = {
        {"15-bit 0x7C1F", 4, 0, 0, {0x1F, 0x7C, 0, 0}, {255, 0, 255, 255}},
        {"15-bit green 16", 4, 0, 0, {0x00, 0x02, 0, 0}, {0, 132, 0, 255}},
        {"32-bit no alpha", 5, 0, 0, {0xEE, 10, 20, 30}, {10, 20, 30, 255}},
        {"32-bit ARGB", 5, 1, 0, {128, 10, 20, 30}, {10, 20, 30, 128}},
        {"palette RGB", 3, 0, 2, {1, 2, 3, 4, 5, 6, 1, 0, 0, 0}, {4, 5, 6, 255}},
        {"palette RGBA", 3, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Lossless l(c.source, 1, 1, c.format, c.alpha, c.colors);
        uint8_t row[4] = {};
        ASSERT_TRUE(l.stream.ReadRow(row, 4)) << c.name;
        EXPECT_EQ(Bytes(row, row + 4), c.rgba) << c.name;
        EXPECT_EQ(l.stream.GetStatus(), swf::BitmapStreamStatus::Complete) << c.name;
    }
}

TEST(LosslessBitmapStream, FillSkipsRowPaddingAndCompletes) {
    // 3 × 2 colour-mapped: rows of 3 index bytes plus 1 padding byte.
    const Bytes palette = {10, 11, 12, 20, 21, 22};
    Bytes source = palette;
    source.insert(source.end(), {0, 1, 0, 0xEE, 1, 1, 0});
    Lossless l(source, 3, 2, 3, 0, 2);
    Bytes out(100);
    EXPECT_EQ(l.stream.Read(out.data(), 100), 18);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 9), (Bytes{10, 11, 12, 20, 21, 22, 10, 11, 12}));
    EXPECT_EQ(Bytes(out.begin() + 9, out.begin() + 18), (Bytes{20, 21, 22, 20, 21, 22, 10, 11, 12}));
    EXPECT_EQ(l.stream.GetStatus(), swf::BitmapStreamStatus::Complete);

    // 3 × 2 32-bit without alpha: 12-byte rows, no padding, 3 bytes out per pixel.
    Bytes argb(24);
    std::iota(argb.begin(), argb.end(), 0);
    Lossless direct(argb, 3, 2, 5, 0, 0);
    EXPECT_EQ(direct.stream.Read(out.data(), 100), 18);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(direct.stream.GetStatus(), swf::BitmapStreamStatus::Complete);
}

TEST(LosslessBitmapStream, BigImagesFillInPieces) {
    // 100 × 50 32-bit with alpha: 2048 pixels a fill.
    Bytes argb(100 * 50 * 4, 7);
    Lossless l(argb, 100, 50, 5, 1, 0);
    Bytes out(100 * 50 * 4 + 10);
    EXPECT_EQ(l.stream.Read(out.data(), static_cast<int>(out.size())), 100 * 50 * 4);
    EXPECT_EQ(l.stream.GetStatus(), swf::BitmapStreamStatus::Complete);
}

TEST(LosslessBitmapStream, ErrorsStopTheStream) {
    // Index 2 of a two-entry palette.
    Lossless bad({1, 2, 3, 4, 5, 6, 2, 0, 0, 0}, 1, 1, 3, 0, 2);
    uint8_t pixel[4];
    EXPECT_FALSE(bad.stream.ReadPixel(pixel));
    EXPECT_EQ(bad.stream.GetStatus(), swf::BitmapStreamStatus::BadColorIndex);

    // The palette itself is cut short.
    Lossless shortPalette({1, 2, 3}, 1, 1, 3, 0, 2);
    EXPECT_EQ(shortPalette.stream.GetStatus(), swf::BitmapStreamStatus::ReadError);
    Bytes out(16);
    EXPECT_EQ(shortPalette.stream.Read(out.data(), 16), 0);

    // Pixel data ends after one of four pixels.
    Lossless cut({0, 1, 2, 3}, 2, 2, 5, 0, 0);
    EXPECT_EQ(cut.stream.Read(out.data(), 16), 3);
    EXPECT_EQ(cut.stream.GetStatus(), swf::BitmapStreamStatus::ReadError);
}

TEST(LosslessBitmapStream, ReadRowNeverWritesPastTheBuffer) {
    Bytes argb(3 * 4, 0x40);
    Lossless l(argb, 3, 1, 5, 0, 0);
    uint8_t row[7];
    std::memset(row, 0xCC, sizeof row);
    ASSERT_TRUE(l.stream.ReadRow(row, 6));
    EXPECT_EQ(row[5], 0x40);
    EXPECT_EQ(row[6], 0xCC);
}

}  // namespace
}  // namespace lorimo::xvg
