// Mip images generated from local files: the cache written once and reused, damaged tiles of
// older runs regenerated, an interrupted writer completed by the next run, and the
// deinterlacing step, over real files, jobs and the render system.

#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/image/ImageLoader.h"
#include "engine/image/MipLevels.h"
#include "engine/render/images/MipImageGenerator.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

namespace fs = std::filesystem;

using FileTimes = std::map<std::string, fs::file_time_type>;

FileTimes ListFiles(const std::string& directory) {
    FileTimes files;
    for (const auto& entry : fs::directory_iterator(directory))
        files[entry.path().filename().string()] = fs::last_write_time(entry.path());
    return files;
}

std::vector<std::string> Names(const FileTimes& files) {
    std::vector<std::string> names;
    for (const auto& [name, time] : files) names.push_back(name);
    return names;
}

bool SamePixels(const image::ImageData& a, const image::ImageData& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.width) * 4) != 0) return false;
    return true;
}

bool SameDecodedFile(const std::string& a, const std::string& b) {
    image::ImageDataPtr x = image::LoadImageFile(Path(PathLocation::NONE, a), image::ImageAllocPadding::None);
    image::ImageDataPtr y = image::LoadImageFile(Path(PathLocation::NONE, b), image::ImageAllocPadding::None);
    return x && y && SamePixels(*x, *y);
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Truncate(const std::string& file, uintmax_t size) { fs::resize_file(file, size); }

// An Adam7-interlaced RGBA PNG of the pattern.
Path WriteInterlacedPng(const std::string& file, int32_t w, int32_t h) {
    image::ImageDataPtr data = test::MakePattern(w, h);
    FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < h; ++y) rows.push_back(data->Row(y));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return Path(PathLocation::NONE, file);
}

class MipImageGeneratorTest : public test::MipImageFixture {
protected:
    MipImage* Generate(const std::string& name, const Path& source, uint32_t options = 0) {
        MipImage* mip = Resources().CreateMipImage(name, source, Path(PathLocation::NONE, base), options);
        EXPECT_TRUE(PumpUntil([&] { return mip->IsContentReady() || mip->HasContentFailed(); }));
        return mip;
    }
    std::string base = dir / "cache";
};

TEST_F(MipImageGeneratorTest, TheCacheIsWrittenOnceAndASecondRunWritesNothing) {
    const Path source = test::WritePattern(dir / "photo.png", 1100, 700);
    const std::string cache = base + "/photo";
    MipImage* mip = Generate("photo", source);
    ASSERT_TRUE(mip->IsContentReady());
    EXPECT_TRUE(mip->IsReady());
    MipImageImpl* impl = mip->GetMipImpl();
    EXPECT_FALSE(impl->HasProvider());
    EXPECT_EQ(impl->GetSize(), (TSize<int>{1100, 700}));
    // Levels 0 … 2 are dynamic (6, 2 and 1 tiles); levels 3 and 4 persistent, from one file.
    const FileTimes first = ListFiles(cache);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"0_0.png", "0_1.png", "0_2.png", "0_3.png", "0_4.png", "0_5.png",
                                                       "1_0.png", "1_1.png", "2_0.png", "3_0.png"}));
    EXPECT_EQ(impl->GetPersistentMipsFile().Text(), cache + "/3_0.png");
    for (int32_t slot = 0; slot < impl->GetTileCount(); ++slot) EXPECT_TRUE(impl->GetTileImage(slot)) << slot;

    // A level-0 tile holds the source's pixels of its rectangle.
    image::ImageDataPtr whole = image::LoadImageFile(source, image::ImageAllocPadding::None);
    image::ImageDataPtr tile = image::LoadImageFile(Path(PathLocation::NONE, cache + "/0_4.png"), image::ImageAllocPadding::None);
    const image::TileRect r = impl->GetLevel(0).grid.GetTileRect(4);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->width, r.width);
    for (int32_t y = 0; y < r.height; ++y)
        ASSERT_EQ(std::memcmp(tile->Row(y), whole->Row(r.y + y) + r.x * 4, size_t(r.width) * 4), 0) << y;

    // The tiles stream in when the area is requested.
    impl->RequestArea(0, Box2f(0, 0, 1100, 700), false);
    EXPECT_TRUE(PumpUntil([&] { return impl->IsAreaResident(0, Box2f(0, 0, 1100, 700), false); }));
    Release(mip);

    MipImage* again = Generate("photo", source);
    EXPECT_TRUE(again->IsContentReady());
    EXPECT_EQ(ListFiles(cache), first);  // same files, none written again

    // Deleting the cache removes the image's directory and nothing beside it.
    again->GetMipImpl()->DeleteCache();
    EXPECT_TRUE(PumpUntil([&] { return !fs::exists(cache); }));
    EXPECT_TRUE(fs::exists(base));
    EXPECT_TRUE(fs::exists(source.Text()));
    Release(again);
}

