#pragma once
// Jobs that move slow file-system work off the main thread: copying, writing a buffer, deleting
// a file or folder, unzipping an archive. Each replaces its destination through a temporary file
// beside it, so a failure leaves the old file in place.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/Job.h"
#include "foundation/Path.h"

namespace lorimo {

struct FileCopyJob {
    using Result = bool;
    static constexpr const char* kName = "FileCopyJob";

    std::vector<std::pair<Path, Path>> pairs;  // (source, destination)

    FileCopyJob() = default;
    explicit FileCopyJob(std::vector<std::pair<Path, Path>> p) : pairs(std::move(p)) {}
    FileCopyJob(const Path& source, const Path& destination) : pairs{{source, destination}} {}

    // True when every pair was copied (an empty list gives true); each pair is tried.
    static bool Execute(FileCopyJob input);
};

struct FileWriteJob {
    using Result = bool;
    static constexpr const char* kName = "FileWriteJob";

    // The bytes to write: `owned` when set, else `data`, which the creator keeps alive until the
    // job is completed or destroyed.
    const void* data = nullptr;
    uint64_t size = 0;
    Path path;
    std::unique_ptr<uint8_t[]> owned;

    static bool Execute(FileWriteJob input);
};

struct FileDeleteJob {
    using Result = bool;
    static constexpr const char* kName = "FileDeleteJob";

    Path path;

    // True when the path is gone (also when it never existed); a folder goes with its contents.
    static bool Execute(FileDeleteJob input);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

struct UnzipJob {
    using Result = bool;
    static constexpr const char* kName = "UnzipJob";

    Path zip;
    Path destination;
    bool deleteZip = false;
    bool throughFileSystem = false;

    static bool Execute(UnzipJob input);
};

// A temporary name beside `path` that no other writer in this process uses at the same time.
Path MakeSiblingTemporaryPath(const Path& path, const char* tag);

// Deletes the path on a job of the default queue of priority 2; nothing is reported back and
// nobody needs to keep the handle.
void DeleteFileAsync(const Path& path);

}  // namespace lorimo
