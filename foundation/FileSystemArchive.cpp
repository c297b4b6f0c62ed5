#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo {

// Zip archives join the file system with the zip support; until then both operations fail.
bool FileSystemImpl::CreateArchive(const std::vector<Path>&, const Path& archive) {
    LogFormat(LOG_ERROR, "FileSystemImpl::CreateArchive: zip archives are not available (%s)", archive);
    return false;
}

bool FileSystemImpl::ExtractArchive(const Path& archive, const Path&) {
    LogFormat(LOG_ERROR, "FileSystemImpl::ExtractArchive: zip archives are not available (%s)", archive);
    return false;
}

}  // namespace lorimo
