#include "foundation/Path.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace lorimo {

const char* GetPathLocationName(PathLocation location) {
    static const char* const kNames[] = {"NONE",    "DEFAULT", "APPROOT",   "RESOURCES", "DOCUMENTS",
                                         "APPDATA", "CACHE",   "TEMPORARY", "WORKERFS"};
    int v = static_cast<int>(location);
    return v >= 0 && v < kPathLocationCount ? kNames[v] : "";
}

int GetPathRootLength(const char* chars, size_t length) {
    if (!chars || length == 0) return -1;
    if (!IsPathSeparator(chars[0])) return length >= 2 && chars[1] == ':' ? 2 : -1;
    if (length > 2 && chars[1] == chars[0] && !IsPathSeparator(chars[2])) {
        // A network root such as //server reaches up to the next separator.
        for (size_t i = 3; i < length; ++i)
            if (IsPathSeparator(chars[i])) return static_cast<int>(i);
        return static_cast<int>(length);
    }
    return 1;
}

std::string GetPathRoot(const std::string& text) {
    int r = GetPathRootLength(text.data(), text.size());
    return r < 0 ? std::string() : text.substr(0, static_cast<size_t>(r));
}

std::string NormalizePath(const char* chars, size_t length) {
    std::string out;
    if (!chars) return out;
    out.reserve(length);
    const long r = GetPathRootLength(chars, length);
    size_t i = 0;
    while (i < length && chars[i] != '\0') {
        if (IsPathSeparator(chars[i])) {
            out.push_back('/');
            const bool pastRoot = r < 0 || static_cast<long>(i) >= r;
            ++i;
            if (pastRoot)
                while (i < length && IsPathSeparator(chars[i])) ++i;
        } else {
            out.push_back(chars[i++]);
        }
    }
    const size_t b = static_cast<size_t>(std::max(r, 0L));
    while (out.size() > b && out.back() == '/') out.pop_back();
    if (out.size() <= b) out.resize(std::min(out.size(), b));
    return out;
}

std::string NormalizePath(const std::string& text) {
    return NormalizePath(text.data(), text.size());
}

bool IsRelativePath(const std::string& text) {
    if (text.empty()) return true;
    if (text[0] == '/' || text[0] == '~') return false;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return !(text.size() >= 2 && letter && text[1] == ':');
}

Path::Path(PathLocation location, const char* text)
    : location_(location), text_(text ? NormalizePath(text, std::strlen(text)) : std::string()) {}

Path::Path(PathLocation location, const std::string& text)
    : location_(location), text_(NormalizePath(text)) {}

Path& Path::Assign(const char* chars, size_t length) {
    text_ = NormalizePath(chars, length);
    return *this;
}

Path& Path::SetRawString(const std::string& text) {
    text_ = text;
    return *this;
}

Path& Path::SetLocation(PathLocation location) {
    location_ = location;
    return *this;
}

std::string Path::GetFileName() const {
    size_t slash = text_.rfind('/');
    return slash == std::string::npos ? text_ : text_.substr(slash + 1);
}

std::string Path::GetExtension() const {
    size_t dot = text_.rfind('.');
    if (dot == std::string::npos || text_.find('/', dot) != std::string::npos) return {};
    return text_.substr(dot + 1);
}

std::string Path::GetBaseName() const {
    size_t slash = text_.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = text_.rfind('.');
    if (dot == std::string::npos || dot <= start) return text_.substr(start);
    return text_.substr(start, dot - start);
}

Path Path::GetParent() const {
    size_t slash = text_.rfind('/');
    if (slash == std::string::npos) return Path(location_);
    return Path(location_, text_.substr(0, slash));
}

Path& Path::Append(const std::string& component) {
    std::string c = NormalizePath(component);
    if (c.empty()) return *this;
    if (!text_.empty() && text_.back() != '/') text_.push_back('/');
    text_.append(c, c[0] == '/' ? 1 : 0, std::string::npos);
    return *this;
}

Path& Path::Append(const char* component) {
    return Append(std::string(component ? component : ""));
}

Path& Path::RemoveExtension() {
    size_t dot = text_.rfind('.');
    if (dot != std::string::npos && text_.find('/', dot) == std::string::npos) text_.resize(dot);
    return *this;
}

Path& Path::ReplaceExtension(const std::string& extension) {
    RemoveExtension();
    size_t s = extension.find_first_not_of('.');
    size_t k = extension.find_first_of("/\\");
    std::string part;
    if (k != std::string::npos) {
        if (s == std::string::npos || k <= s) return *this;
        part = extension.substr(s, k - s);
    } else {
        if (s == std::string::npos) return *this;
        part = extension.substr(s);
    }
    text_.push_back('.');
    text_ += part;
    while (!text_.empty() && text_.back() == '.') text_.pop_back();
    return *this;
}

Path& Path::StripDirectory() {
    text_ = GetFileName();
    return *this;
}

Path& Path::RemoveFileName() {
    size_t slash = text_.rfind('/');
    text_.resize(slash == std::string::npos ? 0 : slash);
    return *this;
}

bool Path::operator<(const Path& o) const {
    if (location_ != o.location_) return static_cast<int32_t>(location_) < static_cast<int32_t>(o.location_);
    return text_.compare(o.text_) < 0;
}

size_t Path::Hash() const {
    return (std::hash<std::string>()(text_) << 1) ^
           static_cast<size_t>(static_cast<uint64_t>(static_cast<int64_t>(location_)));
}

std::ostream& operator<<(std::ostream& os, PathLocation location) {
    return os << GetPathLocationName(location);
}

std::ostream& operator<<(std::ostream& os, const Path& path) {
    os << '$' << GetPathLocationName(path.GetLocation());
    const std::string& text = path.Text();
    if (!text.empty()) {
        if (text[0] != '/') os << '/';
        os << text;
    }
    return os;
}

}  // namespace lorimo
