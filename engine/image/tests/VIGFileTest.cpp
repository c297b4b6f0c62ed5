// The VIG reader over files written by the test-side writer: every version and block form reads
// back what was written, and damaged or hostile files are refused with their message.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "engine/image/ImageData.h"
#include "engine/image/VIGFile.h"
#include "engine/image/testing/VIGWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/Stream.h"
#include "foundation/Zlib.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::image::test {
namespace {

using testing::PatchI32;
using testing::PatchU16;
using testing::SampleVIG;
using testing::VIGLayout;
using testing::VIGTestFile;
using testing::WriteVIG;

VIGInfoLoadJobOutput ReadAll(std::vector<uint8_t> bytes, bool headerOnly = false, VIGFrameStats* frameStats = nullptr,
                             VIGReadStats* stats = nullptr) {
    MemoryFile file(&bytes, FS_READ);
    return VIGFile::Read(file, headerOnly, frameStats, stats);
}

VIGImageLoadJobOutput ReadOne(std::vector<uint8_t> bytes, int32_t index, VIGReadStats* stats = nullptr) {
    MemoryFile file(&bytes, FS_READ);
    return VIGFile::ReadImage(file, index, stats);
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> packed;
    EXPECT_TRUE(zlib::Compress(bytes.data(), bytes.size(), packed, 9));
    return packed;
}

void AppendI32(std::vector<uint8_t>& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

struct Form {
    uint16_t version;
    bool paletteCompressed;
    bool imagesCompressed;
    bool twoByte;
};

TEST(VIGFile, EveryVersionAndBlockFormReadsBackWhatWasWritten) {
    const Form forms[] = {
        {0, false, false, false}, {0, true, true, false}, {1, false, true, false}, {1, true, false, true},
        {2, false, false, true},  {2, true, true, true},  {2, false, true, false},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(::testing::Message() << "version " << form.version << " palette compressed "
                                        << form.paletteCompressed << " images compressed " << form.imagesCompressed
                                        << " two-byte " << form.twoByte);
        const VIGTestFile source = SampleVIG(form.version, form.paletteCompressed, form.imagesCompressed, form.twoByte);
        const std::vector<uint8_t> bytes = WriteVIG(source);

        VIGFrameStats frameStats;
        VIGReadStats stats;
        const VIGInfoLoadJobOutput info = ReadAll(bytes, false, &frameStats, &stats);
        ASSERT_TRUE(info.success);
        EXPECT_EQ(info.header.version, 2);  // the tables are in the version 2 form now
        EXPECT_EQ(info.header.width, source.header.width);
        EXPECT_EQ(info.header.height, source.header.height);
        EXPECT_EQ(info.header.imageCount, source.header.imageCount);
        EXPECT_EQ(info.header.value, 77);
        EXPECT_TRUE(info.header.flag);
        // Version 0 carries no palette offsets, whatever its size field says.
        EXPECT_EQ(info.paletteOffsets, form.version == 0 ? std::vector<uint32_t>{} : source.paletteOffsets);
        EXPECT_EQ(info.colors, source.colors);
        EXPECT_EQ(info.frames, source.frames);
        EXPECT_EQ(frameStats.frameCount, 4);
        EXPECT_EQ(frameStats.offsetsTableSize, 16 + 8 * 3);
        EXPECT_EQ(stats.compressed, form.paletteCompressed);
        EXPECT_EQ(AnimLength(info.frames), 300);

        const VIGInfoLoadJobOutput headerOnly = ReadAll(bytes, true);
        ASSERT_TRUE(headerOnly.success);
        EXPECT_EQ(headerOnly.header.version, form.version);
        EXPECT_TRUE(headerOnly.colors.empty());
        EXPECT_TRUE(headerOnly.frames.empty());

        for (int32_t k = 0; k < 3; ++k) {
            VIGReadStats imageStats;
            const VIGImageLoadJobOutput image = ReadOne(bytes, k, &imageStats);
            ASSERT_TRUE(image.success) << "image " << k;
            const VIGImageHeader& want = source.images[k].header;
            EXPECT_EQ(image.header.x, want.x);
            EXPECT_EQ(image.header.y, want.y);
            EXPECT_EQ(image.header.width, want.width);
            EXPECT_EQ(image.header.height, want.height);
            EXPECT_EQ(image.header.paletteIndex, want.paletteIndex);
            EXPECT_EQ(image.header.valueA, want.valueA);
            EXPECT_EQ(image.header.valueB, want.valueB);
            EXPECT_EQ(image.header.BytesPerPixel(), form.twoByte ? 2 : 1);
            EXPECT_EQ(image.pixels, source.images[k].pixels);
            EXPECT_EQ(imageStats.compressed, form.imagesCompressed);
        }
    }
}

TEST(VIGFile, PaletteOffsetFormsFollowTheVersion) {
    // Version 1 counts 16-bit entries: P = 5 reads ten bytes.
    VIGTestFile v1 = SampleVIG(1, false, false, false);
    v1.paletteOffsets = {1, 2, 3, 0xFFFF, 5};
    const VIGInfoLoadJobOutput info = ReadAll(WriteVIG(v1));
    ASSERT_TRUE(info.success);
    EXPECT_EQ(info.paletteOffsets, (std::vector<uint32_t>{1, 2, 3, 0xFFFF, 5}));

    // Version 2 counts bytes: P = 10 holds two offsets and two ignored bytes.
    std::vector<uint8_t> block = {0};
    AppendI32(block, 10);
    AppendI32(block, 0x11223344);
    AppendI32(block, 7);
    block.push_back(0xEE);
    block.push_back(0xEE);
    AppendI32(block, 1);
    for (uint8_t b : {1, 2, 3, 4}) block.push_back(b);
    MemoryStream stream(block.data(), static_cast<int64_t>(block.size()));
    std::vector<uint32_t> offsets, colors;
    ASSERT_TRUE(VIGFile::ReadImageData(stream, 2, 1, offsets, colors));
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0x11223344, 7}));
    EXPECT_EQ(colors, (std::vector<uint32_t>{0x04030201}));
    EXPECT_EQ(stream.Tell(), static_cast<int64_t>(block.size()));

    const uint8_t raw[] = {1, 0, 2, 0, 3};
    EXPECT_EQ(VIGFile::ConvertPaletteOffsets(raw, 5, 1), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(VIGFile::ConvertPaletteOffsets(raw, 5, 2), (std::vector<uint32_t>{0x00020001}));
    EXPECT_TRUE(VIGFile::ConvertPaletteOffsets(raw, 5, 0).empty());
}

