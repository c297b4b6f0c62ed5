#pragma once
// The stored forms of asset information ("Mam" documents, one asset) and of query results
// ("MamRequests" documents, a list of results), and the conversions to and from them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/mam/AssetInfo.h"
#include "foundation/Serial.h"

namespace lorimo::mam::storage {

struct AssetFileInfo {
    std::string url;
    std::string path;
    template <class V>
    void Serialize(V& v) {
        v.Field(url, "url");
        v.Field(path, "path");
    }
};

struct VIGAssetInfo {
    static constexpr const char* kSerialName = "VIGAssetInfo";
    int32_t width = 0;
    int32_t height = 0;
    std::vector<AssetFileInfo> fileInfoList;
    template <class V>
    void Serialize(V& v) {
        v.Field(width, "width");
        v.Field(height, "height");
        v.Field(fileInfoList, "fileInfoList");
    }
};

using AssetInfoSum = serial::Sum<VIGAssetInfo>;

class RefAssetInfo : public serial::Referable<RefAssetInfo> {
public:
    static constexpr const char* kSerialName = "RefAssetInfo";
    AssetInfoSum assetInfo;
    template <class V>
    void Serialize(V& v) {
        v.Field(assetInfo, "assetInfo");
    }
};

enum class AssetStatus : int32_t {
    ready = 0,
    processing = 1,
    errorAssetNotFound = 2,
    errorAssetConversionFailed = 3,
    errorNetworkCommunicationFailure = 4,
};
serial::EnumInfo DescribeSerialEnum(AssetStatus*);

struct AssetInfoRequestResult {
    std::string maid;
    AssetStatus status = AssetStatus::ready;
    float progress = 0.0f;
    std::optional<AssetInfoSum> assetInfo;
    template <class V>
    void Serialize(V& v) {
        v.Field(maid, "maid");
        v.Field(status, "status");
        v.Field(progress, "progress");
        v.Field(assetInfo, "assetInfo");
    }
};

class AssetInfoRequestResultList : public serial::Referable<AssetInfoRequestResultList> {
public:
    static constexpr const char* kSerialName = "AssetInfoRequestResultList";
    std::vector<AssetInfoRequestResult> results;
    template <class V>
    void Serialize(V& v) {
        v.Field(results, "results");
    }
};

inline constexpr int32_t kMamDocumentVersion = 1;

class MamDocument : public serial::DocumentOf<RefAssetInfo> {
public:
    MamDocument() : DocumentOf("Mam", kMamDocumentVersion) {}
};

class MamRequestsDocument : public serial::DocumentOf<AssetInfoRequestResultList> {
public:
    MamRequestsDocument() : DocumentOf("MamRequests", kMamDocumentVersion) {}
};

AssetInfoSum AssetInfoToStorageModel(const mam::AssetInfo& info);
std::unique_ptr<mam::AssetInfo> AssetInfoFromStorageModel(const AssetInfoSum& stored);
AssetStatus AssetStatusToStorageModel(mam::AssetStatus status);
mam::AssetStatus AssetStatusFromStorageModel(AssetStatus status);

}  // namespace lorimo::mam::storage

namespace lorimo::mam {

// Each is true on success; the output is touched only then.
bool SerializeToString(const AssetInfo& info, std::string& out);
bool DeserializeFromString(const std::string& text, std::unique_ptr<AssetInfo>& out);
bool SerializeToString(const std::vector<AssetInfoRequestResult>& results, std::string& out);
bool DeserializeFromString(const std::string& text, std::vector<AssetInfoRequestResult>& out);
bool SerializeToString(AssetType type, std::string& out);
bool DeserializeFromString(const std::string& text, AssetType& out);

}  // namespace lorimo::mam
