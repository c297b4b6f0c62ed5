// One table over format × colour model × interlace × padding: file info and exact RGBA.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/image/GIF.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/TGA.h"
#include "engine/image/tests/TestSupport.h"

namespace lorimo::image::test {
namespace {

struct DecodeCase {
    std::string name;
    ImageFileFormat format;
    std::vector<uint8_t> bytes;
    int width, height;
    PixelFormat pixelFormat;
    bool interlaced;
    std::function<RGBA(int, int)> expected;
    int tolerance = 0;  // JPEG is lossy
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Decodes the whole file with the format's decoder (reading through the memory reader).
bool DecodeWhole(const DecodeCase& c, ImageAllocPadding padding, ImageFile& file) {
    MemoryReader reader(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    switch (c.format) {
        case ImageFileFormat::PNG: {
            const bool ok = PNG::LoadImage(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), padding, file);
            // The whole-image decode leaves the interlaced flag to the header query.
            ImageFileInfo info;
            MemoryReader header(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
            if (ok && PNG::GetImageInfo(header, info)) file.info.interlaced = info.interlaced;
            return ok;
        }
        case ImageFileFormat::JPEG: return JPEG::Reader(reader, JPEG::kDecodeBufferLimit).LoadImage(file, padding);
        case ImageFileFormat::GIF: return GIF::LoadImage(reader, padding, file);
        case ImageFileFormat::TGA:
            file.data = TGAReadImage(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), padding, file.info);
            return file.data != nullptr;
    }
    return false;
}

bool HeaderInfo(const DecodeCase& c, ImageFileInfo& info) {
    MemoryReader reader(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    switch (c.format) {
        case ImageFileFormat::PNG: return PNG::GetImageInfo(reader, info);
        case ImageFileFormat::JPEG: return JPEG::Reader(reader, JPEG::kInfoBufferLimit).GetImageInfo(info);
        case ImageFileFormat::GIF: return GIF::GetImageInfo(reader, info);
        case ImageFileFormat::TGA: {
            TGA::Header h;
            if (!TGA::ReadValidHeader(reader, h)) return false;
            TGA::FillInfo(h, info);
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> TGAFile(uint8_t type, uint8_t depth, uint8_t descriptor, int w, int h,
                             const std::vector<uint8_t>& colorMap, uint8_t mapEntrySize, const std::vector<uint8_t>& data) {
    const int mapLength = mapEntrySize ? static_cast<int>(colorMap.size()) / (mapEntrySize / 8) : 0;
    std::vector<uint8_t> b = {0, static_cast<uint8_t>(mapEntrySize ? 1 : 0), type, 0, 0,
                              static_cast<uint8_t>(mapLength & 0xFF), static_cast<uint8_t>(mapLength >> 8), mapEntrySize,
                              0, 0, 0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0, depth, descriptor};
    b.insert(b.end(), colorMap.begin(), colorMap.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<DecodeCase> MakeCases() {
    std::vector<DecodeCase> cases;
    const struct {
        const char* name;
        PngModel model;
        PixelFormat format;
    } pngModels[] = {
        {"Gray1", PngModel::Gray1, PixelFormat::Gray},          {"Gray8", PngModel::Gray8, PixelFormat::Gray},
        {"Gray16", PngModel::Gray16, PixelFormat::Gray},        {"GrayAlpha8", PngModel::GrayAlpha8, PixelFormat::GrayAlpha},
        {"RGB8", PngModel::RGB8, PixelFormat::RGB},             {"RGB16", PngModel::RGB16, PixelFormat::RGB},
        {"RGBA8", PngModel::RGBA8, PixelFormat::RGBA},          {"Palette", PngModel::Palette, PixelFormat::RGB},
        {"PaletteTrns", PngModel::PaletteTrns, PixelFormat::RGBA},
    };
    for (const auto& m : pngModels) {
        for (bool interlaced : {false, true}) {
            const PngModel model = m.model;
            cases.push_back({std::string("PNG_") + m.name + (interlaced ? "_Adam7" : ""), ImageFileFormat::PNG,
                             MakePNG(13, 11, model, interlaced), 13, 11, m.format, interlaced,
                             [model](int x, int y) { return ExpectedPNG(model, x, y); }});
        }
    }

    cases.push_back({"JPEG_RGB", ImageFileFormat::JPEG, MakeJPEG(24, 16, 3), 24, 16, PixelFormat::RGB, false,
                     [](int x, int y) { return RGBA{uint8_t(x * 8), uint8_t(y * 8), 100, 255}; }, 14});
    cases.push_back({"JPEG_Gray", ImageFileFormat::JPEG, MakeJPEG(24, 16, 1), 24, 16, PixelFormat::Gray, false,
                     [](int x, int y) {
                         const auto v = uint8_t(x * 8 + y * 2);
                         return RGBA{v, v, v, 255};
                     },
                     4});

    struct GifRow {
        const char* name;
        GifOptions options;
        PixelFormat format;
    };
    std::vector<GifRow> gifs;
    {
        GifOptions o;
        o.width = 10, o.height = 19;
        gifs.push_back({"GIF_RGB", o, PixelFormat::RGB});
        o.interlaced = true;
        gifs.push_back({"GIF_RGB_Interlaced", o, PixelFormat::RGB});
        o.interlaced = false, o.transparentIndex = 3;
        gifs.push_back({"GIF_RGBA_Transparent3", o, PixelFormat::RGBA});
        o.grey = true;
        gifs.push_back({"GIF_GrayAlpha", o, PixelFormat::GrayAlpha});
        o.transparentIndex = -1, o.localMap = true;
        gifs.push_back({"GIF_Gray_LocalMap", o, PixelFormat::Gray});
        o.grey = false, o.localMap = false, o.screenWidth = 100, o.screenHeight = 100;
        gifs.push_back({"GIF_FrameSmallerThanScreen", o, PixelFormat::RGB});
    }
    for (const auto& g : gifs) {
        const GifOptions o = g.options;
        cases.push_back({g.name, ImageFileFormat::GIF, MakeGIF(o), o.width, o.height, g.format, o.interlaced,
                         [o](int x, int y) { return GifPaletteColor(o, (x + 3 * y) % o.colors); }});
    }

    // TGA, composed byte by byte. 3 × 2 pictures.
    auto p = [](int x, int y) { return Pattern(x, y); };
    std::vector<uint8_t> bgra, bgr, grey, rgb16, mapIdx;
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 3; ++x) {
            const int y = r;  // stored top-down when the descriptor says so
            const RGBA q = p(x, y);
            bgra.insert(bgra.end(), {q.b, q.g, q.r, q.a});
            bgr.insert(bgr.end(), {q.b, q.g, q.r});
            grey.push_back(q.r);
            const unsigned v = ((q.r >> 3) << 10) | ((q.g >> 3) << 5) | (q.b >> 3) | 0x8000;
            rgb16.insert(rgb16.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
            mapIdx.push_back(static_cast<uint8_t>(x + 3 * y));
        }
    }
    std::vector<uint8_t> map24, map32;
    for (int i = 0; i < 6; ++i) {
        const RGBA q = p(i, 5);
        map24.insert(map24.end(), {q.b, q.g, q.r});
        map32.insert(map32.end(), {q.b, q.g, q.r, q.a});
    }
    cases.push_back({"TGA_BGRA32_TopDown", ImageFileFormat::TGA, TGAFile(2, 32, 0x28, 3, 2, {}, 0, bgra), 3, 2,
                     PixelFormat::RGBA, false, p});
    cases.push_back({"TGA_BGR24_TopDown", ImageFileFormat::TGA, TGAFile(2, 24, 0x20, 3, 2, {}, 0, bgr), 3, 2,
                     PixelFormat::RGB, false, [p](int x, int y) {
                         RGBA q = p(x, y);
                         q.a = 255;
                         return q;
                     }});
    cases.push_back({"TGA_Gray8_TopDown", ImageFileFormat::TGA, TGAFile(3, 8, 0x20, 3, 2, {}, 0, grey), 3, 2,
                     PixelFormat::Gray, false, [p](int x, int y) {
                         const uint8_t v = p(x, y).r;
                         return RGBA{v, v, v, 255};
                     }});
    cases.push_back({"TGA_RGB16_TopDown", ImageFileFormat::TGA, TGAFile(2, 16, 0x20, 3, 2, {}, 0, rgb16), 3, 2,
                     PixelFormat::RGB, false, [p](int x, int y) {
                         const RGBA q = p(x, y);
                         return RGBA{uint8_t(q.r & 0xF8), uint8_t(q.g & 0xF8), uint8_t(q.b & 0xF8), 255};
                     }});
    cases.push_back({"TGA_Mapped32_TopDown", ImageFileFormat::TGA, TGAFile(1, 8, 0x28, 3, 2, map32, 32, mapIdx), 3, 2,
                     PixelFormat::RGBA, false, [p](int x, int y) { return p(x + 3 * y, 5); }});
    cases.push_back({"TGA_Mapped24_TopDown", ImageFileFormat::TGA, TGAFile(1, 8, 0x20, 3, 2, map24, 24, mapIdx), 3, 2,
                     PixelFormat::RGB, false, [p](int x, int y) {
                         RGBA q = p(x + 3 * y, 5);
                         q.a = 255;
                         return q;
                     }});
    {
        // Bottom-up: the first stored row is the image's last row.
        std::vector<uint8_t> bottomUp(bgra.begin() + 12, bgra.end());
        bottomUp.insert(bottomUp.end(), bgra.begin(), bgra.begin() + 12);
        cases.push_back({"TGA_BGRA32_BottomUp", ImageFileFormat::TGA, TGAFile(2, 32, 0x08, 3, 2, {}, 0, bottomUp), 3, 2,
                         PixelFormat::RGBA, false, p});
        // Right to left within each row.
        std::vector<uint8_t> mirrored;
        for (int r = 0; r < 2; ++r)
            for (int x = 2; x >= 0; --x) mirrored.insert(mirrored.end(), bgra.begin() + (r * 3 + x) * 4, bgra.begin() + (r * 3 + x) * 4 + 4);
        cases.push_back({"TGA_BGRA32_RightToLeft", ImageFileFormat::TGA, TGAFile(2, 32, 0x38, 3, 2, {}, 0, mirrored), 3,
                         2, PixelFormat::RGBA, false, p});
    }
    {
        // Run-length: one run packet of 4 pixels fills a 2 × 2 image.
        cases.push_back({"TGA_RLE_OneRun", ImageFileFormat::TGA, TGAFile(10, 24, 0x20, 2, 2, {}, 0, {0x83, 1, 2, 3}), 2, 2,
                         PixelFormat::RGB, false, [](int, int) { return RGBA{3, 2, 1, 255}; }});
        // Raw packet crossing into the next row, then a run; the image ends inside the last packet.
        std::vector<uint8_t> rle = {0x03};
        for (int i = 0; i < 4; ++i) {
            const RGBA q = p(i % 3, i / 3);
            rle.insert(rle.end(), {q.b, q.g, q.r, q.a});
        }
        const RGBA last = p(1, 1);
        rle.insert(rle.end(), {0x85, last.b, last.g, last.r, last.a});
        cases.push_back({"TGA_RLE_RawAndRun", ImageFileFormat::TGA, TGAFile(10, 32, 0x28, 3, 2, {}, 0, rle), 3, 2,
                         PixelFormat::RGBA, false, [p, last](int x, int y) { return y == 1 && x >= 1 ? last : p(x, y); }});
        cases.push_back({"TGA_RLE_Gray", ImageFileFormat::TGA, TGAFile(11, 8, 0x20, 3, 2, {}, 0, {0x85, 77}), 3, 2,
                         PixelFormat::Gray, false, [](int, int) { return RGBA{77, 77, 77, 255}; }});
    }
    return cases;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, ReportsInfoAndExactPixelsForEveryPadding) {
    const DecodeCase& c = GetParam();
    ImageFileInfo header;
    ASSERT_TRUE(HeaderInfo(c, header));
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.pixelFormat, c.pixelFormat);
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.interlaced, c.interlaced);
    EXPECT_EQ(header.orientation, Orientation::None);

    for (ImageAllocPadding padding : {ImageAllocPadding::None, ImageAllocPadding::Even, ImageAllocPadding::PowerOfTwo}) {
        SCOPED_TRACE(static_cast<int>(padding));
        ImageFile file;
        ASSERT_TRUE(DecodeWhole(c, padding, file));
        ASSERT_TRUE(file.data);
        const ImageData& img = *file.data;
        EXPECT_EQ(file.info.width, c.width);
        EXPECT_EQ(file.info.height, c.height);
        EXPECT_EQ(file.info.pixelFormat, c.pixelFormat);
        EXPECT_EQ(file.info.format, c.format);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.GetPixelFormat(), c.pixelFormat);
        EXPECT_EQ(img.allocWidth, PaddedExtent(c.width, padding));
        EXPECT_EQ(img.allocHeight, PaddedExtent(c.height, padding));
        EXPECT_EQ(img.stride, img.allocWidth * 4);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* px = img.Row(y) + x * 4;
                const RGBA got{px[0], px[1], px[2], px[3]};
                const RGBA want = c.expected(x, y);
                if (c.tolerance == 0) {
                    ASSERT_EQ(got, want) << "pixel " << x << "," << y << " got " << ToString(got) << " want "
                                         << ToString(want);
                } else {
                    ASSERT_NEAR(got.r, want.r, c.tolerance) << x << "," << y;
                    ASSERT_NEAR(got.g, want.g, c.tolerance) << x << "," << y;
                    ASSERT_NEAR(got.b, want.b, c.tolerance) << x << "," << y;
                    ASSERT_EQ(got.a, 255);
                }
                if (c.pixelFormat == PixelFormat::Gray || c.pixelFormat == PixelFormat::GrayAlpha) {
                    ASSERT_EQ(got.r, got.g);
                    ASSERT_EQ(got.g, got.b);
                }
            }
        }
    }
}

// Rows delivered one by one through a reader that behaves like a file (short reads, no direct
// memory) are the rows of the whole decode; interlaced files report their info and no row.
class ProgressiveTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ProgressiveTable, RowsMatchWholeDecode) {
    const DecodeCase& c = GetParam();
    ImageFile whole;
    ASSERT_TRUE(DecodeWhole(c, ImageAllocPadding::None, whole));

