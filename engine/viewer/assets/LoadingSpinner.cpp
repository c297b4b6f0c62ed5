#include "engine/viewer/assets/LoadingSpinner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/images/ImageResource.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/scene/views/ViewerServices.h"

namespace lorimo::common {

namespace {

constexpr double kTurn = 6.283185307179586;

std::vector<LoadingSpinner*>& LiveSpinners() {
    static std::vector<LoadingSpinner*> spinners;
    return spinners;
}

float AngleOf(double t) {
    double whole = 0;
    return float(std::modf(t, &whole) * kTurn);
}

}  // namespace

LoadingSpinner::LoadingSpinner(render::Scene& scene, ModelMaps& maps, render::ModelManager& models, const Path& resources)
    : scene_(scene) {
    Path path = resources;
    image_ = maps.GetImageResource(kImageName, path.Append("images/loading.png"));
    if (image_) {
        model_ = models.MakeHandle(models.CreateImageModel(image_));
        entity_ = scene_.CreateEntity(model_.get());
    }
    if (entity_) entity_->SetOpacity(0.0f);
    LiveSpinners().push_back(this);
    if (image_) {
        waitingForLoad_ = true;
        const ObjectId id = image_->WhenLoaded([this](bool success) { OnLoaded(success); });
        if (waitingForLoad_) loadCallback_ = id;
    }
}

LoadingSpinner::~LoadingSpinner() {
    if (waitingForLoad_ && image_) image_->RemoveLoadCallback(loadCallback_);
    auto& live = LiveSpinners();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (entity_) scene_.DestroyEntity(entity_);
    model_.reset();
}

void LoadingSpinner::OnLoaded(bool success) {
    waitingForLoad_ = false;
    if (!success || !entity_) return;
    entity_->SetOpacity(1.0f);
    UpdateTransform();
}

void LoadingSpinner::SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
    UpdateTransform();
}

void LoadingSpinner::SetAngle(float radians) {
    angle_ = radians;
    UpdateTransform();
}

void LoadingSpinner::SetPhase(double t) { SetAngle(AngleOf(t)); }

void LoadingSpinner::SetSize(double size) {
    size_ = size;
    UpdateTransform();
}

void LoadingSpinner::AddTo(render::Entity& parent) {
    if (entity_) parent.AddChild(*entity_);
}

void LoadingSpinner::InsertBefore(render::Entity& sibling) {
    if (entity_ && sibling.GetParent()) sibling.GetParent()->InsertChildBefore(sibling, *entity_);
}

bool LoadingSpinner::Tick(double t) {
    const float angle = AngleOf(t);
    for (LoadingSpinner* spinner : LiveSpinners()) spinner->SetAngle(angle);
    return !LiveSpinners().empty();
}

void LoadingSpinner::UpdateTransform() {
    if (!entity_ || !image_) return;
    const TSize<int> size = image_->GetSize();
    if (size.width <= 0 || size.height <= 0) return;
    const double w = size.width, h = size.height;
    const double c = std::cos(angle_), s = std::sin(angle_);
    // Centre on the origin, fill a size x size square, turn, then move to the position.
    const render::Affine2D rotate{c, s, -s, c, 0, 0};
    const render::Affine2D inner = render::Affine2D::Compose(render::Affine2D::Scale(size_ / w, size_ / h),
                                                             render::Affine2D::Translation(-w / 2, -h / 2));
    entity_->SetTransform(render::Affine2D::Compose(render::Affine2D::Translation(x_, y_),
                                                    render::Affine2D::Compose(rotate, inner)));
}

}  // namespace lorimo::common
