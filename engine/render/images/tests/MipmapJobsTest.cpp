// Persistent mip levels built from a level file or from the source image, over real PNG files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/ImageWriter.h"
#include "engine/image/MipLevels.h"
#include "engine/render/images/MipmapJobs.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

Path WritePattern(const std::string& file, int32_t w, int32_t h) {
    image::ImageDataPtr data = image::AllocateImage(w, h, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t p[4] = {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(100 + (x + y) % 150)};
            std::memcpy(data->Row(y) + x * 4, p, 4);
        }
    const Path path(PathLocation::NONE, file);
    image::WriteImage(*data, path, image::ImageFileFormat::PNG, 0);
    return path;
}

bool SamePixels(const image::ImageData& a, const image::ImageData& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.width) * 4) != 0) return false;
    return true;
}

TEST(MipmapLoaderJob, LevelsShareOneBufferLaidOutByPowerOfTwoSizes) {
    lorimo::test::TempDir dir;
    const Path file = WritePattern(dir / "2_0.png", 100, 60);
    MipmapLoaderJobResult r = MipmapLoaderJob::Execute(MipmapLoaderJob{file, 3});
    ASSERT_FALSE(r.IsFailed());
    EXPECT_GT(r.fileSize, 0);
    struct Expected {
        int32_t w, h, aw, ah, offset;
    } expected[] = {{100, 60, 128, 64, 0}, {50, 30, 64, 32, 32792}, {25, 15, 32, 16, 41008}};
    for (int32_t i = 0; i < 3; ++i) {
        const image::ImageData* level = r.GetLevelImage(i);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->width, expected[i].w);
        EXPECT_EQ(level->height, expected[i].h);
        EXPECT_EQ(level->allocWidth, expected[i].aw);
        EXPECT_EQ(level->allocHeight, expected[i].ah);
        EXPECT_EQ(level->stride, expected[i].aw * 4);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(level) - r.GetData() - 36, expected[i].offset);
    }
    EXPECT_EQ(r.GetSize(), 36 + 41008 + 32 * 16 * 4 + 24);

    // Level 0 is the file premultiplied; level 1 its 2 × 2 halving.
    image::ImageDataPtr decoded = image::LoadImageFile(file, image::ImageAllocPadding::Even);
    image::PremultiplyAlpha(*decoded);
    EXPECT_TRUE(SamePixels(*r.GetLevelImage(0), *decoded));
    EXPECT_TRUE(SamePixels(*r.GetLevelImage(1), *image::MipmapSimple(*r.GetLevelImage(0))));

    MipmapLoaderJobResult one = MipmapLoaderJob::Execute(MipmapLoaderJob{file, 1});
    ASSERT_FALSE(one.IsFailed());
    EXPECT_EQ(one.GetLevelImage(0)->width, 100);
}

TEST(MipmapLoaderJob, MissingFilesAndLevelCountsBeyondTheTableFail) {
    lorimo::test::TempDir dir;
    const Path file = WritePattern(dir / "f.png", 20, 20);
    lorimo::test::LogCapture log;
    MipmapLoaderJobResult missing = MipmapLoaderJob::Execute(MipmapLoaderJob{Path(PathLocation::NONE, dir / "x.png"), 2});
    EXPECT_TRUE(missing.IsFailed());
    EXPECT_EQ(missing.fileSize, 0);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(missing.GetLevelImage(0), nullptr);
    for (int32_t count : {0, 9, -1}) {
        MipmapLoaderJobResult r = MipmapLoaderJob::Execute(MipmapLoaderJob{file, count});
        EXPECT_TRUE(r.IsFailed()) << count;
        EXPECT_EQ(r.GetSize(), 36);
    }
    EXPECT_FALSE(MipmapLoaderJob::Execute(MipmapLoaderJob{file, 8}).IsFailed());
}

