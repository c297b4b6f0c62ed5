#include "foundation/PathContainment.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace lorimo {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (IsSeparator(c)) {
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

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty()) return false;
    if (IsSeparator(name[0]) || name[0] == '~') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    for (const std::string& part : Components(name))
        if (part == "..") return false;
    return true;
}

std::string LexicallyNormalPath(std::string_view path) {
    const bool absolute = !path.empty() && IsSeparator(path[0]);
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

bool IsPathWithin(std::string_view root, std::string_view path) {
    const std::string r = LexicallyNormalPath(root);
    const std::string p = LexicallyNormalPath(path);
    if (p == r) return true;
    if (r == "/") return !p.empty() && p[0] == '/';
    if (r == ".") return p != ".." && p.rfind("../", 0) != 0 && (p.empty() || p[0] != '/');
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

bool PathResolvesWithin(const std::string& root, const std::string& existingPath) {
    char rootBuf[PATH_MAX];
    char pathBuf[PATH_MAX];
    if (!realpath(root.c_str(), rootBuf) || !realpath(existingPath.c_str(), pathBuf)) return false;
    return IsPathWithin(rootBuf, pathBuf);
}

bool JoinWithinFolder(std::string_view folder, std::string_view name, std::string& out) {
    if (!IsSafeRelativeName(name)) return false;
    std::string joined(folder);
    joined += '/';
    joined += name;
    std::string normal = LexicallyNormalPath(joined);
    // A name made only of "." components names the folder itself, which is no place for a file.
    if (!IsPathWithin(folder, normal) || normal == LexicallyNormalPath(folder)) return false;
    out = std::move(normal);
    return true;
}

}  // namespace lorimo
