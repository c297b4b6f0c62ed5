#include <memory>
#include <string>

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo {

bool ReadConfigFile(Json::Value& config, const Path& path) {
    FileSystem& fs = GetFileSystem();
    if (!fs.Exists(path)) {
        LogFormat(LOG_ERROR, "Config file doesn't exist (%s)", fs.GetFullPath(path));
        return false;
    }
    int64_t size = -1;
    const std::unique_ptr<char[]> buffer = fs.ReadFile(path, &size);
    if (!buffer || size < 0) {
        LogFormat(LOG_ERROR, "Can't read config file contents (%s)", fs.GetFullPath(path));
        return false;
    }
    // The text ends at the first zero byte; the file system adds one after the data.
    const std::string text(buffer.get());
    return ParseConfigText(config, text);
}

}  // namespace lorimo
