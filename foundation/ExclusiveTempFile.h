#pragma once
// A new file created beside its final path under an unpredictable name, exclusively: the open
// never reuses, truncates or follows anything already at that name (O_EXCL | O_NOFOLLOW), so a
// file or symbolic link planted there by someone else cannot redirect what is written. Commit
// renames it over the final path; rename replaces a link at the final path instead of following
// it. Destroying an uncommitted file removes it.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace lorimo {

// Creates path for writing only when nothing at all is there yet, not even a symbolic link (which
// is never followed). The descriptor, or -1 with errno set (EEXIST when something is there).
int CreateNewFileExclusive(const std::string& path, mode_t mode);

// "<finalPath>.tmp-" followed by 16 hex digits from the system's random source.
std::string MakeUnpredictableTempName(const std::string& finalPath);

// Creates a new file at an unpredictable temporary name beside finalPath (a few names are tried
// when one exists already). The descriptor, with tempPath set to its name, or -1 with errno set.
int CreateExclusiveTempFile(const std::string& finalPath, mode_t mode, std::string& tempPath);

class ExclusiveTempFile {
public:
    explicit ExclusiveTempFile(std::string finalPath);
    ~ExclusiveTempFile();
    ExclusiveTempFile(const ExclusiveTempFile&) = delete;
    ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;

    // Creates the file for writing with the given permissions (less the umask). False, with errno
    // set, when no fresh name could be created (a few names are tried when one exists already).
    bool Open(mode_t mode = 0666);
    // Writes all bytes; a short write is a failure.
    bool Write(const void* data, uint64_t size);
    // Asks the system to put the written bytes on disk.
    bool Sync();
    // Closes the file and renames it over the final path. False when either fails; the temporary
    // file is then removed by the destructor or Discard.
    bool Commit();
    // Closes and removes an uncommitted file.
    void Discard();

    int fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // The temporary name while the file exists uncommitted; empty otherwise.
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }

private:
    std::string final_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace lorimo
