#include <sys/stat.h>
#include <zlib.h>

#include <memory>

#include <gtest/gtest.h>

#include "engine/image/ImageLoader.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/vector/loader/SWFImageExport.h"
#include "engine/vector/swf/SWFReader.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::xvg {
namespace {

using swf::testing::Bytes;

Bytes Deflate(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), raw.size(), 6);
    out.resize(size);
    return out;
}

// A solid-colour image encoded as JPEG or PNG.
Bytes SolidJPEG(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return image::JPEG::EncodeImage(w, h, w * 4, pixels.data(), 100).bytes;
}
Bytes SolidPNG(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 90);
    return image::PNG::EncodeImage(w, h, w * 4, pixels.data(), image::PixelFormat::RGBA, false).bytes;
}
// The smallest 1 × 1 GIF.
const Bytes kGIF = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,    0,    0xFF,
                    0,    0,    0,    0,    0,    0x2C, 0,    0,    0,    0,    1,    0,    1,    0,
                    0,    2,    2,    0x44, 1,    0,    0x3B};

Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes JPEGTagBody(uint16_t id, const Bytes& image) { return swf::testing::Concat({U16(id), image}); }
Bytes JPEG3TagBody(uint16_t id, const Bytes& image, const Bytes& alpha) {
    return swf::testing::Concat({U16(id), U32(uint32_t(image.size())), image, alpha});
}
Bytes LosslessBody(uint16_t id, uint8_t format, uint16_t w, uint16_t h, int colors, const Bytes& raw) {
    Bytes body = swf::testing::Concat({U16(id), {format}, U16(w), U16(h)});
    if (format == 3) body.push_back(uint8_t(colors - 1));
    return swf::testing::Concat({body, Deflate(raw)});
}

// One tag parsed from its bytes, with its reader.
struct Parsed {
    Bytes bytes;
    InputMemoryStream memory;
    swf::SWFStream stream;
    swf::ParsedTag tag;
    Parsed(uint16_t code, const Bytes& body)
        : bytes(swf::testing::TagBytes(code, body, true)),
          memory(bytes.data(), bytes.size()),
          stream(&memory),
          tag(swf::ParseTag(stream)) {}
    template <typename T>
    const T& As() const {
        return dynamic_cast<const T&>(*tag.tag);
    }
};

ino_t Inode(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SWFImageExportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unordered_map<int32_t, SWFImageDef> images;
    std::string folder = dir / "images";

    SWFLoadOptions Options(bool content = true) const {
        return SWFLoadOptions{Path(PathLocation::NONE, folder), content};
    }

    // Exports one tag as the loader does, the lossless ones run to their end.
    SWFLoadError Export(SWFImageExporter& exporter, uint16_t code, const Bytes& body) {
        Parsed p(code, body);
        switch (code) {
            case 6: return exporter.ExportDefineBits(p.As<swf::DEFINEBITS>(), *p.tag.reader);
            case 8: exporter.SetJPEGTables(p.As<swf::JPEGTABLES>(), *p.tag.reader); return SWFLoadError::None;
            case 20:
            case 36: {
                CoroutineContext<SWFLoadError> c =
                    exporter.ExportLosslessImage(p.As<swf::DEFINEBITSLOSSLESS>(), *p.tag.reader);
                return WaitForCoroutine(c);
            }
            default: return exporter.ExportDefineBitsJPEG(p.As<swf::DEFINEBITSJPEG>(), *p.tag.reader);
        }
    }

    image::ImageDataPtr Decode(const std::string& name) {
        return image::LoadImageFile(Path(PathLocation::NONE, folder + "/" + name), image::ImageAllocPadding::None);
    }
};

