// The file system's zip operations, kept with the zip code they use.

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Zip.h"

namespace lorimo {

bool FileSystemImpl::CreateArchive(const std::vector<Path>& files, const Path& archive) {
    if (Exists(archive)) {
        LogFormat(
            LOG_ERROR,
            "Re-writing or extending already existing archive files is currently not supported. %s already "
            "exists",
            archive.GetString());
        return false;
    }
    return ZipWriter::ZipFiles(files, archive);
}

bool FileSystemImpl::ExtractArchive(const Path& archive, const Path& destination) {
    if (!CreateDirectory(destination)) return false;
    // Straight to the files, not through WriteFile.
    return ZipReader::Unzip(archive, destination, false);
}

}  // namespace lorimo
