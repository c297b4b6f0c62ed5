#include "engine/viewer/assets/AssetManager.h"

#include <algorithm>
#include <cmath>

#include "engine/mam/AssetInfo.h"
#include "engine/mam/MediaAssetManager.h"
#include "engine/runtime/FileJobs.h"
#include "engine/runtime/Job.h"
#include "engine/runtime/JobSystem.h"
#include "engine/viewer/assets/MachineEvents.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

// Download order by kind: fonts first, SWF files and images next, videos last.
int32_t PriorityRank(AssetKind kind) {
    switch (kind) {
        case AssetKind::Font: return 0;
        case AssetKind::Swf: return 1;
        case AssetKind::Image: return 2;
        case AssetKind::File: return 3;
        case AssetKind::YouTubeThumbnail: return 4;
        case AssetKind::VimeoThumbnail: return 5;
        case AssetKind::EmbeddedVideoThumbnail: return 6;
        case AssetKind::AnimatedImageFile: return 7;
        case AssetKind::Sound: return 8;
        case AssetKind::Video: return 9;
    }
    return 10;
}

// Videos and sounds do not hold up the loading status.
bool CountsAsPending(AssetKind kind) { return kind != AssetKind::Video && kind != AssetKind::Sound; }

void StartFileDeleteJob(const Path& path) {
    IJobSystem* system = GetJobSystem();
    if (!system) return;
    system
        ->AddJob(system->GetDefaultQueue(2), MakeJob(FileDeleteJob{path}, [path](int32_t, bool success) {
                     if (!success)
                         LogFormat(LOG_WARN, "AssetManager::StartFileDeleteJob: Couldn't delete removed asset: %s",
                                   path.GetString());
                 }))
        .Detach();
}

}  // namespace

std::string BuildAssetKey(const MediaAsset& asset, int32_t index, bool thumbnail, bool letterbox) {
    std::string key = asset.GetCacheKey();
    if (index >= 0) key += "|" + std::to_string(index);
    if (thumbnail) key += "|thumbnail";
    if (letterbox) key += "|letterbox";
    return key;
}

AssetManager::AssetManager() : self_(std::make_shared<AssetManager*>(this)) {}

AssetManager::~AssetManager() {
    *self_ = nullptr;
    Clear();
}

void AssetManager::Init(mam::IMediaAssetManager* mediaAssetManager, bool downloadEnabled,
                        std::unique_ptr<IAssetPathGenerator> pathGenerator, const AssetUrlRewriteOptions& options,
                        bool streamingEnabled, int32_t maxRetryCount) {
    mediaAssetManager_ = mediaAssetManager;
    downloadEnabled_ = downloadEnabled;
    pathGenerator_ = std::move(pathGenerator);
    urlRewriteOptions_ = options;
    streamingEnabled_ = streamingEnabled;
    maxRetryCount_ = maxRetryCount;
    frameNumber_ = 1;
    pendingCount_ = activeDownloads_ = completedCount_ = 0;
    lastAssetInfoPoll_ = -1.0;
    assetInfoQueryCount_ = assetInfoAnswerCount_ = 0;
    retryInterval_ = 1;
    retryCount_ = 0;
    lastRetryTime_ = 0;
}

void AssetManager::Clear() {
    retryKeys_.clear();
    downloadQueue_.clear();
    // Each entry's HTTP request is cancelled and its asset's requests detached as it goes.
    entries_.clear();
    fontSources_.clear();
    pathGenerator_.reset();
    assetInfoPolls_.clear();
    activeDownloads_ = 0;
    pendingCount_ = 0;
    completedCount_ = 0;
}

std::string AssetManager::GetAssetUrl(const MediaAsset& asset) const {
    if (asset.onlineAssetUrl.empty()) return {};
    return RewriteAssetUrl(urlRewriteOptions_, asset.onlineAssetUrl);
}

