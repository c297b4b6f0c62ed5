#pragma once
// What the views use of the viewer session and its media, as small interfaces: the model maps'
// image cache and the presenter's camera. The session provides them;
// tests give their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Path.h"

namespace lorimo::render {
class IRenderImage;
class ImageResource;
class VIGImage;
}  // namespace lorimo::render

namespace lorimo::common {

// Images shared by name across the session's views.
class ModelMaps {
public:
    // The image registered under `name`, loaded from `path` on first use; null when it cannot be made.
    virtual render::IRenderImage* GetImage(const std::string& name, const Path& path) = 0;
    // The image resource registered under `name`, loaded from `path` on first use; null when the
    // maps keep no image resources.
    virtual render::ImageResource* GetImageResource(const std::string& name, const Path& path) {
        (void)name;
        (void)path;
        return nullptr;
    }

protected:
    ~ModelMaps() = default;
};

}  // namespace lorimo::common

namespace lorimo::viewer {

struct MediaAssetComponent;

// The session's asset manager and animated-image manager (engine/viewer/assets/).
class AssetManager;
class VIGImageManager;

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

}  // namespace lorimo::viewer