TEST_F(MipImageGeneratorTest, TileFormatAndLevelSizesFollowTheSourceAndThePowerOfTwoOption) {
    struct Case {
        image::ImageFileFormat format;
        uint32_t options;
        int32_t width, height;
        std::vector<std::string> files;
        int32_t level0Width, level0Height;
    };
    const Case cases[] = {
        {image::ImageFileFormat::JPEG, 0, 1100, 700,
         {"0_0.jpg", "0_1.jpg", "0_2.jpg", "0_3.jpg", "0_4.jpg", "0_5.jpg", "1_0.jpg", "1_1.jpg", "2_0.jpg", "3_0.jpg"},
         1100, 700},
        // The first level is rounded up to powers of two: 512 x 256, 256 x 128, then 128 x 64 persistent.
        {image::ImageFileFormat::PNG, 1, 300, 200, {"0_0.png", "1_0.png", "2_0.png"}, 512, 256},
        {image::ImageFileFormat::PNG, 0, 300, 200, {"0_0.png", "1_0.png", "2_0.png"}, 300, 200},
        // A picture of one level: it is the persistent mip, no tile files at all.
        {image::ImageFileFormat::PNG, 0, 80, 60, {"0_0.png"}, 80, 60},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = "p" + std::to_string(n++);
        const Path source = test::WritePattern(dir / (name + (c.format == image::ImageFileFormat::JPEG ? ".jpg" : ".png")),
                                               c.width, c.height, c.format);
        MipImage* mip = Generate(name, source, c.options);
        ASSERT_TRUE(mip->IsContentReady());
        EXPECT_EQ(Names(ListFiles(base + "/" + name)), c.files);
        const MipLevel& level0 = mip->GetMipImpl()->GetLevel(0);
        EXPECT_EQ(level0.grid.imageWidth, c.level0Width);
        EXPECT_EQ(level0.grid.imageHeight, c.level0Height);
        Release(mip);
    }
}

TEST_F(MipImageGeneratorTest, DamagedTilesOfAnOlderRunAreRegenerated) {
    const Path source = test::WritePattern(dir / "photo.png", 1100, 700);
    const std::string cache = base + "/photo", pristine = dir / "pristine";
    Release(Generate("photo", source));
    fs::copy(cache, pristine);
    // A truncated tile, an empty one, a tile cut before its end marker and a truncated
    // persistent level file: what an older run stopped mid-write could leave.
    Truncate(cache + "/0_1.png", fs::file_size(cache + "/0_1.png") / 2);
    Truncate(cache + "/1_0.png", 0);
    Truncate(cache + "/2_0.png", fs::file_size(cache + "/2_0.png") - 12);
    Truncate(cache + "/3_0.png", fs::file_size(cache + "/3_0.png") / 3);
    const FileTimes damaged = ListFiles(cache);

    lorimo::test::LogCapture log;
    MipImage* mip = Generate("photo", source);
    ASSERT_TRUE(mip->IsContentReady()) << log.All().size();
    const FileTimes repaired = ListFiles(cache);
    EXPECT_EQ(Names(repaired), Names(ListFiles(pristine)));
    for (const auto& [name, time] : repaired) {
        EXPECT_EQ(Bytes(cache + "/" + name), Bytes(pristine + "/" + name)) << name;
        const bool wasDamaged = name == "0_1.png" || name == "1_0.png" || name == "2_0.png" || name == "3_0.png";
        if (!wasDamaged) {
            EXPECT_EQ(time, damaged.at(name)) << name << " was rewritten";
        }
    }
    Release(mip);
}

