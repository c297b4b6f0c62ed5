#pragma once
// The platform side of the file system. Paths are full paths.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"

namespace lorimo {

class IFileSystemBackend {
public:
    virtual ~IFileSystemBackend() = default;
    virtual std::string GetAppRootDirectory() = 0;
    virtual std::string GetResourcesDirectory() = 0;
    virtual std::string GetAppDataDirectory() = 0;
    virtual std::string GetDocumentsDirectory() = 0;
    virtual std::string GetCacheDirectory() = 0;
    virtual std::string GetTemporaryDirectory() = 0;
    virtual std::string GetHomeDirectory() = 0;
    virtual std::unique_ptr<File> OpenFile(const char* path, FileMode mode) = 0;
    // A new file for writing at an unpredictable name beside finalPath, created exclusively (never
    // following or reusing anything already there); tempPath receives its name. Null on failure.
    virtual std::unique_ptr<File> CreateTemporaryFileBeside(const char* finalPath, std::string& tempPath) = 0;
    virtual std::unique_ptr<File> OpenResourceFile(const char* relativePath, const char* fullPath,
                                                   FileMode mode) = 0;
    virtual bool Exists(const char* path) = 0;
    // True also when the path exists already.
    virtual bool CreateDirectory(const char* path) = 0;
    virtual bool Delete(const char* path) = 0;
    virtual bool Copy(const char* from, const char* to) = 0;
    virtual bool Move(const char* from, const char* to) = 0;
    virtual std::vector<DirectoryEntry> ListDirectory(const char* path) = 0;
    // A resource file followed by a zero byte, or null; size receives the bytes read.
    virtual std::unique_ptr<char[]> ReadResourceFile(const char* name, int64_t* size) = 0;
    virtual int64_t GetFileSize(const char* path) = 0;
    virtual int64_t GetModificationTime(const char* path) = 0;
};

// What every platform shares: no home directory, files over C streams, copies through two files.
class FileSystemBackendBase : public IFileSystemBackend {
public:
    std::string GetHomeDirectory() override { return {}; }
    std::unique_ptr<File> OpenFile(const char* path, FileMode mode) override;
    std::unique_ptr<File> CreateTemporaryFileBeside(const char* finalPath, std::string& tempPath) override;
    bool Copy(const char* from, const char* to) override;
};

// The backend for this platform.
std::unique_ptr<IFileSystemBackend> CreatePlatformFileSystemBackend();

}  // namespace lorimo
