// Files crafted as an attacker would: chunks and headers that claim far more than the file holds,
// image data that stops early, 16-bit samples that two read paths could convert differently. Every
// decode fails (or agrees) quickly and without allocating what the file merely claims.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "engine/image/GIF.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/tests/TestSupport.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Stream.h"
#include "foundation/testing/TempDir.h"
#include "foundation/testing/ThreadCpuTime.h"

namespace lorimo::image::test {
namespace {

// Peak resident memory of the process in MiB; it only ever grows, so a difference across a call
// bounds what that call touched.
int64_t PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs a decode that must fail, and checks it stayed small and quick (quick in this thread's CPU
// time, which a busy machine does not stretch).
void ExpectFailsCheaply(const std::string& what, const std::function<bool()>& decode) {
    const int64_t before = PeakMiB();
    const double start = lorimo::test::ThreadCpuSeconds();
    EXPECT_FALSE(decode()) << what;
    EXPECT_LT(PeakMiB() - before, 64) << what << " touched too much memory";
    EXPECT_LT(lorimo::test::ThreadCpuSeconds() - start, 3.0) << what << " took too long";
}

void PutBE32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

uint32_t GetBE32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Appends a chunk with its length and checksum.
void AddChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, static_cast<uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(4 + data.size()))));
}

std::vector<uint8_t> Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

std::vector<uint8_t> Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, bool interlaced) {
    std::vector<uint8_t> d;
    PutBE32(d, width);
    PutBE32(d, height);
    d.insert(d.end(), {depth, colorType, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
    return d;
}

// The chunks of a PNG: type and data.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Chunks(const std::vector<uint8_t>& png) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = GetBE32(&png[at]);
        out.emplace_back(std::string(png.begin() + at + 4, png.begin() + at + 8),
                         std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length));
        at += 12 + length;
    }
    return out;
}

// The file with its image data joined into one chunk and passed through edit, IEND kept.
std::vector<uint8_t> EditImageData(const std::vector<uint8_t>& png,
                                   const std::function<void(std::vector<uint8_t>&)>& edit) {
    std::vector<uint8_t> idat, out = Signature();
    for (const auto& [type, data] : Chunks(png))
        if (type == "IDAT") idat.insert(idat.end(), data.begin(), data.end());
    edit(idat);
    bool written = false;
    for (const auto& [type, data] : Chunks(png)) {
        if (type != "IDAT") {
            AddChunk(out, type.c_str(), data);
        } else if (!written) {
            AddChunk(out, "IDAT", idat);
            written = true;
        }
    }
    return out;
}

bool PngInfo(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    ImageFileInfo info;
    return PNG::GetImageInfo(r, info);
}
bool PngInfoFileLike(const std::vector<uint8_t>& b) {
    ChunkedReader r(b, 7);
    ImageFileInfo info;
    return PNG::GetImageInfo(r, info);
}
bool PngLoad(const std::vector<uint8_t>& b) {
    ImageFile f;
    const bool ok = PNG::LoadImage(b.data(), static_cast<int64_t>(b.size()), ImageAllocPadding::None, f);
    EXPECT_EQ(ok, f.data != nullptr) << "a failed load hands out no image";
    return ok;
}
bool PngRows(const std::vector<uint8_t>& b, int64_t* rows = nullptr) {
    ChunkedReader r(b, 100);
    int64_t count = 0;
    const bool ok = PNG::ProgressiveRead(r, [](const ImageFileInfo&) { return true; },
                                         [&](int, int, const uint8_t*) { return ++count, true; });
    if (rows != nullptr) *rows = count;
    return ok;
}
bool PngDeinterlace(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    std::vector<uint8_t> out;
    VectorWriter w(out);
    return DeinterlacePNG(r, w, 4096, true);
}

// A reader that does not know its size (as a stream of unknown length): it reads and seeks within
// its bytes, in small pieces.
class UnsizedReader final : public ByteReader {
public:
    explicit UnsizedReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::min<int64_t>({count, 7, static_cast<int64_t>(bytes_.size()) - position_});
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t position) override {
        position_ = std::clamp<int64_t>(position, 0, static_cast<int64_t>(bytes_.size()));
        return position_;
    }
    int64_t Size() override { return -1; }

private:
    const std::vector<uint8_t>& bytes_;
    int64_t position_ = 0;
};

bool PngInfoUnsized(const std::vector<uint8_t>& b) {
    UnsizedReader r(b);
    ImageFileInfo info;
    return PNG::GetImageInfo(r, info);
}
bool PngRowsUnsized(const std::vector<uint8_t>& b) {
    UnsizedReader r(b);
    return PNG::ProgressiveRead(r, [](const ImageFileInfo&) { return true; }, [](int, int, const uint8_t*) { return true; });
}

