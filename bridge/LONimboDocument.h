#pragma once

// Reading and patching a document bundle directory on disk without opening it in an editor: which
// asset files still lack a remote URL, the document text, and writing the remote URLs and
// media-asset records back. The engine wrapper implements it; callers hold it as this interface.
// Every operation is synchronous and does its file work on the calling thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorimo::bridge {

// One asset file of a bundle: its path inside the bundle and its remote URL (empty when none).
struct LONimboAssetMapping {
    std::string path;
    std::string url;
};

struct LOMediaAssetInfo {
    std::string mediaAssetId;
    std::string sourceUrl;
    uint64_t sourceType = 0;  // 1 or 0
};

// One media file of a bundle: its path inside the bundle and its media-asset record.
struct LONimboMediaAssetMapping {
    std::string path;
    LOMediaAssetInfo mediaAssetInfo;
};

inline constexpr const char* kLONimboDocumentErrorDomain = "LONimboDocumentErrorDomain";

// A failure of the engine's bundle operations, with the engine's error code.
struct LONimboDocumentError {
    int32_t code = 0;
};

class LONimboDocumentProtocol {
public:
    virtual ~LONimboDocumentProtocol() = default;
    // `bundleDir` is the bundle directory's absolute path. The readers give nothing, and the
    // updaters false, with the error filled (when one is given) on failure.
    virtual std::optional<std::vector<LONimboAssetMapping>> getAssetsWithoutURLFromBundleDir(
        const std::string& bundleDir, LONimboDocumentError* error) = 0;
    virtual std::optional<std::vector<LONimboAssetMapping>> getAssetsWithURLFromBundleDir(
        const std::string& bundleDir, LONimboDocumentError* error) = 0;
    virtual std::optional<std::vector<LONimboMediaAssetMapping>> getMediaAssetsWithoutURLFromBundleDir(
        const std::string& bundleDir, LONimboDocumentError* error) = 0;
    virtual std::optional<std::string> getDocumentFromBundleDir(const std::string& bundleDir,
                                                                LONimboDocumentError* error) = 0;
    virtual bool updateAssetURLs(const std::vector<LONimboAssetMapping>& mappings, const std::string& bundleDir,
                                 LONimboDocumentError* error) = 0;
    virtual bool updateMediaAssets(const std::vector<LONimboMediaAssetMapping>& mappings,
                                   const std::string& bundleDir, LONimboDocumentError* error) = 0;
};

}  // namespace lorimo::bridge
