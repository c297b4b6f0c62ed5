#pragma once
// The built-in asset library: ready-made SWF art, images, fonts, GIFs and the VIG level files of
// those GIFs, each known by its library path (relative to the library's "assets/" folder), with
// what an import needs before the file is read. AssetLibraryLoader fills it from
// "asset-library.json" entry by entry: a bad entry is reported and skipped, the others stay.
// Main thread only.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/Bounds.h"
#include "foundation/Path.h"

namespace lorimo::nimbo::internal {

enum class LibraryAssetType : int32_t { SWF = 0, Image = 1, Font = 2, GIF = 3, VIG = 4 };

struct ImageAssetInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ImageAssetInfo&) const = default;
};

struct SWFAssetInfo {
    Box2f bounds;
    bool operator==(const SWFAssetInfo& o) const {
        return bounds.minX == o.bounds.minX && bounds.minY == o.bounds.minY && bounds.maxX == o.bounds.maxX &&
               bounds.maxY == o.bounds.maxY;
    }
};

struct GIFAssetInfo {
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Rect&) const = default;
    };
    Rect firstFrame;
    int32_t width = 0;  // canvas
    int32_t height = 0;
    std::vector<std::string> vigPaths;
    bool operator==(const GIFAssetInfo&) const = default;
};

struct VIGEntrySize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const VIGEntrySize&) const = default;
};

// Fonts hold no information (std::monostate).
using LibraryAssetData = std::variant<std::monostate, ImageAssetInfo, SWFAssetInfo, GIFAssetInfo, VIGEntrySize>;

struct LibraryAssetInfo {
    LibraryAssetType type = LibraryAssetType::SWF;
    std::string path;  // the library path, the entry's key
    LibraryAssetData info;

    const ImageAssetInfo* GetImageInfo() const { return std::get_if<ImageAssetInfo>(&info); }
    const SWFAssetInfo* GetSWFInfo() const { return std::get_if<SWFAssetInfo>(&info); }
    const GIFAssetInfo* GetGIFInfo() const { return std::get_if<GIFAssetInfo>(&info); }
    const VIGEntrySize* GetVIGSize() const { return std::get_if<VIGEntrySize>(&info); }
    bool HasInfo() const { return info.index() != 0; }
};

class AssetLibrary {
public:
    // Stores a copy under its path; a path already present keeps its first entry (logged).
    void Add(const LibraryAssetInfo& entry);
    const LibraryAssetInfo* Find(const std::string& libraryPath) const;
    size_t Size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, LibraryAssetInfo> entries_;
};

// The largest "asset-library.json" read unless "nimbo.assets.max_library_file_bytes" says
// otherwise; the shipped library is a few megabytes.
inline constexpr int64_t kDefaultMaxLibraryFileBytes = 64ll << 20;

class AssetLibraryLoader {
public:
    // True when the file was read, was JSON with an "assets" object and every entry was added.
    static bool Load(const Path& file, AssetLibrary& library);
    // The same for JSON text already in memory; `name` only names it in messages.
    static bool LoadFromText(const char* begin, const char* end, const std::string& name, AssetLibrary& library);
    static bool LoadFromJson(const Json::Value& root, AssetLibrary& library);
};

}  // namespace lorimo::nimbo::internal
