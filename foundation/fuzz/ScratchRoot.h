#pragma once
// A private scratch root for a fuzz target that extracts files. The destination lies many folders
// deep inside the root, so that an entry escaping it by up to that many "../" still lands inside
// the root, and a walk over the whole root (not only the folder above the destination) finds
// anything that appeared outside the destination.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace lorimo::fuzz {

class ScratchRoot {
public:
    // A fresh folder under the system's temporary folder ("/tmp" itself when none can be made,
    // which only weakens the check); `depth` folders lead from it to the destination.
    explicit ScratchRoot(const std::string& name, int depth = 16) {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        std::string path = root_;
        for (int i = 0; i < depth; ++i) {
            path += "/d" + std::to_string(i);
            way_.push_back(path);
        }
        destination_ = path + "/out";
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
    }

    const std::string& Root() const { return root_; }
    const std::string& Destination() const { return destination_; }

    // Everything under the root (links not followed) that is neither the destination nor inside
    // it, nor a folder on the way to it, nor one of `kept` (full paths).
    std::vector<std::string> StrayEntries(const std::vector<std::string>& kept) const {
        std::vector<std::string> stray;
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(root_, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            if (path == destination_) {
                it.disable_recursion_pending();
                continue;
            }
            bool expected = false;
            for (const std::string& folder : way_) expected = expected || path == folder;
            for (const std::string& file : kept) expected = expected || path == file;
            if (!expected) stray.push_back(path);
        }
        return stray;
    }

    // Empties the destination for the next input.
    void ClearDestination() const {
        std::error_code ec;
        std::filesystem::remove_all(destination_, ec);
    }

private:
    std::string root_;
    std::vector<std::string> way_;
    std::string destination_;
};

}  // namespace lorimo::fuzz
