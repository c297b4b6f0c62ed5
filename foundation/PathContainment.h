#pragma once
// Containment of names that come from outside (archive members, asset names in documents, names
// derived from URLs): such a name is joined onto the folder it is meant for only when the result
// stays inside that folder. Comparisons go by whole path components, never by string prefix.

#include <string>
#include <string_view>

namespace lorimo {

// A name that may be joined onto a folder: not empty, relative (no leading separator, "~" or
// drive letter), and without any ".." component. Both '/' and '\\' count as separators.
bool IsSafeRelativeName(std::string_view name);

// The path with "." components dropped and ".." components applied, separators collapsed; purely
// textual (symbolic links are not looked at). A ".." that would climb above the start of a
// relative path is kept; one above "/" stays at "/". An empty path gives ".".
std::string LexicallyNormalPath(std::string_view path);

// True when path equals root or lies below it, compared by whole components after lexical
// normalisation ("/a/bc" is not inside "/a/b").
bool IsPathWithin(std::string_view root, std::string_view path);

// True when the existing path, with every symbolic link resolved, lies within the resolved root.
// False when either does not exist.
bool PathResolvesWithin(const std::string& root, const std::string& existingPath);

// folder + "/" + name, normalised, when name is a safe relative name and the result lies within
// folder; otherwise false, with out unchanged. Textual only: callers that then create or open the
// file should also check PathResolvesWithin on the existing parent when links may be present.
bool JoinWithinFolder(std::string_view folder, std::string_view name, std::string& out);

}  // namespace lorimo