TEST_F(SWFImageExportTest, EachImageKindBecomesAFileThatDecodesToItsPixels) {
    const Bytes jpeg = SolidJPEG(8, 4, 200, 100, 50);
    const Bytes png = SolidPNG(3, 5);
    // 2 × 2 ARGB pixels: opaque red, half-transparent white, transparent, opaque blue.
    const Bytes argb = {255, 255, 0, 0, 128, 255, 255, 255, 0, 9, 9, 9, 255, 0, 0, 255};
    // 3 × 2 colour-mapped, rows padded to 4 bytes: black, green, blue.
    const Bytes mapped = swf::testing::Concat({{0, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 1, 2, 0, 2, 1, 0, 0}});
    Bytes alpha(32, 128);

    SWFImageExporter exporter(Options(), images);
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(5, jpeg)), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 35, JPEG3TagBody(6, jpeg, Deflate(alpha))), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 35, JPEG3TagBody(7, png, Deflate(alpha))), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(8, kGIF)), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 36, LosslessBody(9, 5, 2, 2, 0, argb)), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 20, LosslessBody(10, 3, 3, 2, 3, mapped)), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 6, JPEGTagBody(11, jpeg)), SWFLoadError::None);  // no tables yet

    struct Expected {
        int32_t id;
        const char* name;
        int32_t width, height;
    };
    for (const Expected& e : {Expected{5, "5.jpg", 8, 4}, Expected{6, "6.png", 8, 4}, Expected{7, "7.png", 3, 5},
                              Expected{8, "8.gif", 1, 1}, Expected{9, "9.png", 2, 2}, Expected{10, "10.png", 3, 2},
                              Expected{11, "11.jpg", 8, 4}}) {
        ASSERT_EQ(images.count(e.id), 1u) << e.name;
        EXPECT_EQ(images[e.id].path.GetString(), folder + "/" + e.name);
        EXPECT_EQ(images[e.id].width, e.width) << e.name;
        EXPECT_EQ(images[e.id].height, e.height) << e.name;
        EXPECT_TRUE(test::TempDir::Exists(dir / "images/" + e.name)) << e.name;
    }
    // Data that needs no conversion is written unchanged; the JPEG joined to its alpha leaves no "jpg".
    EXPECT_EQ(test::TempDir::Read(folder + "/5.jpg"), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(test::TempDir::Read(folder + "/7.png"), std::string(png.begin(), png.end()));
    EXPECT_FALSE(test::TempDir::Exists(folder + "/6.jpg"));
    EXPECT_EQ(test::TempDir::EntryCount(folder), 7u);

    image::ImageDataPtr joined = Decode("6.png");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetPixelFormat(), image::PixelFormat::RGBA);
    const uint8_t* p = joined->Row(3) + 7 * 4;
    EXPECT_NEAR(p[0], 100, 3);  // 200 at alpha 128, premultiplied
    EXPECT_NEAR(p[1], 50, 3);
    EXPECT_NEAR(p[2], 25, 3);
    EXPECT_EQ(p[3], 128);

    image::ImageDataPtr lossless = Decode("9.png");
    ASSERT_TRUE(lossless);
    const std::vector<uint8_t> row0(lossless->Row(0), lossless->Row(0) + 8);
    const std::vector<uint8_t> row1(lossless->Row(1), lossless->Row(1) + 8);
    EXPECT_EQ(row0, (std::vector<uint8_t>{255, 0, 0, 255, 128, 128, 128, 128}));
    EXPECT_EQ(row1, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 255}));

    image::ImageDataPtr colours = Decode("10.png");
    ASSERT_TRUE(colours);
    EXPECT_EQ(std::vector<uint8_t>(colours->Row(1), colours->Row(1) + 12),
              (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 255}));
}