class SmallMipmapTest : public ::testing::Test {
protected:
    SmallMipmapLoaderJob Input(int32_t options) {
        SmallMipmapLoaderJob job;
        job.firstLevel = 2;
        job.levelCount = 2;
        job.options = options;
        job.source = source;
        job.cacheDirectory = cache;
        job.levels = image::BuildMipLevels(300, 200, {4, 16, 512, 0});
        job.levels.resize(3);
        return job;
    }
    MipmapLoaderJobResult Run(SmallMipmapLoaderJob& job) {
        const std::atomic<bool> cancel{false};
        CoroutineContext<MipmapLoaderJobResult> c = SmallMipmapLoaderJob::Execute(job, cancel);
        return WaitForCoroutine(c);
    }

    lorimo::test::TempDir dir;
    Path source = WritePattern(dir / "src.png", 300, 200);
    Path cache{PathLocation::NONE, dir / "cache"};
    Path levelFile = image::GetMipmapFilePath(cache, 2, 0, image::ImageFileFormat::PNG);
};

TEST_F(SmallMipmapTest, GeneratesWritesAndThenReusesTheLevelFile) {
    for (int32_t options : {0, int32_t(kSmallMipmapProgressive)}) {
        std::filesystem::remove_all(cache.Text());
        SmallMipmapLoaderJob job = Input(options);
        MipmapLoaderJobResult r = Run(job);
        ASSERT_FALSE(r.IsFailed()) << options;
        EXPECT_EQ(r.GetLevelImage(0)->width, 75);
        EXPECT_EQ(r.GetLevelImage(0)->height, 50);
        EXPECT_EQ(r.GetLevelImage(1)->width, 38);
        ASSERT_TRUE(std::filesystem::exists(levelFile.Text()));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.Text()), {}), 1);  // no temporary left
    }
    // An existing file is used as it is: the source is not read (it is gone) and nothing is written.
    const auto written = std::filesystem::last_write_time(levelFile.Text());
    std::filesystem::remove(source.Text());
    SmallMipmapLoaderJob job = Input(0);
    MipmapLoaderJobResult again = Run(job);
    ASSERT_FALSE(again.IsFailed());
    EXPECT_EQ(again.GetLevelImage(0)->width, 75);
    EXPECT_EQ(std::filesystem::last_write_time(levelFile.Text()), written);
}

TEST_F(SmallMipmapTest, WriteOptionsReadBackAndFailures) {
    SmallMipmapLoaderJob noWrite = Input(kSmallMipmapDoNotWrite);
    EXPECT_FALSE(Run(noWrite).IsFailed());
    EXPECT_FALSE(std::filesystem::exists(levelFile.Text()));

    // Read back: the level comes from the stored (here lossy) file.
    SmallMipmapLoaderJob readBack = Input(kSmallMipmapDoNotWrite | kSmallMipmapReadBack);
    readBack.format = image::ImageFileFormat::JPEG;
    MipmapLoaderJobResult r = Run(readBack);
    ASSERT_FALSE(r.IsFailed());
    const Path jpeg = image::GetMipmapFilePath(cache, 2, 0, image::ImageFileFormat::JPEG);
    image::ImageDataPtr stored = image::LoadImageFile(jpeg, image::ImageAllocPadding::Even);
    ASSERT_TRUE(stored);
    image::PremultiplyAlpha(*stored);
    EXPECT_TRUE(SamePixels(*r.GetLevelImage(0), *stored));

    // A damaged level file is made again.
    std::filesystem::create_directories(cache.Text());
    std::filesystem::copy_file(jpeg.Text(), levelFile.Text());
    std::filesystem::resize_file(levelFile.Text(), 10);
    SmallMipmapLoaderJob repaired = Input(0);
    lorimo::test::LogCapture quiet;
    EXPECT_FALSE(Run(repaired).IsFailed());
    EXPECT_TRUE(image::LoadImageFile(levelFile, image::ImageAllocPadding::None));

    std::filesystem::remove_all(cache.Text());
    SmallMipmapLoaderJob missing = Input(0);
    missing.source = Path(PathLocation::NONE, dir / "none.png");
    lorimo::test::LogCapture log;
    EXPECT_TRUE(Run(missing).IsFailed());
    bool logged = false;
    for (const std::string& m : log.Messages()) logged |= m.find("LoadMipmapCached: couldn't generate mipmap 2 for") == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace lorimo::render
