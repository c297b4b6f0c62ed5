#include "engine/storage/files/AssetMapping.h"

#include <vector>

#include "foundation/Log.h"
#include "foundation/PathContainment.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal {

namespace storage {

// The stored kind of a media asset file; the same values as the in-memory MediaAssetFileType.
enum class MediaAssetFileType : int32_t { Unknown = 0, Gif = 1 };

serial::EnumInfo DescribeSerialEnum(MediaAssetFileType*) {
    static const serial::EnumEntry entries[] = {{0, "unknown", 0}, {1, "gif", 0}};
    return {"MediaAssetFileType", entries};
}

struct AssetFileEntry {
    std::string path;
    std::string url;
    template <class V>
    void Serialize(V& v) {
        v.Field(path, "path", 0);
        v.Field(url, "url", 0);
    }
};

struct MediaAssetFileEntry {
    MediaAssetFileType type = MediaAssetFileType::Unknown;
    std::string path;
    std::string mediaAssetId;
    std::string url;
    template <class V>
    void Serialize(V& v) {
        v.Field(type, "type", 0);
        v.Field(path, "path", 0);
        v.Field(mediaAssetId, "mediaAssetId", 0);
        v.Field(url, "url", 0);
    }
};

class AssetsSection : public serial::Referable<AssetsSection> {
public:
    static constexpr const char* kSerialName = "AssetsSection";
    std::vector<AssetFileEntry> assetFiles;
    std::vector<MediaAssetFileEntry> mediaAssetFiles;
    template <class V>
    void Serialize(V& v) {
        v.Field(assetFiles, "assetFiles", 0);
        v.Field(mediaAssetFiles, "mediaAssetFiles", 0);
    }
};

// The section exists in version 1 only.
class AssetsSectionHolder : public serial::DocumentOf<AssetsSection> {
public:
    AssetsSectionHolder() : DocumentOf("AssetsSection", 1, /*singleVersion=*/true) {}
};

}  // namespace storage

namespace {

const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

// Mapping keys name files inside the bundle; one that could leave it is refused.
bool CheckPath(const char* function, const std::string& path) {
    if (IsSafeRelativeName(path))
        return true;
    LogFormat(LOG_ERROR, "%s: path outside the bundle: `%s`", function, path);
    return false;
}

}  // namespace

bool AssetMapping::FromLegacyJSON(const Json::Value& value, AssetMapping& mapping) {
    constexpr const char* kName = "AssetMapping::FromLegacyJSON";
    mapping.assetFiles.clear();
    if (!value.isArray()) {
        LogFormat(LOG_ERROR, "%s: invalid json, root should be an array", kName);
        return false;
    }
    for (const Json::Value& element : value) {
        if (!element.isObject()) {
            LogFormat(LOG_ERROR, "%s: invalid object in `%s` array", kName, "assets");
            return false;
        }
        const Json::Value& path = element["path"];
        if (!path.isString()) {
            LogFormat(LOG_ERROR, "%s: `%s` should be a string", kName, "path");
            return false;
        }
        const Json::Value& url = element["url"];
        if (!url.isString() && !url.isNull()) {
            LogFormat(LOG_ERROR, "%s: `%s` should be a string or null", kName, "url");
            return false;
        }
        const std::string key = path.asString();
        if (!CheckPath(kName, key))
            return false;
        if (!mapping.assetFiles.emplace(key, url.isString() ? url.asString() : std::string()).second) {
            LogFormat(LOG_ERROR, "%s: duplicated path: `%s`", kName, key);
            return false;
        }
    }
    return true;
}

bool AssetMapping::FromJSON(const Json::Value& value, AssetMapping& mapping) {
    constexpr const char* kName = "AssetMapping::FromJSON";
    storage::AssetsSectionHolder document;
    const serial::ErrorCode code = document.FromJson(value);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "%s: error deserializing model: %s", kName, serial::ErrorCodeName(code));
        return false;
    }
    const storage::AssetsSection* section = document.GetRoot();
    for (const storage::AssetFileEntry& entry : section->assetFiles) {
        if (!CheckPath(kName, entry.path))
            return false;
        if (!mapping.assetFiles.emplace(entry.path, entry.url).second) {
            LogFormat(LOG_ERROR, "%s: duplicated path: `%s`", kName, entry.path);
            return false;
        }
    }
    for (const storage::MediaAssetFileEntry& entry : section->mediaAssetFiles) {
        if (!CheckPath(kName, entry.path))
            return false;
        MediaAssetInfo info{static_cast<MediaAssetFileType>(entry.type), entry.url, entry.mediaAssetId};
        if (!mapping.mediaAssetFiles.emplace(entry.path, std::move(info)).second) {
            LogFormat(LOG_ERROR, "%s: duplicated path: `%s`", kName, entry.path);
            return false;
        }
    }
    return true;
}

bool AssetMapping::ToJSON(Json::Value& out) const {
    storage::AssetsSectionHolder document;
    document.version = 1;
    storage::AssetsSection* section = document.CreateRoot();
    for (const auto& [path, url] : assetFiles)
        section->assetFiles.push_back({path, url});
    for (const auto& [path, info] : mediaAssetFiles)
        section->mediaAssetFiles.push_back(
            {static_cast<storage::MediaAssetFileType>(info.type), path, info.mediaAssetId, info.url});
    const serial::ErrorCode code = document.ToJson(out);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "AssetMapping::ToJSON: error serializing model: %s", serial::ErrorCodeName(code));
        return false;
    }
    return true;
}

const std::string& AssetMapping::GetURL(const std::string& path) const {
    if (auto it = assetFiles.find(path); it != assetFiles.end())
        return it->second;
    if (auto it = mediaAssetFiles.find(path); it != mediaAssetFiles.end())
        return it->second.url;
    return EmptyString();
}

const std::string& AssetMapping::GetMediaAssetId(const std::string& path) const {
    if (auto it = mediaAssetFiles.find(path); it != mediaAssetFiles.end())
        return it->second.mediaAssetId;
    return EmptyString();
}

bool AssetMapping::Contains(const std::string& path) const {
    return ContainsAssetFile(path) || ContainsMediaAssetFile(path);
}

bool AssetMapping::SetAssetURL(const std::string& path, std::string url) {
    auto it = assetFiles.find(path);
    if (it == assetFiles.end())
        return false;
    it->second = std::move(url);
    return true;
}

bool AssetMapping::SetMediaAssetURL(const std::string& path, std::string url, std::string mediaAssetId) {
    auto it = mediaAssetFiles.find(path);
    if (it == mediaAssetFiles.end())
        return false;
    it->second.url = std::move(url);
    it->second.mediaAssetId = std::move(mediaAssetId);
    return true;
}

bool AssetMapping::AddMediaAssetFile(const std::string& path, MediaAssetFileType type) {
    return mediaAssetFiles.emplace(path, MediaAssetInfo{type, {}, {}}).second;
}

bool AssetMapping::AllAssetsHaveURLs() const {
    for (const auto& [path, url] : assetFiles)
        if (url.empty())
            return false;
    for (const auto& [path, info] : mediaAssetFiles)
        if (info.url.empty())
            return false;
    return true;
}

}  // namespace lorimo::nimbo::internal