TEST_F(SWFImageExportTest, ASecondLoadWritesNothingButAForeignFileIsReplaced) {
    const Bytes jpeg = SolidJPEG(4, 4, 10, 20, 30);
    const Bytes argb = {255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12};
    {
        SWFImageExporter first(Options(), images);
        ASSERT_EQ(Export(first, 21, JPEGTagBody(1, jpeg)), SWFLoadError::None);
        ASSERT_EQ(Export(first, 36, LosslessBody(2, 5, 2, 2, 0, argb)), SWFLoadError::None);
        ASSERT_EQ(Export(first, 35, JPEG3TagBody(3, jpeg, Deflate(Bytes(16, 255)))), SWFLoadError::None);
    }
    const ino_t inodes[] = {Inode(folder + "/1.jpg"), Inode(folder + "/2.png"), Inode(folder + "/3.png")};
    {
        test::LogCapture log;
        images.clear();
        SWFImageExporter second(Options(), images);
        ASSERT_EQ(Export(second, 21, JPEGTagBody(1, jpeg)), SWFLoadError::None);
        ASSERT_EQ(Export(second, 36, LosslessBody(2, 5, 2, 2, 0, argb)), SWFLoadError::None);
        ASSERT_EQ(Export(second, 35, JPEG3TagBody(3, jpeg, Deflate(Bytes(16, 255)))), SWFLoadError::None);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(Inode(folder + "/1.jpg"), inodes[0]);
    EXPECT_EQ(Inode(folder + "/2.png"), inodes[1]);
    EXPECT_EQ(Inode(folder + "/3.png"), inodes[2]);
    EXPECT_EQ(images[2].width, 2);
    EXPECT_EQ(images[3].width, 4);

    // A truncated file, a file of another format and a PNG of another size are not taken.
    test::TempDir::Write(folder + "/1.jpg", "\xFF\xD8\xFF");
    const Bytes png = SolidPNG(5, 5);
    test::TempDir::Write(folder + "/2.png", std::string(png.begin(), png.end()));
    test::TempDir::Write(folder + "/3.png", std::string(jpeg.begin(), jpeg.end()));
    test::LogCapture log;
    images.clear();
    SWFImageExporter third(Options(), images);
    EXPECT_EQ(Export(third, 21, JPEGTagBody(1, jpeg)), SWFLoadError::None);
    EXPECT_EQ(Export(third, 36, LosslessBody(2, 5, 2, 2, 0, argb)), SWFLoadError::None);
    EXPECT_EQ(Export(third, 35, JPEG3TagBody(3, jpeg, Deflate(Bytes(16, 255)))), SWFLoadError::None);
    EXPECT_EQ(log.Count("WARN SWFLoader::Load Replacing unusable image file"), 3u);
    EXPECT_EQ(test::TempDir::Read(folder + "/1.jpg"), std::string(jpeg.begin(), jpeg.end()));
    image::ImageDataPtr rewritten = Decode("2.png");
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->width, 2);
    EXPECT_EQ(rewritten->Row(1)[4], 10);
    image::ImageDataPtr joined = Decode("3.png");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->width, 4);
    EXPECT_EQ(test::TempDir::EntryCount(folder), 3u);
}

