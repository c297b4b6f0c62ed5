#pragma once
// The viewer asset manager brings every file the viewer shows onto the local disk: one entry per
// distinct asset key, its file placed by the presentation's path generator, its URL rewritten,
// downloaded when missing (at most 6 at a time, the most urgent first), failed downloads retried
// with a growing pause, and every request of the asset told once it is ready or has failed. It
// also serves the presentation's font faces, forwards media-asset queries (polling those still
// processing) and counts its work for the loading status. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/runtime/HTTPService.h"
#include "engine/text/fonts/FontId.h"
#include "engine/viewer/assets/Asset.h"
#include "engine/viewer/assets/AssetPaths.h"
#include "engine/viewer/assets/AssetUrls.h"
#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/MediaAsset.h"

namespace lorimo::mam {
class IMediaAssetManager;
struct AssetInfoRequestResult;
}  // namespace lorimo::mam

namespace lorimo::viewer {

class ZVideo;

// online id | URL | offline id | source, then "|index" for index >= 0, "|thumbnail", "|letterbox".
std::string BuildAssetKey(const MediaAsset& asset, int32_t index, bool thumbnail, bool letterbox);

class AssetManager {
public:
    using Completion = AssetRequest::Callback;
    using AssetInfoCallback = std::function<void(mam::AssetInfoRequestResult&)>;

    enum class State : int32_t { Preparing = 0, Queued = 1, Downloading = 2, Completing = 3, RemovePending = 4, Completed = 5 };

    static constexpr int32_t kMaxActiveDownloads = 6;
    // The font CDN; the host is a setting of whoever opens the presentation.
    static constexpr const char* kDefaultFontHost = "fonts.lorimo.video";

    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    void Init(mam::IMediaAssetManager* mediaAssetManager, bool downloadEnabled,
              std::unique_ptr<IAssetPathGenerator> pathGenerator, const AssetUrlRewriteOptions& options,
              bool streamingEnabled, int32_t maxRetryCount);
    // Cancels every download and detaches every request; drops the fonts and the path generator.
    void Clear();

    // Font URLs are "https://" + host + "/fonts/keg/" or "/custom/keg/" + the face's keg path.
    void SetFontHost(std::string host) { fontHost_ = std::move(host); }

    AssetRequest RequestImage(const MediaAsset& asset, Completion completion);
    AssetRequest RequestVideo(const MediaAsset& asset, Completion completion);
    AssetRequest RequestSound(const MediaAsset& asset, const std::string& soundType, Completion completion);
    AssetRequest RequestSwf(const MediaAsset& asset, Completion completion);
    AssetRequest RequestPdfPage(const MediaAsset& asset, int32_t page, Completion completion);
    AssetRequest RequestVideoThumbnail(const ZVideo& video, Completion completion);
    // Never retried; an empty URL gives a request without an asset.
    AssetRequest RequestFile(const std::string& key, const std::string& url, const Path& path, Completion completion);
    AssetRequest RequestAnimatedImageFile(const std::string& url, const Path& path, Completion completion);
    AssetRequest GetFont(const FontFaceId& face, Completion completion);
    AssetRequest RequestAsset(const std::string& key, const std::string& url, const Path& localPath, AssetKind kind,
                              Completion completion);

    std::string GetAssetUrl(const MediaAsset& asset) const;
    void RewriteUrl(std::string& url) const { url = RewriteAssetUrl(urlRewriteOptions_, url); }

    // One media asset's information; answers still "processing" are asked again each poll interval.
    void RequestAssetFileUrls(const std::string& mediaAssetId, AssetInfoCallback callback);

    // The per-frame pump; `now` is the frame time in seconds.
    void PerformNetworkTasks(double now);
    // Drops the asset's entry (a completed one has its file deleted); null does nothing.
    void RemoveAsset(Asset* asset);

    void RegisterFontSource(const FontFaceId& face, const FontSource& source) { fontSources_[face] = source; }
    const FontSource* FindFontSource(const FontFaceId& face) const;
    void ClearFontSources() { fontSources_.clear(); }

    int32_t GetFrameNumber() const { return frameNumber_; }
    int32_t GetAssetCount() const { return int32_t(entries_.size()); }
    int32_t GetAssetInfoQueryCount() const { return assetInfoQueryCount_; }
    int32_t GetCompletedCount() const { return completedCount_; }
    int32_t GetAssetInfoAnswerCount() const { return assetInfoAnswerCount_; }
    int32_t GetPendingCount() const { return pendingCount_; }
    int32_t GetActiveDownloadCount() const { return activeDownloads_; }
    // The entry's state; false when the key has no entry.
    bool GetState(const std::string& key, State& state) const;

private:
    struct AssetDownloadItem {
        AssetDownloadItem(std::string key, Path path, std::string url, AssetKind kind)
            : asset(std::move(key), std::move(path), std::move(url), kind) {}
        Asset asset;
        std::unique_ptr<DownloadItem> download;
        HTTPRequestHandle requestId;
        State state = State::Preparing;
        // Retry rounds this asset took part in: it stops at the limit even while others succeed.
        int32_t retries = 0;
        // The last download failed with a status worth another attempt.
        bool retryableFailure = false;
    };

    void InitFullAssetDownload(const std::string& key, AssetDownloadItem& entry);
    void InitVimeoThumbnailDownload(const std::string& key, AssetDownloadItem& entry);
    void OnVimeoAnswer(const std::string& key, HTTPResponseCode code, Json::Value& json, bool success);
    void OnDownloadFinished(const DownloadItem& item);
    void CompletePreparation(const std::string& key, bool success);
    void StartDownloads(size_t count);
    void QueueDownload(const std::string& key, AssetDownloadItem& entry);
    void OnAssetInfoAnswer(mam::AssetInfoRequestResult& result, const AssetInfoCallback& callback);
    void QueryDeferred(const std::string& mediaAssetId, AssetInfoCallback callback);
    void Erase(const std::string& key);
    void ResetRetryPause();

    std::vector<AssetDownloadItem*> downloadQueue_;
    std::unique_ptr<IAssetPathGenerator> pathGenerator_;
    std::unordered_map<FontFaceId, FontSource> fontSources_;
    AssetUrlRewriteOptions urlRewriteOptions_;
    bool streamingEnabled_ = false;
    bool downloadEnabled_ = false;
    std::unordered_map<std::string, std::unique_ptr<AssetDownloadItem>> entries_;
    std::vector<std::string> retryKeys_;
    int32_t frameNumber_ = 1;
    int32_t maxRetryCount_ = 0;
    double lastRetryTime_ = 0;
    int32_t retryInterval_ = 1;
    int32_t retryCount_ = 0;
    int32_t pendingCount_ = 0;
    int32_t activeDownloads_ = 0;
    int32_t completedCount_ = 0;
    mam::IMediaAssetManager* mediaAssetManager_ = nullptr;
    double assetInfoPollInterval_ = 1.0;
    double lastAssetInfoPoll_ = -1.0;
    std::vector<std::pair<std::string, AssetInfoCallback>> assetInfoPolls_;
    int32_t assetInfoQueryCount_ = 0;
    int32_t assetInfoAnswerCount_ = 0;
    std::string fontHost_ = kDefaultFontHost;
    // Told when the manager goes away, so that late answers of the media asset manager are dropped.
    std::shared_ptr<AssetManager*> self_;
};

}  // namespace lorimo::viewer
