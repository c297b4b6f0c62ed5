#pragma once
// The file-system backend for Linux: POSIX calls, and the XDG base directories for the standard
// locations (the application's directories are "lorimo-video" inside them).

#include "foundation/FileSystemBackend.h"

namespace lorimo {

class LinuxFileSystemBackend : public FileSystemBackendBase {
public:
    // The cache directory followed by "/".
    std::string GetAppRootDirectory() override;
    // "share/lorimo-video" beside the directory of the running program.
    std::string GetResourcesDirectory() override;
    // $XDG_DATA_HOME/lorimo-video.
    std::string GetAppDataDirectory() override;
    // $XDG_DOCUMENTS_DIR, else the documents entry of user-dirs.dirs, else $HOME/Documents.
    std::string GetDocumentsDirectory() override;
    // $XDG_CACHE_HOME/lorimo-video.
    std::string GetCacheDirectory() override;
    // $TMPDIR, else /tmp.
    std::string GetTemporaryDirectory() override;
    std::string GetHomeDirectory() override;
    std::unique_ptr<File> OpenResourceFile(const char* relativePath, const char* fullPath,
                                           FileMode mode) override;
    bool Exists(const char* path) override;
    bool CreateDirectory(const char* path) override;
    bool Delete(const char* path) override;
    // Copies files and whole directories (data, permissions and times; symbolic links as links)
    // and refuses an existing destination or a destination inside the source.
    bool Copy(const char* from, const char* to) override;
    bool Move(const char* from, const char* to) override;
    std::vector<DirectoryEntry> ListDirectory(const char* path) override;
    std::unique_ptr<char[]> ReadResourceFile(const char* name, int64_t* size) override;
    int64_t GetFileSize(const char* path) override;
    int64_t GetModificationTime(const char* path) override;
};

}  // namespace lorimo
