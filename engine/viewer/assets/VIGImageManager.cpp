#include "engine/viewer/assets/VIGImageManager.h"

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/VIGImage.h"
#include "engine/viewer/assets/AssetManager.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

int32_t VIGImageManager::CreateVIGImage(const std::string& mediaAssetId, const std::string& name, Callback callback) {
    const int32_t id = nextId_++;
    requests_.push_back(VIGImageRequest{name, mediaAssetId, id, nullptr, {}, std::move(callback)});
    requestsById_[id] = std::prev(requests_.end());
    pendingQueries_.insert(id);
    if (assets_) {
        assets_->RequestAssetFileUrls(mediaAssetId,
                                      [this, id](mam::AssetInfoRequestResult& result) { OnAnimImageMASResponse(id, result); });
    } else {
        mam::AssetInfoRequestResult none;
        none.maid = mediaAssetId;
        OnAnimImageMASResponse(id, none);
    }
    return id;
}

void VIGImageManager::OnAnimImageMASResponse(int32_t id, mam::AssetInfoRequestResult& result) {
    if (pendingQueries_.count(id) == 0) {
        Log(LOG_INFO, kLogChannel, "VIGImageManager::OnAnimImageMASResponse: request was cancelled before server response.");
        return;
    }
    pendingQueries_.erase(id);
    VIGImageRequest& request = *requestsById_.at(id);
    // The callback may release this very request: take it first.
    Callback callback = request.callback;
    if (result.status > mam::processing) {
        LogFormat(LOG_ERROR, "AssetInfo query has failed: %s", request.mediaAssetId);
        if (callback) callback(nullptr, result.status);
        return;
    }
    const auto* info = dynamic_cast<const mam::VIGAssetInfo*>(result.assetInfo.get());
    if (!info || info->type != mam::kAssetTypeVIG) {
        Log(LOG_ERROR, kLogChannel, "VIGImageManager::OnAnimImageMASResponse: asset type is not VIG!");
        if (callback) callback(nullptr, mam::errorNetworkCommunicationFailure);
        return;
    }
    float width = 0, height = 0;
    mam::GetAssetDimensions(*info, width, height);
    const int32_t levels = int32_t(info->fileInfoList.size());
    SetImage(request, images_.CreateVIGImage(request.name, int32_t(std::lround(width)), int32_t(std::lround(height)), levels));
    for (int32_t i = 0; i < levels; ++i) {
        const mam::AssetFileInfo& file = info->fileInfoList[size_t(i)];
        const Path localPath = file.localPath;
        if (!assets_) break;
        request.fileRequests.push_back(assets_->RequestAnimatedImageFile(
            file.url, localPath, [this, id, i, localPath](Asset* asset) { OnVIGFileDownloaded(id, i, localPath, asset); }));
    }
    if (callback) callback(request.image, mam::ready);
}

void VIGImageManager::OnVIGFileDownloaded(int32_t id, int32_t level, const Path& localPath, Asset* asset) {
    const auto it = requestsById_.find(id);
    if (asset) {
        if (it == requestsById_.end()) {
            Log(LOG_INFO, kLogChannel, "VIGImageManager: GetVigFile callback: request was cancelled.");
            return;
        }
        if (it->second->image) it->second->image->SetLevelFile(level, localPath);
        return;
    }
    LogFormat(LOG_ERROR, "VIGImageManager: Failed to download vig: %s", localPath.GetString());
    if (it == requestsById_.end()) {
        Log(LOG_INFO, kLogChannel, "VIGImageLoader: GetVigFile callback: request was cancelled.");
        return;
    }
    VIGImageRequest& request = *it->second;
    if (request.image) request.image->FailAllLevels();
    // This completion belongs to one of these requests; it returns without touching it again.
    std::vector<AssetRequest> dropped = std::move(request.fileRequests);
    request.fileRequests.clear();
    dropped.clear();
}

void VIGImageManager::Update() {
    if (!assets_) return;
    const int32_t frame = render::GetRenderSystem().GetFrameNumber();
    for (VIGImageRequest& request : requests_) {
        if (!request.image || request.image->GetLastDrawnFrame() != frame) continue;
        for (auto it = request.fileRequests.rbegin(); it != request.fileRequests.rend(); ++it) {
            if (!Asset::IsReady(it->GetAsset())) {
                it->SetFrameNumber(assets_->GetFrameNumber());
                break;
            }
        }
    }
}

void VIGImageManager::SetImage(VIGImageRequest& request, render::VIGImage* image) {
    if (request.image) images_.ReleaseImageResource(request.image);
    request.image = image;
}

void VIGImageManager::Destroy(VIGImageRequest& request) {
    request.fileRequests.clear();
    SetImage(request, nullptr);
    request.callback = nullptr;
}

void VIGImageManager::ReleaseVIGImage(int32_t id) {
    const auto it = requestsById_.find(id);
    if (it == requestsById_.end()) return;
    const auto request = it->second;
    requestsById_.erase(it);
    pendingQueries_.erase(id);
    Destroy(*request);
    requests_.erase(request);
}

void VIGImageManager::Clear() {
    requestsById_.clear();
    pendingQueries_.clear();
    for (VIGImageRequest& request : requests_) Destroy(request);
    requests_.clear();
}

}  // namespace lorimo::viewer
