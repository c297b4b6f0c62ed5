// EXIF orientation, deinterlacing within memory budgets, and the writers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/image/GIF.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/TGA.h"
#include "engine/image/tests/TestSupport.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Stream.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::image::test {
namespace {

Orientation InfoOrientation(const std::vector<uint8_t>& jpeg) {
    MemoryReader r(jpeg.data(), static_cast<int64_t>(jpeg.size()));
    ImageFileInfo info;
    EXPECT_TRUE(JPEG::Reader(r, JPEG::kInfoBufferLimit).GetImageInfo(info));
    return info.orientation;
}

TEST(Exif, OrientationTableInBothByteOrders) {
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> app1;
        Orientation expected;
        const char* warning;
    } cases[] = {
        {"none", {}, Orientation::None, nullptr},
        {"II 6", {MakeExif(true, {{0x0112, 3, 1, 6}})}, Orientation::Rotate90, nullptr},
        {"MM 8", {MakeExif(false, {{0x0112, 3, 1, 8}})}, Orientation::Rotate270, nullptr},
        {"MM other tags first", {MakeExif(false, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, 3}})}, Orientation::Rotate180, nullptr},
        {"type 4", {MakeExif(true, {{0x0112, 4, 1, 6}})}, Orientation::None, "Malformed TIFF header"},
        {"count 2", {MakeExif(true, {{0x0112, 3, 2, 5}})}, Orientation::Rotate90Mirrored,
         "More than one orientation block detected"},
        {"value 9", {MakeExif(false, {{0x0112, 3, 1, 9}})}, Orientation::None, nullptr},
        {"later entry wins", {MakeExif(true, {{0x0112, 3, 1, 2}, {0x0112, 3, 1, 7}})}, Orientation::Rotate270Mirrored,
         nullptr},
        {"first Exif block only", {MakeExif(true, {{0x0112, 3, 1, 4}}), MakeExif(true, {{0x0112, 3, 1, 6}})},
         Orientation::Rotate180Mirrored, nullptr},
        {"not Exif", {{'X', 'M', 'P', 0, 0, 0, 'I', 'I'}}, Orientation::None, nullptr},
        {"bad byte order", {{'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0, 8, 0, 0, 0}}, Orientation::None, nullptr},
        {"magic not 42", {{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 43, 0, 8, 0, 0, 0}}, Orientation::None,
         "Malformed TIFF header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(InfoOrientation(MakeJPEG(16, 16, 3, c.app1)), c.expected);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << log.All();
        }
    }
}

// Offsets inside the block are checked: an IFD offset or entry count that points past the block
// ends the search with a warning and reads nothing outside it.
TEST(Exif, OffsetsPastTheBlockAreRefused) {
    for (bool little : {true, false}) {
        std::vector<uint8_t> exif = MakeExif(little, {{0x0112, 3, 1, 6}});
        // IFD offset far past the end.
        std::vector<uint8_t> farIfd = exif;
        if (little) farIfd[10] = 0xFF, farIfd[11] = 0xFF, farIfd[12] = 0xFF, farIfd[13] = 0x7F;
        else farIfd[10] = 0x7F, farIfd[11] = 0xFF, farIfd[12] = 0xFF, farIfd[13] = 0xFF;
        LogCapture log;
        EXPECT_EQ(JPEG::ReadExifOrientation(farIfd.data(), static_cast<int64_t>(farIfd.size()), Orientation::None),
                  Orientation::None);
        EXPECT_TRUE(log.Contains("Malformed TIFF header"));
        // Every cut of the block: never more than what it holds.
        for (size_t n = 0; n <= exif.size(); ++n) {
            std::vector<uint8_t> cut(exif.begin(), exif.begin() + static_cast<long>(n));
            const Orientation o = JPEG::ReadExifOrientation(cut.data(), static_cast<int64_t>(n), Orientation::None);
            EXPECT_TRUE(o == Orientation::None || (o == Orientation::Rotate90 && n >= 26)) << n;
        }
        // Entry count claims many entries.
        std::vector<uint8_t> many = exif;
        many[14 + (little ? 1 : 0)] = 0x30;
        EXPECT_EQ(JPEG::ReadExifOrientation(many.data(), static_cast<int64_t>(many.size()), Orientation::None),
                  Orientation::Rotate90);
    }
}

TEST(Orientation, MatricesAndTheirInverses) {
    const int expected[9][8] = {
        {1, 0, 0, 1, 1, 0, 0, 1},     {1, 0, 0, 1, 1, 0, 0, 1},     {-1, 0, 0, 1, -1, 0, 0, 1},
        {-1, 0, 0, -1, -1, 0, 0, -1}, {1, 0, 0, -1, 1, 0, 0, -1},   {0, 1, 1, 0, 0, 1, 1, 0},
        {0, 1, -1, 0, 0, -1, 1, 0},   {0, -1, -1, 0, 0, -1, -1, 0}, {0, -1, 1, 0, 0, 1, -1, 0},
    };
    for (int o = 0; o <= 8; ++o) {
        const auto m = OrientationTransform(static_cast<Orientation>(o));
        const auto inv = InverseOrientationTransform(static_cast<Orientation>(o));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m[i], expected[o][i]) << o;
            EXPECT_EQ(inv[i], expected[o][4 + i]) << o;
        }
        // m × inv is the identity.
        EXPECT_EQ(m[0] * inv[0] + m[1] * inv[2], 1) << o;
        EXPECT_EQ(m[0] * inv[1] + m[1] * inv[3], 0) << o;
        EXPECT_EQ(m[2] * inv[0] + m[3] * inv[2], 0) << o;
        EXPECT_EQ(m[2] * inv[1] + m[3] * inv[3], 1) << o;
    }
    EXPECT_STREQ(ToName(Orientation::Rotate90Mirrored), "Rotate90Mirrored");
    EXPECT_STREQ(ToName(static_cast<Orientation>(9)), "?");
    EXPECT_STREQ(ToName(ImageFileFormat::GIF), "GIF");
    EXPECT_STREQ(ToName(static_cast<ImageFileFormat>(7)), "?");
}

