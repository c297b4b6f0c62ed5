#include "engine/mam/MediaAssetManager.h"

#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "engine/mam/MamStorage.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/Operation.h"
#include "foundation/ExclusiveTempFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::mam {

namespace {

// Hands a query's results to its callback on a later turn of the main loop.
class MAMCallbackOperation final : public Operation {
public:
    MAMCallbackOperation(QueryCallback callback, std::vector<AssetInfoRequestResult> results)
        : callback_(std::move(callback)), results_(std::move(results)) {}
    void Run() override { callback_(results_); }

private:
    QueryCallback callback_;
    std::vector<AssetInfoRequestResult> results_;
};

// Copies the file to a fresh temporary file beside the destination and renames it over the
// destination, so that a failed copy leaves whatever was there intact.
bool CopyFileReplacing(const Path& source, const Path& destination) {
    FileSystem& fs = GetFileSystem();
    FILE* in = std::fopen(fs.GetFullPath(source).c_str(), "rb");
    if (!in)
        return false;
    ExclusiveTempFile out(fs.GetFullPath(destination));
    bool ok = out.Open(0644);
    char buffer[64 * 1024];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0)
            ok = out.Write(buffer, n);
        if (n < sizeof buffer) {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    return ok && out.Sync() && out.Commit();
}

}  // namespace

void QueryDispatcher::AddDeferredQuery(const std::vector<std::string>& ids, QueryCallback callback) {
    pending_.push_back(DeferredQuery{ids, std::move(callback)});
}

void QueryDispatcher::DispatchDeferredQuery() {
    if (pending_.empty())
        return;
    std::unordered_set<std::string> unique;
    for (const DeferredQuery& query : pending_) unique.insert(query.ids.begin(), query.ids.end());
    std::vector<std::string> combined(unique.begin(), unique.end());
    // Queries deferred from here on, also from inside the callbacks below, wait for the next dispatch.
    std::vector<DeferredQuery> queries = std::move(pending_);
    pending_.clear();
    owner_->QueryAssetInfo(combined, [queries = std::move(queries)](std::vector<AssetInfoRequestResult>& results) mutable {
        std::unordered_map<std::string, size_t> positionOf;
        for (size_t i = 0; i < results.size(); ++i) positionOf[results[i].maid] = i;
        for (DeferredQuery& query : queries) {
            std::vector<AssetInfoRequestResult> own;
            own.reserve(query.ids.size());
            for (const std::string& id : query.ids) {
                auto found = positionOf.find(id);
                if (found != positionOf.end())
                    own.push_back(results[found->second]);  // a deep copy
                else  // the combined answer failed as a whole
                    own.emplace_back(id, errorNetworkCommunicationFailure, nullptr, 0.0f);
            }
            if (query.callback)
                query.callback(own);
        }
    });
}

MediaAssetManager::MediaAssetManager(std::unique_ptr<IMasClient> client)
    : client_(std::move(client)), dispatcher_(this) {}

MediaAssetManager::~MediaAssetManager() = default;

AssetRegistryError MediaAssetManager::Init(const Path& cacheDirectory) {
    LogFormat(LOG_INFO, "MediaAssetManager::Init() version: %s", std::to_string(kMediaAssetManagerVersion));
    const AssetRegistryError error = registry_.Init(cacheDirectory);
    if (error != kNoError)
        return error;
    client_->Init();
    cacheDirectory_ = cacheDirectory;
    return kNoError;
}

void MediaAssetManager::Shutdown() {
    LogFormat(LOG_INFO, "MediaAssetManager::Shutdown()");
    client_->Shutdown();
    registry_.Close();
}

void MediaAssetManager::ResolveFilePaths(AssetInfo* info) const {
    if (!info || info->type != kAssetTypeVIG)
        return;
    for (AssetFileInfo& file : static_cast<VIGAssetInfo*>(info)->fileInfoList) {
        // Names built from ids stay inside the cache directory; an id that would leave it gets
        // no local location.
        if (!IsSafeRelativeName(file.path)) {
            file.localPath = Path(PathLocation::DEFAULT);
            continue;
        }
        file.localPath = cacheDirectory_;
        file.localPath.Append(file.path);
    }
}

AssetInfoRequestResult MediaAssetManager::RegistryResult(const std::string& maid) {
    std::unique_ptr<AssetInfo> info = registry_.GetAssetInfo(maid);
    if (!info)
        return AssetInfoRequestResult(maid, errorNetworkCommunicationFailure, nullptr, 0.0f);
    return AssetInfoRequestResult(maid, ready, std::move(info), 1.0f);
}

