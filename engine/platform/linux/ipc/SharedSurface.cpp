#include "engine/platform/linux/ipc/SharedSurface.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lorimo::ipc {
namespace {

SurfaceHeader* HeaderOf(void* map) { return static_cast<SurfaceHeader*>(map); }

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<SharedSurface> SharedSurface::Create(int32_t width, int32_t height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        error = "bad surface size";
        return nullptr;
    }
    const int32_t stride = width * 4;
    const size_t size = sizeof(SurfaceHeader) + size_t(stride) * size_t(height);
    const int fd = memfd_create("lorimo-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = Errno("memfd_create");
        return nullptr;
    }
    if (ftruncate(fd, off_t(size)) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        error = Errno("memfd size");
        ::close(fd);
        return nullptr;
    }
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        error = Errno("mmap");
        ::close(fd);
        return nullptr;
    }
    SurfaceHeader* header = HeaderOf(map);
    header->magic = kSurfaceMagic;
    header->headerSize = sizeof(SurfaceHeader);
    header->width = uint32_t(width);
    header->height = uint32_t(height);
    header->stride = uint32_t(stride);
    header->fourcc = kSurfaceFourccBGRA;
    __atomic_store_n(&header->sequence, uint64_t(0), __ATOMIC_RELEASE);
    std::unique_ptr<SharedSurface> surface(new SharedSurface());
    surface->fd_ = fd;
    surface->map_ = map;
    surface->mapSize_ = size;
    surface->writable_ = true;
    surface->width_ = width;
    surface->height_ = height;
    surface->stride_ = stride;
    surface->fourcc_ = kSurfaceFourccBGRA;
    return surface;
}

std::unique_ptr<SharedSurface> SharedSurface::Map(int fd, std::string& error) {
    auto fail = [&](std::string why) -> std::unique_ptr<SharedSurface> {
        if (fd >= 0) ::close(fd);
        error = std::move(why);
        return nullptr;
    };
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return fail("not a descriptor");
    if (!S_ISREG(st.st_mode)) return fail("not shared memory");
    const uint64_t fileSize = uint64_t(st.st_size);
    if (fileSize < sizeof(SurfaceHeader)) return fail("shorter than its header");
    SurfaceHeader header{};
    if (pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header)) return fail("header unreadable");
    if (header.magic != kSurfaceMagic) return fail("not a surface");
    if (header.fourcc != kSurfaceFourccBGRA) return fail("unknown pixel layout");
    if (header.headerSize != sizeof(SurfaceHeader)) return fail("bad header size");
    if (header.width == 0 || header.height == 0 || header.width > uint32_t(kMaxSurfaceSide) ||
        header.height > uint32_t(kMaxSurfaceSide))
        return fail("bad size");
    if (header.stride < header.width * 4 || header.stride > uint32_t(kMaxSurfaceSide) * 8) return fail("bad stride");
    const uint64_t needed = uint64_t(header.headerSize) + uint64_t(header.stride) * header.height;
    if (needed > fileSize) return fail("rows beyond the memory");
    void* map = mmap(nullptr, size_t(needed), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return fail(Errno("mmap"));
    std::unique_ptr<SharedSurface> surface(new SharedSurface());
    surface->fd_ = fd;
    surface->map_ = map;
    surface->mapSize_ = size_t(needed);
    surface->width_ = int32_t(header.width);
    surface->height_ = int32_t(header.height);
    surface->stride_ = int32_t(header.stride);
    surface->fourcc_ = header.fourcc;
    return surface;
}

SharedSurface::~SharedSurface() {
    if (map_) munmap(map_, mapSize_);
    if (fd_ >= 0) ::close(fd_);
}

uint64_t SharedSurface::GetSequence() const { return __atomic_load_n(&HeaderOf(map_)->sequence, __ATOMIC_ACQUIRE); }

uint8_t* SharedSurface::BeginWrite() {
    if (!writable_) return nullptr;
    SurfaceHeader* header = HeaderOf(map_);
    const uint64_t sequence = __atomic_load_n(&header->sequence, __ATOMIC_RELAXED);
    __atomic_store_n(&header->sequence, sequence | 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
    return static_cast<uint8_t*>(map_) + sizeof(SurfaceHeader);
}

void SharedSurface::EndWrite() {
    if (!writable_) return;
    SurfaceHeader* header = HeaderOf(map_);
    const uint64_t sequence = __atomic_load_n(&header->sequence, __ATOMIC_RELAXED);
    __atomic_store_n(&header->sequence, (sequence | 1) + 1, __ATOMIC_RELEASE);
}

bool SharedSurface::ReadPixels(void* out, size_t size, uint64_t* sequence) const {
    if (size < GetPixelBytes()) return false;
    const SurfaceHeader* header = HeaderOf(map_);
    // The header was checked when mapped; a writer may change it since, so its fields are not reread.
    const uint8_t* rows = static_cast<const uint8_t*>(map_) + sizeof(SurfaceHeader);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const uint64_t before = __atomic_load_n(&header->sequence, __ATOMIC_ACQUIRE);
        if (before & 1) continue;
        std::memcpy(out, rows, GetPixelBytes());
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&header->sequence, __ATOMIC_RELAXED) == before) {
            if (sequence) *sequence = before;
            return true;
        }
    }
    return false;
}

}  // namespace lorimo::ipc