ImageDataPtr DecodePNG(const std::vector<uint8_t>& bytes) {
    ImageFile f;
    if (!PNG::LoadImage(bytes.data(), static_cast<int64_t>(bytes.size()), ImageAllocPadding::None, f)) return nullptr;
    return std::move(f.data);
}

bool SamePixels(const ImageData& a, const ImageData& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.width) * 4) != 0) return false;
    return true;
}

TEST(Deinterlace, PNGBudgetsOfOneRowTenRowsAndTheWholeImageGiveThePlainDecode) {
    for (PngModel model : {PngModel::RGBA8, PngModel::Gray8, PngModel::PaletteTrns, PngModel::Gray16}) {
        const auto interlaced = MakePNG(23, 37, model, true);
        ImageDataPtr plain = DecodePNG(interlaced);
        ASSERT_TRUE(plain);
        for (int64_t budget : {int64_t{0}, int64_t{23 * 4}, int64_t{23 * 4 * 10}, int64_t{0x4000000}}) {
            SCOPED_TRACE(budget);
            std::vector<uint8_t> out;
            VectorWriter writer(out);
            MemoryReader reader(interlaced.data(), static_cast<int64_t>(interlaced.size()));
            ASSERT_TRUE(DeinterlacePNG(reader, writer, budget, true));
            EXPECT_EQ(reader.Tell(), 0);
            MemoryReader header(out.data(), static_cast<int64_t>(out.size()));
            ImageFileInfo info;
            ASSERT_TRUE(PNG::GetImageInfo(header, info));
            EXPECT_FALSE(info.interlaced);
            ImageDataPtr result = DecodePNG(out);
            ASSERT_TRUE(result);
            EXPECT_TRUE(SamePixels(*plain, *result));
        }
    }
}

TEST(Deinterlace, PNGOverEngineStreams) {
    const auto interlaced = MakePNG(9, 9, PngModel::RGB8, true);
    MemoryStream input(interlaced.data(), static_cast<int64_t>(interlaced.size()));
    std::vector<uint8_t> out;
    VectorStreamWrapper output(out);
    ASSERT_TRUE(DeinterlacePNG(input, output, 9 * 4 * 2, true));
    ImageDataPtr a = DecodePNG(interlaced), b = DecodePNG(out);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SamePixels(*a, *b));
}