// Ancillary chunks that claim a gigabyte in a file of a few dozen bytes: libpng would allocate
// (and zero) the claimed size before finding the data missing.
TEST(HostilePNG, ChunksClaimingMoreThanTheFileHoldsAreRefusedBeforeAllocating) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "abCd"}) {
        std::vector<uint8_t> png = Signature();
        AddChunk(png, "IHDR", Ihdr(4, 4, 8, 6, false));
        PutBE32(png, 0x40000000u);
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), {'k', 'e', 'y', 0, 'v', 'a', 'l', 'u', 'e', 0, 0, 0});
        LogCapture log;
        ExpectFailsCheaply(std::string(type) + " info", [&] { return PngInfo(png); });
        ExpectFailsCheaply(std::string(type) + " info, file-like", [&] { return PngInfoFileLike(png); });
        ExpectFailsCheaply(std::string(type) + " load", [&] { return PngLoad(png); });
        ExpectFailsCheaply(std::string(type) + " rows", [&] { return PngRows(png); });
        EXPECT_TRUE(log.Contains(std::string("chunk ") + type + " claims 1073741824 bytes, past the end of the file"))
            << log.All();
    }
}

// A reader that cannot tell its size gets the same checks, held to the bytes that could be read.
TEST(HostilePNG, ReadersOfUnknownSizeHoldChunksToTheBytesRead) {
    std::vector<uint8_t> claiming = Signature();
    AddChunk(claiming, "IHDR", Ihdr(4, 4, 8, 6, false));
    PutBE32(claiming, 0x40000000u);
    claiming.insert(claiming.end(), {'t', 'E', 'X', 't', 'k', 'e', 'y', 0, 'v', 'a', 'l', 0, 0, 0});
    for (const auto& [name, read] : {std::pair{"info", &PngInfoUnsized}, std::pair{"rows", &PngRowsUnsized}}) {
        LogCapture log;
        ExpectFailsCheaply(std::string("claiming chunk, ") + name, [&] { return read(claiming); });
        EXPECT_TRUE(log.Contains("chunk tEXt claims 1073741824 bytes, past the end of the file")) << name << log.All();
    }

    std::vector<uint8_t> small = Signature();
    AddChunk(small, "IHDR", Ihdr(30000, 30000, 8, 6, false));
    AddChunk(small, "IDAT", std::vector<uint8_t>(64, 0));
    AddChunk(small, "IEND", {});
    {
        LogCapture log;
        ExpectFailsCheaply("image data too small, rows", [&] { return PngRowsUnsized(small); });
        EXPECT_TRUE(log.Contains("the file is too small for its declared 30000 x 30000 image")) << log.All();
    }

    // A sound file still reads through such a reader, row by row.
    const std::vector<uint8_t> sound = MakePNG(37, 21, PngModel::RGBA8, false);
    UnsizedReader reader(sound);
    int rows = 0;
    EXPECT_TRUE(PNG::ProgressiveRead(reader, [](const ImageFileInfo&) { return true; },
                                     [&](int, int, const uint8_t*) { return ++rows, true; }));
    EXPECT_EQ(rows, 21);
    EXPECT_TRUE(PngInfoUnsized(sound));
}

// A few bytes of image data cannot hold 30000 × 30000 pixels: refused before rows are allocated
// or decoded, including by the band-wise deinterlacer that would otherwise decode once per band.
TEST(HostilePNG, ImageDataTooSmallForTheDeclaredSizeIsRefusedAtOnce) {
    for (bool interlaced : {false, true}) {
        std::vector<uint8_t> png = Signature();
        AddChunk(png, "IHDR", Ihdr(30000, 30000, 8, 6, interlaced));
        std::vector<uint8_t> zeros(4096, 0), packed(compressBound(4096));
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), zeros.size()), Z_OK);
        packed.resize(packedSize);
        AddChunk(png, "IDAT", packed);
        AddChunk(png, "IEND", {});
        LogCapture log;
        ExpectFailsCheaply("load", [&] { return PngLoad(png); });
        ExpectFailsCheaply("rows", [&] { return PngRows(png); });
        ExpectFailsCheaply("deinterlace", [&] { return PngDeinterlace(png); });
        EXPECT_TRUE(log.Contains("the file is too small for its declared 30000 x 30000 image")) << log.All();
    }
}

