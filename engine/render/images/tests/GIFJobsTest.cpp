// The animated GIF jobs over files written with giflib's encoder: the structure pass, frame
// decoding from recorded offsets, the canvas size query, and refusal of broken or oversized files.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/images/GIFJobs.h"
#include "engine/render/testing/GIFTestSupport.h"
#include "foundation/FormatString.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::PatternFrame;
using test::TestGIF;
using test::TestPalette;

Path Write(const TestGIF& gif, const std::string& file) {
    EXPECT_TRUE(test::WriteTestGIF(gif, file)) << file;
    return Path(PathLocation::NONE, file);
}

std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

GIFInfoLoadJobResult Info(const Path& path) {
    std::atomic<bool> cancel{false};
    return GIFInfoLoadJob::Execute(GIFInfoLoadJob{path}, cancel);
}

// Every disposal method of the file, frame rectangles, delays, transparency, local palettes and
// a frame without a control block; each recorded offset decodes its own frame's indices.
TEST(GIFJobs, StructurePassRecordsEveryFrameAndOffsetsDecodeTheirFrames) {
    lorimo::test::TempDir dir;
    TestGIF gif;
    gif.width = 20, gif.height = 12, gif.background = 3;
    gif.globalPalette = TestPalette(8, 1);
    const int methods[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const GIFDisposal expected[8] = {GIFDisposal::Keep,          GIFDisposal::Keep, GIFDisposal::RestoreBackground,
                                     GIFDisposal::RestorePrevious, GIFDisposal::Keep, GIFDisposal::Keep,
                                     GIFDisposal::Keep,          GIFDisposal::Keep};
    for (int i = 0; i < 8; ++i) {
        // giflib keeps only the bits of the frame's palette size: indices stay within it.
        test::TestGIFFrame f = PatternFrame(i, i / 2, 7 + i, 3 + i % 4, i == 4 ? 4 : 8, i);
        f.disposalMethod = methods[i];
        f.delay = i * 3;
        f.transparent = i % 3 == 0 ? i : -1;
        f.interlaced = i == 5;
        if (i == 4) f.localPalette = TestPalette(4, 9);
        gif.frames.push_back(f);
    }
    test::TestGIFFrame plain = PatternFrame(2, 2, 9, 9, 8, 11);  // no control block, interlaced
    plain.control = false;
    plain.interlaced = true;
    gif.frames.push_back(plain);
    const Path path = Write(gif, dir / "anim.gif");

    const GIFInfoLoadJobResult info = Info(path);
    ASSERT_FALSE(info.failed);
    EXPECT_EQ(info.canvasWidth, 20);
    EXPECT_EQ(info.canvasHeight, 12);
    EXPECT_EQ(info.backgroundIndex, 3);
    EXPECT_EQ(info.globalPalette, gif.globalPalette);
    ASSERT_EQ(info.frames.size(), gif.frames.size());
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const test::TestGIFFrame& f = gif.frames[i];
        const GIFFrameInfo& r = info.frames[i];
        EXPECT_EQ(r.left, f.left);
        EXPECT_EQ(r.top, f.top);
        EXPECT_EQ(r.width, f.width);
        EXPECT_EQ(r.height, f.height);
        EXPECT_EQ(r.disposal, i < 8 ? expected[i] : GIFDisposal::Keep);
        EXPECT_EQ(r.delay, f.control ? f.delay : 0);
        EXPECT_EQ(r.transparentIndex, f.control ? f.transparent : -1);
        EXPECT_EQ(r.localPalette, f.localPalette);

        const image::ImageDataPtr indices = GIFImageLoadJob::Execute(GIFImageLoadJob{path, r.fileOffset});
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->GetPixelFormat(), image::PixelFormat::Gray);
        EXPECT_EQ(indices->width, f.width);
        EXPECT_EQ(indices->height, f.height);
        EXPECT_EQ(indices->stride, f.width) << "one byte a pixel, rows packed";
        EXPECT_EQ(std::vector<uint8_t>(indices->Pixels(), indices->Pixels() + f.width * f.height), f.indices)
            << (f.interlaced ? "interlaced rows come back in display order" : "");
    }

    const GetGIFCanvasSizeJobResult size = GetGIFCanvasSizeJob::Execute(GetGIFCanvasSizeJob{path});
    EXPECT_FALSE(size.failed);
    EXPECT_EQ(size.width, 20);
    EXPECT_EQ(size.height, 12);
}