TEST(Deinterlace, GIFDecodesOncePerBandAndWritesThePlainPixels) {
    GifOptions o;
    o.width = 12, o.height = 100, o.interlaced = true, o.transparentIndex = 5;
    const auto gif = MakeGIF(o);
    ImageFile plain;
    MemoryReader r(gif.data(), static_cast<int64_t>(gif.size()));
    ASSERT_TRUE(GIF::LoadImage(r, ImageAllocPadding::None, plain));
    const struct {
        int64_t budget;
        int passes;
    } cases[] = {{12 * 4, 100}, {12 * 4 * 10, 10}, {0x4000000, 1}, {0, 100}};
    GIFDeinterlacer deinterlacer;  // reused: every run starts afresh
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        std::vector<uint8_t> out;
        VectorWriter writer(out);
        MemoryReader reader(gif.data(), static_cast<int64_t>(gif.size()));
        ASSERT_TRUE(deinterlacer.Run(reader, writer, c.budget, true));
        EXPECT_EQ(deinterlacer.decodePasses, c.passes);
        MemoryReader header(out.data(), static_cast<int64_t>(out.size()));
        ImageFileInfo info;
        ASSERT_TRUE(PNG::GetImageInfo(header, info));
        EXPECT_FALSE(info.interlaced);
        EXPECT_EQ(info.pixelFormat, PixelFormat::RGBA);
        ImageDataPtr result = DecodePNG(out);
        ASSERT_TRUE(result);
        EXPECT_TRUE(SamePixels(*plain.data, *result));
    }
}

TEST(Deinterlace, BrokenGIFFails) {
    GifOptions o;
    o.height = 40, o.interlaced = true;
    auto gif = MakeGIF(o);
    gif.resize(gif.size() / 2);
    std::vector<uint8_t> out;
    VectorWriter writer(out);
    MemoryReader reader(gif.data(), static_cast<int64_t>(gif.size()));
    LogCapture quiet;
    EXPECT_FALSE(GIFDeinterlacer().Run(reader, writer, 1 << 20, true));
}

// Writing and reading back: Gray keeps the R channel as its grey level; RGB drops alpha.
TEST(PNGWriter, RoundTripsEveryPixelFormatAtBothSettings) {
    const int w = 11, h = 6, stride = 12 * 4;  // a padded row
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBA p = Pattern(x, y);
            std::memcpy(&pixels[static_cast<size_t>(y * stride + x * 4)], &p, 4);
        }
    for (PixelFormat format : {PixelFormat::Gray, PixelFormat::GrayAlpha, PixelFormat::RGB, PixelFormat::RGBA}) {
        for (bool fast : {true, false}) {
            SCOPED_TRACE(static_cast<int>(format) * 10 + fast);
            const PNG::EncodeResult encoded = PNG::EncodeImage(w, h, stride, pixels.data(), format, fast);
            ASSERT_FALSE(encoded.failed);
            ImageFile f;
            ASSERT_TRUE(PNG::LoadImage(encoded.bytes.data(), static_cast<int64_t>(encoded.bytes.size()),
                                       ImageAllocPadding::None, f));
            EXPECT_EQ(f.info.pixelFormat, format);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const RGBA p = Pattern(x, y);
                    const uint8_t* q = f.data->Row(y) + x * 4;
                    const bool grey = format == PixelFormat::Gray || format == PixelFormat::GrayAlpha;
                    const bool alpha = format == PixelFormat::GrayAlpha || format == PixelFormat::RGBA;
                    ASSERT_EQ(q[0], p.r);
                    ASSERT_EQ(q[1], grey ? p.r : p.g);
                    ASSERT_EQ(q[2], grey ? p.r : p.b);
                    ASSERT_EQ(q[3], alpha ? p.a : 255);
                }
        }
    }
}

