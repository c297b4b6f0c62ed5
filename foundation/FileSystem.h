#pragma once
// The engine's file system: one process-wide object that resolves Paths against the root
// directories of their locations and reaches the operating system through a backend.

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Path.h"

namespace lorimo {

enum FileMode : int32_t {
    FS_READ = 0,
    FS_WRITE = 1,  // create or truncate
    FS_APPEND = 2,
};
std::ostream& operator<<(std::ostream& os, FileMode mode);

// An open file, closed when destroyed. Seek origins are SEEK_SET, SEEK_CUR and SEEK_END.
class File {
public:
    virtual ~File() = default;
    virtual int32_t Read(void* buffer, int32_t size) = 0;
    virtual int32_t Write(const void* data, int32_t size) = 0;
    virtual int64_t GetSize() = 0;
    virtual int64_t Tell() = 0;
    // The position after the seek.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    virtual void Flush() = 0;
};

// A file over a C stream.
class FileStd : public File {
public:
    explicit FileStd(FILE* file) : file_(file) {}
    ~FileStd() override;
    FileStd(const FileStd&) = delete;
    FileStd& operator=(const FileStd&) = delete;

    // fopen with "rb", "w+b" or "a+b"; null when the file cannot be opened or the mode is unknown.
    static std::unique_ptr<File> Open(const std::string& path, FileMode mode);

    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void* data, int32_t size) override;
    int64_t GetSize() override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    void Flush() override;
    // Flushes and asks the system to put the data on disk; false when either fails.
    bool Sync();
    // Sets the open file's permission bits (not through its name, which someone may have replaced).
    bool SetPermissions(uint32_t mode);

private:
    FILE* file_;
};

// A file over a borrowed byte vector.
class MemoryFile : public File {
public:
    // FS_WRITE empties the vector; FS_APPEND starts at its end.
    MemoryFile(std::vector<uint8_t>* bytes, FileMode mode);

    int32_t Read(void* buffer, int32_t size) override;
    // Refused (0) in FS_READ mode.
    int32_t Write(const void* data, int32_t size) override;
    int64_t GetSize() override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    void Flush() override {}

private:
    std::vector<uint8_t>* bytes_;
    int64_t position_ = 0;
    FileMode mode_;
};

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// Root directories given by the host; an empty string means the backend's default.
struct FileSystemConfig {
    std::string appRoot;
    std::string resources;
    std::string documents;
    std::string appData;
    std::string cache;
    std::string temporary;
};

class IFileSystemBackend;

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual void Init(const FileSystemConfig& config) = 0;
    virtual FileSystemConfig GetConfig() = 0;
    virtual void Shutdown() = 0;
    virtual std::unique_ptr<File> Open(const Path& path, FileMode mode) = 0;
    // The whole file followed by a zero byte, or null. size receives the file size, -1 when the
    // file cannot be opened.
    virtual std::unique_ptr<char[]> ReadFile(const Path& path, int64_t* size) = 0;
    // Replaces the file with the data: written to a temporary file beside it and renamed over it,
    // so a failed write leaves the old file intact. Bytes written, or -1.
    virtual int64_t WriteFile(const Path& path, const void* data, uint64_t size) = 0;
    virtual std::vector<DirectoryEntry> ListDirectory(const Path& path) = 0;
    // Values outside the nine locations count as DEFAULT.
    virtual Path GetRoot(PathLocation location) = 0;
    virtual int64_t GetFileSize(const Path& path) = 0;
    // Whole seconds since 1970, -1 when the file cannot be examined.
    virtual int64_t GetModificationTime(const Path& path) = 0;
    virtual void SetDefaultRoot(const Path& path) = 0;
    virtual std::string GetFullPath(const Path& path) = 0;
    // Creates the directory and every missing directory above it.
    virtual bool CreateDirectory(const Path& path) = 0;
    virtual bool CreateParentDirectory(const Path& path) = 0;
    virtual bool Exists(const Path& path) = 0;
    // A file, or a directory with everything in it.
    virtual bool Delete(const Path& path) = 0;
    // Files or whole directories; an existing destination is refused.
    virtual bool Copy(const Path& from, const Path& to) = 0;
    virtual bool Move(const Path& from, const Path& to) = 0;
    // A new zip archive holding the files, each stored under its file name.
    virtual bool CreateArchive(const std::vector<Path>& files, const Path& archive) = 0;
    // Every entry of the archive under the destination directory.
    virtual bool ExtractArchive(const Path& archive, const Path& destination) = 0;
    // The path joined to its location's root.
    virtual Path ResolvePath(const Path& path) = 0;
    virtual Path GetHomeDirectory() = 0;
    // Installs the backend and returns the previous one.
    virtual std::unique_ptr<IFileSystemBackend> SetBackend(std::unique_ptr<IFileSystemBackend> backend) = 0;
};

class FileSystemImpl : public FileSystem {
public:
    explicit FileSystemImpl(std::unique_ptr<IFileSystemBackend> backend);
    ~FileSystemImpl() override;

    void Init(const FileSystemConfig& config) override;
    FileSystemConfig GetConfig() override;
    void Shutdown() override {}
    std::unique_ptr<File> Open(const Path& path, FileMode mode) override;
    std::unique_ptr<char[]> ReadFile(const Path& path, int64_t* size) override;
    int64_t WriteFile(const Path& path, const void* data, uint64_t size) override;
    std::vector<DirectoryEntry> ListDirectory(const Path& path) override;
    Path GetRoot(PathLocation location) override;
    int64_t GetFileSize(const Path& path) override;
    int64_t GetModificationTime(const Path& path) override;
    void SetDefaultRoot(const Path& path) override;
    std::string GetFullPath(const Path& path) override;
    bool CreateDirectory(const Path& path) override;
    bool CreateParentDirectory(const Path& path) override;
    bool Exists(const Path& path) override;
    bool Delete(const Path& path) override;
    bool Copy(const Path& from, const Path& to) override;
    bool Move(const Path& from, const Path& to) override;
    // Defined with the zip archives (FileSystemArchive.cpp).
    bool CreateArchive(const std::vector<Path>& files, const Path& archive) override;
    bool ExtractArchive(const Path& archive, const Path& destination) override;
    Path ResolvePath(const Path& path) override;
    Path GetHomeDirectory() override;
    std::unique_ptr<IFileSystemBackend> SetBackend(std::unique_ptr<IFileSystemBackend> backend) override;

    IFileSystemBackend& Backend() { return *backend_; }

private:
    FileSystemConfig config_;
    Path roots_[kPathLocationCount];
    std::unique_ptr<IFileSystemBackend> backend_;
};

// The process-wide file system; it exists from static initialisation on.
FileSystem& GetFileSystem();
// The six root directories the installed backend would choose.
FileSystemConfig GetDefaultFileSystemConfig();

}  // namespace lorimo
