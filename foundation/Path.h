#pragma once
// Paths named by a symbolic root (the location) and a text relative to it.
//
// Path texts use "/" as separator and are kept in one normal form, so comparing, hashing and
// joining them needs no further cleaning. The file system turns a Path into a full path by
// joining the root directory of its location and the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace lorimo {

// Scoped so that its short names cannot collide with other enumerations of the namespace.
enum class PathLocation : int32_t {
    NONE = 0,     // no root: the text is used unchanged
    DEFAULT = 1,  // the default root (application data unless set otherwise)
    APPROOT = 2,
    RESOURCES = 3,  // read-only resources
    DOCUMENTS = 4,
    APPDATA = 5,
    CACHE = 6,
    TEMPORARY = 7,
    WORKERFS = 8,  // no root: relative to the working directory
};
inline constexpr int kPathLocationCount = 9;

// "NONE", "DEFAULT", ...; an empty string for any other value.
const char* GetPathLocationName(PathLocation location);

class Path {
public:
    Path() = default;
    explicit Path(PathLocation location) : location_(location) {}
    Path(PathLocation location, const char* text);
    Path(PathLocation location, const std::string& text);

    Path& Assign(const char* chars, size_t length);
    // Stores the text as given, without normalising it.
    Path& SetRawString(const std::string& text);
    Path& SetLocation(PathLocation location);
    PathLocation GetLocation() const { return location_; }
    void Clear() { text_.clear(); }

    bool IsEmpty() const { return text_.empty(); }
    std::string GetString() const { return text_; }
    const std::string& Text() const { return text_; }
    std::string GetFileName() const;
    std::string GetExtension() const;
    std::string GetBaseName() const;
    Path GetParent() const;

    Path& Append(const std::string& component);
    Path& Append(const char* component);
    Path& RemoveExtension();
    Path& ReplaceExtension(const std::string& extension);
    Path& StripDirectory();
    Path& RemoveFileName();

    bool operator==(const Path& o) const { return location_ == o.location_ && text_ == o.text_; }
    bool operator!=(const Path& o) const { return !(*this == o); }
    bool operator<(const Path& o) const;

    size_t Hash() const;

private:
    PathLocation location_ = PathLocation::DEFAULT;
    std::string text_;
};

std::ostream& operator<<(std::ostream& os, PathLocation location);
// "$LOCATION/text", or "$LOCATION" for an empty text.
std::ostream& operator<<(std::ostream& os, const Path& path);

std::string NormalizePath(const char* chars, size_t length);
std::string NormalizePath(const std::string& text);
// Length of the root prefix ("/", "C:", "//server"), -1 when there is none.
int GetPathRootLength(const char* chars, size_t length);
std::string GetPathRoot(const std::string& text);
bool IsRelativePath(const std::string& text);
inline bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}
inline char GetPathSeparator() {
    return '/';
}

}  // namespace lorimo

template <>
struct std::hash<lorimo::Path> {
    size_t operator()(const lorimo::Path& p) const { return p.Hash(); }
};
