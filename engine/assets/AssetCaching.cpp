#include "engine/assets/AssetCaching.h"

#include <cstddef>

#include "engine/assets/AssetManager.h"
#include "engine/runtime/EngineScheduler.h"

namespace lorimo::nimbo::internal {

namespace {
const size_t kQueueHookOffset = LORIMO_HOOK_OFFSET(AssetFile, queueHook);
constexpr OperationPriority kPassPriority = 1;
}  // namespace

DownloadAllAssetFilesCaching::DownloadAllAssetFilesCaching() = default;

DownloadAllAssetFilesCaching::~DownloadAllAssetFilesCaching() {
    pendingPass_.Cancel();
    pendingPass_ = OperationHandle();
    queue_.UnlinkAll();
    downloadTasks_.Clear();
}

void DownloadAllAssetFilesCaching::OnAssetFileAdded(AssetFile& file) {
    if (file.IsLocal()) return;
    if (queue_.prev != &file.queueHook) IntrusiveListHook::InsertBefore(&file.queueHook, &queue_);
    ScheduleAssetFileDownloads();
}

void DownloadAllAssetFilesCaching::ScheduleAssetFileDownloads() {
    if (pendingPass_) return;
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (!scheduler) return;
    pendingPass_ = scheduler->PostOperation(MakeLambdaOperation([this] {
                                                pendingPass_ = OperationHandle();
                                                DownloadQueuedAssetFiles();
                                            }),
                                            kPassPriority);
}

void DownloadAllAssetFilesCaching::DownloadQueuedAssetFiles() {
    while (queue_.IsLinked()) {
        IntrusiveListHook* hook = queue_.next;
        hook->Unlink();
        AssetFile& file = *ListElement<AssetFile>(hook, kQueueHookOffset);
        if (file.IsLocal() || !assetManager_) continue;
        // The held listener keeps the shared download alive; a second one for the same file is
        // refused by the container and dropped, leaving the download to the first.
        downloadTasks_.Add(&file, assetManager_->DownloadAssetFile(file));
    }
}

size_t DownloadAllAssetFilesCaching::GetQueuedCount() const {
    size_t n = 0;
    for (const IntrusiveListHook* h = queue_.next; h != &queue_; h = h->next) ++n;
    return n;
}

}  // namespace lorimo::nimbo::internal
