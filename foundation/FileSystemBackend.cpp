#include "foundation/FileSystemBackend.h"

namespace lorimo {

std::unique_ptr<File> FileSystemBackendBase::OpenFile(const char* path, FileMode mode) {
    return FileStd::Open(path ? path : "", mode);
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