void MediaAssetManager::QueryAssetInfo(const std::vector<std::string>& ids, QueryCallback callback) {
    std::vector<size_t> hitPositions;
    std::vector<std::string> registryIds;
    std::vector<std::string> missing;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (registry_.ContainsAssetInfo(ids[i])) {
            hitPositions.push_back(i);
            registryIds.push_back(ids[i]);
        } else {
            missing.push_back(ids[i]);
        }
    }

    if (missing.empty()) {
        std::vector<AssetInfoRequestResult> results;
        results.reserve(registryIds.size());
        for (const std::string& id : registryIds) {
            results.push_back(RegistryResult(id));
            ResolveFilePaths(results.back().assetInfo.get());
        }
        if (!callback)
            return;
        IEngineScheduler* scheduler = GetEngineScheduler();
        if (!scheduler) {
            LogFormat(LOG_ERROR, "MediaAssetManager: no engine scheduler");
            return;
        }
        scheduler->PostOperation(std::make_unique<MAMCallbackOperation>(std::move(callback), std::move(results)), 1);
        return;
    }

    client_->RequestAssetInfo(
        missing, [this, callback = std::move(callback), missing, hitPositions = std::move(hitPositions),
                  registryIds = std::move(registryIds)](std::vector<AssetInfoRequestResult>& serviceResults) mutable {
            OnServiceResults(serviceResults, missing, hitPositions, registryIds, callback);
        });
}

void MediaAssetManager::OnServiceResults(std::vector<AssetInfoRequestResult>& serviceResults,
                                         const std::vector<std::string>& missing,
                                         const std::vector<size_t>& hitPositions,
                                         const std::vector<std::string>& registryIds, QueryCallback& callback) {
    if (serviceResults.size() != missing.size()) {
        LogFormat(LOG_ERROR, "MediaAssetManager: unexpected number of results: %d/%d.",
                  static_cast<int32_t>(serviceResults.size()), static_cast<int32_t>(missing.size()));
        std::vector<AssetInfoRequestResult> empty;
        if (callback)
            callback(empty);
        return;
    }
    for (size_t i = 0; i < serviceResults.size(); ++i)
        if (serviceResults[i].status == ready && serviceResults[i].assetInfo)
            registry_.InsertAssetInfo(missing[i], *serviceResults[i].assetInfo);

    std::vector<AssetInfoRequestResult> registryResults;
    registryResults.reserve(registryIds.size());
    for (const std::string& id : registryIds) registryResults.push_back(RegistryResult(id));

    std::vector<AssetInfoRequestResult> merged;
    if (hitPositions.empty()) {
        merged = std::move(serviceResults);
    } else {
        const size_t total = registryResults.size() + serviceResults.size();
        merged.reserve(total);
        size_t nextHit = 0;
        size_t nextService = 0;
        for (size_t j = 0; j < total; ++j) {
            if (nextHit < hitPositions.size() && j == hitPositions[nextHit])
                merged.push_back(std::move(registryResults[nextHit++]));
            else
                merged.push_back(std::move(serviceResults[nextService++]));
        }
    }
    for (AssetInfoRequestResult& result : merged) ResolveFilePaths(result.assetInfo.get());
    if (callback)
        callback(merged);
}

std::vector<std::string> MediaAssetManager::GetAssetIds() {
    return registry_.GetAssetIds();
}

std::vector<std::unique_ptr<AssetInfo>> MediaAssetManager::GetAssetInfo(const std::string& maid) {
    std::vector<std::unique_ptr<AssetInfo>> list;
    if (std::unique_ptr<AssetInfo> info = registry_.GetAssetInfo(maid)) {
        ResolveFilePaths(info.get());
        list.push_back(std::move(info));
    }
    return list;
}

void MediaAssetManager::QueryAssetInfoDeferred(const std::vector<std::string>& ids, QueryCallback callback) {
    dispatcher_.AddDeferredQuery(ids, std::move(callback));
}

void MediaAssetManager::DispatchDeferredQuery() {
    dispatcher_.DispatchDeferredQuery();
}

bool MediaAssetManager::SaveAssetRegistrySnapshot(const Path& destination) {
    LogFormat(LOG_INFO, "MediaAssetManager::SaveAssetRegistrySnapshot: exporting db to %s", destination);
    registry_.Close();  // so that the file on disk is complete
    Path source = cacheDirectory_;
    source.Append(kAssetRegistryFileName);
    const bool copied = CopyFileReplacing(source, destination);
    if (!copied)
        LogFormat(LOG_ERROR, "MediaAssetManager::SaveAssetRegistrySnapshot: Failed to copy %s to %s", source,
                  destination);
    registry_.Init(cacheDirectory_);
    return copied;
}

std::unique_ptr<IMediaAssetManager> CreateMediaAssetManager() {
    return CreateMediaAssetManager(std::make_unique<MasClient>(GetMasServiceBase()));
}

std::unique_ptr<IMediaAssetManager> CreateMediaAssetManager(std::unique_ptr<IMasClient> client) {
    return std::make_unique<MediaAssetManager>(std::move(client));
}

std::string AssetInfoRequestResultsToString(const std::vector<AssetInfoRequestResult>& results) {
    std::string text;
    if (!SerializeToString(results, text)) {
        LogFormat(LOG_ERROR, "AssetInfoRequestResultsToString: could not serialize");
        return {};
    }
    return text;
}

std::vector<AssetInfoRequestResult> AssetInfoRequestResultsFromString(const std::string& text) {
    std::vector<AssetInfoRequestResult> results;
    if (!DeserializeFromString(text, results)) {
        LogFormat(LOG_ERROR, "AssetInfoRequestResultsFromString: could not deserialize");
        return {};
    }
    return results;
}

}  // namespace lorimo::mam
