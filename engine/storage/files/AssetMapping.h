#pragma once
// Which URL belongs to each asset file of a document bundle, and for media asset files also their
// kind and media asset id. Stored as the envelope's "assets": the older array of {"path", "url"}
// objects, or the "AssetsSection" document that is always written.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace lorimo::nimbo::internal {

enum class MediaAssetFileType : int32_t { Unknown = 0, Gif = 1 };

struct MediaAssetInfo {
    MediaAssetFileType type = MediaAssetFileType::Unknown;
    std::string url;           // empty: no URL yet
    std::string mediaAssetId;  // empty: none
    bool operator==(const MediaAssetInfo&) const = default;
};

class AssetMapping {
public:
    // Path relative to the bundle (the "filepath" of the asset that uses the file) to its URL.
    std::unordered_map<std::string, std::string> assetFiles;
    std::unordered_map<std::string, MediaAssetInfo> mediaAssetFiles;

    // Reads the array form: empties assetFiles (media asset files stay) and fills it. False with
    // one ERROR line at the first bad element; what was inserted before stays.
    static bool FromLegacyJSON(const Json::Value& value, AssetMapping& mapping);
    // Reads an "AssetsSection" document into the mapping without emptying it first; a path
    // already present counts as a duplicate. False with one ERROR line on any failure.
    static bool FromJSON(const Json::Value& value, AssetMapping& mapping);
    // Writes the mapping as an "AssetsSection" document; `out` is replaced only on success.
    bool ToJSON(Json::Value& out) const;

    // The asset file's URL, else the media asset file's, else an empty string.
    const std::string& GetURL(const std::string& path) const;
    const std::string& GetMediaAssetId(const std::string& path) const;
    bool Contains(const std::string& path) const;
    bool ContainsAssetFile(const std::string& path) const { return assetFiles.count(path) != 0; }
    bool ContainsMediaAssetFile(const std::string& path) const { return mediaAssetFiles.count(path) != 0; }
    // Replace the URL of a present path; false (and nothing added) for any other path.
    bool SetAssetURL(const std::string& path, std::string url);
    bool SetMediaAssetURL(const std::string& path, std::string url, std::string mediaAssetId);
    // Adds a media asset file without URL or id; false when the path is present.
    bool AddMediaAssetFile(const std::string& path, MediaAssetFileType type);
    // True when no URL in either map is empty.
    bool AllAssetsHaveURLs() const;
    size_t GetFileCount() const { return assetFiles.size() + mediaAssetFiles.size(); }

    bool operator==(const AssetMapping&) const = default;
};

}  // namespace lorimo::nimbo::internal
