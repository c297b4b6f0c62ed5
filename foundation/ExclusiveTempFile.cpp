#include "foundation/ExclusiveTempFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace lorimo {

std::string MakeUnpredictableTempName(const std::string& finalPath) {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // getrandom only fails before the kernel's pool is ready; random_device still gives
        // bits that no other process can predict from our pid or a counter.
        std::random_device device;
        bits = (uint64_t(device()) << 32) ^ device();
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return finalPath + ".tmp-" + hex;
}

int CreateNewFileExclusive(const std::string& path, mode_t mode) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int CreateExclusiveTempFile(const std::string& finalPath, mode_t mode, std::string& tempPath) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = MakeUnpredictableTempName(finalPath);
        const int fd = CreateNewFileExclusive(candidate, mode);
        if (fd >= 0) {
            tempPath = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

ExclusiveTempFile::ExclusiveTempFile(std::string finalPath) : final_(std::move(finalPath)) {}

ExclusiveTempFile::~ExclusiveTempFile() {
    Discard();
}

bool ExclusiveTempFile::Open(mode_t mode) {
    if (fd_ >= 0) return true;
    std::string candidate;
    const int fd = CreateExclusiveTempFile(final_, mode, candidate);
    if (fd < 0) return false;
    fd_ = fd;
    temp_ = std::move(candidate);
    return true;
}

bool ExclusiveTempFile::Write(const void* data, uint64_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, p, size > (uint64_t(1) << 30) ? (size_t(1) << 30) : size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= uint64_t(n);
    }
    return true;
}

bool ExclusiveTempFile::Sync() {
    return fd_ >= 0 && fsync(fd_) == 0;
}

bool ExclusiveTempFile::Commit() {
    if (fd_ < 0) return false;
    const int rc = close(fd_);
    fd_ = -1;
    if (rc != 0) return false;
    if (rename(temp_.c_str(), final_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

void ExclusiveTempFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace lorimo
