#pragma once
// A viewer asset (one file the viewer asset manager prepares) and the move-only request through
// which whoever needs the file is told, once, that it became ready or failed. Completions never
// run inside the call that causes them: they are posted to the engine scheduler and run on a later
// main-thread turn, so a completion may destroy its owner or make new requests.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Operation.h"
#include "foundation/Path.h"

namespace lorimo::viewer {

// What an asset is; it selects the download path, the retry rule and the download order.
enum class AssetKind : int32_t {
    Image = 0,
    File = 1,
    Video = 2,
    EmbeddedVideoThumbnail = 3,
    YouTubeThumbnail = 4,
    VimeoThumbnail = 5,
    Swf = 6,
    Sound = 7,
    Font = 8,
    AnimatedImageFile = 9,
};

class AssetRequest;

// Owned by its manager entry; it never moves while it exists.
class Asset {
public:
    enum Status : int32_t { Pending = 0, Ready = 1, Failed = 2 };

    Asset(std::string key, Path localPath, std::string url, AssetKind kind);
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    // Cuts every registered request loose: a completion already posted still runs, with null.
    ~Asset();

    static bool IsReady(const Asset* asset) { return asset && asset->status_ == Ready; }

    Status GetStatus() const { return status_; }
    AssetKind GetKind() const { return kind; }
    int32_t GetFrameNumber() const { return frameNumber_; }
    void SetFrameNumber(int32_t frame) { frameNumber_ = frame; }
    // A change posts the completion of every registered request, in registration order.
    void SetStatus(Status status);

    // Registers the request and returns its id; posts its completion when the asset is complete.
    uint32_t AddRequest(AssetRequest* request);
    // An id not registered here changes nothing.
    void DetachRequest(uint32_t id);
    void ReplaceRequest(uint32_t id, AssetRequest* request);

    std::string key;
    Path localPath;
    std::string url;
    AssetKind kind;
    // Played from `url` instead of a local file.
    bool streamed = false;

private:
    Status status_ = Pending;
    int32_t frameNumber_ = 0;
    // Index i holds the registration of id i + 1; a released request leaves a null pointer.
    std::vector<AssetRequest*> requests_;
    uint32_t nextRequestId_ = 1;
};

class AssetRequest {
public:
    using Callback = std::function<void(Asset*)>;

    // A request without anything: its completion never runs.
    AssetRequest() = default;
    // Without an asset the completion runs once, later, with null; with one it runs once the asset
    // is (or already is) ready or failed.
    AssetRequest(Asset* asset, Callback callback);
    AssetRequest(AssetRequest&& other) noexcept;
    AssetRequest& operator=(AssetRequest&& other) noexcept;
    AssetRequest(const AssetRequest&) = delete;
    AssetRequest& operator=(const AssetRequest&) = delete;
    ~AssetRequest() { Release(); }

    Asset* GetAsset() const { return asset_; }
    // Marks the asset as needed in that frame of the asset manager.
    void SetFrameNumber(int32_t frame) {
        if (asset_) asset_->SetFrameNumber(frame);
    }
    // Posts the completion run, replacing one still pending.
    void ExecuteCallbackDeferred();
    // Withdraws the registration and any pending run; the asset is not touched.
    void Release();

private:
    friend class Asset;
    void TakeFrom(AssetRequest& other);

    Asset* asset_ = nullptr;
    uint32_t id_ = 0;
    Callback callback_;
    OperationHandle pendingOperation_;
};

}  // namespace lorimo::viewer
