#pragma once
// The image and SWF views that the image-based and SWF-based views hold, as the interfaces those
// views use, and the factory through which the viewer session makes them with its asset manager,
// model maps and image downloader.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/Bounds.h"
#include "foundation/Transform.h"

namespace lorimo::render {
class Entity;
class Scene;
}  // namespace lorimo::render

namespace lorimo::viewer {

class AssetManager;
struct ImageComponent;
struct MediaAssetComponent;
struct SwfGraphicsComponent;

class ImageView {
public:
    virtual ~ImageView() = default;
    virtual render::Entity* GetRenderEntity() const = 0;
    // Told once the load has ended, successfully or not.
    virtual void SetCompletionCallback(std::function<void(bool)> callback) = 0;
    virtual void Load(AssetManager& assets) = 0;
    virtual void SetTransform(const SimilarityTransform& transform) = 0;
    virtual Box2f GetBounds() const = 0;
    virtual bool IsImageReady() const = 0;
};

class SwfView {
public:
    static constexpr int32_t kLoaded = 2;
    virtual ~SwfView() = default;
    virtual render::Entity* GetRenderEntity() const = 0;
    virtual void SetCompletionCallback(std::function<void(bool)> callback) = 0;
    virtual void LoadAsset(AssetManager& assets, int32_t priority) = 0;
    virtual void SetLoadPriority(int32_t priority) = 0;
    virtual int32_t GetState() const = 0;
    virtual void SetTransform(const SimilarityTransform& transform) = 0;
    virtual Box2f GetBounds() const = 0;
};

class MediaViewFactory {
public:
    virtual std::unique_ptr<ImageView> CreateImageView(render::Scene& scene, const ImageComponent& image,
                                                       const MediaAssetComponent& asset, double start,
                                                       float scale) = 0;
    // `flag3` and `flag2`: the layer's compatibility flags, handed over unchanged.
    virtual std::unique_ptr<SwfView> CreateSwfView(render::Scene& scene, const SwfGraphicsComponent& swf,
                                                   const MediaAssetComponent& asset,
                                                   const std::optional<std::pair<double, double>>& origin,
                                                   bool flag3, bool flag2) = 0;

protected:
    ~MediaViewFactory() = default;
};

}  // namespace lorimo::viewer