// Image data that ends early, with the file's end chunk still present, and data whose zlib
// checksum is wrong: every reader fails instead of handing out rows it never decoded.
class DamagedImageData : public ::testing::TestWithParam<bool> {
protected:
    static std::vector<uint8_t> Short(bool interlaced) {
        return EditImageData(MakePNG(64, 48, PngModel::RGBA8, interlaced),
                             [](std::vector<uint8_t>& idat) { idat.resize(idat.size() / 2); });
    }
    static std::vector<uint8_t> BadChecksum(bool interlaced) {
        return EditImageData(MakePNG(64, 48, PngModel::RGBA8, interlaced),
                             [](std::vector<uint8_t>& idat) { idat.back() ^= 0x5a; });
    }
    lorimo::test::TempDir tmp_;
};

TEST_P(DamagedImageData, NoEntryPointReportsSuccess) {
    const bool interlaced = GetParam();
    LogCapture quiet;
    for (const auto& [name, png] : {std::pair{"short", Short(interlaced)}, {"checksum", BadChecksum(interlaced)}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PngLoad(png));
        int64_t rows = 0;
        const bool rowsOk = PngRows(png, &rows);
        EXPECT_FALSE(rowsOk && rows < (interlaced ? 48 + 6 + 6 + 12 + 12 + 24 + 24 : 48)) << rows << " rows";
        EXPECT_FALSE(PngDeinterlace(png));

        // The loader's file and stream forms, which image resources use.
        const std::string file = tmp_ / "damaged.png";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        const PNGLoader loader;
        int64_t delivered = 0;
        InlineImageLoaderCallbacks count([](const ImageFileInfo& info) { return !info.interlaced; },
                                         [&](const uint8_t*) { return ++delivered, true; });
        if (!interlaced) {
            std::unique_ptr<File> f = GetFileSystem().Open(Path(PathLocation::NONE, file), FS_READ);
            ASSERT_TRUE(f);
            EXPECT_FALSE(loader.ProgressiveLoad(*f, count) && delivered < 48) << delivered;
            delivered = 0;
            MemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
            EXPECT_FALSE(loader.ProgressiveLoad(stream, count) && delivered < 48) << delivered;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamagedImageData, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Adam7" : "Plain"; });

// Untagged 16-bit files: the whole-image and the row-by-row reader give the same pixels, scaled
// (rounded) to 8 bits, for plain and interlaced files alike.
std::vector<uint8_t> Untagged16(int width, int height, bool color, bool interlaced) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 16, color ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = color ? 3 : 1;
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width * channels * 2));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x) {
            const uint16_t v = static_cast<uint16_t>((x * 7919 + y * 104729 + 0x80ff) & 0xffff);
            rows[y][2 * x] = static_cast<uint8_t>(v >> 8);
            rows[y][2 * x + 1] = static_cast<uint8_t>(v & 0xff);
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(HostilePNG, Untagged16BitSamplesDecodeAlikeOnEveryPath) {
    const int w = 13, h = 11;
    for (bool color : {false, true}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(color ? "RGB16" : "Gray16") + (interlaced ? " Adam7" : ""));
            const auto png = Untagged16(w, h, color, interlaced);
            ImageFile whole;
            ASSERT_TRUE(PNG::LoadImage(png.data(), static_cast<int64_t>(png.size()), ImageAllocPadding::None, whole));
            // The row reader's reduced Adam7 rows placed where they belong.
            std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4, 0);
            const int adam7[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                     {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
            MemoryReader reader(png.data(), static_cast<int64_t>(png.size()));
            ASSERT_TRUE(PNG::ProgressiveRead(
                reader, [](const ImageFileInfo&) { return true; },
                [&](int pass, int row, const uint8_t* rgba) {
                    const int* g = interlaced ? adam7[pass] : adam7[0];
                    const int step = interlaced ? g[3] : 1, rowStep = interlaced ? g[2] : 1;
                    const int y = row * rowStep + (interlaced ? g[0] : 0);
                    for (int x = interlaced ? g[1] : 0, i = 0; x < w; x += step, ++i)
                        std::memcpy(&rows[(static_cast<size_t>(y) * w + x) * 4], rgba + i * 4, 4);
                    return true;
                }));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* a = whole.data->Row(y) + x * 4;
                    const uint8_t* b = &rows[(static_cast<size_t>(y) * w + x) * 4];
                    ASSERT_EQ(0, std::memcmp(a, b, 4)) << x << "," << y;
                    const int channel = color ? x * 3 : x;
                    const unsigned v = (channel * 7919 + y * 104729 + 0x80ff) & 0xffff;
                    EXPECT_EQ(a[0], (v * 255 + 32767) / 65535) << x << "," << y;
                    EXPECT_EQ(a[3], 255);
                }
            }
        }
    }
}

