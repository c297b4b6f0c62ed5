#include "engine/platform/linux/vcam/PreferredCameraFile.h"

#include <cstdlib>

#include "foundation/FileSystem.h"
#include "foundation/Path.h"

namespace lorimo::nimbo::internal {

std::string PreferredCameraFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
    }
    return base + "/lorimo-video/com.lorimo.LorimoVideo.vcam/preferredCamera";
}

bool WritePreferredCamera(const std::string& path, const std::string& uid) {
    if (path.empty()) return false;
    const Path file(PathLocation::NONE, path);
    return GetFileSystem().WriteFile(file, uid.data(), uid.size()) == int64_t(uid.size());
}

}  // namespace lorimo::nimbo::internal
