#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ostream>

#include "foundation/FileSystem.h"

namespace lorimo {

std::ostream& operator<<(std::ostream& os, FileMode mode) {
    switch (mode) {
        case FS_READ:
            return os << "FS_READ";
        case FS_WRITE:
            return os << "FS_WRITE";
        case FS_APPEND:
            return os << "FS_APPEND";
    }
    return os << "FS_UNKNOWN";
}

FileStd::~FileStd() {
    if (file_) std::fclose(file_);
}

std::unique_ptr<File> FileStd::Open(const std::string& path, FileMode mode) {
    const char* fopenMode = mode == FS_READ     ? "rb"
                            : mode == FS_WRITE  ? "w+b"
                            : mode == FS_APPEND ? "a+b"
                                                : "";
    if (!*fopenMode) return nullptr;
    FILE* f = std::fopen(path.c_str(), fopenMode);
    if (!f) return nullptr;
    // A directory opens for reading on this system but is no file.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<FileStd>(f);
}

int32_t FileStd::Read(void* buffer, int32_t size) {
    if (size <= 0) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(size), file_));
}

int32_t FileStd::Write(const void* data, int32_t size) {
    if (size <= 0) return 0;
    return static_cast<int32_t>(std::fwrite(data, 1, static_cast<size_t>(size), file_));
}

int64_t FileStd::GetSize() {
    int64_t here = Tell();
    fseeko(file_, 0, SEEK_END);
    int64_t size = Tell();
    fseeko(file_, here, SEEK_SET);
    return size;
}

int64_t FileStd::Tell() {
    return ftello(file_);
}

int64_t FileStd::Seek(int64_t offset, int32_t origin) {
    fseeko(file_, offset, origin);
    return Tell();
}

void FileStd::Flush() {
    std::fflush(file_);
}

bool FileStd::Sync() {
    return std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
}

bool FileStd::SetPermissions(uint32_t mode) {
    return fchmod(fileno(file_), static_cast<mode_t>(mode & 07777)) == 0;
}

MemoryFile::MemoryFile(std::vector<uint8_t>* bytes, FileMode mode) : bytes_(bytes), mode_(mode) {
    if (mode == FS_WRITE) bytes_->clear();
    if (mode == FS_APPEND) position_ = static_cast<int64_t>(bytes_->size());
}

int32_t MemoryFile::Read(void* buffer, int32_t size) {
    int64_t available = static_cast<int64_t>(bytes_->size()) - position_;
    int64_t n = std::min<int64_t>(size, available);
    if (n <= 0) return 0;
    std::memcpy(buffer, bytes_->data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
}

int32_t MemoryFile::Write(const void* data, int32_t size) {
    if (mode_ == FS_READ || size <= 0) return 0;
    size_t end = static_cast<size_t>(position_) + static_cast<size_t>(size);
    if (end > bytes_->size()) bytes_->resize(end, 0);
    std::memcpy(bytes_->data() + position_, data, static_cast<size_t>(size));
    position_ += size;
    return size;
}

int64_t MemoryFile::GetSize() {
    return static_cast<int64_t>(bytes_->size());
}

int64_t MemoryFile::Tell() {
    return position_;
}

int64_t MemoryFile::Seek(int64_t offset, int32_t origin) {
    int64_t size = GetSize();
    int64_t target = offset + (origin == SEEK_END ? size : origin == SEEK_CUR ? position_ : 0);
    position_ = std::clamp<int64_t>(target, 0, size);
    return position_;
}

}  // namespace lorimo