TEST(PNGWriter, WriterStatesAndFailingOutput) {
    LogCapture log;
    PNG::Writer closed;
    EXPECT_FALSE(PNG::WriteImageFinish(closed));
    EXPECT_EQ(log.All(), "");
    EXPECT_FALSE(closed.Flush());
    EXPECT_TRUE(log.Contains("PNG::WriteImageFinish: empty png structure"));
    const uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(PNG::WriteImageRow(closed, row));
    EXPECT_TRUE(log.Contains("PNG::WriteImageRow: empty png structure"));

    // A writer left open finishes its file when it goes away.
    std::vector<uint8_t> bytes;
    {
        VectorWriter out(bytes);
        PNG::Writer writer;
        ASSERT_TRUE(writer.Init(out, 2, 2, PixelFormat::RGBA, true, 1));
        ASSERT_TRUE(PNG::WriteImageRow(writer, row));
        ASSERT_TRUE(writer.Flush()) << log.All();
        ASSERT_TRUE(PNG::WriteImageRow(writer, row));
    }
    ImageDataPtr image = DecodePNG(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(GetPixel(*image, 1, 1), 0x08070605u);

    // An output that stops taking bytes is a failure, not a truncated file reported as written.
    std::vector<uint8_t> big(64 * 64 * 4, 0x5A);
    for (int64_t limit : {int64_t{0}, int64_t{40}, int64_t{200}}) {
        FailingWriter failing(limit);
        log.Clear();
        EXPECT_FALSE(PNG::WriteImage(failing, 64, 64, 64 * 4, big.data(), PixelFormat::RGBA, false)) << limit;
        EXPECT_TRUE(log.Contains("PNG error: write failed")) << log.All();
    }
}

class WriterFiles : public ::testing::Test {
protected:
    Path At(const std::string& name) const { return Path(PathLocation::NONE, dir_ + "/" + name); }
    lorimo::test::TempDir tmp_;
    std::string dir_ = tmp_.path();
};

TEST_F(WriterFiles, WriteImageInEveryFormat) {
    ImageDataPtr source = AllocateImage(3, 2, PixelFormat::RGBA, ImageAllocPadding::PowerOfTwo);
    ASSERT_TRUE(source);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const RGBA p = Pattern(x, y);
            std::memcpy(source->Row(y) + x * 4, &p, 4);
        }

    ASSERT_TRUE(WriteImage(*source, At("a.tga"), ImageFileFormat::TGA, 0));
    EXPECT_EQ(GetFileSystem().GetFileSize(At("a.tga")), 42);
    ImageFileInfo info;
    ASSERT_TRUE(GetImageFileInfo(At("a.tga"), info));
    EXPECT_EQ(info.pixelFormat, PixelFormat::RGBA);
    ImageDataPtr tga = LoadImageFile(At("a.tga"), ImageAllocPadding::None);
    ASSERT_TRUE(tga);
    EXPECT_TRUE(SamePixels(*source, *tga));

    for (int compression : {0, 1}) {
        ASSERT_TRUE(WriteImage(*source, At("a.png"), ImageFileFormat::PNG, compression));
        ImageDataPtr png = LoadImageFile(At("a.png"), ImageAllocPadding::None);
        ASSERT_TRUE(png);
        EXPECT_TRUE(SamePixels(*source, *png));
    }

    // A part of the image: the rectangle (1, 0) of 2 × 2.
    ASSERT_TRUE(WriteImage(*source, 1, 0, 2, 2, At("part.png"), ImageFileFormat::PNG, 1));
    ImageDataPtr part = LoadImageFile(At("part.png"), ImageAllocPadding::None);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width, 2);
    EXPECT_EQ(GetPixel(*part, 0, 1), GetPixel(*source, 1, 1));

    ASSERT_TRUE(WriteImage(*source, At("a.jpg"), ImageFileFormat::JPEG, 0));
    ASSERT_TRUE(GetImageFileInfo(At("a.jpg"), info));
    EXPECT_EQ(info.format, ImageFileFormat::JPEG);
    EXPECT_EQ(info.pixelFormat, PixelFormat::RGB);

    LogCapture log;
    EXPECT_FALSE(WriteImage(*source, At("a.gif"), ImageFileFormat::GIF, 0));
    EXPECT_FALSE(GetFileSystem().Exists(At("a.gif")));
    EXPECT_TRUE(log.Contains("image::WriteImage: GIF format is not supported (" + At("a.gif").GetString() + ")"));
}