AssetRequest AssetManager::RequestImage(const MediaAsset& asset, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    return RequestAsset(BuildAssetKey(asset, -1, false, false), GetAssetUrl(asset), pathGenerator_->GetImagePath(asset),
                        AssetKind::Image, std::move(completion));
}

AssetRequest AssetManager::RequestVideo(const MediaAsset& asset, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    return RequestAsset(BuildAssetKey(asset, -1, false, false), GetAssetUrl(asset), pathGenerator_->GetVideoPath(asset),
                        AssetKind::Video, std::move(completion));
}

AssetRequest AssetManager::RequestSound(const MediaAsset& asset, const std::string& soundType, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    return RequestAsset(BuildAssetKey(asset, -1, false, false), GetAssetUrl(asset),
                        pathGenerator_->GetSoundPath(asset, soundType), AssetKind::Sound, std::move(completion));
}

AssetRequest AssetManager::RequestSwf(const MediaAsset& asset, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    return RequestAsset(BuildAssetKey(asset, -1, false, false), GetAssetUrl(asset), pathGenerator_->GetSwfPath(asset),
                        AssetKind::Swf, std::move(completion));
}

AssetRequest AssetManager::RequestPdfPage(const MediaAsset& asset, int32_t page, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    std::string url = GetPdfPageUrl(asset.onlineAssetUrl, page);
    RewriteUrl(url);
    return RequestAsset(BuildAssetKey(asset, page, false, false), url, pathGenerator_->GetPdfPagePath(asset, page),
                        AssetKind::Swf, std::move(completion));
}

AssetRequest AssetManager::RequestVideoThumbnail(const ZVideo& video, Completion completion) {
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    const Path path = GetVideoThumbnailPath(*pathGenerator_, video);
    if (path.GetFileName().empty()) return AssetRequest(nullptr, std::move(completion));
    const bool letterbox = video.GetLetterboxYoutubeThumbnail();
    std::string url;
    switch (video.GetSourceKind()) {
        case kVideoYoutube:
            url = GetYouTubeThumbnailUrl(video.onlineAssetId, letterbox);
            RewriteUrl(url);
            return RequestAsset(BuildAssetKey(video, -1, true, letterbox), url, path, AssetKind::YouTubeThumbnail,
                                std::move(completion));
        case kVideoFile:
            url = GetEmbeddedVideoThumbnailUrl(video.onlineAssetUrl);
            RewriteUrl(url);
            return RequestAsset(BuildAssetKey(video, -1, true, false), url, path, AssetKind::EmbeddedVideoThumbnail,
                                std::move(completion));
        case kVideoVimeo:
            url = GetVimeoDescriptionUrl(video.onlineAssetId);
            RewriteUrl(url);
            return RequestAsset(BuildAssetKey(video, -1, true, false), url, path, AssetKind::VimeoThumbnail,
                                std::move(completion));
        default: return AssetRequest(nullptr, std::move(completion));
    }
}

AssetRequest AssetManager::RequestFile(const std::string& key, const std::string& url, const Path& path,
                                       Completion completion) {
    if (url.empty()) return AssetRequest(nullptr, std::move(completion));
    return RequestAsset(key, url, path, AssetKind::File, std::move(completion));
}

AssetRequest AssetManager::RequestAnimatedImageFile(const std::string& url, const Path& path, Completion completion) {
    return RequestAsset(url, url, path, AssetKind::AnimatedImageFile, std::move(completion));
}

AssetRequest AssetManager::GetFont(const FontFaceId& face, Completion completion) {
    const FontSource* source = FindFontSource(face);
    if (!source) {
        LogFormat(LOG_ERROR, "AssetManager::GetFont: font face is not registered: %s", face.ToString());
        return AssetRequest(nullptr, std::move(completion));
    }
    if (!pathGenerator_) return AssetRequest(nullptr, std::move(completion));
    const Path path = pathGenerator_->GetFontPath(source->kegPath);
    const std::string url =
        "https://" + fontHost_ + (source->origin == 0 ? "/fonts/keg/" : "/custom/keg/") + source->kegPath;
    return RequestAsset(url, url, path, AssetKind::Font, std::move(completion));
}

