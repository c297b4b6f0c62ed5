#include "app/shell/platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/writer.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Config.h"
#include "foundation/ExclusiveTempFile.h"
#include "foundation/Log.h"

namespace lorimo::shell {
namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Makes every missing folder of the path, the new ones private to the user.
bool makeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = parentOf(dir);
    if (parent != dir && !makeDirectories(parent)) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

UserDefaults::UserDefaults(std::string filePath) : path_(std::move(filePath)) {}

std::string UserDefaults::defaultDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.config";
    }
    return base + "/lorimo-video";
}

std::shared_ptr<UserDefaults> UserDefaults::standard(const std::string& directory) {
    return std::make_shared<UserDefaults>((directory.empty() ? defaultDirectory() : directory) + "/user-defaults.json");
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& suiteName, const std::string& directory) {
    if (suiteName.empty() || suiteName == "." || suiteName == ".." || suiteName.find('/') != std::string::npos ||
        suiteName.find('\0') != std::string::npos)
        return nullptr;
    return std::make_shared<UserDefaults>((directory.empty() ? defaultDirectory() : directory) + "/" + suiteName +
                                          ".json");
}

void UserDefaults::reloadIfChanged() {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modifiedNanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    if (loaded_ && *loaded_ == stamp) return;
    loaded_ = stamp;
    values_ = Json::Value(Json::objectValue);
    if (!stamp.exists) return;
    if (!S_ISREG(st.st_mode) || stamp.size > kMaximumFileSize) {
        LogFormat(LOG_WARN, "User defaults: %s is not a settings file of a readable size; read as empty", path_.c_str());
        return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    // Read what the file holds now, never more than the limit, whatever its size said a moment ago.
    std::vector<char> text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (int64_t(text.size()) + n > kMaximumFileSize) {
            text.clear();
            break;
        }
        text.insert(text.end(), buffer, buffer + n);
    }
    ::close(fd);
    Json::Value parsed;
    if (!text.empty() && ParseJsonText(text.data(), text.data() + text.size(), parsed) && parsed.isObject()) {
        values_ = std::move(parsed);
    } else {
        LogFormat(LOG_WARN, "User defaults: %s does not hold a JSON object; read as empty", path_.c_str());
    }
}

bool UserDefaults::write() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    const std::string text = Json::writeString(builder, values_) + "\n";
    const bool ok = [&] {
        if (!makeDirectories(parentOf(path_))) return false;
        ExclusiveTempFile file(path_);
        return file.Open(0600) && file.Write(text.data(), text.size()) && file.Sync() && file.Commit();
    }();
    if (!ok) {
        LogFormat(LOG_ERROR, "User defaults: could not write %s: %s", path_.c_str(), std::strerror(errno));
        lastWriteSucceeded_ = false;
        return false;
    }
    lastWriteSucceeded_ = true;
    loaded_.reset();  // the next read takes the new file's stamp
    return true;
}

void UserDefaults::set(const std::string& key, const std::optional<Json::Value>& value) {
    if (!value || value->isNull()) return removeObject(key);
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    values_[key] = *value;
    write();
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    if (!values_.isMember(key)) return;
    values_.removeMember(key);
    write();
}

std::optional<Json::Value> UserDefaults::object(const std::string& key) {
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    const Json::Value* found = values_.find(key.data(), key.data() + key.size());
    if (!found || found->isNull()) return std::nullopt;
    return *found;
}

std::optional<Json::Value> UserDefaults::array(const std::string& key) {
    auto value = object(key);
    if (!value || !value->isArray()) return std::nullopt;
    return value;
}

bool UserDefaults::boolForKey(const std::string& key) {
    auto value = object(key);
    return value && value->isBool() && value->asBool();
}

std::optional<std::string> UserDefaults::string(const std::string& key) {
    auto value = object(key);
    if (!value || !value->isString()) return std::nullopt;
    return value->asString();
}

std::optional<int64_t> UserDefaults::integer(const std::string& key) {
    auto value = object(key);
    if (!value || value->isBool() || !value->isInt64()) return std::nullopt;
    // A stored 2.5 is not an integer; 2.0 written by a JSON writer as 2.0 counts as 2.
    if (value->isDouble() && value->asDouble() != double(value->asInt64())) return std::nullopt;
    return value->asInt64();
}

std::optional<double> UserDefaults::number(const std::string& key) {
    auto value = object(key);
    if (!value || value->isBool() || !value->isNumeric()) return std::nullopt;
    return value->asDouble();
}

bool UserDefaults::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteSucceeded_;
}

}  // namespace lorimo::shell
