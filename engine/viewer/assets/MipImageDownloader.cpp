#include "engine/viewer/assets/MipImageDownloader.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/MipmapJobs.h"
#include "engine/runtime/FileJobs.h"
#include "engine/runtime/HTTPService.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/assets/AssetPaths.h"
#include "engine/viewer/assets/MachineEvents.h"
#include "engine/viewer/assets/MipImageProvider.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

Path TilePath(const Path& directory, int32_t level, int32_t tile, MipmapFormat format) {
    Path path = directory;
    path.Append(std::to_string(level) + "_" + std::to_string(tile) + "." + MipmapFormatExtension(format));
    return path;
}

Path PackagePath(const Path& directory, int32_t package) {
    Path path = directory;
    path.Append(std::to_string(package) + ".zip");
    return path;
}

}  // namespace

std::string MipImageDownloader::PackageKey(const MediaAsset& asset, int32_t package) {
    return GetMediaAssetName(asset) + "_pkg_" + std::to_string(package);
}

void MipImageDownloader::AddImage(render::MipImage* image, MipImageProvider* provider, const MediaAsset& asset) {
    if (!image || images_.count(image) || image->IsContentReady()) return;
    images_.emplace(image, MipImageDownloadState{asset, provider, {}});
    if (client_) pending_.push_back(image);
    else LoadFromOriginalImage(image);
}

void MipImageDownloader::SendMipmapCacheRequests() {
    if (!client_ || pending_.empty()) return;
    std::vector<MipmapServiceRequest> requests;
    for (render::MipImage* image : pending_) {
        const auto it = images_.find(image);
        if (it == images_.end()) continue;
        MipmapServiceRequest request{assets_.GetAssetUrl(it->second.asset), false};
        requests.push_back(request);
        requestedImages_.emplace(request, image);
    }
    pending_.clear();
    std::weak_ptr<MipImageDownloader*> self = self_;
    const uint32_t id = client_->SendCacheInfoRequest(requests, [self](MipmapServiceResponse response, bool) {
        const auto owner = self.lock();
        if (owner && *owner) (*owner)->OnServiceResponse(response);
    });
    serviceRequestIds_.push_back(id);
}

void MipImageDownloader::OnServiceResponse(const MipmapServiceResponse& response) {
    SendMachineEvent("mipmap_service_stats", "machine",
                     {{"num_cached_images", int32_t(response.cached.size())},
                      {"num_cache_misses", int32_t(response.misses.size())}});
    for (const MipmapServiceRequest& miss : response.misses) {
        const auto [first, last] = requestedImages_.equal_range(miss);
        std::vector<render::MipImage*> targets;
        for (auto it = first; it != last; ++it) targets.push_back(it->second);
        for (render::MipImage* image : targets)
            if (images_.count(image)) LoadFromOriginalImage(image);
    }
    for (const PackagedMipmapData& data : response.cached) {
        const auto [first, last] = requestedImages_.equal_range(MipmapServiceRequest{data.url, data.make_pot});
        std::vector<render::MipImage*> targets;
        for (auto it = first; it != last; ++it) targets.push_back(it->second);
        for (render::MipImage* image : targets)
            if (images_.count(image)) LoadFromServiceResponse(image, data);
    }
}

void MipImageDownloader::LoadFromOriginalImage(render::MipImage* image) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    it->second.download = OriginalImageDownload{};
    AssetRequest request = assets_.RequestImage(it->second.asset, [this, image](Asset* asset) {
        const auto found = images_.find(image);
        if (found == images_.end()) return;
        if (Asset::IsReady(asset)) {
            image->ResetLevels();
            if (found->second.provider) found->second.provider->GenerateFromFile(asset->localPath, 0);
        } else {
            image->Fail();
        }
    });
    std::get<OriginalImageDownload>(it->second.download).request = std::move(request);
}

bool MipImageDownloader::AreAllTilesCached(render::MipImage* image, const PackagedMipmapData& data) {
    FileSystem& files = GetFileSystem();
    for (size_t level = 0; level < data.levels.size(); ++level) {
        const int32_t tiles = data.levels[level].GetTileCount();
        for (int32_t tile = 0; tile < tiles; ++tile)
            if (!files.Exists(TilePath(image->GetCacheDirectory(), int32_t(level), tile, data.format))) return false;
    }
    return true;
}

void MipImageDownloader::LoadFromServiceResponse(render::MipImage* image, const PackagedMipmapData& data) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    it->second.download = PackageDownload{data, {}, {}};
    PackageDownload& state = std::get<PackageDownload>(it->second.download);
    state.requests.resize(data.packages.size());
    state.unzipJobs.resize(data.packages.size());
    image->SetLevels(data.levels[0].imageWidth, data.levels[0].imageHeight, data.levels);
    if (AreAllTilesCached(image, data)) {
        for (size_t level = 0; level < data.levels.size(); ++level) LoadLevelFromCache(image, data, int32_t(level));
        images_.at(image).download = std::monostate{};
        return;
    }
    for (size_t p = 0; p < data.packages.size(); ++p) {
        const int32_t package = int32_t(p);
        AssetRequest request = assets_.RequestFile(
            PackageKey(it->second.asset, package), data.packages[p].url, PackagePath(image->GetCacheDirectory(), package),
            [this, image, package](Asset* asset) { OnLODPackageDownloaded(image, asset, package); });
        // A completion may not run inside RequestFile, so the state is still this one.
        std::get<PackageDownload>(images_.at(image).download).requests[p] = std::move(request);
    }
}