const FontSource* AssetManager::FindFontSource(const FontFaceId& face) const {
    const auto it = fontSources_.find(face);
    return it == fontSources_.end() ? nullptr : &it->second;
}

AssetRequest AssetManager::RequestAsset(const std::string& key, const std::string& url, const Path& localPath,
                                        AssetKind kind, Completion completion) {
    if (const auto it = entries_.find(key); it != entries_.end())
        return AssetRequest(&it->second->asset, std::move(completion));
    // A name from the document that would leave the asset root has no file at all.
    if (localPath.GetString().empty()) {
        LogFormat(LOG_ERROR, "AssetManager::RequestAsset: no safe local path for asset '%s'", key);
        return AssetRequest(nullptr, std::move(completion));
    }
    auto owned = std::make_unique<AssetDownloadItem>(key, localPath, url, kind);
    AssetDownloadItem& entry = *owned;
    entries_.emplace(key, std::move(owned));
    if (CountsAsPending(kind)) ++pendingCount_;
    if (kind == AssetKind::VimeoThumbnail) InitVimeoThumbnailDownload(key, entry);
    else InitFullAssetDownload(key, entry);
    // The preparation may have completed the entry, but never erased it.
    return AssetRequest(&entry.asset, std::move(completion));
}

void AssetManager::InitFullAssetDownload(const std::string& key, AssetDownloadItem& entry) {
    Asset& asset = entry.asset;
    if (GetFileSystem().Exists(asset.localPath)) {
        CompletePreparation(key, true);
        return;
    }
    if (streamingEnabled_ && (asset.kind == AssetKind::Video || asset.kind == AssetKind::Sound)) {
        asset.streamed = true;
        CompletePreparation(key, true);
        return;
    }
    if (!downloadEnabled_) {
        CompletePreparation(key, false);
        return;
    }
    if (asset.url.empty()) {
        LogFormat(LOG_ERROR, "AssetManager::InitFullAssetDownload: empty asset URL for asset %s", asset.localPath.GetString());
        CompletePreparation(key, false);
        return;
    }
    QueueDownload(key, entry);
    downloadQueue_.push_back(&entry);
}

void AssetManager::QueueDownload(const std::string& key, AssetDownloadItem& entry) {
    entry.download = std::make_unique<DownloadItem>(key, entry.asset.url, entry.asset.localPath,
                                                    [this](uint32_t, const DownloadItem& item) { OnDownloadFinished(item); });
    entry.state = State::Queued;
}

void AssetManager::InitVimeoThumbnailDownload(const std::string& key, AssetDownloadItem& entry) {
    if (GetFileSystem().Exists(entry.asset.localPath)) {
        CompletePreparation(key, true);
        return;
    }
    IHTTPService* http = GetHTTPService();
    if (!downloadEnabled_ || !http) {
        CompletePreparation(key, false);
        return;
    }
    const uint32_t id = http->SendRequest(
        HTTPRequest(entry.asset.url, kHTTPMethodGet, {}, {}),
        JSONResponseCallback([this, key](uint32_t, HTTPResponseCode code, Json::Value& json, bool success) {
            OnVimeoAnswer(key, code, json, success);
        }));
    entry.requestId.Reset(id);
}

void AssetManager::OnVimeoAnswer(const std::string& key, HTTPResponseCode code, Json::Value& json, bool success) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    AssetDownloadItem& entry = *it->second;
    entry.requestId = HTTPRequestHandle();  // answered: cancelling it does nothing
    const Json::Value* thumbnail = nullptr;
    if (code == HTTP_OK && success && json.isArray() && !json.empty() && json[0].isObject() &&
        json[0].isMember("thumbnail_large") && json[0]["thumbnail_large"].isString())
        thumbnail = &json[0]["thumbnail_large"];
    if (!thumbnail) {
        Log(LOG_WARN, kLogChannel, "Vimeo detail json request failed");
        CompletePreparation(key, false);
        return;
    }
    entry.asset.url = thumbnail->asString();
    InitFullAssetDownload(key, entry);
}

