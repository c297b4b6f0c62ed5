#pragma once
// What the views use of the viewer session and its media, as small interfaces: the model maps'
// image cache, the presenter's camera and the animated-image manager. The session provides them;
// tests give their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Path.h"

namespace lorimo::render {
class IRenderImage;
class VIGImage;
}  // namespace lorimo::render

namespace lorimo::common {

// Images shared by name across the session's views.
class ModelMaps {
public:
    // The image registered under `name`, loaded from `path` on first use; null when it cannot be made.
    virtual render::IRenderImage* GetImage(const std::string& name, const Path& path) = 0;

protected:
    ~ModelMaps() = default;
};

}  // namespace lorimo::common

namespace lorimo::viewer {

struct MediaAssetComponent;

// A media asset the asset manager has resolved.
class Asset {
public:
    // It exists and its status is ready.
    virtual bool IsReady() const = 0;
    virtual Path GetLocalPath() const = 0;

protected:
    ~Asset() = default;
};

// A pending asset request; dropping it drops its callback.
class AssetRequestHandle {
public:
    virtual ~AssetRequestHandle() = default;
    virtual void SetLoadPriority(int32_t priority) = 0;
};
using AssetRequest = std::unique_ptr<AssetRequestHandle>;

class AssetManager {
public:
    // The callback runs on the main thread with the asset (which may not be ready).
    virtual AssetRequest RequestAsset(const MediaAssetComponent& asset, std::function<void(Asset*)> callback) = 0;

protected:
    ~AssetManager() = default;
};

// What a view asks of the scene view that owns it.
class ISceneViewHost {
public:
    // Draw again at the next frame.
    virtual void RequestRedraw() = 0;

protected:
    ~ISceneViewHost() = default;
};

// Camera statuses: 1 running; 2 to 7 stopped for one reason or another.
class IViewerVideoCameraStatusListener {
public:
    virtual ~IViewerVideoCameraStatusListener() = default;
    virtual void OnStatusChanged(int32_t status) = 0;
};

class ViewerVideoCameraController {
public:
    // One listener, told on the main thread.
    virtual void SetStatusListener(IViewerVideoCameraStatusListener* listener) = 0;
    virtual bool IsMirrored() const = 0;
    // The current picture, null when there is none.
    virtual render::IRenderImage* GetCurrentImage() = 0;

protected:
    ~ViewerVideoCameraController() = default;
};

// Asset statuses of the media asset manager: 0 ready, 1 processing, 2 not found, 3 conversion
// failed, 4 network failure.
namespace mam {
enum AssetStatus : int32_t {
    kReady = 0,
    kProcessing = 1,
    kErrorAssetNotFound = 2,
    kErrorAssetConversionFailed = 3,
    kErrorNetworkCommunicationFailure = 4,
};
}

// Animated VIG images by media asset id.
class VIGImageManager {
public:
    using Callback = std::function<void(render::VIGImage* image, mam::AssetStatus status)>;
    // A request id, never 0; the callback runs on the main thread.
    virtual int32_t RequestImage(const std::string& mediaAssetId, const std::string& objectId, Callback callback) = 0;
    // Nothing for an unknown id.
    virtual void CancelRequest(int32_t id) = 0;

protected:
    ~VIGImageManager() = default;
};

}  // namespace lorimo::viewer
