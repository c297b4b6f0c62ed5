#pragma once
// A picture in shared memory (a memfd) that one process writes and others read: a header with the
// picture's width, height, row stride, pixel layout and a sequence counter, then the rows, top row
// first. The writer makes the counter odd before it writes and even after, so a reader copies a
// picture whole or knows to try again. The writer seals the memory against resizing, so a reader
// holding the descriptor cannot pull it from under the writer. libc only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lorimo::ipc {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
// Bytes blue, green, red, alpha in memory.
inline constexpr uint32_t kSurfaceFourccBGRA = FourCC('B', 'G', 'R', 'A');
inline constexpr uint32_t kSurfaceMagic = FourCC('L', 'V', 'S', 'F');
inline constexpr int32_t kMaxSurfaceSide = 8192;

struct SurfaceHeader {
    uint32_t magic;
    uint32_t headerSize;  // bytes before the first row
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint32_t fourcc;
    uint64_t sequence;  // odd while the writer writes; read and written atomically
};

class SharedSurface {
public:
    // A new BGRA surface (rows tightly packed); null, with the reason, when it cannot be made.
    static std::unique_ptr<SharedSurface> Create(int32_t width, int32_t height, std::string& error);
    // A received surface, mapped for reading. The descriptor passes to this call (closed on
    // failure). The header is checked against the memory's real size before anything is read.
    static std::unique_ptr<SharedSurface> Map(int fd, std::string& error);
    ~SharedSurface();
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;

    int GetFd() const { return fd_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetStride() const { return stride_; }
    uint32_t GetFourcc() const { return fourcc_; }
    size_t GetPixelBytes() const { return size_t(stride_) * size_t(height_); }
    uint64_t GetSequence() const;

    // The rows as they are now (for the writer's own reading; readers use ReadPixels).
    const uint8_t* GetPixels() const { return static_cast<const uint8_t*>(map_) + sizeof(SurfaceHeader); }
    // Writer: the rows, between BeginWrite and EndWrite. Null on a surface mapped for reading.
    uint8_t* BeginWrite();
    void EndWrite();
    // Reader: copies a whole picture (GetPixelBytes bytes) written by no one meanwhile; false when
    // the writer kept writing through every try or `size` is too small.
    bool ReadPixels(void* out, size_t size, uint64_t* sequence = nullptr) const;

private:
    SharedSurface() = default;

    int fd_ = -1;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    bool writable_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    uint32_t fourcc_ = 0;
};

}  // namespace lorimo::ipc
