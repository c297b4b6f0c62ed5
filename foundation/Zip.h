#pragma once
// Zip archives: ZipWriter builds a new archive from files on disk and texts in memory; ZipReader
// lists an archive's members, extracts one member, a folder or everything to disk, or reads a
// member into memory. Both take Paths that the file system resolves to full paths. Neither keeps
// an archive open between calls, and one object is used by one thread at a time.
//
// Archives come from outside, so extraction trusts nothing they say: a member whose name is
// absolute, holds a ".." component or would land outside the destination (also through a
// symbolic link already there), and any symbolic-link member, is refused before anything is
// written; no member is inflated past its declared size, and no declared size (nor, for a whole
// extraction, their sum) may exceed the limit set with SetZipMaxUncompressedSize. Files are
// written to a temporary name and renamed into place, so a failed member leaves no partial file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Path.h"

namespace lorimo {

// One listed member. Directory members end without "/" because Path drops trailing separators.
struct ZipEntry {
    bool isDirectory = false;
    Path name{PathLocation::DEFAULT};
};

// The most uncompressed bytes one read or extraction may produce (4 GiB unless set).
inline constexpr uint64_t kDefaultZipMaxUncompressedSize = uint64_t(4) << 30;
void SetZipMaxUncompressedSize(uint64_t bytes);
uint64_t GetZipMaxUncompressedSize();

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // The entry name's text is the member name inside the archive.
    void AddFile(const Path& source, const Path& entryName);
    void AddText(std::string content, const Path& entryName);

    // Writes a new archive holding the file entries, then the text entries, in the order added.
    // Level 1 stores without compression, 2 deflates fastest, 3 smallest, anything else at the
    // default level. The archive is written under a temporary name and renamed into place: on
    // failure nothing is left behind and a previous file of that name is unchanged.
    bool Write(const Path& archive, int level);

    // One stored (level 1) member per file, named by the file's name.
    static bool ZipFiles(const std::vector<Path>& files, const Path& archive);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ZipReader {
public:
    explicit ZipReader(const Path& archive);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Replaces out with the members in archive order; out is unchanged on failure.
    bool ListEntries(std::vector<ZipEntry>& out) const;

    // Extracts one member (found by name, ignoring letter case) to destination, creating the
    // destination's parent directories. A directory member creates only its parent. With
    // throughFileSystem the bytes are written with the file system's WriteFile, otherwise straight
    // to the file.
    bool ExtractEntry(const ZipEntry& entry, const Path& destination, bool throughFileSystem) const;

    // Extracts every member under folder + "/" to destination joined with the member's name;
    // true when at least one member matched and every one was extracted.
    bool ExtractFolder(const std::string& folder, const Path& destination, bool throughFileSystem) const;

    // Extracts every member to destination joined with its name, stopping at the first failure.
    bool ExtractAll(const Path& destination, bool throughFileSystem) const;

    // The member's bytes; empty on failure and for directory members.
    std::string ReadEntry(const ZipEntry& entry) const;
    // The member's bytes and their count; null on failure and for directory members (which log
    // nothing).
    std::unique_ptr<uint8_t[]> ReadEntryData(const ZipEntry& entry, uint64_t& length) const;

    static bool Unzip(const Path& archive, const Path& destination, bool throughFileSystem);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lorimo