TEST(JPEGWriter, EncodesAndDecodesCloseToTheSource) {
    const int w = 40, h = 24;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y * 10), p[2] = 90, p[3] = 7;
        }
    const JPEG::EncodeResult encoded = JPEG::EncodeImage(w, h, w * 4, pixels.data(), 95);
    ASSERT_FALSE(encoded.failed);
    MemoryReader r(encoded.bytes.data(), static_cast<int64_t>(encoded.bytes.size()));
    ImageFile f;
    ASSERT_TRUE(JPEG::Reader(r, JPEG::kDecodeBufferLimit).LoadImage(f, ImageAllocPadding::None));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = f.data->Row(y) + x * 4;
            ASSERT_NEAR(q[0], x * 6, 12);
            ASSERT_NEAR(q[1], y * 10, 12);
            ASSERT_EQ(q[3], 255);  // alpha dropped
        }
    LogCapture log;
    EXPECT_TRUE(JPEG::EncodeImage(0, 5, 0, pixels.data(), 95).failed);
}

}  // namespace
}  // namespace lorimo::image::test

namespace lorimo::image::test {
namespace {

TEST(GIFStructure, TerminatorBeforeAnyImageAndMissingColourMaps) {
    // Screen 1 × 1 with a two-entry global map, then the terminator.
    const std::vector<uint8_t> noImage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                          0,   0,   0,   255, 255, 255, 0x3B};
    int calls = 0;
    MemoryReader r1(noImage.data(), static_cast<int64_t>(noImage.size()));
    EXPECT_TRUE(DecodeGIF(
        r1, [&](const ImageFileInfo&) { return ++calls, true; }, [&](int, const uint8_t*) { return ++calls, true; }));
    EXPECT_EQ(calls, 0);
    ImageFileInfo info;
    info.width = 77;
    MemoryReader r2(noImage.data(), static_cast<int64_t>(noImage.size()));
    EXPECT_TRUE(GIF::GetImageInfo(r2, info));
    EXPECT_EQ(info.width, 77);
    ImageFile file;
    MemoryReader r3(noImage.data(), static_cast<int64_t>(noImage.size()));
    EXPECT_TRUE(GIF::LoadImage(r3, ImageAllocPadding::None, file));
    EXPECT_FALSE(file.data);

    // An image with neither a local nor a global colour map.
    const std::vector<uint8_t> noMap = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 1, 0, 0x3B};
    MemoryReader r4(noMap.data(), static_cast<int64_t>(noMap.size()));
    LogCapture log;
    EXPECT_FALSE(GIF::GetImageInfo(r4, info));
    EXPECT_TRUE(log.Contains("DecodeGIF failed: the frame has no color map")) << log.All();
}

TEST(ProgressiveStops, AnInfoFunctionReturningFalseEndsWithSuccessAndNoRows) {
    GifOptions o;
    const std::vector<std::vector<uint8_t>> files = {MakePNG(5, 5, PngModel::RGB8, false), MakeJPEG(8, 8, 3), MakeGIF(o)};
    for (size_t i = 0; i < files.size(); ++i) {
        int rows = 0;
        InlineImageLoaderCallbacks stop([](const ImageFileInfo&) { return false; }, [&](const uint8_t*) {
            ++rows;
            return true;
        });
        MemoryReader r(files[i].data(), static_cast<int64_t>(files[i].size()));
        bool ok = false;
        if (i == 0)
            ok = PNG::ProgressiveRead(r, [](const ImageFileInfo&) { return false; },
                                      [&](int, int, const uint8_t*) { return ++rows, true; });
        if (i == 1) ok = JPEG::Reader(r, 64).Read(stop);
        if (i == 2) ok = GIF::ProgressiveLoad(r, stop);
        EXPECT_TRUE(ok) << i;
        EXPECT_EQ(rows, 0) << i;

        // A row function returning false after two rows stops there.
        rows = 0;
        InlineImageLoaderCallbacks two([](const ImageFileInfo&) { return true; }, [&](const uint8_t*) { return ++rows < 2; });
        MemoryReader again(files[i].data(), static_cast<int64_t>(files[i].size()));
        if (i == 0)
            ok = PNG::ProgressiveRead(again, [](const ImageFileInfo&) { return true; },
                                      [&](int, int, const uint8_t*) { return ++rows < 2; });
        if (i == 1) ok = JPEG::Reader(again, 64).Read(two);
        if (i == 2) ok = GIF::ProgressiveLoad(again, two);
        EXPECT_TRUE(ok) << i;
        EXPECT_EQ(rows, 2) << i;
    }
}

}  // namespace
}  // namespace lorimo::image::test
