#include "engine/viewer/assets/Asset.h"

#include "engine/runtime/EngineScheduler.h"

namespace lorimo::viewer {

namespace {
// Completions go after the scheduler's most urgent work.
constexpr OperationPriority kCompletionPriority = 1;
}  // namespace

Asset::Asset(std::string k, Path path, std::string u, AssetKind kd)
    : key(std::move(k)), localPath(std::move(path)), url(std::move(u)), kind(kd) {}

Asset::~Asset() {
    for (AssetRequest* request : requests_)
        if (request) {
            request->asset_ = nullptr;
            request->id_ = 0;
        }
}

void Asset::SetStatus(Status status) {
    if (status_ == status) return;
    status_ = status;
    // A completion may not run here, so the list cannot change under the loop; index anyway.
    for (size_t i = 0; i < requests_.size(); ++i)
        if (requests_[i]) requests_[i]->ExecuteCallbackDeferred();
}

uint32_t Asset::AddRequest(AssetRequest* request) {
    const uint32_t id = nextRequestId_++;
    requests_.push_back(request);
    if (status_ != Pending) request->ExecuteCallbackDeferred();
    return id;
}

void Asset::DetachRequest(uint32_t id) { ReplaceRequest(id, nullptr); }

void Asset::ReplaceRequest(uint32_t id, AssetRequest* request) {
    if (id == 0 || id > requests_.size()) return;
    requests_[id - 1] = request;
}

AssetRequest::AssetRequest(Asset* asset, Callback callback) : asset_(asset), callback_(std::move(callback)) {
    if (!asset_) {
        ExecuteCallbackDeferred();
        return;
    }
    id_ = asset_->AddRequest(this);
}

AssetRequest::AssetRequest(AssetRequest&& other) noexcept { TakeFrom(other); }

AssetRequest& AssetRequest::operator=(AssetRequest&& other) noexcept {
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void AssetRequest::TakeFrom(AssetRequest& other) {
    asset_ = other.asset_;
    id_ = other.id_;
    callback_ = std::move(other.callback_);
    other.callback_ = nullptr;
    const bool pending = other.pendingOperation_.Cancel();
    other.pendingOperation_ = OperationHandle();
    other.asset_ = nullptr;
    other.id_ = 0;
    if (asset_) asset_->ReplaceRequest(id_, this);
    if (pending) ExecuteCallbackDeferred();
}

void AssetRequest::ExecuteCallbackDeferred() {
    if (!callback_) return;
    pendingOperation_.Cancel();
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (!scheduler) return;
    pendingOperation_ = scheduler->PostOperation(MakeLambdaOperation([this] {
                                                     pendingOperation_ = OperationHandle();
                                                     // The callback may destroy this request.
                                                     Callback callback = callback_;
                                                     callback(asset_);
                                                 }),
                                                 kCompletionPriority);
}

void AssetRequest::Release() {
    if (asset_) asset_->DetachRequest(id_);
    asset_ = nullptr;
    id_ = 0;
    pendingOperation_.Cancel();
    pendingOperation_ = OperationHandle();
    callback_ = nullptr;
}

}  // namespace lorimo::viewer