TEST(VIGFile, CompressedColoursAreOpaqueTripletsAndDropATrailingPartial) {
    std::vector<uint8_t> block = {1};
    const auto offsets = Deflated({});
    AppendI32(block, static_cast<int32_t>(offsets.size()));
    block.insert(block.end(), offsets.begin(), offsets.end());
    const auto colors = Deflated({10, 20, 30, 40, 50, 60, 70});
    AppendI32(block, static_cast<int32_t>(colors.size()));
    block.insert(block.end(), colors.begin(), colors.end());
    MemoryStream stream(block.data(), static_cast<int64_t>(block.size()));
    std::vector<uint32_t> gotOffsets, gotColors;
    VIGReadStats stats;
    ASSERT_TRUE(VIGFile::ReadImageData(stream, 2, 1, gotOffsets, gotColors, &stats));
    EXPECT_EQ(gotColors, (std::vector<uint32_t>{0xFF1E140Au, 0xFF3C3228u}));
    EXPECT_TRUE(stats.compressed);
    EXPECT_EQ(stats.storedSize, static_cast<int32_t>(offsets.size() + colors.size()));
}

TEST(VIGFile, FrameTableRemaindersAreIgnored) {
    VIGTestFile none = SampleVIG(2, false, false, false);
    none.frames.clear();
    none.frameTableSlack = 11;
    VIGFrameStats stats;
    VIGInfoLoadJobOutput info = ReadAll(WriteVIG(none), false, &stats);
    ASSERT_TRUE(info.success);
    EXPECT_TRUE(info.frames.empty());
    EXPECT_EQ(stats.frameCount, 0);
    EXPECT_EQ(AnimLength(info.frames), 0);

    VIGTestFile two = SampleVIG(2, false, false, false);
    two.frames.resize(2);
    two.frameTableSlack = 1;  // T = 25
    info = ReadAll(WriteVIG(two));
    ASSERT_TRUE(info.success);
    EXPECT_EQ(info.frames, two.frames);
}