// A row or information callback that stops the reader ends it at once with success, at any row of a
// plain or interlaced file (stopping from inside libpng's callbacks once made it loop forever).
TEST(HostilePNG, StoppingFromACallbackEndsTheReadAtThatRow) {
    for (bool interlaced : {false, true}) {
        const auto png = MakePNG(300, 40, PngModel::RGBA8, interlaced);
        const int total = interlaced ? 5 + 5 + 5 + 10 + 10 + 20 + 20 : 40;
        for (int stopAfter = 0; stopAfter <= total; stopAfter += 3) {
            MemoryReader reader(png.data(), static_cast<int64_t>(png.size()));
            int rows = 0;
            EXPECT_TRUE(PNG::ProgressiveRead(reader, [](const ImageFileInfo&) { return true; },
                                             [&](int, int, const uint8_t*) { return ++rows <= stopAfter; }));
            EXPECT_EQ(rows, std::min(stopAfter + 1, total)) << interlaced << " " << stopAfter;
        }
        MemoryReader reader(png.data(), static_cast<int64_t>(png.size()));
        int rows = 0;
        EXPECT_TRUE(PNG::ProgressiveRead(reader, [](const ImageFileInfo&) { return false; },
                                         [&](int, int, const uint8_t*) { return ++rows, true; }));
        EXPECT_EQ(rows, 0);
    }
}

// A JPEG whose header declares 65500 rows but holds 16: the row reader stops where the data
// ends instead of decoding every declared row, and says so; the whole-image read keeps libjpeg's
// behaviour (the missing part grey, a warning) within the image limit.
TEST(HostileJPEG, RowReadingStopsWhereTheDataEnds) {
    std::vector<uint8_t> jpeg = MakeJPEG(2048, 16, 3);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 65500 >> 8;
            jpeg[i + 6] = 65500 & 0xFF;
            break;
        }
    }
    for (bool fileLike : {false, true}) {
        SCOPED_TRACE(fileLike ? "file-like" : "memory");
        LogCapture log;
        int rows = 0;
        InlineImageLoaderCallbacks callbacks([](const ImageFileInfo&) { return true; },
                                             [&](const uint8_t*) { return ++rows, true; });
        const double start = lorimo::test::ThreadCpuSeconds();
        bool ok = false;
        if (fileLike) {
            ChunkedReader r(jpeg, 4096);
            ok = JPEG::Reader(r, JPEG::kDecodeBufferLimit).Read(callbacks);
        } else {
            MemoryReader r(jpeg.data(), static_cast<int64_t>(jpeg.size()));
            ok = JPEG::Reader(r, JPEG::kDecodeBufferLimit).Read(callbacks);
        }
        EXPECT_FALSE(ok);
        EXPECT_LE(rows, 16);
        EXPECT_LT(lorimo::test::ThreadCpuSeconds() - start, 3.0);
        EXPECT_TRUE(log.Contains("JPEG: image data ends at row")) << log.All();
    }
    // A file missing nothing but its end marker still reads completely.
    std::vector<uint8_t> noEnd = MakeJPEG(64, 40, 3);
    noEnd.resize(noEnd.size() - 2);
    LogCapture quiet;
    int rows = 0;
    InlineImageLoaderCallbacks callbacks([](const ImageFileInfo&) { return true; },
                                         [&](const uint8_t*) { return ++rows, true; });
    MemoryReader r(noEnd.data(), static_cast<int64_t>(noEnd.size()));
    EXPECT_TRUE(JPEG::Reader(r, JPEG::kDecodeBufferLimit).Read(callbacks));
    EXPECT_EQ(rows, 40);
}

// A GIF frame that claims 60000 × 60000 pixels in a file of a few hundred bytes is refused before
// its image block (about 14 GB) would be asked for.
TEST(HostileGIF, FrameLargerThanTheDataCouldHoldIsRefused) {
    std::vector<uint8_t> gif = MakeGIF({});
    const size_t descriptor = 6 + 7 + 3 * 16;
    ASSERT_EQ(gif[descriptor], 0x2C);
    for (size_t at : {descriptor + 5, descriptor + 7}) {
        gif[at] = 60000 & 0xFF;
        gif[at + 1] = 60000 >> 8;
    }
    LogCapture log;
    ExpectFailsCheaply("load", [&] {
        MemoryReader r(gif.data(), static_cast<int64_t>(gif.size()));
        ImageFile f;
        return GIF::LoadImage(r, ImageAllocPadding::None, f);
    });
    ExpectFailsCheaply("deinterlace", [&] {
        MemoryReader r(gif.data(), static_cast<int64_t>(gif.size()));
        std::vector<uint8_t> out;
        VectorWriter w(out);
        GIFDeinterlacer deinterlacer;
        return deinterlacer.Run(r, w, 4096, true);
    });
    EXPECT_TRUE(log.Contains("DecodeGIF failed: the file is too small for a 60000 x 60000 frame")) << log.All();
}

}  // namespace
}  // namespace lorimo::image::test
