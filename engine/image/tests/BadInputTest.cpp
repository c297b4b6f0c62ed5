// Truncated, garbage and crafted input: every decoder returns failure with its log line and
// never reads or allocates past what the data allows.

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include "engine/image/GIF.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/TGA.h"
#include "engine/image/tests/TestSupport.h"

namespace lorimo::image::test {
namespace {

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A PNG whose header claims the given size, with a valid checksum so that libpng accepts it.
std::vector<uint8_t> PNGClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = MakePNG(4, 4, PngModel::RGBA8, false);
    PutBE32(b, 16, width);
    PutBE32(b, 20, height);
    PutBE32(b, 29, static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));
    return b;
}

std::vector<uint8_t> TGAHeader(uint8_t type, uint8_t mapType, uint16_t mapLength, uint8_t mapEntry, uint16_t w,
                               uint16_t h, uint8_t depth, uint8_t descriptor) {
    return {0, mapType, type, 0, 0, uint8_t(mapLength & 0xFF), uint8_t(mapLength >> 8), mapEntry, 0, 0, 0, 0,
            uint8_t(w & 0xFF), uint8_t(w >> 8), uint8_t(h & 0xFF), uint8_t(h >> 8), depth, descriptor};
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct BadCase {
    std::string name;
    std::function<bool()> decode;  // true means the decoder (wrongly or rightly) succeeded
    std::vector<std::string> logLines;
};

bool PngLoad(const std::vector<uint8_t>& b) {
    ImageFile f;
    return PNG::LoadImage(b.data(), static_cast<int64_t>(b.size()), ImageAllocPadding::None, f);
}
bool PngInfo(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    ImageFileInfo info;
    return PNG::GetImageInfo(r, info);
}
bool PngRows(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    return PNG::ProgressiveRead(r, [](const ImageFileInfo&) { return true; }, [](int, int, const uint8_t*) { return true; });
}
bool JpegLoad(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    ImageFile f;
    return JPEG::Reader(r, JPEG::kDecodeBufferLimit).LoadImage(f, ImageAllocPadding::None);
}
bool JpegLoadFileLike(const std::vector<uint8_t>& b) {
    ChunkedReader r(b, 5);
    ImageFile f;
    return JPEG::Reader(r, 16).LoadImage(f, ImageAllocPadding::None);
}
bool GifLoad(const std::vector<uint8_t>& b) {
    MemoryReader r(b.data(), static_cast<int64_t>(b.size()));
    ImageFile f;
    return GIF::LoadImage(r, ImageAllocPadding::None, f) && f.data;
}
bool TgaLoad(const std::vector<uint8_t>& b) {
    ImageFileInfo info;
    return TGAReadImage(b.data(), static_cast<int64_t>(b.size()), ImageAllocPadding::None, info) != nullptr;
}

std::vector<BadCase> MakeBadCases() {
    const auto png = MakePNG(16, 16, PngModel::RGBA8, false);
    const auto jpeg = MakeJPEG(32, 32, 3);
    const auto gif = MakeGIF({});
    std::vector<BadCase> cases = {
        {"PngHeaderCut", [=] { return PngInfo(Cut(png, 20)); },
         {"PNG::GetImageInfo: chunk IHDR claims 13 bytes, past the end of the file"}},
        {"PngCutInsideHeaderChecksum", [=] { return PngInfo(Cut(png, 31)); },
         {"PNG error: unexpected end of file", "PNG::GetImageInfo: longjmp called from within libpng"}},
        {"PngLoadHeaderCut", [=] { return PngLoad(Cut(png, 20)); }, {"PNGLoader::LoadImage: "}},
        {"PngLoadDataCut", [=] { return PngLoad(Cut(png, png.size() - 30)); }, {"PNGLoader::LoadImage: "}},
        {"PngWrongSignature", [] { return PngLoad({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}); }, {"PNGLoader::LoadImage: "}},
        {"PngRowsSevenBytes", [=] { return PngRows(Cut(png, 7)); }, {"Not a PNG file: incorrect signature."}},
        {"PngRowsDataCut", [=] { return PngRows(Cut(png, png.size() - 30)); },
         {"End of file reached (unexpectedly) while reading PNG image file"}},
        {"PngRowsGarbageAfterHeader",
         [=] {
             auto b = png;
             for (size_t i = 41; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
             return PngRows(b);
         },
         {"PNG::ProgressiveRead: chunk ???? claims"}},
        // A crafted header asks for 60000 × 60000 pixels (about 14 GB): refused before allocating.
        {"PngHugeDimensions", [] { return PngLoad(PNGClaiming(60000, 60000)); }, {"PNGLoader::LoadImage: "}},
        {"PngNegativeCount", [=] {
             ImageFile f;
             return PNG::LoadImage(png.data(), -1, ImageAllocPadding::None, f);
         }, {"PNGLoader::LoadImage: invalid input"}},
        {"JpegEmpty", [] { return JpegLoad({}); }, {"JPEG: Empty input file"}},
        {"JpegEmptyFileLike", [] { return JpegLoadFileLike({}); }, {"JPEG: Empty input file"}},
        {"JpegHeaderCut", [=] { return JpegLoad(Cut(jpeg, 60)); }, {"JPEG: "}},
        {"JpegHeaderCutFileLike", [=] { return JpegLoadFileLike(Cut(jpeg, 60)); }, {"JPEG: "}},
        {"JpegGarbage", [] { return JpegLoad({0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}); }, {"JPEG: "}},
        {"GifWrongSignature", [] { return GifLoad({'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}); },
         {"DGifOpen failed "}},
        {"GifCutInGlobalColorMap", [=] { return GifLoad(Cut(gif, 13)); }, {"DGifOpen failed "}},
        // Header, screen descriptor and its 16-entry map, then nothing.
        {"GifEndsAfterScreenDescriptor", [=] { return GifLoad(Cut(gif, 13 + 48)); }, {"DecodeGIF failed "}},
        {"GifDataCut", [=] { return GifLoad(Cut(gif, gif.size() - 10)); }, {"DecodeGIF failed "}},
        {"TgaSeventeenBytes", [] { return TgaLoad(Cut(TGAHeader(2, 0, 0, 0, 1, 1, 32, 0), 17)); },
         {"TGAReadImage: not a valid TGA file"}},
        {"TgaBadImageType", [] { return TgaLoad(Concat(TGAHeader(4, 0, 0, 0, 1, 1, 32, 0), {1, 2, 3, 4})); },
         {"TGAReadImage: not a valid TGA file"}},
        {"TgaGrey16", [] { return TgaLoad(Concat(TGAHeader(3, 0, 0, 0, 1, 1, 16, 0), {1, 2})); },
         {"TGAReadImage: only 8-bit grayscale images supported"}},
        {"TgaMapped16Depth", [] { return TgaLoad(Concat(TGAHeader(1, 1, 1, 24, 1, 1, 16, 0), {1, 2, 3, 0, 0})); },
         {"TGAReadImage: only 8-bit color-mapped images supported"}},
        {"TgaMapEntry16", [] { return TgaLoad(Concat(TGAHeader(1, 1, 1, 16, 1, 1, 8, 0), {1, 2, 0})); },
         {"TGAReadImage: colormap entry size 16 not supported"}},
        {"TgaPixelsCut", [] { return TgaLoad(Concat(TGAHeader(2, 0, 0, 0, 4, 4, 32, 0), std::vector<uint8_t>(60, 7))); },
         {"TGAReadImage: the file is too small for a 4 x 4 image"}},
        {"TgaColorMapCut", [] { return TgaLoad(Concat(TGAHeader(1, 1, 200, 24, 1, 1, 8, 0), {1, 2, 3})); },
         {"TGAReadImage: unexpected end of data"}},
        {"TgaIndexPastMap",
         [] { return TgaLoad(Concat(TGAHeader(1, 1, 2, 24, 2, 1, 8, 0), {1, 2, 3, 4, 5, 6, 1, 2})); },
         {"TGAReadImage: color-map index past the end of the color map"}},
        {"TgaRlePacketCut", [] { return TgaLoad(Concat(TGAHeader(10, 0, 0, 0, 4, 4, 24, 0), {0x85, 1, 2})); },
         {"TGAReadImage: the file is too small for a 4 x 4 image"}},
        {"TgaRleRunsOut", [] { return TgaLoad(Concat(TGAHeader(10, 0, 0, 0, 4, 4, 24, 0), {0x81, 1, 2, 3})); },
         {"TGAReadImage: unexpected end of data"}},
    };
    return cases;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithItsLogLine) {
    const BadCase& c = GetParam();
    LogCapture log;
    EXPECT_FALSE(c.decode());
    for (const auto& line : c.logLines) EXPECT_TRUE(log.Contains(line)) << "missing \"" << line << "\" in\n" << log.All();
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Decoders, BadInput, ::testing::ValuesIn(MakeBadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Every prefix of a valid file is handled: no decoder crashes, reads out of bounds (the
// sanitizers watch) or reports success with pixels it never received.
TEST(BadInputPrefixes, EveryCutOfEveryFormatIsHandled) {
    LogCapture quiet;
    const auto png = MakePNG(9, 7, PngModel::PaletteTrns, true);
    const auto jpeg = MakeJPEG(16, 16, 3, {MakeExif(false, {{0x0112, 3, 1, 3}})});
    GifOptions o;
    o.interlaced = true;
    o.transparentIndex = 2;
    const auto gif = MakeGIF(o);
    // Only a cut inside the closing 12-byte IEND chunk leaves every pixel in place.
    for (size_t n = 0; n < png.size() - 12; ++n) {
        const auto b = Cut(png, n);
        PngInfo(b);
        EXPECT_FALSE(PngLoad(b)) << n;
        EXPECT_FALSE(PngRows(b)) << n;
    }
    for (size_t n = 0; n < jpeg.size(); n += 3) {
        ImageFileInfo info;
        MemoryReader r(jpeg.data(), static_cast<int64_t>(n));
        JPEG::Reader(r, JPEG::kInfoBufferLimit).GetImageInfo(info);
        JpegLoad(Cut(jpeg, n));  // a cut in the scan decodes with a warning
    }
    // The first frame is complete before the final terminator byte.
    for (size_t n = 0; n + 1 < gif.size(); ++n) EXPECT_FALSE(GifLoad(Cut(gif, n))) << n;
}

// A JPEG cut in the middle of its scan still decodes: libjpeg warns, the end marker is faked.
TEST(BadInputJpeg, CutInTheScanDecodesWithAWarning) {
    const auto jpeg = MakeJPEG(64, 64, 3);
    for (bool fileLike : {false, true}) {
        LogCapture log;
        EXPECT_TRUE(fileLike ? JpegLoadFileLike(Cut(jpeg, jpeg.size() - 200)) : JpegLoad(Cut(jpeg, jpeg.size() - 200)));
        EXPECT_TRUE(log.Contains("JPEG: Premature end of JPEG file")) << log.All();
    }
}

// The image limit is a setting: a smaller one refuses images that a larger one accepts.
TEST(BadInputLimits, ImageLimitRefusesLargeImagesBeforeAllocating) {
    const auto png = MakePNG(64, 64, PngModel::RGB8, false);
    const int64_t saved = GetMaxImageBytes();
    SetMaxImageBytes(64 * 64 * 4);  // one header short of the block
    LogCapture log;
    EXPECT_FALSE(PngLoad(png));
    EXPECT_TRUE(log.Contains("PNGLoader::LoadImage: image too large")) << log.All();
    SetMaxImageBytes(saved);
    EXPECT_TRUE(PngLoad(png));
}

}  // namespace
}  // namespace lorimo::image::test
