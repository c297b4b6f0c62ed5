// The registry and file-level entry points over real files in a temporary directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/image/ImageLoader.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/tests/TestSupport.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Stream.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::image::test {
namespace {

class LoaderTest : public ::testing::Test {
protected:
    Path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string full = dir_ + "/" + name;
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return Path(PathLocation::NONE, full);
    }
    Path Missing() const { return Path(PathLocation::NONE, dir_ + "/missing.png"); }

    lorimo::test::TempDir tmp_;
    std::string dir_ = tmp_.path();
};

std::vector<uint8_t> SmallTGA() {
    // 2 × 1, 32-bit, top-down.
    return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28, 1, 2, 3, 4, 5, 6, 7, 8};
}

TEST_F(LoaderTest, ProbesBySignatureInRegistryOrderAndIgnoresTheExtension) {
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        const char* loader;
        ImageFileFormat format;
    } cases[] = {
        {"png-named.jpg", MakePNG(5, 4, PngModel::RGBA8, false), "png", ImageFileFormat::PNG},
        {"photo.png", MakeJPEG(16, 8, 3), "jpg", ImageFileFormat::JPEG},
        {"anim.tga", MakeGIF({}), "gif", ImageFileFormat::GIF},
        {"pic.png", SmallTGA(), "tga", ImageFileFormat::TGA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = Write(c.name, c.bytes);
        const ImageLoader* loader = FindLoaderForFile(path);
        ASSERT_NE(loader, nullptr);
        EXPECT_TRUE(loader->SupportsExtension(c.loader));
        ImageFileInfo info;
        ASSERT_TRUE(GetImageFileInfo(path, info));
        EXPECT_EQ(info.format, c.format);
        ImageDataPtr image = LoadImageFile(path, ImageAllocPadding::Even);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, info.width);
        EXPECT_EQ(image->height, info.height);
        EXPECT_EQ(image->allocWidth % 2, 0);
    }
    // Any three bytes after "GIF" are accepted by the probe.
    const Path gifLike = Write("x", {'G', 'I', 'F', 'z', 'z', 'z', 0, 0});
    const ImageLoader* loader = FindLoaderForFile(gifLike);
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->SupportsExtension("gif"));
}