TEST(VIGFile, ImageIndexMustNameAnEntry) {
    const std::vector<uint8_t> bytes = WriteVIG(SampleVIG(2, false, false, false));
    lorimo::test::LogCapture log;
    EXPECT_FALSE(ReadOne(bytes, -1).success);
    EXPECT_FALSE(ReadOne(bytes, 3).success);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ReadOne(bytes, 2).success);

    const VIGImageLoadJobOutput failed = ReadOne(bytes, 3);
    EXPECT_EQ(failed.header.width, 0);
    EXPECT_EQ(failed.header.valueA, 0xFFFFFFFFu);
    EXPECT_EQ(failed.header.valueB, 0xFFFFFFFFu);
    EXPECT_TRUE(failed.pixels.empty());
}

// One damage to a sound file, and the line the reader must log for it ("" when it must stay silent).
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const VIGLayout&)> apply;
    bool imageRead;  // damage found by ReadImage(0) rather than Read
    const char* message;
};

TEST(VIGFile, DamagedAndHostileFilesAreRefusedWithTheirMessage) {
    const Damage damages[] = {
        {"other magic", [](auto& b, auto&) { b[3] = '3'; }, false, "Error: Not a VIG file."},
        {"other magic, image", [](auto& b, auto&) { b[0] = 'X'; }, true, ""},
        {"version 3", [](auto& b, auto&) { PatchU16(b, 4, 3); }, false, "VIG: Unable to parse VIG of version 3!"},
        {"cut inside the header", [](auto& b, auto&) { b.resize(12); }, false, "VIG: Unable to parse header!"},
        {"negative palette-offset size", [](auto& b, auto& l) { PatchI32(b, l.paletteBlock + 1, -4); }, false,
         "VIG: Unable to read palette offset data!"},
        {"palette offsets past the end", [](auto& b, auto& l) { PatchI32(b, l.paletteBlock + 1, INT32_MAX); }, false,
         "VIG: Unable to read palette offset data!"},
        {"negative colour count", [](auto& b, auto& l) { PatchI32(b, l.paletteBlock + 5 + 12, -1); }, false,
         "VIG: Unable to read color data!"},
        {"colour count past the end", [](auto& b, auto& l) { PatchI32(b, l.paletteBlock + 5 + 12, 1 << 29); }, false,
         "VIG: Unable to read color data!"},
        {"negative palette position", [](auto& b, auto& l) { PatchI32(b, l.offsetsTable, -100); }, false,
         "VIG: Unable to read palette offset data!"},
        {"frame table cut short",
         [](auto& b, auto& l) { PatchI32(b, l.offsetsTable + 8, static_cast<int32_t>(b.size()) - 8); }, false,
         "VIG: Unable to parse AnimFrameInfo!"},
        {"frame names a missing image", [](auto& b, auto& l) { PatchU16(b, l.frameTable + 12 + 8, 3); }, false,
         "VIG: Frame refers to a missing image!"},
        {"frame names a missing delta", [](auto& b, auto& l) { PatchU16(b, l.frameTable + 12 + 10, 9); }, false,
         "VIG: Frame refers to a missing image!"},
        // The offsets table holds the image, but the header counts fewer images: none past the
        // count is ever made, so such a frame could never be drawn.
        {"frame names an image past the header's count", [](auto& b, auto&) { PatchU16(b, 10, 1); }, false,
         "VIG: Frame refers to a missing image!"},
        {"negative image data size", [](auto& b, auto& l) { PatchI32(b, l.imageRecords[0] + 20, -1); }, true,
         "VIG: Unable to read image data!"},
        {"image data past the end", [](auto& b, auto& l) { PatchI32(b, l.imageRecords[0] + 20, INT32_MAX); }, true,
         "VIG: Unable to read image data!"},
        {"stored pixels fewer than the image", [](auto& b, auto& l) { PatchU16(b, l.imageRecords[0] + 6, 7); }, true,
         "VIG: Unable to read image data!"},
        {"negative record position",
         [](auto& b, auto& l) { PatchI32(b, l.offsetsTable + 16, -8); }, true, "VIG: Unable to read image data!"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        VIGLayout layout;
        std::vector<uint8_t> bytes = WriteVIG(SampleVIG(2, false, false, false), &layout);
        damage.apply(bytes, layout);
        lorimo::test::LogCapture log;
        if (damage.imageRead) {
            const VIGImageLoadJobOutput image = ReadOne(bytes, 0);
            EXPECT_FALSE(image.success);
            EXPECT_TRUE(image.pixels.empty());
        } else {
            const VIGInfoLoadJobOutput info = ReadAll(bytes);
            EXPECT_FALSE(info.success);
            EXPECT_TRUE(info.colors.empty());
            EXPECT_TRUE(info.paletteOffsets.empty());
            EXPECT_TRUE(info.frames.empty());
        }
        if (std::string(damage.message).empty()) {
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log.Messages(), std::vector<std::string>{damage.message});
        }
    }
}