void AssetManager::OnDownloadFinished(const DownloadItem& item) {
    const auto it = entries_.find(item.identifier);
    if (it == entries_.end()) return;
    AssetDownloadItem& entry = *it->second;
    // The item lives in the entry; keep it alive until this completion returns, whatever happens
    // to the entry meanwhile.
    std::unique_ptr<DownloadItem> finished = std::move(entry.download);
    --activeDownloads_;
    const std::string key = item.identifier;
    if (entry.asset.kind == AssetKind::YouTubeThumbnail && urlRewriteOptions_.useYoutubeProxy)
        ReportYouTubeThumbnailDownload(item.url, !item.failed);
    entry.requestId = HTTPRequestHandle();  // answered: nothing to cancel
    entry.asset.localPath = item.destination;
    entry.retryableFailure = item.failed && item.retryable;
    CompletePreparation(key, !item.failed);
}

void AssetManager::ResetRetryPause() {
    retryInterval_ = 1;
    retryCount_ = 0;
    lastRetryTime_ = 0;
}

void AssetManager::CompletePreparation(const std::string& key, bool success) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        LogFormat(LOG_ERROR, "AssetManager::CompletePreparation: couldn't find asset '%s'", key);
        return;
    }
    AssetDownloadItem& entry = *it->second;
    if (entry.asset.GetStatus() != Asset::Pending) {
        LogFormat(LOG_ERROR, "AssetManager::CompletePreparation: invalid state for asset '%s'", key);
        return;
    }
    const bool retryable = !success && entry.retryableFailure;
    if (success || !retryable) ResetRetryPause();
    if (retryable && entry.asset.kind != AssetKind::File && retryCount_ < maxRetryCount_ &&
        entry.retries < maxRetryCount_) {
        entry.state = State::Preparing;
        retryKeys_.push_back(key);
        return;
    }
    if (CountsAsPending(entry.asset.kind)) --pendingCount_;
    entry.state = State::Completing;
    entry.asset.SetStatus(success ? Asset::Ready : Asset::Failed);
    if (entry.state == State::RemovePending) {
        Erase(key);
        return;
    }
    entry.state = State::Completed;
    ++completedCount_;
}

void AssetManager::PerformNetworkTasks(double now) {
    if (!assetInfoPolls_.empty() && mediaAssetManager_ &&
        (lastAssetInfoPoll_ < 0 || now - lastAssetInfoPoll_ > assetInfoPollInterval_)) {
        auto polls = std::move(assetInfoPolls_);
        assetInfoPolls_.clear();
        for (auto& [id, callback] : polls) QueryDeferred(id, std::move(callback));
        lastAssetInfoPoll_ = now;
    }
    if (mediaAssetManager_) mediaAssetManager_->DispatchDeferredQuery();
    if (!downloadEnabled_) return;

    if (!retryKeys_.empty() && retryCount_ < maxRetryCount_ && now - lastRetryTime_ >= retryInterval_) {
        lastRetryTime_ = now;
        ++retryCount_;
        retryInterval_ = 1 << std::min(retryCount_, 30);
        std::vector<AssetDownloadItem*> again;
        for (const std::string& key : retryKeys_) {
            const auto it = entries_.find(key);
            if (it == entries_.end() || it->second->state != State::Preparing) continue;
            ++it->second->retries;
            QueueDownload(key, *it->second);
            again.push_back(it->second.get());
        }
        downloadQueue_.insert(downloadQueue_.end(), again.begin(), again.end());
        retryKeys_.clear();
    }
    if (activeDownloads_ < kMaxActiveDownloads && !downloadQueue_.empty())
        StartDownloads(std::min<size_t>(size_t(kMaxActiveDownloads - activeDownloads_), downloadQueue_.size()));
    ++frameNumber_;
}