TEST_F(LoaderTest, UnknownAndMissingFilesFailWithTheirMessages) {
    const Path unknown = Write("junk.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    LogCapture log;
    ImageFileInfo info;
    EXPECT_FALSE(GetImageFileInfo(unknown, info));
    EXPECT_FALSE(LoadImageFile(unknown, ImageAllocPadding::None));
    EXPECT_EQ(log.All(), "");
    EXPECT_EQ(FindLoaderForFile(unknown), nullptr);
    EXPECT_TRUE(log.Contains(unknown.GetString() + ": unsupported file format")) << log.All();

    log.Clear();
    EXPECT_FALSE(LoadImageFile(Missing(), ImageAllocPadding::None));
    EXPECT_EQ(FindLoaderForFile(Missing()), nullptr);
    EXPECT_EQ(log.All(), "");
    EXPECT_FALSE(GetImageFileInfo(Missing(), info));
    EXPECT_TRUE(log.Contains("GetImageFileInfo: Failed to open $NONE/" + dir_.substr(1) + "/missing.png") ||
                log.Contains("GetImageFileInfo: Failed to open $NONE" + dir_ + "/missing.png"))
        << log.All();
    InlineImageLoaderCallbacks none([](const ImageFileInfo&) { return true; }, [](const uint8_t*) { return true; });
    EXPECT_FALSE(ProgressiveLoadImageFile(Missing(), none));
}

TEST_F(LoaderTest, ExtensionsAreExactAndCaseSensitive) {
    const ImageLoader* const* loaders = GetImageLoaders();
    const char* names[] = {"png", "jpg", "jpeg", "gif", "tga", "JPG", "PNG", "bmp", ""};
    const bool expected[4][9] = {
        {true, false, false, false, false, false, false, false, false},
        {false, true, true, false, false, false, false, false, false},
        {false, false, false, true, false, false, false, false, false},
        {false, false, false, false, true, false, false, false, false},
    };
    for (int l = 0; l < kImageLoaderCount; ++l)
        for (int n = 0; n < 9; ++n) EXPECT_EQ(loaders[l]->SupportsExtension(names[n]), expected[l][n]) << l << names[n];
}

TEST_F(LoaderTest, ProgressiveLoadDeliversRowsExceptForInterlacedFilesAndTGA) {
    GifOptions interlacedGif;
    interlacedGif.interlaced = true;
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        bool result;
        int infos;
        int rows;
    } cases[] = {
        {"plain.png", MakePNG(6, 5, PngModel::RGB8, false), true, 1, 5},
        {"adam7.png", MakePNG(6, 5, PngModel::RGB8, true), true, 1, 0},
        {"plain.gif", MakeGIF({}), true, 1, 8},
        {"interlaced.gif", MakeGIF(interlacedGif), true, 1, 0},
        {"photo.jpg", MakeJPEG(16, 9, 3), true, 1, 9},
        {"pic.tga", SmallTGA(), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int infos = 0, rows = 0;
        bool interlaced = false;
        InlineImageLoaderCallbacks callbacks(
            [&](const ImageFileInfo& info) {
                ++infos;
                interlaced = info.interlaced;
                return true;
            },
            [&](const uint8_t*) {
                ++rows;
                return true;
            });
        EXPECT_EQ(ProgressiveLoadImageFile(Write(c.name, c.bytes), callbacks), c.result);
        EXPECT_EQ(infos, c.infos);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(interlaced, c.infos == 1 && c.rows == 0);
    }
}

TEST_F(LoaderTest, StreamVariantsDecodeFromTheStreamPosition) {
    const std::vector<std::vector<uint8_t>> files = {MakePNG(7, 3, PngModel::RGBA8, false), MakeJPEG(8, 8, 1),
                                                     MakeGIF({}), SmallTGA()};
    const ImageLoader* const* loaders = GetImageLoaders();
    for (int l = 0; l < kImageLoaderCount; ++l) {
        SCOPED_TRACE(l);
        // Five bytes of something else come first; the stream stands after them.
        std::vector<uint8_t> bytes = {9, 9, 9, 9, 9};
        bytes.insert(bytes.end(), files[l].begin(), files[l].end());
        MemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(5, SEEK_SET);
        ImageFile image;
        ASSERT_TRUE(loaders[l]->LoadImage(stream, image, ImageAllocPadding::None));
        if (l != 2) {  // GIF reads through the stream
            EXPECT_EQ(stream.Tell(), 5);
        }
        ASSERT_TRUE(image.data);

        // The same pixels as a decode of the file.
        const std::string name = dir_ + "/f" + std::to_string(l);
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(files[l].data()),
                                                    static_cast<std::streamsize>(files[l].size()));
        ImageDataPtr fromFile = LoadImageFile(Path(PathLocation::NONE, name), ImageAllocPadding::None);
        ASSERT_TRUE(fromFile);
        ASSERT_EQ(ImageDataSize(*fromFile), ImageDataSize(*image.data));
        EXPECT_EQ(0, std::memcmp(fromFile.get(), image.data.get(), static_cast<size_t>(ImageDataSize(*fromFile))));

        ImageFileInfo info;
        stream.Seek(5, SEEK_SET);
        ASSERT_TRUE(loaders[l]->GetImageInfo(stream, info));
        EXPECT_EQ(info.width, image.data->width);
    }
}

TEST_F(LoaderTest, JPEGOrientationComesWithInfoAndRowsButNotWithWholeLoads) {
    const Path path = Write("rotated.jpg", MakeJPEG(16, 8, 3, {MakeExif(true, {{0x0112, 3, 1, 6}})}));
    ImageFileInfo info;
    ASSERT_TRUE(GetImageFileInfo(path, info));
    EXPECT_EQ(info.orientation, Orientation::Rotate90);
    EXPECT_EQ(info.width, 16);  // as stored, not swapped
    EXPECT_EQ(info.height, 8);

    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    ASSERT_TRUE(file);
    ImageFile image;
    ASSERT_TRUE(LoadImage(*file, image, ImageAllocPadding::None));
    EXPECT_EQ(image.info.orientation, Orientation::None);
}

// Loaders are shared and stateless: decodes of every format on several threads at once, starting
// with the registry's first use, give the same pixels as one at a time.
TEST_F(LoaderTest, DecodesRunOnSeveralThreadsAtOnce) {
    const std::vector<Path> paths = {Write("a.png", MakePNG(40, 30, PngModel::RGBA8, true)),
                                     Write("b.jpg", MakeJPEG(48, 32, 3)), Write("c.gif", MakeGIF({})),
                                     Write("d.tga", SmallTGA())};
    std::vector<ImageDataPtr> expected;
    for (const auto& p : paths) expected.push_back(LoadImageFile(p, ImageAllocPadding::None));
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const size_t i = static_cast<size_t>(t + round) % paths.size();
                ImageDataPtr image = LoadImageFile(paths[i], ImageAllocPadding::None);
                if (!image || std::memcmp(image.get(), expected[i].get(), static_cast<size_t>(ImageDataSize(*image))) != 0)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace lorimo::image::test
