#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/linux/ipc/SharedSurface.h"

namespace lorimo::ipc {
namespace {

TEST(IpcSharedSurface, AReaderSeesWholePicturesThroughItsOwnMapping) {
    std::string error;
    auto writer = SharedSurface::Create(4, 3, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->GetStride(), 16);
    EXPECT_EQ(writer->GetFourcc(), kSurfaceFourccBGRA);
    EXPECT_EQ(writer->GetSequence(), 0u);

    auto reader = SharedSurface::Map(::fcntl(writer->GetFd(), F_DUPFD_CLOEXEC, 0), error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->GetWidth(), 4);
    EXPECT_EQ(reader->GetHeight(), 3);
    EXPECT_EQ(reader->BeginWrite(), nullptr) << "a reader's mapping is read-only";

    uint8_t* rows = writer->BeginWrite();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(writer->GetSequence() % 2, 1u) << "odd while written";
    std::vector<uint8_t> out(writer->GetPixelBytes());
    EXPECT_FALSE(reader->ReadPixels(out.data(), out.size())) << "a picture being written is not taken";
    for (size_t i = 0; i < writer->GetPixelBytes(); ++i) rows[i] = uint8_t(i);
    writer->EndWrite();
    uint64_t sequence = 0;
    ASSERT_TRUE(reader->ReadPixels(out.data(), out.size(), &sequence));
    EXPECT_EQ(sequence, 2u);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], uint8_t(i));
    EXPECT_FALSE(reader->ReadPixels(out.data(), out.size() - 1)) << "too small a destination";

    // The memory is sealed: a reader holding the descriptor cannot shrink it under the writer.
    EXPECT_NE(::ftruncate(reader->GetFd(), 8), 0);
}

TEST(IpcSharedSurface, MappingChecksTheHeaderAgainstTheRealSize) {
    struct Case {
        const char* name;
        SurfaceHeader header;
        size_t fileSize;  // 0: header plus rows as the header says
        const char* error;
    };
    const SurfaceHeader good{kSurfaceMagic, sizeof(SurfaceHeader), 4, 2, 16, kSurfaceFourccBGRA, 0};
    auto with = [&](auto change) {
        SurfaceHeader h = good;
        change(h);
        return h;
    };
    const std::vector<Case> cases = {
        {"rows beyond the memory", good, sizeof(SurfaceHeader) + 16, "rows beyond the memory"},
        {"shorter than the header", good, 8, "shorter than its header"},
        {"wrong magic", with([](SurfaceHeader& h) { h.magic = 0; }), 0, "not a surface"},
        {"other layout", with([](SurfaceHeader& h) { h.fourcc = FourCC('N', 'V', '1', '2'); }), 0,
         "unknown pixel layout"},
        {"header size", with([](SurfaceHeader& h) { h.headerSize = 4096; }), 0, "bad header size"},
        {"zero width", with([](SurfaceHeader& h) { h.width = 0; }), 0, "bad size"},
        {"huge height", with([](SurfaceHeader& h) { h.height = 0x80000000u; }), 64, "bad size"},
        {"stride below a row", with([](SurfaceHeader& h) { h.stride = 12; }), 0, "bad stride"},
        {"stride overflowing", with([](SurfaceHeader& h) { h.stride = 0xFFFFFFF0u; }), 64, "bad stride"},
    };
    for (const Case& c : cases) {
        const int fd = memfd_create("case", MFD_CLOEXEC);
        const size_t size = c.fileSize ? c.fileSize : sizeof(SurfaceHeader) + size_t(c.header.stride) * c.header.height;
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0) << c.name;
        ASSERT_EQ(::pwrite(fd, &c.header, std::min(size, sizeof c.header), 0), ssize_t(std::min(size, sizeof c.header)));
        std::string error;
        EXPECT_FALSE(SharedSurface::Map(fd, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << c.name << ": the refused descriptor is closed";
    }
    std::string error;
    EXPECT_FALSE(SharedSurface::Map(-1, error));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(SharedSurface::Map(pipeFds[0], error));
    EXPECT_EQ(error, "not shared memory");
    ::close(pipeFds[1]);
    EXPECT_FALSE(SharedSurface::Create(0, 10, error));
    EXPECT_FALSE(SharedSurface::Create(kMaxSurfaceSide + 1, 10, error));
}

}  // namespace
}  // namespace lorimo::ipc
