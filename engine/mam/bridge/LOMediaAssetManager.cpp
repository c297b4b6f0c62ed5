#include "engine/mam/bridge/LOMediaAssetManager.h"

#include "foundation/FileSystem.h"

namespace lorimo::mam {

LOAssetFileInfo::LOAssetFileInfo(const AssetFileInfo& file)
    : url_(file.url), path_(GetFileSystem().ResolvePath(file.localPath).GetString()) {}

LOAssetInfo::LOAssetInfo(const AssetInfo& info) {
    for (const AssetFileInfo& file : GetFileInfoList(info)) fileInfoList_.push_back(std::make_shared<LOAssetFileInfo>(file));
}

LOAssetInfoRequestResult::LOAssetInfoRequestResult(const AssetInfoRequestResult& result) : progress_(result.progress) {
    switch (result.status) {
        case ready: status_ = kReady; break;
        case processing: status_ = kProcessing; break;
        case errorAssetNotFound:
        case errorAssetConversionFailed:
        case errorNetworkCommunicationFailure: status_ = kFailed; break;
        default: status_ = kReady; break;
    }
    if (result.assetInfo)
        assetInfo_ = std::make_shared<LOAssetInfo>(*result.assetInfo);
}

LOMediaAssetManager::LOMediaAssetManager(const std::string& cacheDir)
    : LOMediaAssetManager(CreateMediaAssetManager(), cacheDir) {}

LOMediaAssetManager::LOMediaAssetManager(std::unique_ptr<IMediaAssetManager> manager, const std::string& cacheDir)
    : manager_(std::move(manager)) {
    manager_->Init(Path(PathLocation::NONE, cacheDir));
}

void LOMediaAssetManager::shutdown() {
    manager_->Shutdown();
}

void LOMediaAssetManager::requestAssetInfoWithAssetIds(const std::vector<std::string>& ids, LOResultsBlock callback) {
    manager_->QueryAssetInfo(ids, [callback = std::move(callback)](std::vector<AssetInfoRequestResult>& results) {
        std::vector<std::shared_ptr<LOAssetInfoRequestResult>> list;
        list.reserve(results.size());
        for (const AssetInfoRequestResult& result : results)
            list.push_back(std::make_shared<LOAssetInfoRequestResult>(result));
        if (callback)
            callback(list);
    });
}

void LOMediaAssetManager::requestAssetInfoStringWithAssetIds(const std::vector<std::string>& ids,
                                                             LOStringBlock callback) {
    manager_->QueryAssetInfo(ids, [callback = std::move(callback)](std::vector<AssetInfoRequestResult>& results) {
        const std::string text = AssetInfoRequestResultsToString(results);
        if (callback)
            callback(text);
    });
}

std::shared_ptr<LOMediaAssetManagerProtocol> LOMediaAssetManagerFactory::createWithCacheDir(const std::string& cacheDir) {
    return std::make_shared<LOMediaAssetManager>(cacheDir);
}

}  // namespace lorimo::mam
