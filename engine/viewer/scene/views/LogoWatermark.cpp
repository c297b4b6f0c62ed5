#include "engine/viewer/scene/views/LogoWatermark.h"

#include <algorithm>

#include "engine/render/RenderContext.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/StaticImage.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

std::pair<float, float> LogoDrawSize(float w, float h, bool halfSize) {
    float dw = w, dh = h;
    if (w > 400 || h > 160) {
        const float maxW = w <= 250 ? w : 250, maxH = h <= 100 ? h : 100;
        const float f = std::min(maxW / w, maxH / h);
        dw = w * f;
        dh = h * f;
    }
    if (halfSize) {
        dw /= 2;
        dh /= 2;
    }
    return {dw, dh};
}

std::pair<float, float> LogoOrigin(const RectI& viewport, float drawnHeight) {
    return {float(viewport.x) + 10, float(viewport.y) + float(viewport.w) - drawnHeight - 13};
}

CoreLogoWatermark::CoreLogoWatermark(render::ImageResourceManager& images, AssetManager& assets,
                                     const MediaAssetComponent& logo, ISceneViewHost& host)
    : images_(images), halfSize_(false), host_(host) {
    request_ = assets.RequestImage(logo, [this, alive = std::weak_ptr<bool>(alive_)](Asset* asset) {
        if (alive.expired()) return;
        if (Asset::IsReady(asset)) LoadImage(asset->localPath);
    });
}

CoreLogoWatermark::CoreLogoWatermark(render::ImageResourceManager& images, const Path& base, ISceneViewHost& host)
    : images_(images), halfSize_(true), host_(host) {
    Path path = base;
    LoadImage(path.Append("images/watermark.png"));
}

CoreLogoWatermark::~CoreLogoWatermark() {
    alive_.reset();
    request_.Release();
    image_.reset();
}

void CoreLogoWatermark::LoadImage(const Path& path) {
    // The new image replaces the old one before it answers, since a failed load answers at once.
    render::UniqueImageResource previous = std::move(image_);
    image_ = images_.LoadStaticImageAsync(
        path,
        [this, path, alive = std::weak_ptr<bool>(alive_)](bool success) {
            if (!alive.expired()) OnImageLoaded(success, path);
        },
        false, false);
    previous.reset();
}

void CoreLogoWatermark::OnImageLoaded(bool success, const Path& path) {
    if (!success || !image_) {
        LogFormat(LOG_ERROR, "LogoWatermark::LoadImage: failed to load %s", path.Text());
        return;
    }
    const TSize<int> size = image_->GetSize();
    std::tie(width_, height_) = LogoDrawSize(float(size.width), float(size.height), halfSize_);
    host_.RequestRedraw();
}

void CoreLogoWatermark::Draw(render::IRenderContext& context, const RectI& viewport) {
    if (!image_) return;
    auto* image = dynamic_cast<render::StaticImage*>(image_.get());
    if (!image) return;
    const auto [x, y] = LogoOrigin(viewport, height_);
    context.DrawImage(*image, Cxform(), Box2f(0, 0, 1, 1), 0, x, y, width_, height_);
}

bool CoreLogoWatermark::IsLoaded() const { return image_ && image_->IsReady(); }

void CoreLogoWatermark::SetLoadPriority(int32_t priority) {
    request_.SetFrameNumber(priority);
}

}  // namespace lorimo::viewer