void AssetManager::StartDownloads(size_t count) {
    const int32_t frame = frameNumber_;
    const auto urgent = [frame](const AssetDownloadItem* e) {
        return e->asset.kind == AssetKind::Font || e->asset.GetFrameNumber() == frame;
    };
    // "Less" puts the less important first, so the last `count` entries are the most important.
    const auto lessImportant = [&urgent](const AssetDownloadItem* x, const AssetDownloadItem* y) {
        const bool ux = urgent(x), uy = urgent(y);
        if (ux != uy) return uy;
        return PriorityRank(x->asset.kind) > PriorityRank(y->asset.kind);
    };
    const auto firstStarted = downloadQueue_.end() - std::ptrdiff_t(count);
    std::nth_element(downloadQueue_.begin(), firstStarted, downloadQueue_.end(), lessImportant);
    std::vector<AssetDownloadItem*> starting(firstStarted, downloadQueue_.end());
    downloadQueue_.erase(firstStarted, downloadQueue_.end());
    for (AssetDownloadItem* entry : starting) {
        entry->state = State::Downloading;
        ++activeDownloads_;
        entry->requestId.Reset(DownloadFile(*entry->download));
    }
}

void AssetManager::QueryDeferred(const std::string& mediaAssetId, AssetInfoCallback callback) {
    std::weak_ptr<AssetManager*> self = self_;
    mediaAssetManager_->QueryAssetInfoDeferred(
        {mediaAssetId}, [self, callback = std::move(callback)](std::vector<mam::AssetInfoRequestResult>& results) {
            const auto manager = self.lock();
            if (!manager || !*manager) return;
            if (results.empty()) {
                mam::AssetInfoRequestResult missing;
                (*manager)->OnAssetInfoAnswer(missing, callback);
                return;
            }
            (*manager)->OnAssetInfoAnswer(results[0], callback);
        });
}

void AssetManager::RequestAssetFileUrls(const std::string& mediaAssetId, AssetInfoCallback callback) {
    ++assetInfoQueryCount_;
    if (!mediaAssetManager_) {
        mam::AssetInfoRequestResult missing;
        missing.maid = mediaAssetId;
        OnAssetInfoAnswer(missing, callback);
        return;
    }
    QueryDeferred(mediaAssetId, std::move(callback));
}

void AssetManager::OnAssetInfoAnswer(mam::AssetInfoRequestResult& result, const AssetInfoCallback& callback) {
    if (result.status == mam::processing) {
        assetInfoPolls_.emplace_back(result.maid, callback);
        return;
    }
    ++assetInfoAnswerCount_;
    if (callback) callback(result);
}

bool AssetManager::GetState(const std::string& key, State& state) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    state = it->second->state;
    return true;
}

void AssetManager::Erase(const std::string& key) { entries_.erase(key); }

void AssetManager::RemoveAsset(Asset* asset) {
    if (!asset) return;
    const std::string key = asset->key;
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    AssetDownloadItem& entry = *it->second;
    switch (entry.state) {
        case State::Queued: {
            const auto at = std::find(downloadQueue_.begin(), downloadQueue_.end(), &entry);
            if (at != downloadQueue_.end()) {
                *at = downloadQueue_.back();
                downloadQueue_.pop_back();
            }
            [[fallthrough]];
        }
        case State::Downloading:
            if (entry.state == State::Downloading) --activeDownloads_;
            [[fallthrough]];
        case State::Preparing:
            if (CountsAsPending(entry.asset.kind)) --pendingCount_;
            Erase(key);
            return;
        case State::Completing: entry.state = State::RemovePending; return;
        case State::RemovePending: return;
        case State::Completed:
            StartFileDeleteJob(entry.asset.localPath);
            --completedCount_;
            Erase(key);
            return;
    }
}

}  // namespace lorimo::viewer
