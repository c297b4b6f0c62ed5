#pragma once
// The small logo in the bottom-left corner of the content: the presentation's own logo (a media
// asset) or the product's watermark picture from the application's resources.

#include <cstdint>
#include <utility>

#include "engine/render/images/ImageResource.h"
#include "engine/viewer/assets/Asset.h"
#include "engine/viewer/scene/views/ViewerServices.h"
#include "foundation/Path.h"
#include "foundation/Rect.h"

namespace lorimo {
struct InputEvent;
}

namespace lorimo::render {
class IRenderContext;
class ImageResourceManager;
class StaticImage;
}  // namespace lorimo::render

namespace lorimo::viewer {

class ILogoView {
public:
    virtual ~ILogoView() = default;
    virtual bool HandleInput(const InputEvent& event) = 0;
    virtual void Draw(render::IRenderContext& context, const RectI& viewport) = 0;
    virtual bool IsHovered() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual void SetLoadPriority(int32_t priority) = 0;
};

// The drawn size of a logo of (width, height) pixels: images over 400 x 160 fit into 250 x 100,
// and the watermark is drawn at half that.
std::pair<float, float> LogoDrawSize(float width, float height, bool halfSize);
// The top-left corner of the drawn logo: 10 from the left, 13 above the bottom.
std::pair<float, float> LogoOrigin(const RectI& viewport, float drawnHeight);

class CoreLogoWatermark final : public ILogoView {
public:
    // The document's logo, once its asset is ready.
    CoreLogoWatermark(render::ImageResourceManager& images, AssetManager& assets, const MediaAssetComponent& logo,
                      ISceneViewHost& host);
    // The watermark picture under `base`.
    CoreLogoWatermark(render::ImageResourceManager& images, const Path& base, ISceneViewHost& host);
    ~CoreLogoWatermark() override;
    CoreLogoWatermark(const CoreLogoWatermark&) = delete;
    CoreLogoWatermark& operator=(const CoreLogoWatermark&) = delete;

    // Replaces the image with one loaded from `path`.
    void LoadImage(const Path& path);

    bool HandleInput(const InputEvent&) override { return false; }
    void Draw(render::IRenderContext& context, const RectI& viewport) override;
    bool IsHovered() const override { return false; }
    bool IsLoaded() const override;
    void SetLoadPriority(int32_t priority) override;

    std::pair<float, float> GetDrawnSize() const { return {width_, height_}; }
    bool HasImage() const { return image_ != nullptr; }

private:
    void OnImageLoaded(bool success, const Path& path);

    render::ImageResourceManager& images_;
    render::UniqueImageResource image_;
    AssetRequest request_;
    float width_ = 0;
    float height_ = 0;
    bool halfSize_;
    ISceneViewHost& host_;
    // Whether this object is still alive when a load callback runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lorimo::viewer
