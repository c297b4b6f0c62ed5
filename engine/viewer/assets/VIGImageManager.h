#pragma once
// Animated images by media asset id: the media asset manager's information about the asset (asked
// through the viewer asset manager, which keeps polling while the service still converts it)
// gives the image's size and one VIG file per level; the image is created with them, every level
// file is downloaded and handed to the image, and the view that asked is told the outcome once.
// Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/mam/AssetInfo.h"
#include "engine/viewer/assets/Asset.h"

namespace lorimo::render {
class ImageResourceManager;
class VIGImage;
}  // namespace lorimo::render

namespace lorimo::viewer {

class AssetManager;

class VIGImageManager {
public:
    // The image, or null, and the outcome: ready, or the error status of the query.
    using Callback = std::function<void(render::VIGImage* image, mam::AssetStatus status)>;

    explicit VIGImageManager(render::ImageResourceManager& images) : images_(images) {}
    ~VIGImageManager() { Clear(); }
    VIGImageManager(const VIGImageManager&) = delete;
    VIGImageManager& operator=(const VIGImageManager&) = delete;

    void Init(AssetManager* assets) { assets_ = assets; }
    // The request id (1, 2, ...); the callback runs later, once.
    int32_t CreateVIGImage(const std::string& mediaAssetId, const std::string& name, Callback callback);
    // Nothing is delivered for the request afterwards; its image is released. Unknown ids do nothing.
    void ReleaseVIGImage(int32_t id);
    // Once per frame: makes the next missing level file of every image drawn this frame urgent.
    void Update();
    void Clear();

private:
    struct VIGImageRequest {
        std::string name;
        std::string mediaAssetId;
        int32_t id = 0;
        render::VIGImage* image = nullptr;
        std::vector<AssetRequest> fileRequests;
        Callback callback;
    };

    void OnAnimImageMASResponse(int32_t id, mam::AssetInfoRequestResult& result);
    void OnVIGFileDownloaded(int32_t id, int32_t level, const Path& localPath, Asset* asset);
    void SetImage(VIGImageRequest& request, render::VIGImage* image);
    void Destroy(VIGImageRequest& request);

    render::ImageResourceManager& images_;
    AssetManager* assets_ = nullptr;
    int32_t nextId_ = 1;
    std::list<VIGImageRequest> requests_;
    std::unordered_map<int32_t, std::list<VIGImageRequest>::iterator> requestsById_;
    std::unordered_set<int32_t> pendingQueries_;
};

}  // namespace lorimo::viewer
