#include "engine/viewer/scene/views/AnimView.h"

#include <algorithm>

#include "engine/render/images/VIGImage.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/assets/VIGImageManager.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

AnimView::AnimView(render::Scene& scene, ZAnimatedImage& object, VIGImageManager& images, ImageModelMaker makeModel,
                   IViewObserver* observer)
    : EntityView(object, observer), image_(object), scene_(scene), images_(images), makeModel_(std::move(makeModel)) {
    group_ = scene_.CreateEntityGroup();
    SetRenderEntity(group_);
}

AnimView::~AnimView() {
    scene_.DestroyEntity(group_);
    if (model_) {
        if (hasLoadedCallback_) model_->CancelWhenReady(loadedCallback_);
        model_.reset();
    }
    if (requestId_ != 0) images_.ReleaseVIGImage(requestId_);
}

void AnimView::Load(ViewLoadContext& context) {
    (void)context;
    NotifyLoadStarted();
    requestId_ = images_.CreateVIGImage(image_.mediaAssetId, image_.GetId(),
                                        [this](render::VIGImage* image, mam::AssetStatus status) { OnImage(image, status); });
}

void AnimView::OnImage(render::VIGImage* image, mam::AssetStatus status) {
    if (status > mam::processing || !image) {
        NotifyLoaded();
        Log(LOG_ERROR, kLogChannel, "AnimView::Load: failed to create model.");
        return;
    }
    vig_ = image;
    if (model_ && hasLoadedCallback_) model_->CancelWhenReady(loadedCallback_);
    hasLoadedCallback_ = false;
    scene_.DestroyEntity(imageEntity_);
    imageEntity_ = nullptr;
    model_ = makeModel_ ? makeModel_(*image) : render::RenderModelPtr();
    if (model_) {
        imageEntity_ = scene_.CreateEntity(model_.get());
        if (imageEntity_) group_->AddChild(*imageEntity_);
    }
    const TSize<int> size = image->GetSize();
    const float w = float(size.width), h = float(size.height);
    const float larger = std::max(w, h);
    scale_ = larger > 0 ? 1.0f / larger : 1.0f;
    offsetX_ = -0.5f * w;
    offsetY_ = -0.5f * h;
    UpdateTransform();
    if (!model_) {
        NotifyLoaded();
        return;
    }
    // A finished model answers at once, without an id; otherwise the id cancels the callback.
    hasLoadedCallback_ = true;
    loadedCallback_ = model_->WhenReady([this](bool) {
        hasLoadedCallback_ = false;
        NotifyLoaded();
    });
}

void AnimView::UpdateTransform() {
    if (!vig_ || !group_) return;
    const render::Affine2D m = ToRenderTransform(image_.GetTransform());
    double a = m.a * scale_, b = m.b * scale_, c = m.c * scale_, d = m.d * scale_;
    if (image_.IsFlipped()) {
        a = -a;
        b = -b;
    }
    const double tx = offsetX_ * a + offsetY_ * c + m.tx;
    const double ty = offsetX_ * b + offsetY_ * d + m.ty;
    group_->SetTransform(render::Affine2D{a, b, c, d, tx, ty});
    const TSize<int> size = vig_->GetSize();
    const float hw = float(size.width) * scale_ * 0.5f, hh = float(size.height) * scale_ * 0.5f;
    bounds_ = Box2f(-hw, -hh, hw, hh);
    image_.MarkChanged();
}

}  // namespace lorimo::viewer