TEST(VIGFile, CompressedBlocksNeverInflatePastTheirBound) {
    // Image data that inflates to more than width x height indices.
    VIGTestFile file = SampleVIG(2, false, true, false);
    file.images[0].pixels.resize(8 * 6 + 1, 0);
    {
        lorimo::test::LogCapture log;
        EXPECT_FALSE(ReadOne(WriteVIG(file), 0).success);
        EXPECT_TRUE(log.Contains("VIG: Image data decompression failed!"));
    }
    // ... or to fewer.
    file.images[0].pixels.resize(8 * 6 - 1, 0);
    {
        lorimo::test::LogCapture log;
        EXPECT_FALSE(ReadOne(WriteVIG(file), 0).success);
        EXPECT_TRUE(log.Contains("VIG: Image data decompression failed!"));
    }
    // A small colour stream that would inflate past the image size limit.
    const int64_t limit = GetMaxImageBytes();
    SetMaxImageBytes(1 << 20);
    VIGTestFile bomb = SampleVIG(2, true, false, false);
    bomb.colors.assign((2 << 20) / 3, 0xFF000000u);
    const std::vector<uint8_t> bytes = WriteVIG(bomb);
    EXPECT_LT(bytes.size(), 64u * 1024);
    {
        lorimo::test::LogCapture log;
        EXPECT_FALSE(ReadAll(bytes).success);
        EXPECT_TRUE(log.Contains("VIG: Unable to decompress color data!"));
    }
    // Compressed blocks inflate no further than the format can use, however small the file: 65536
    // palette offsets, and 65536 colours for each image the header counts.
    for (const bool past : {false, true}) {
        SCOPED_TRACE(past ? "one past the bound" : "at the bound");
        VIGTestFile offsets = SampleVIG(2, true, false, false);
        offsets.paletteOffsets.assign(kVIGMaxIndexCount + (past ? 1 : 0), 0);
        VIGTestFile colors = SampleVIG(2, true, false, false);
        colors.colors.assign(VIGFile::MaxColorCount(colors.header.imageCount) + (past ? 1 : 0), 0xFF000000u);
        for (const auto& [file, message] : {std::pair{&offsets, "VIG: Unable to decompress palette offset data!"},
                                            std::pair{&colors, "VIG: Unable to decompress color data!"}}) {
            const std::vector<uint8_t> small = WriteVIG(*file);
            EXPECT_LT(small.size(), 64u * 1024);
            lorimo::test::LogCapture log;
            EXPECT_EQ(ReadAll(small).success, !past);
            EXPECT_EQ(log.Contains(message), past);
        }
    }
    // ... and image indices stating more than the limit are not inflated at all.
    VIGTestFile wide = SampleVIG(2, false, true, false);
    wide.images[1].header.width = 2048;
    wide.images[1].header.height = 1024;
    wide.images[1].pixels.assign(2048 * 1024, 0);
    const std::vector<uint8_t> wideBytes = WriteVIG(wide);
    EXPECT_LT(wideBytes.size(), 64u * 1024);
    {
        lorimo::test::LogCapture log;
        EXPECT_FALSE(ReadOne(wideBytes, 1).success);
        EXPECT_TRUE(log.Contains("VIG: Image data decompression failed!"));
    }
    SetMaxImageBytes(limit);
    EXPECT_TRUE(ReadOne(wideBytes, 1).success) << "within the default limit";
    // Damaged compressed data.
    VIGLayout layout;
    std::vector<uint8_t> broken = WriteVIG(SampleVIG(2, true, false, false), &layout);
    broken[layout.paletteBlock + 5 + 2] ^= 0xFF;
    lorimo::test::LogCapture log;
    EXPECT_FALSE(ReadAll(broken).success);
    EXPECT_TRUE(log.Contains("VIG: Unable to decompress palette offset data!"));
}