TEST(GIFJobs, BrokenFilesFailWithTheirMessages) {
    lorimo::test::TempDir dir;
    lorimo::test::LogCapture log;
    TestGIF good;
    good.width = 8, good.height = 8;
    good.globalPalette = TestPalette(4, 0);
    good.frames = {PatternFrame(0, 0, 8, 8, 4, 0), PatternFrame(1, 1, 4, 4, 4, 1)};
    const std::vector<uint8_t> bytes = ReadBytes(Write(good, dir / "good.gif").Text());

    const Path missing(PathLocation::NONE, dir / "missing.gif");
    WriteBytes(dir / "text.gif", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
    // Cut inside the second frame's data.
    WriteBytes(dir / "cut.gif", std::vector<uint8_t>(bytes.begin(), bytes.end() - 12));
    // The screen, then the terminator at once.
    TestGIF empty = good;
    empty.frames.clear();
    Write(empty, dir / "empty.gif");

    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {missing.Text(), "ERROR GIFInfoLoadJob::Execute: couldn't open %s"},
        {dir / "text.gif", "ERROR GIFInfoLoadJob::Execute: %s is not a valid GIF file"},
        {dir / "cut.gif", "ERROR GIFInfoLoadJob::Execute: %s is invalid"},
        {dir / "empty.gif", "ERROR GIFInfoLoadJob::Execute: %s has no image data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        const Path path(PathLocation::NONE, c.file);
        const GIFInfoLoadJobResult result = Info(path);
        EXPECT_TRUE(result.failed);
        EXPECT_TRUE(result.frames.empty());
        EXPECT_TRUE(log.Contains(FormatString(c.message.c_str(), path))) << testing::PrintToString(log.All());
    }

    // A cancelled structure pass ends failed without a word.
    log.clear();
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(GIFInfoLoadJob::Execute(GIFInfoLoadJob{Path(PathLocation::NONE, dir / "good.gif")}, cancel).failed);
    EXPECT_TRUE(log.empty());

    // Frame decoding: an offset that is no image descriptor, a missing file.
    EXPECT_EQ(GIFImageLoadJob::Execute(GIFImageLoadJob{Path(PathLocation::NONE, dir / "good.gif"), 6}), nullptr);
    EXPECT_EQ(GIFImageLoadJob::Execute(GIFImageLoadJob{missing, 13}), nullptr);
    EXPECT_TRUE(log.Contains(FormatString("ERROR GIFImageLoadJob::Execute: couldn't open %s", missing)));

    // The canvas size query answers (true, 1, 1) on failure.
    log.clear();
    const GetGIFCanvasSizeJobResult size = GetGIFCanvasSizeJob::Execute(GetGIFCanvasSizeJob{missing});
    EXPECT_TRUE(size.failed);
    EXPECT_EQ(size.width, 1);
    EXPECT_EQ(size.height, 1);
    EXPECT_TRUE(log.Contains(FormatString("ERROR GetGIFCanvasSizeJob::Execute: couldn't open %s", missing)));
    const Path text(PathLocation::NONE, dir / "text.gif");
    EXPECT_TRUE(GetGIFCanvasSizeJob::Execute(GetGIFCanvasSizeJob{text}).failed);
    EXPECT_TRUE(log.Contains(FormatString("ERROR GetGIFCanvasSizeJob::Execute: %s is not a valid GIF file", text)));
}

// A crafted screen descriptor cannot make the renderer allocate a canvas that no image block could
// hold, and a frame larger than the rest of the file could encode is not allocated either.
TEST(GIFJobs, OversizedCanvasesAndFramesAreRefusedBeforeAllocation) {
    lorimo::test::TempDir dir;
    lorimo::test::LogCapture log;
    TestGIF huge;
    huge.width = 65535, huge.height = 65535;  // 16 GiB of RGBA
    huge.globalPalette = TestPalette(2, 0);
    huge.frames = {PatternFrame(0, 0, 2, 2, 2, 0)};
    const GIFInfoLoadJobResult result = Info(Write(huge, dir / "huge.gif"));
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(log.Contains("has an unusable canvas size of 65535 x 65535")) << testing::PrintToString(log.All());

    // The bound is the image library's: lowered, it refuses a canvas that fits by default.
    TestGIF middle = huge;
    middle.width = 600, middle.height = 600;
    const Path path = Write(middle, dir / "middle.gif");
    EXPECT_FALSE(Info(path).failed);
    const int64_t saved = image::GetMaxImageBytes();
    image::SetMaxImageBytes(1 << 20);
    EXPECT_TRUE(Info(path).failed);
    image::SetMaxImageBytes(saved);

    // A frame descriptor claiming 60000 x 60000 pixels over a few bytes of data.
    TestGIF small = middle;
    small.frames = {PatternFrame(0, 0, 4, 4, 2, 0)};
    std::vector<uint8_t> bytes = ReadBytes(Write(small, dir / "small.gif").Text());
    const GIFInfoLoadJobResult info = Info(Path(PathLocation::NONE, dir / "small.gif"));
    ASSERT_FALSE(info.failed);
    const size_t descriptor = size_t(info.frames[0].fileOffset);
    bytes[descriptor + 4] = 0x60, bytes[descriptor + 5] = 0xEA;  // width 60000
    bytes[descriptor + 6] = 0x60, bytes[descriptor + 7] = 0xEA;  // height 60000
    WriteBytes(dir / "claim.gif", bytes);
    EXPECT_EQ(GIFImageLoadJob::Execute(GIFImageLoadJob{Path(PathLocation::NONE, dir / "claim.gif"),
                                                       info.frames[0].fileOffset}),
              nullptr);
}

}  // namespace
}  // namespace lorimo::render
