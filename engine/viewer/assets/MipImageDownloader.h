#pragma once
// Fills the cache directories of a viewer session's mip images: from the mipmap service's zip
// packages of ready-made tiles when a service client is given and the service knows the image,
// otherwise from the original image file, whose levels a generator then builds locally. Any
// package failure falls back to the original image. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/runtime/Job.h"
#include "engine/viewer/assets/Asset.h"
#include "engine/viewer/assets/MipmapServiceClient.h"
#include "engine/viewer/scene/MediaAsset.h"
#include "foundation/Path.h"

namespace lorimo::render {
class MipImage;
}

namespace lorimo::viewer {

class AssetManager;
class MipImageProvider;

class MipImageDownloader {
public:
    MipImageDownloader(AssetManager& assets, MipmapServiceClient* client) : assets_(assets), client_(client) {}
    ~MipImageDownloader() { Clear(); }
    MipImageDownloader(const MipImageDownloader&) = delete;
    MipImageDownloader& operator=(const MipImageDownloader&) = delete;

    void AddImage(render::MipImage* image, MipImageProvider* provider, const MediaAsset& asset);
    void RemoveImage(render::MipImage* image);
    void CancelImage(render::MipImage* image);
    void PrioritizeImage(render::MipImage* image);
    void PrioritizeLevel(render::MipImage* image, int32_t level);
    // Once per frame: one service request for every image added since the last one.
    void SendMipmapCacheRequests();
    void Clear();

    // Package p of an image: registered under this key, downloaded to <cache>/<p>.zip.
    static std::string PackageKey(const MediaAsset& asset, int32_t package);
    bool HasImage(render::MipImage* image) const { return images_.count(image) != 0; }

private:
    struct OriginalImageDownload {
        AssetRequest request;
    };
    struct PackageDownload {
        PackagedMipmapData data;
        std::vector<AssetRequest> requests;
        std::vector<JobHandle> unzipJobs;
    };
    struct MipImageDownloadState {
        MediaAsset asset;
        MipImageProvider* provider = nullptr;
        std::variant<std::monostate, OriginalImageDownload, PackageDownload> download;
    };

    void LoadFromOriginalImage(render::MipImage* image);
    void LoadFromServiceResponse(render::MipImage* image, const PackagedMipmapData& data);
    void OnServiceResponse(const MipmapServiceResponse& response);
    void OnLODPackageDownloaded(render::MipImage* image, Asset* asset, int32_t package);
    void OnLODPackageUnzipped(render::MipImage* image, int32_t package, bool success);
    void FallbackToOriginalImage(render::MipImage* image);
    void LoadLevelFromCache(render::MipImage* image, const PackagedMipmapData& data, int32_t level);
    bool AreAllTilesCached(render::MipImage* image, const PackagedMipmapData& data);
    void DropPackages(PackageDownload& state);

    AssetManager& assets_;
    MipmapServiceClient* client_;
    std::unordered_map<render::MipImage*, MipImageDownloadState> images_;
    std::vector<render::MipImage*> pending_;
    std::unordered_multimap<MipmapServiceRequest, render::MipImage*, MipmapServiceRequestHash> requestedImages_;
    std::vector<uint32_t> serviceRequestIds_;
    std::vector<Path> tilePaths_;
    // Told when the downloader goes away, so that a late service answer is dropped.
    std::shared_ptr<MipImageDownloader*> self_ = std::make_shared<MipImageDownloader*>(this);
};

}  // namespace lorimo::viewer