void MipImageDownloader::OnLODPackageDownloaded(render::MipImage* image, Asset* asset, int32_t package) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    auto* state = std::get_if<PackageDownload>(&it->second.download);
    if (!state) return;
    if (!Asset::IsReady(asset)) {
        // A package without a URL has no asset: reported as a download failure without a URL.
        SendMachineEvent("mipmap_package_failure", "machine",
                         {{"package_url", asset ? asset->url : std::string()}, {"error_type", std::string("download")}});
        FallbackToOriginalImage(image);
        return;
    }
    UnzipJob unzip{asset->localPath, image->GetCacheDirectory(), true, false};
    state->unzipJobs[size_t(package)] = render::AddResourcePreparationJob(
        MakeJob(std::move(unzip), [this, image, package](int32_t, bool success) { OnLODPackageUnzipped(image, package, success); }));
}

void MipImageDownloader::OnLODPackageUnzipped(render::MipImage* image, int32_t package, bool success) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    auto* state = std::get_if<PackageDownload>(&it->second.download);
    if (!state) return;
    if (success) {
        const PackagedMipmapData data = state->data;
        for (int32_t level : data.packages[size_t(package)].levels) LoadLevelFromCache(image, data, level);
        return;
    }
    Asset* asset = state->requests[size_t(package)].GetAsset();
    SendMachineEvent("mipmap_package_failure", "machine",
                     {{"package_url", asset ? asset->url : state->data.packages[size_t(package)].url},
                      {"error_type", std::string("unzip")}});
    FallbackToOriginalImage(image);
}

void MipImageDownloader::DropPackages(PackageDownload& state) {
    for (JobHandle& job : state.unzipJobs) job.Reset();
    for (AssetRequest& request : state.requests) {
        Asset* asset = request.GetAsset();
        request.Release();
        assets_.RemoveAsset(asset);
    }
}

void MipImageDownloader::FallbackToOriginalImage(render::MipImage* image) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    auto* state = std::get_if<PackageDownload>(&it->second.download);
    if (!state) return;
    LogFormat(LOG_INFO, "MipImageDownloader::FallbackToOriginalImage: %s", state->data.url);
    DropPackages(*state);
    LoadFromOriginalImage(image);
}

void MipImageDownloader::LoadLevelFromCache(render::MipImage* image, const PackagedMipmapData& data, int32_t level) {
    tilePaths_.clear();
    const int32_t tiles = data.levels[size_t(level)].GetTileCount();
    for (int32_t tile = 0; tile < tiles; ++tile) tilePaths_.push_back(TilePath(image->GetCacheDirectory(), level, tile, data.format));
    image->SetLevelFiles(level, tilePaths_);
}

void MipImageDownloader::RemoveImage(render::MipImage* image) { images_.erase(image); }

void MipImageDownloader::CancelImage(render::MipImage* image) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    if (auto* state = std::get_if<PackageDownload>(&it->second.download)) DropPackages(*state);
    images_.erase(it);
}

void MipImageDownloader::PrioritizeImage(render::MipImage* image) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    if (auto* state = std::get_if<OriginalImageDownload>(&it->second.download))
        state->request.SetFrameNumber(assets_.GetFrameNumber());
}

void MipImageDownloader::PrioritizeLevel(render::MipImage* image, int32_t level) {
    const auto it = images_.find(image);
    if (it == images_.end()) return;
    auto* state = std::get_if<PackageDownload>(&it->second.download);
    if (!state || level < 0 || size_t(level) >= state->data.level_packages.size()) return;
    const int32_t package = state->data.level_packages[size_t(level)];
    if (package < 0 || size_t(package) >= state->requests.size()) return;
    if (!state->unzipJobs[size_t(package)].IsEmpty()) state->unzipJobs[size_t(package)].Prioritize();
    state->requests[size_t(package)].SetFrameNumber(assets_.GetFrameNumber());
}

void MipImageDownloader::Clear() {
    for (auto& [image, state] : images_)
        if (auto* packages = std::get_if<PackageDownload>(&state.download)) DropPackages(*packages);
    images_.clear();
    requestedImages_.clear();
    pending_.clear();
    if (IHTTPService* http = GetHTTPService())
        for (uint32_t id : serviceRequestIds_) http->CancelRequest(id);
    serviceRequestIds_.clear();
}

}  // namespace lorimo::viewer
