#pragma once
// Caching strategies decide which asset files to bring to the local disk ahead of use. The asset
// manager announces every file of every asset it takes and passes on the use notifications of
// its files. DownloadAllAssetFilesCaching fetches every announced file that is not local: files
// wait in a queue threaded through their own hooks, and one pass on a later scheduler turn asks
// the manager for a shared download of each. Main thread only.

#include <memory>

#include "engine/application/tasks/TasksContainer.h"
#include "engine/assets/Asset.h"
#include "engine/runtime/Operation.h"

namespace lorimo::nimbo::internal {

class AssetManager;

class IAssetCachingStrategy : public AssetFileObserver {
public:
    virtual void SetAssetManager(AssetManager* manager) = 0;
    virtual void OnAssetFileAdded(AssetFile& file) = 0;
};

class DownloadAllAssetFilesCaching final : public IAssetCachingStrategy {
public:
    DownloadAllAssetFilesCaching();
    ~DownloadAllAssetFilesCaching() override;

    void SetAssetManager(AssetManager* manager) override { assetManager_ = manager; }
    // Queues a file that is not local (moving it to the tail when already queued) and makes sure a
    // pass is pending.
    void OnAssetFileAdded(AssetFile& file) override;

    void ScheduleAssetFileDownloads();
    void DownloadQueuedAssetFiles();

    bool HasPendingPass() const { return static_cast<bool>(pendingPass_); }
    size_t GetQueuedCount() const;
    size_t GetHeldDownloadCount() const { return downloadTasks_.GetRunningCount(); }

private:
    AssetManager* assetManager_ = nullptr;
    async::TasksContainer<const AssetFile*> downloadTasks_;
    OperationHandle pendingPass_;
    IntrusiveListHead queue_;
};

}  // namespace lorimo::nimbo::internal