TEST(VIGFile, JobResultsSurviveTheirStreamForm) {
    const VIGInfoLoadJobOutput info = ReadAll(WriteVIG(SampleVIG(1, true, true, true)));
    ASSERT_TRUE(info.success);
    const VIGImageLoadJobOutput image = ReadOne(WriteVIG(SampleVIG(1, true, true, true)), 1);
    ASSERT_TRUE(image.success);

    std::vector<uint8_t> bytes;
    VectorStreamWrapper out(bytes);
    ASSERT_TRUE(VIGFile::WriteInfo(out, info));
    ASSERT_TRUE(VIGFile::WriteImageResult(out, image));
    ASSERT_TRUE(VIGFile::WriteInfo(out, VIGInfoLoadJobOutput{}));
    ASSERT_TRUE(VIGFile::WriteImageResult(out, VIGImageLoadJobOutput{}));

    VectorStreamWrapper in(bytes);
    const VIGInfoLoadJobOutput infoBack = VIGFile::ReadInfo(in);
    ASSERT_TRUE(infoBack.success);
    EXPECT_EQ(infoBack.header.version, 2);
    EXPECT_EQ(infoBack.header.width, info.header.width);
    EXPECT_EQ(infoBack.paletteOffsets, info.paletteOffsets);
    EXPECT_EQ(infoBack.colors, info.colors);
    EXPECT_EQ(infoBack.frames, info.frames);
    const VIGImageLoadJobOutput imageBack = VIGFile::ReadImageResult(in);
    ASSERT_TRUE(imageBack.success);
    EXPECT_EQ(imageBack.header.valueA, image.header.valueA);
    EXPECT_EQ(imageBack.header.indexFormat, kVIGTwoByteIndex);
    EXPECT_EQ(imageBack.pixels, image.pixels);
    // An invalid result is one flag byte and reads back as a failure.
    EXPECT_FALSE(VIGFile::ReadInfo(in).success);
    EXPECT_FALSE(VIGFile::ReadImageResult(in).success);
    EXPECT_EQ(in.Tell(), static_cast<int64_t>(bytes.size()));

    // Job inputs: the path, then the flag or the index; a cut input is refused.
    std::vector<uint8_t> inputs;
    VectorStreamWrapper inputOut(inputs);
    const Path path(PathLocation::CACHE, "media/level 2.vig");
    ASSERT_TRUE(VIGFile::WriteInfoInput(inputOut, VIGInfoLoadJobInput{path, true}));
    ASSERT_TRUE(VIGFile::WriteImageInput(inputOut, VIGImageLoadJobInput{path, 17}));
    VectorStreamWrapper inputIn(inputs);
    VIGInfoLoadJobInput infoInput;
    ASSERT_TRUE(VIGFile::ReadInfoInput(inputIn, infoInput));
    EXPECT_EQ(infoInput.path, path);
    EXPECT_TRUE(infoInput.headerOnly);
    VIGImageLoadJobInput imageInput;
    ASSERT_TRUE(VIGFile::ReadImageInput(inputIn, imageInput));
    EXPECT_EQ(imageInput.path, path);
    EXPECT_EQ(imageInput.imageIndex, 17);
    EXPECT_FALSE(VIGFile::ReadImageInput(inputIn, imageInput));

    // The compressed palette block form reads back in version 2.
    std::vector<uint8_t> block;
    VectorStreamWrapper blockOut(block);
    ASSERT_TRUE(VIGFile::WriteImageData(blockOut, info.paletteOffsets, info.colors, true));
    VectorStreamWrapper blockIn(block);
    std::vector<uint32_t> offsets, colors;
    ASSERT_TRUE(VIGFile::ReadImageData(blockIn, 2, info.header.imageCount, offsets, colors));
    EXPECT_EQ(offsets, info.paletteOffsets);
    EXPECT_EQ(colors, info.colors);
}

}  // namespace
}  // namespace lorimo::image::test
