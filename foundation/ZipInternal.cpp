#include "foundation/ZipInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace lorimo::zip_internal {

namespace {

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\' || name[0] == '~') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    for (const std::string& part : Components(name))
        if (part == "..") return false;
    return true;
}

std::string LexicallyNormal(const std::string& path) {
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::vector<std::string> out;
    for (std::string& part : Components(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty() && out.back() != "..") {
                out.pop_back();
                continue;
            }
            if (absolute) continue;  // ".." at the root stays at the root
        }
        out.push_back(std::move(part));
    }
    std::string result(absolute ? 1 : 0, '/');
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0) result += '/';
        result += out[i];
    }
    if (result.empty()) result.push_back('.');
    return result;
}

bool IsWithin(const std::string& root, const std::string& path) {
    const std::string r = LexicallyNormal(root);
    const std::string p = LexicallyNormal(path);
    if (p == r) return true;
    if (r == "/") return !p.empty() && p[0] == '/';
    if (r == ".") return p != ".." && p.rfind("../", 0) != 0 && (p.empty() || p[0] != '/');
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

bool ResolvesWithin(const std::string& root, const std::string& dir) {
    char rootBuf[PATH_MAX];
    char dirBuf[PATH_MAX];
    if (!realpath(root.c_str(), rootBuf) || !realpath(dir.c_str(), dirBuf)) return false;
    return IsWithin(rootBuf, dirBuf);
}

TempFile::TempFile(std::string finalPath) : final_(std::move(finalPath)) {}

TempFile::~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

bool TempFile::Open() {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 rng(std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = final_ + ".tmp-" + std::to_string(getpid()) + "-" +
                                std::to_string(counter.fetch_add(1)) + "-" + std::to_string(rng() & 0xFFFFFF);
        // O_EXCL with O_NOFOLLOW: never reuse or follow anything already at the temporary name.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool TempFile::Write(const void* data, uint64_t size) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, p, size > (uint64_t(1) << 30) ? (size_t(1) << 30) : size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= uint64_t(n);
    }
    return true;
}

bool TempFile::Commit() {
    if (fd_ < 0) return false;
    const int rc = close(fd_);
    fd_ = -1;
    if (rc != 0) return false;
    if (rename(temp_.c_str(), final_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

}  // namespace lorimo::zip_internal