TEST_F(MipImageGeneratorTest, AWriterCancelledBetweenStepsCompletesOnTheNextRun) {
    const Path source = test::WritePattern(dir / "photo.png", 1100, 700);
    const std::vector<image::TileGrid> levels = image::BuildMipLevels(1100, 700, {8, 64, 512, 0});
    auto input = [&](const std::string& directory) {
        MipmapWriterJob job;
        job.source = source;
        job.cacheDirectory = Path(PathLocation::NONE, directory);
        job.levels.assign(levels.begin(), levels.begin() + 3);
        job.format = image::ImageFileFormat::PNG;
        return job;
    };
    auto run = [](MipmapWriterJob job, std::atomic<bool>& cancel, int stepsBeforeCancel) {
        CoroutineContext<MipmapWriterJobResult> co = MipmapWriterJob::Execute(job, cancel);
        for (int steps = 0; !co.IsDone(); ++steps) {
            if (steps == stepsBeforeCancel) cancel = true;
            co.Resume();
        }
        return co.TakeValue();
    };
    const std::string reference = dir / "reference", cache = dir / "interrupted";
    std::atomic<bool> never{false};
    ASSERT_FALSE(run(input(reference), never, -1).failed);

    for (int cancelAfter : {0, 1, 3}) {
        SCOPED_TRACE(cancelAfter);
        fs::remove_all(cache);
        std::atomic<bool> cancel{false};
        const MipmapWriterJobResult cancelled = run(input(cache), cancel, cancelAfter);
        EXPECT_TRUE(cancelled.failed);
        EXPECT_EQ(cancelled.tilePaths.size(), 9u);
        EXPECT_EQ(cancelled.levelStarts, (std::vector<int32_t>{0, 6, 8}));
        // Whatever was written is whole: no temporary or partial file carries a tile's name.
        const std::regex tileName(R"(\d+_\d+\.png)");
        if (fs::exists(cache))
            for (const auto& [name, time] : ListFiles(cache)) {
                EXPECT_TRUE(std::regex_match(name, tileName)) << name;
                EXPECT_TRUE(SameDecodedFile(cache + "/" + name, reference + "/" + name)) << name;
            }

        std::atomic<bool> go{false};
        const MipmapWriterJobResult completed = run(input(cache), go, -1);
        EXPECT_FALSE(completed.failed);
        EXPECT_EQ(Names(ListFiles(cache)), Names(ListFiles(reference)));
        for (const auto& [name, time] : ListFiles(reference))
            EXPECT_TRUE(SameDecodedFile(cache + "/" + name, reference + "/" + name)) << name;
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_TRUE(LevelFilesExist(Path(PathLocation::NONE, cache), level, levels[size_t(level)],
                                        image::ImageFileFormat::PNG));
    }

    // A run over a complete cache writes nothing, and a processed copy it was given goes all the same.
    const Path copy = test::WritePattern(dir / "copy-di.png", 1100, 700);
    const FileTimes before = ListFiles(cache);
    MipmapWriterJob last = input(cache);
    last.source = copy;
    last.deleteSource = true;
    std::atomic<bool> go{false};
    const MipmapWriterJobResult nothing = run(last, go, -1);
    EXPECT_FALSE(nothing.failed);
    EXPECT_EQ(nothing.tilePaths.size(), 9u);
    EXPECT_EQ(ListFiles(cache), before);
    EXPECT_FALSE(fs::exists(copy.Text()));
}

