#include "foundation/FileSystemBackend.h"

#include <unistd.h>

#include <cstdio>

#include "foundation/ExclusiveTempFile.h"

namespace lorimo {

std::unique_ptr<File> FileSystemBackendBase::OpenFile(const char* path, FileMode mode) {
    return FileStd::Open(path ? path : "", mode);
}

std::unique_ptr<File> FileSystemBackendBase::CreateTemporaryFileBeside(const char* finalPath, std::string& tempPath) {
    std::string name;
    const int fd = CreateExclusiveTempFile(finalPath ? finalPath : "", 0666, name);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    tempPath = std::move(name);
    return std::make_unique<FileStd>(f);
}

bool FileSystemBackendBase::Copy(const char* from, const char* to) {
    std::unique_ptr<File> in = OpenFile(from, FS_READ);
    if (!in) return false;
    std::unique_ptr<File> out = OpenFile(to, FS_WRITE);
    if (!out) return false;
    char chunk[8192];
    for (;;) {
        int32_t n = in->Read(chunk, sizeof chunk);
        if (n <= 0) return true;
        if (out->Write(chunk, n) < n) return false;
    }
}

}  // namespace lorimo
