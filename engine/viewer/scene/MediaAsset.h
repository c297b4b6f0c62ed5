#pragma once
// A media asset reference: the four texts by which the asset manager finds an asset.

#include <string>
#include <utility>

namespace lorimo::viewer {

// Note the constructor's parameter order differs from the field order.
struct MediaAsset {
    std::string assetSourceFilename;
    std::string offlineAssetId;
    std::string onlineAssetId;
    std::string onlineAssetUrl;
    MediaAsset() = default;
    MediaAsset(std::string sourceFilename, std::string onlineId, std::string offlineId, std::string onlineUrl)
        : assetSourceFilename(std::move(sourceFilename)),
          offlineAssetId(std::move(offlineId)),
          onlineAssetId(std::move(onlineId)),
          onlineAssetUrl(std::move(onlineUrl)) {}
    bool operator==(const MediaAsset&) const = default;
    bool IsEmpty() const { return *this == MediaAsset(); }
    // "online id|URL|offline id|source file name": equal references give equal keys.
    std::string GetCacheKey() const {
        return onlineAssetId + "|" + onlineAssetUrl + "|" + offlineAssetId + "|" + assetSourceFilename;
    }

    // Its fields in a bundle manifest (a serial document).
    template <class V>
    void Serialize(V& v) {
        v.Field(assetSourceFilename, "asset_source_filename", 0);
        v.Field(offlineAssetId, "offline_asset_id", 0);
        v.Field(onlineAssetId, "online_asset_id", 0);
        v.Field(onlineAssetUrl, "online_asset_url", 0);
    }
};

}  // namespace lorimo::viewer
