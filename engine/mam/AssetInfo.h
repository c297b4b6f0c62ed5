#pragma once
// What the media asset manager knows about one media asset, and the answer for one requested id.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Path.h"

namespace lorimo::mam {

enum AssetType : int32_t {
    kAssetTypeVIG = 0,  // an animated VIG image
};

// Error statuses are exactly the values above processing: test with `status > processing`.
enum AssetStatus : int32_t {
    ready = 0,
    processing = 1,
    errorAssetNotFound = 2,
    errorAssetConversionFailed = 3,
    errorNetworkCommunicationFailure = 4,
};

class AssetInfo {
public:
    explicit AssetInfo(AssetType t) : type(t) {}
    virtual ~AssetInfo() = default;
    virtual std::unique_ptr<AssetInfo> Clone() const = 0;

    AssetType type;
};

struct AssetFileInfo {
    std::string url;                       // where the service offers the file; may be empty
    Path localPath{PathLocation::DEFAULT}; // the cache directory joined with `path`, once resolved
    std::string path;                      // "<maid>/<index>.vig", relative to the cache directory
};

class VIGAssetInfo : public AssetInfo {
public:
    VIGAssetInfo(int32_t w, int32_t h) : AssetInfo(kAssetTypeVIG), width(w), height(h) {}
    std::unique_ptr<AssetInfo> Clone() const override;

    int32_t width;
    int32_t height;
    std::vector<AssetFileInfo> fileInfoList;
};

struct AssetInfoRequestResult {
    std::string maid;
    AssetStatus status = errorNetworkCommunicationFailure;
    float progress = 0.0f;
    std::unique_ptr<AssetInfo> assetInfo;

    AssetInfoRequestResult() = default;
    AssetInfoRequestResult(std::string id, AssetStatus s, std::unique_ptr<AssetInfo> info, float p)
        : maid(std::move(id)), status(s), progress(p), assetInfo(std::move(info)) {}
    AssetInfoRequestResult(const AssetInfoRequestResult& other);
    AssetInfoRequestResult& operator=(const AssetInfoRequestResult& other);
    AssetInfoRequestResult(AssetInfoRequestResult&&) noexcept = default;
    AssetInfoRequestResult& operator=(AssetInfoRequestResult&&) noexcept = default;
};

// Bounds of what asset information may describe, wherever it comes from (service answers, registry
// rows that travel in bundles): sides from 1 to kMaxAssetDimension, 1 to kMaxAssetFiles files.
inline constexpr int32_t kMaxAssetDimension = 65536;
inline constexpr size_t kMaxAssetFiles = 4096;

// True when the information lies within those bounds (a kind without dimensions always does).
bool IsWithinAssetBounds(const AssetInfo& info);

// True for a VIG image, with its dimensions; other kinds leave the outputs alone.
bool GetAssetDimensions(const AssetInfo& info, float& width, float& height);

// The files that have a url. An entry without one is replaced by the list's last entry, so the
// remaining entries need not keep their file order.
std::vector<AssetFileInfo> GetFileInfoList(const AssetInfo& info);

}  // namespace lorimo::mam
