#include "engine/runtime/FileJobs.h"

#include <unistd.h>

#include <atomic>

#include "engine/runtime/JobSystem.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Zip.h"

namespace lorimo {

Path MakeSiblingTemporaryPath(const Path& path, const char* tag) {
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = counter.fetch_add(1) + 1;
    Path temporary(path.GetLocation());
    temporary.SetRawString(path.Text() + FormatString(".%s-%d-%d", tag, static_cast<int64_t>(getpid()), n));
    return temporary;
}

namespace {

// Puts `temporary` in the place of `destination`. A destination that rename cannot replace (a
// folder) is moved aside first and restored when the exchange fails, so the old content survives
// any failure. The temporary is gone afterwards either way.
bool ReplaceWithTemporary(FileSystem& fs, const Path& temporary, const Path& destination) {
    if (fs.Move(temporary, destination)) return true;
    bool ok = false;
    if (fs.Exists(destination)) {
        const Path aside = MakeSiblingTemporaryPath(destination, "old");
        if (fs.Move(destination, aside)) {
            ok = fs.Move(temporary, destination);
            if (ok)
                fs.Delete(aside);
            else
                fs.Move(aside, destination);
        }
    }
    if (!ok) fs.Delete(temporary);
    return ok;
}

}  // namespace

bool FileCopyJob::Execute(FileCopyJob input) {
    FileSystem& fs = GetFileSystem();
    bool allCopied = true;
    for (const auto& [source, destination] : input.pairs) {
        fs.CreateParentDirectory(destination);
        const Path temporary = MakeSiblingTemporaryPath(destination, "copy");
        bool ok = fs.Copy(source, temporary);
        if (ok)
            ok = ReplaceWithTemporary(fs, temporary, destination);
        else
            fs.Delete(temporary);  // whatever part of the copy was written
        if (!ok) {
            LogFormat(LOG_WARN, "Copy failed '%s' -> '%s'", source, destination);
            allCopied = false;
        }
    }
    return allCopied;
}

bool FileWriteJob::Execute(FileWriteJob input) {
    FileSystem& fs = GetFileSystem();
    fs.CreateParentDirectory(input.path);
    const void* bytes = input.owned ? static_cast<const void*>(input.owned.get()) : input.data;
    // The file system writes beside the file and renames, so the old file survives a failure.
    const int64_t written = fs.WriteFile(input.path, bytes, input.size);
    return written >= 0 && static_cast<uint64_t>(written) == input.size;
}

bool FileDeleteJob::Execute(FileDeleteJob input) {
    FileSystem& fs = GetFileSystem();
    if (!fs.Exists(input.path)) return true;
    return fs.Delete(input.path);
}

void FileDeleteJob::DrawDebugUI(IJobDebugUI& ui) const {
    ui.ReadOnlyTextField("filepath", GetFileSystem().GetFullPath(path));
}

bool UnzipJob::Execute(UnzipJob input) {
    FileSystem& fs = GetFileSystem();
    if (!fs.Exists(input.zip)) {
        LogFormat(LOG_WARN, "UnzipJob::Execute: zip file: '%s' not existing, cannot unzip", input.zip.Text());
        return false;
    }
    const bool ok = ZipReader(input.zip).ExtractAll(input.destination, input.throughFileSystem);
    if (input.deleteZip && !fs.Delete(input.zip)) {
        LogFormat(LOG_WARN, "UnzipJob::Execute: couldn't delete zip file: '%s' after unzipping.", input.zip.Text());
    }
    return ok;
}

void DeleteFileAsync(const Path& path) {
    IJobSystem* system = GetJobSystem();
    system->AddJob(system->GetDefaultQueue(2), MakeJob(FileDeleteJob{path}, [](int32_t, bool) {})).Detach();
}

}  // namespace lorimo
