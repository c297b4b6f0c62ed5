#pragma once
// Helpers shared by the zip reader and writer: containment of names that come from archives, and
// files written under a temporary name and renamed into place.

#include <cstdint>
#include <string>

namespace lorimo::zip_internal {

// A member name that may be joined to a destination directory: not empty, relative (no leading
// separator, "~" or drive), and without any ".." component.
bool IsSafeEntryName(const std::string& name);

// The path with "." components dropped and ".." components applied, separators collapsed; purely
// textual (symbolic links are not looked at). A ".." that would climb above the start of a
// relative path is kept.
std::string LexicallyNormal(const std::string& path);

// True when path equals root or lies below it, compared by whole components after lexical
// normalisation ("/a/bc" is not inside "/a/b").
bool IsWithin(const std::string& root, const std::string& path);

// True when the existing directory dir, with every symbolic link resolved, lies within the
// resolved root.
bool ResolvesWithin(const std::string& root, const std::string& dir);

// A file written under a temporary name in the directory of its final path and renamed over it
// by Commit. Destroying an uncommitted file removes the temporary.
class TempFile {
public:
    explicit TempFile(std::string finalPath);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Open();
    // Writes all bytes; a short write is a failure.
    bool Write(const void* data, uint64_t size);
    bool Commit();

private:
    std::string final_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace lorimo::zip_internal