TEST_F(MipImageGeneratorTest, DeinterlacerRewritesInterlacedPicturesAndReusesAnExistingCopy) {
    const Path interlaced = WriteInterlacedPng(dir / "i.png", 90, 70);
    const Path copy = MipImageGenerator::GetDeinterlacedPath(Path(PathLocation::NONE, base), interlaced);
    EXPECT_EQ(copy.Text(), base + "/i-di.png");
    ASSERT_TRUE(DeinterlacerJob::Execute({interlaced, copy, image::ImageFileFormat::PNG, true}));
    image::ImageFileInfo info;
    ASSERT_TRUE(image::GetImageFileInfo(copy, info));
    EXPECT_FALSE(info.interlaced);
    EXPECT_TRUE(SamePixels(*image::LoadImageFile(copy, image::ImageAllocPadding::None), *test::MakePattern(90, 70)));
    EXPECT_FALSE(fs::exists(interlaced.Text()));  // delete source was set
    EXPECT_EQ(Names(ListFiles(base)), std::vector<std::string>{"i-di.png"});

    // An existing copy is the answer without the source being read (it is gone by now).
    EXPECT_TRUE(DeinterlacerJob::Execute({interlaced, copy, image::ImageFileFormat::PNG, false}));

    lorimo::test::LogCapture log;
    const Path other = test::WritePattern(dir / "o.png", 8, 8);
    const Path out(PathLocation::NONE, dir / "o-di.png");
    EXPECT_FALSE(DeinterlacerJob::Execute({other, out, image::ImageFileFormat::TGA, false}));
    EXPECT_TRUE(log.Contains("DeinterlacerJob::Execute: format cannot be TGA"));
    EXPECT_FALSE(DeinterlacerJob::Execute({other, out, image::ImageFileFormat::JPEG, false}));
    EXPECT_FALSE(DeinterlacerJob::Execute({Path(PathLocation::NONE, dir / "none.png"), out, image::ImageFileFormat::PNG, false}));
    EXPECT_TRUE(log.Contains("DeinterlacerJob::Execute: couldn't open $NONE" + dir.path() + "/none.png for reading"))
        << log.All().back();
    EXPECT_FALSE(fs::exists(out.Text()));
    EXPECT_TRUE(fs::exists(other.Text()));
}

TEST_F(MipImageGeneratorTest, AnInterlacedSourceBelowTheProgressiveSizeIsReadDirectly) {
    const Path interlaced = WriteInterlacedPng(dir / "i.png", 700, 300);
    MipImage* mip = Generate("inter", interlaced);
    ASSERT_TRUE(mip->IsContentReady());
    const std::vector<std::string> files = Names(ListFiles(base + "/inter"));
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find("-di") != std::string::npos; }), 0);
    EXPECT_TRUE(fs::exists(interlaced.Text()));
    Release(mip);

    EXPECT_FALSE(MipImageGenerator::IsProgressiveSize(4096, 4096));
    EXPECT_TRUE(MipImageGenerator::IsProgressiveSize(4097, 4096));
    EXPECT_TRUE(MipImageGenerator::IsProgressiveSize(65536, 65536));  // no overflow
}

TEST_F(MipImageGeneratorTest, AnUnreadableSourceFailsTheImage) {
    lorimo::test::LogCapture log;
    MipImage* mip = Generate("broken", Path(PathLocation::NONE, dir / "missing.png"));
    EXPECT_TRUE(mip->HasContentFailed());
    EXPECT_TRUE(mip->HasFailed());
    EXPECT_TRUE(log.Contains("MipImageGenerator: failed to get image info of $NONE" + dir.path() + "/missing.png"));
    EXPECT_TRUE(log.Contains("MipImageImpl: couldn't load broken"));
    EXPECT_FALSE(fs::exists(base + "/broken"));
    Release(mip);
}

}  // namespace
}  // namespace lorimo::render
