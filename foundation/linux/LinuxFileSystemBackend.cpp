#include "foundation/linux/LinuxFileSystemBackend.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

#include "foundation/Log.h"

namespace lorimo {
namespace {

const char kAppDirectory[] = "lorimo-video";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG variables count only when they hold an absolute path.
std::string XdgBase(const char* variable, const char* underHome, const std::string& home) {
    std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return v;
    return home + "/" + underHome;
}

std::string Join(const std::string& dir, const std::string& name) {
    return Path(PathLocation::NONE, dir).Append(name).GetString();
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path.
std::string UserDirsDocuments(const std::string& home) {
    std::ifstream in(Join(XdgBase("XDG_CONFIG_HOME", ".config", home), "user-dirs.dirs"));
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            return home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path) == 0 ? 0 : -1;
}

bool CopyFileData(int in, int out) {
    for (;;) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        break;  // not supported between these files: copy through a buffer
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

bool CopyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return false;
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0) return false;
        target.resize(static_cast<size_t>(n));
        return symlink(target.c_str(), to.c_str()) == 0;
    }
    if (S_ISREG(st.st_mode)) {
        int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0) {
            close(in);
            return false;
        }
        bool ok = CopyFileData(in, out);
        if (ok) {
            fchmod(out, st.st_mode & 07777);
            futimens(out, times);
        }
        ok = close(out) == 0 && ok;
        close(in);
        if (!ok) unlink(to.c_str());
        return ok;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    if (mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) return false;
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    bool ok = true;
    while (ok) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        ok = CopyTree(Join(from, name), Join(to, name));
    }
    closedir(dir);
    chmod(to.c_str(), st.st_mode & 07777);
    utimensat(AT_FDCWD, to.c_str(), times, 0);
    return ok;
}

// True when `inner` names `outer` itself or something below it, by whole components.
bool IsWithin(const std::string& inner, const std::string& outer) {
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

std::string RealPath(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string out = r;
    std::free(r);
    return out;
}

}  // namespace

std::string LinuxFileSystemBackend::GetAppRootDirectory() {
    return GetCacheDirectory() + "/";
}

std::string LinuxFileSystemBackend::GetResourcesDirectory() {
    std::string exe = RealPath("/proc/self/exe");
    if (exe.empty()) return {};
    Path bin = Path(PathLocation::NONE, exe).GetParent();
    return bin.GetParent().Append("share").Append(kAppDirectory).GetString();
}

std::string LinuxFileSystemBackend::GetAppDataDirectory() {
    return Join(XdgBase("XDG_DATA_HOME", ".local/share", GetHomeDirectory()), kAppDirectory);
}

std::string LinuxFileSystemBackend::GetDocumentsDirectory() {
    std::string v = Env("XDG_DOCUMENTS_DIR");
    if (!v.empty() && v[0] == '/') return v;
    std::string home = GetHomeDirectory();
    std::string fromUserDirs = UserDirsDocuments(home);
    if (!fromUserDirs.empty()) return fromUserDirs;
    return Join(home, "Documents");
}

std::string LinuxFileSystemBackend::GetCacheDirectory() {
    return Join(XdgBase("XDG_CACHE_HOME", ".cache", GetHomeDirectory()), kAppDirectory);
}

std::string LinuxFileSystemBackend::GetTemporaryDirectory() {
    std::string v = Env("TMPDIR");
    return !v.empty() && v[0] == '/' ? v : std::string("/tmp");
}

std::string LinuxFileSystemBackend::GetHomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

std::unique_ptr<File> LinuxFileSystemBackend::OpenResourceFile(const char*, const char* fullPath,
                                                               FileMode mode) {
    return OpenFile(fullPath, mode);
}

bool LinuxFileSystemBackend::Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

bool LinuxFileSystemBackend::CreateDirectory(const char* path) {
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

bool LinuxFileSystemBackend::Delete(const char* path) {
    if (std::remove(path) == 0) return true;
    return nftw(path, &RemoveEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool LinuxFileSystemBackend::Copy(const char* from, const char* to) {
    // A directory copied into itself would copy its own copy without end.
    std::string realFrom = RealPath(from);
    Path target(PathLocation::NONE, to);
    std::string realParent = RealPath(target.GetParent().IsEmpty() ? "." : target.GetParent().GetString());
    if (!realFrom.empty() && !realParent.empty() &&
        IsWithin(Join(realParent, target.GetFileName()), realFrom))
        return false;
    return CopyTree(from, to);
}

bool LinuxFileSystemBackend::Move(const char* from, const char* to) {
    return rename(from, to) == 0;
}

std::vector<DirectoryEntry> LinuxFileSystemBackend::ListDirectory(const char* path) {
    std::vector<DirectoryEntry> entries;
    DIR* dir = opendir(path);
    if (!dir) {
        LogFormat(LOG_ERROR, "Could not open directory %s", path);
        return entries;
    }
    while (dirent* entry = readdir(dir)) {
        std::string full = Join(path, entry->d_name);
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            LogFormat(LOG_ERROR, "Could not stat entry %s: %d", full, errno);
            continue;
        }
        entries.push_back({entry->d_name, S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    return entries;
}

std::unique_ptr<char[]> LinuxFileSystemBackend::ReadResourceFile(const char* name, int64_t* size) {
    int64_t ignored;
    if (!size) size = &ignored;
    std::string full = GetResourcesDirectory() + "/" + (name ? name : "");
    struct stat st;
    if (stat(full.c_str(), &st) != 0) {
        LogFormat(LOG_WARN, "Resource file %s not found", full);
        return nullptr;
    }
    const int64_t expected = st.st_size;
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<size_t>(expected) + 1]());
    if (!data) return nullptr;
    std::unique_ptr<File> file = OpenFile(full.c_str(), FS_READ);
    if (!file) {
        LogFormat(LOG_WARN, "Could not open file %s", name);
        return nullptr;
    }
    int64_t done = 0;
    while (done < expected) {
        int32_t want = static_cast<int32_t>(std::min<int64_t>(expected - done, 1 << 30));
        int32_t got = file->Read(data.get() + done, want);
        if (got <= 0) break;
        done += got;
    }
    *size = done;
    if (done < expected) return nullptr;
    return data;
}

int64_t LinuxFileSystemBackend::GetFileSize(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t LinuxFileSystemBackend::GetModificationTime(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
}

std::unique_ptr<IFileSystemBackend> CreatePlatformFileSystemBackend() {
    return std::make_unique<LinuxFileSystemBackend>();
}

}  // namespace lorimo