    int infoCalls = 0;
    ImageFileInfo reported;
    std::vector<std::vector<uint8_t>> rows;
    InlineImageLoaderCallbacks callbacks(
        [&](const ImageFileInfo& info) {
            ++infoCalls;
            reported = info;
            return true;
        },
        [&](const uint8_t* rgba) {
            rows.emplace_back(rgba, rgba + c.width * 4);
            return true;
        });
    ChunkedReader reader(c.bytes, 7);
    bool ok = false;
    switch (c.format) {
        case ImageFileFormat::PNG:
            ok = PNG::ProgressiveRead(
                reader, [&](const ImageFileInfo& info) { return callbacks.OnImageInfo(info) && !info.interlaced; },
                [&](int, int, const uint8_t* rgba) { return callbacks.OnRow(rgba); });
            break;
        case ImageFileFormat::JPEG: ok = JPEG::Reader(reader, 64).Read(callbacks); break;
        case ImageFileFormat::GIF: ok = GIF::ProgressiveLoad(reader, callbacks); break;
        default: break;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(infoCalls, 1);
    EXPECT_EQ(reported.width, c.width);
    EXPECT_EQ(reported.interlaced, c.interlaced);
    if (c.interlaced) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(static_cast<int>(rows.size()), c.height);
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ(0, std::memcmp(rows[y].data(), whole.data->Row(y), c.width * 4)) << "row " << y;
}

std::vector<DecodeCase> ProgressiveCases() {
    std::vector<DecodeCase> cases;
    for (auto& c : MakeCases())
        if (c.format != ImageFileFormat::TGA) cases.push_back(std::move(c));  // TGA has no row reading
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTable, ::testing::ValuesIn(MakeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Formats, ProgressiveTable, ::testing::ValuesIn(ProgressiveCases()), CaseName);

}  // namespace
}  // namespace lorimo::image::test