TEST_F(SWFImageExportTest, FailuresGiveTheirErrorKinds) {
    const Bytes jpeg = SolidJPEG(4, 4, 10, 20, 30);
    const Bytes argb(16, 255);
    // The image folder cannot be created: a file stands where it should be.
    test::TempDir::Write(folder, "not a folder");
    {
        test::LogCapture log;
        SWFImageExporter exporter(Options(), images);
        EXPECT_EQ(Export(exporter, 21, JPEGTagBody(1, jpeg)), SWFLoadError::IOError);
        EXPECT_EQ(Export(exporter, 6, JPEGTagBody(2, jpeg)), SWFLoadError::IOError);
        EXPECT_EQ(Export(exporter, 36, LosslessBody(3, 5, 2, 2, 0, argb)), SWFLoadError::IOError);
        EXPECT_EQ(Export(exporter, 35, JPEG3TagBody(4, jpeg, Deflate(Bytes(16, 1)))), SWFLoadError::IOError);
        EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Couldn't save 1 to " + folder + "/1.jpg'"));
        EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Couldn't save jpeg 2 to " + folder + "/2.jpg'"));
        EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Couldn't save 4 to " + folder + "/4.jpg'"));
        EXPECT_TRUE(images.empty());
    }
    std::filesystem::remove(folder);

    SWFImageExporter exporter(Options(), images);
    // Data of no known format.
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(5, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9})), SWFLoadError::Unsupported);
    // A JPEG signature over data no decoder takes, with an alpha plane: the "jpg" stays.
    {
        test::LogCapture log;
        const Bytes broken = {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(Export(exporter, 35, JPEG3TagBody(6, broken, Deflate(Bytes(4, 1)))), SWFLoadError::Unsupported);
        EXPECT_TRUE(log.Contains("ERROR SavePNGFromJpegWithAlpha: Could not load JPEG "));
        EXPECT_TRUE(test::TempDir::Exists(folder + "/6.jpg"));
        EXPECT_FALSE(test::TempDir::Exists(folder + "/6.png"));
    }
    // A lossless bitmap declaring more pixels than the image size limit allows: refused before
    // a file is made, whatever its few compressed bytes hold.
    {
        test::LogCapture log;
        EXPECT_EQ(Export(exporter, 36, LosslessBody(8, 5, 65535, 65535, 0, argb)), SWFLoadError::Unsupported);
        EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Image 8 of 65535 x 65535 pixels is too large"));
        EXPECT_FALSE(test::TempDir::Exists(folder + "/8.png"));
    }
    // Written, but not an image that can be measured.
    {
        test::LogCapture log;
        const Bytes notJpeg = {0xFF, 0xD8, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
        EXPECT_EQ(Export(exporter, 21, JPEGTagBody(7, notJpeg)), SWFLoadError::IOError);
        EXPECT_TRUE(log.Contains("ERROR SWFLoader::Load Couldn't get image info from " + folder + "/7.jpg'"));
    }
}

TEST_F(SWFImageExportTest, WithoutContentOnlySizesAreMeasured) {
    SWFImageExporter exporter(Options(false), images);
    test::LogCapture log;
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(1, SolidJPEG(6, 3, 1, 2, 3))), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 6, JPEGTagBody(2, SolidJPEG(5, 7, 1, 2, 3))), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 20, LosslessBody(3, 5, 40, 30, 0, {})), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(4, SolidPNG(2, 2))), SWFLoadError::None);
    EXPECT_EQ(Export(exporter, 21, JPEGTagBody(9, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9})), SWFLoadError::Unsupported);
    EXPECT_FALSE(test::TempDir::Exists(folder));
    struct Size {
        int32_t id, width, height;
    };
    for (const Size& s : {Size{1, 6, 3}, Size{2, 5, 7}, Size{3, 40, 30}, Size{4, 0, 0}}) {
        EXPECT_EQ(images[s.id].width, s.width) << s.id;
        EXPECT_EQ(images[s.id].height, s.height) << s.id;
        EXPECT_EQ(images[s.id].path.GetLocation(), PathLocation::NONE);
        EXPECT_TRUE(images[s.id].path.GetString().empty());
    }
    EXPECT_EQ(log.Count("ERROR SWFLoader.cpp::GetJPEGImageDef: Could not read image from swf"), 1u);
}

TEST_F(SWFImageExportTest, LargeLosslessImagesYieldWhenRunAsynchronously) {
    const uint16_t w = 600, h = 600;  // 1.44 MB of RGBA rows: one pause
    Bytes raw(size_t(w) * h * 4);
    for (size_t i = 0; i < raw.size(); i += 4) raw[i] = 255, raw[i + 1] = uint8_t(i >> 12);
    const Bytes body = LosslessBody(12, 5, w, h, 0, raw);

    SWFImageExporter exporter(Options(), images);
    Parsed p(36, body);
    CoroutineContext<SWFLoadError> c = exporter.ExportLosslessImage(p.As<swf::DEFINEBITSLOSSLESS>(), *p.tag.reader);
    int resumes = 0;
    while (!c.IsDone()) {
        c.Resume();
        ++resumes;
    }
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(c.TakeValue(), SWFLoadError::None);
    image::ImageDataPtr decoded = Decode("12.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Row(599)[599 * 4], uint8_t((size_t(599) * w + 599) * 4 >> 12));

    // Destroying a suspended export leaves no file behind.
    std::unordered_map<int32_t, SWFImageDef> other;
    SWFLoadOptions options = Options();
    options.imageFolder = Path(PathLocation::NONE, dir / "other");
    SWFImageExporter abandoned(options, other);
    Parsed q(36, body);
    {
        CoroutineContext<SWFLoadError> d =
            abandoned.ExportLosslessImage(q.As<swf::DEFINEBITSLOSSLESS>(), *q.tag.reader);
        EXPECT_FALSE(d.IsDone());
    }
    EXPECT_EQ(test::TempDir::EntryCount(dir / "other"), 0u);
    EXPECT_TRUE(other.empty());
}

}  // namespace
}  // namespace lorimo::xvg
