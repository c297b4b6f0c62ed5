#include "engine/viewer/scene/views/EntityViews.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/views/ShapeStyles.h"
#include "foundation/Log.h"
#include "foundation/SvgValues.h"

namespace lorimo::viewer {

namespace {

// The finest of the renderer's hit-test tessellation levels.
constexpr int32_t kHitTestLevel = 4;

const RectI kNoBox(0, 0, 0, 0);

}  // namespace

render::Affine2D ToRenderTransform(const SimilarityTransform& t) {
    const glm::dmat3x2 m = t.ToMatrix();
    return render::Affine2D{m[0][0], m[0][1], m[1][0], m[1][1], m[2][0], m[2][1]};
}

EntityView::EntityView(ZObject& object, IViewObserver* observer) : View(observer), object_(object) {
    object_.SetView(this);
}

EntityView::~EntityView() {
    if (object_.GetView() == this) object_.SetView(nullptr);
}

void EntityView::Update() {
    View::Update();
    if (object_.IsTransformChanged()) {
        UpdateTransform();
        object_.ClearTransformChanged();
    }
    if (object_.IsColorFilterChanged()) {
        UpdateColorTransform();
        object_.ClearColorFilterChanged();
    }
    UpdateOpacity();
    UpdateVisibility();
}

void EntityView::SetRenderEntity(render::Entity* entity) {
    View::SetRenderEntity(entity);
    UpdateTransform();
    UpdateOpacity();
    UpdateColorTransform();
    UpdateVisibility();
    const Box2f bounds = GetBounds();
    const float w = bounds.GetWidth(), h = bounds.GetHeight();
    UpdateShadow(entity, std::sqrt(w * w + h * h) / 1.4142135f);
}

void EntityView::UpdateTransform() {
    render::Entity* entity = GetRenderEntity();
    if (!entity) return;
    render::Affine2D m = ToRenderTransform(object_.GetTransform());
    if (object_.IsFlipped()) {
        m.a = -m.a;
        m.b = -m.b;
    }
    entity->SetTransform(m);
}

void EntityView::UpdateOpacity() {
    render::Entity* entity = GetRenderEntity();
    if (!entity) return;
    const float opacity = object_.GetOpacity();
    if (!(opacity == entity->GetOpacity())) entity->SetOpacity(opacity);
}

void EntityView::UpdateColorTransform() {
    render::Entity* entity = GetRenderEntity();
    if (!entity) return;
    entity->SetColorTransform(ColorFilterToColorTransform(object_.GetColorFilter()));
}

void EntityView::UpdateVisibility() {
    if (render::Entity* entity = GetRenderEntity()) entity->SetVisible(object_.GetVisibleFlag());
}

void EntityView::UpdateShadow(render::Entity* entity, float scale) {
    const HasShadowComponent* shadow = object_.GetShadowComponent();
    if (!shadow || !entity) return;
    if (!shadow->enabled) {
        entity->RemoveShadow();
        return;
    }
    entity->SetShadow(glm::vec2(shadow->offsetX * scale, shadow->offsetY * scale),
                      glm::vec3(shadow->color.r, shadow->color.g, shadow->color.b), true, shadow->spread,
                      shadow->radius * scale, shadow->alpha);
}

ShapeView::ShapeView(render::Scene& scene, render::ModelManager& models, ZObject& object,
                     render::Shape2DBuilder shape, IViewObserver* observer)
    : EntityView(object, observer), scene_(scene) {
    model_ = models.MakeHandle(models.CreateShapeModel(std::move(shape), false));
    shapeEntity_ = scene_.CreateEntity(model_.get());
    SetRenderEntity(shapeEntity_);
}

ShapeView::~ShapeView() {
    scene_.DestroyEntity(shapeEntity_);
    model_.reset();
}

Box2f ShapeView::GetBounds() const {
    const Box2f bounds = model_ ? model_->GetBounds() : Box2f();
    if (bounds.IsEmpty()) return Box2f(0.0f, 0.0f, 1.0f, 1.0f);
    return bounds;
}

HitTestableShapeView::HitTestableShapeView(render::Scene& scene, render::ModelManager& models, ZObject& object,
                                           const render::Shape2DBuilder& shape,
                                           render::hittest::GeometryHitTest& hitTest, IViewObserver* observer)
    : ShapeView(scene, models, object, shape, observer) {
    target_ = hitTest.CreateCachedTarget(std::make_shared<const render::Shape2DBuilder>(shape), false, kHitTestLevel);
}

HitTestableShapeView::~HitTestableShapeView() { target_.reset(); }

bool HitTestableShapeView::HitTest(float x, float y) { return target_ && target_->HitTest(glm::vec2(x, y), 0.0f); }

render::Shape2DBuilder CreateArrowShape(const ZArrow& arrow) {
    render::FillStyle fill = CreateFillStyle(arrow, kNoBox, 1.0f);
    const render::LineStyle line = CreateLineStyle(arrow);
    if (std::isnan(arrow.arcHeight) || std::isnan(arrow.thickness) || std::isnan(arrow.startEndDistance)) {
        LogFormat(LOG_WARN, "CreateArrowShape: NaN values in ZArrow %s", arrow.GetId());
        return render::Shape2DBuilder();
    }
    AdjustArrowGradient(fill, arrow.startEndDistance, arrow.arcHeight);
    render::Shape2DBuilder builder;
    builder.AddPath(BuildArrowPath(arrow.startEndDistance, arrow.arcHeight, arrow.thickness), fill, line);
    return builder.Build();
}

ArrowView::ArrowView(render::Scene& scene, render::ModelManager& models, ZArrow& arrow,
                     render::hittest::GeometryHitTest& hitTest, IViewObserver* observer)
    : HitTestableShapeView(scene, models, arrow, CreateArrowShape(arrow), hitTest, observer) {}

namespace {

render::Shape2DBuilder BuildBracketShape(const ZBracketFrame& frame, double t, double L) {
    const double hw = frame.width / 2, hh = frame.height / 2;
    render::Path2D path;
    path.MoveTo({-hw, -hh});
    for (const glm::dvec2& p : {glm::dvec2(t - hw + L, -hh), glm::dvec2(t - hw + L, t - hh), glm::dvec2(t - hw, t - hh),
                                glm::dvec2(t - hw, hh - t), glm::dvec2(t - hw + L, hh - t), glm::dvec2(t - hw + L, hh),
                                glm::dvec2(-hw, hh), glm::dvec2(-hw, -hh)})
        path.LineTo(p);
    path.Close();
    path.MoveTo({hw, -hh});
    for (const glm::dvec2& p : {glm::dvec2(hw - t - L, -hh), glm::dvec2(hw - t - L, t - hh), glm::dvec2(hw - t, t - hh),
                                glm::dvec2(hw - t, hh - t), glm::dvec2(hw - t - L, hh - t), glm::dvec2(hw - t - L, hh),
                                glm::dvec2(hw, hh), glm::dvec2(hw, -hh)})
        path.LineTo(p);
    path.Close();
    render::Shape2DBuilder builder;
    builder.AddPath(std::move(path), CreateFillStyle(frame, kNoBox, 1.0f), CreateLineStyle(frame));
    return builder.Build();
}

double BracketLineWidth(const ZBracketFrame& f) { return SmallerSideTwentieth(f.width, f.height) * f.thickness / 10; }
double BracketArmLength(const ZBracketFrame& f) { return std::min(f.width * 0.25, f.height * 0.14285714285714285); }

}  // namespace

BracketView::BracketView(render::Scene& scene, render::ModelManager& models, ZBracketFrame& frame,
                         IViewObserver* observer)
    : BracketView(scene, models, frame, observer, BracketLineWidth(frame), BracketArmLength(frame)) {}

BracketView::BracketView(render::Scene& scene, render::ModelManager& models, ZBracketFrame& frame,
                         IViewObserver* observer, double lineWidth, double armLength)
    : ShapeView(scene, models, frame, BuildBracketShape(frame, lineWidth, armLength), observer),
      lineWidth_(lineWidth),
      armLength_(armLength) {}

bool BracketView::HitTest(float x, float y) {
    const Box2f b = GetObject().GetLocalBounds();
    const glm::vec2 p(x, y);
    if (!b.Contains(p)) return false;
    const float t = float(lineWidth_), L = float(armLength_);
    if (Box2f(b.minX + t, b.minY + t, b.maxX - t, b.maxY - t).Contains(p)) return false;
    return !Box2f(b.minX + L, b.minY, b.maxX - L, b.maxY).Contains(p);
}

render::Shape2DBuilder BuildCustomShape(const ZShape& shape) {
    const float W = float(shape.width), H = float(shape.height);
    const Box2f target(-W / 2, -H / 2, W / 2, H / 2);
    render::Shape2DBuilder builder;
    std::optional<VectorPathData> data = ParseSvgPathData(shape.GetCustomPath().c_str());
    if (!data) return builder.Build();
    render::Path2D path(std::move(*data), render::kFillRuleEvenOdd);
    const Box2d bounds = path.bounds;
    const double w = bounds.GetWidth(), h = bounds.GetHeight();
    if (!(w > 0) || !(h > 0)) return builder;
    const double sx = double(target.GetWidth()) / w, sy = double(target.GetHeight()) / h;
    const glm::dvec2 c = bounds.GetCenter();
    path.Transform(glm::dmat3x2(sx, 0, 0, sy, -c.x * sx, -c.y * sy));
    builder.AddPath(std::move(path), CreateFillStyle(shape, kNoBox, 1.0f), CreateLineStyle(shape));
    return builder.Build();
}

CustomShapeView::CustomShapeView(render::Scene& scene, render::ModelManager& models, ZShape& shape,
                                 IViewObserver* observer)
    : ShapeView(scene, models, shape, BuildCustomShape(shape), observer) {}

namespace {

render::Shape2DBuilder BuildEllipseShape(const HasBorderComponent& border, const HasFillComponent& fill, double rx,
                                         double ry, double thickness) {
    render::Shape2DBuilder builder;
    builder.AddPath(BuildEllipsePath(rx, ry, thickness),
                    thickness > 0 ? CreateFillStyle(fill, kNoBox, 1.0f) : render::FillStyle(),
                    CreateLineStyle(border));
    return builder.Build();
}

}  // namespace

EllipseView::EllipseView(render::Scene& scene, render::ModelManager& models, ZCircle& circle, IViewObserver* observer)
    : EllipseView(scene, models, circle, circle, circle, observer, circle.radius, circle.radius, circle.thickness) {}

EllipseView::EllipseView(render::Scene& scene, render::ModelManager& models, ZCircleFrame& frame,
                         IViewObserver* observer)
    : EllipseView(scene, models, frame, frame, frame, observer, frame.width / 2, frame.width / 2, frame.thickness) {}

EllipseView::EllipseView(render::Scene& scene, render::ModelManager& models, ZShape& shape, IViewObserver* observer)
    : EllipseView(scene, models, shape, shape, shape, observer, shape.width / 2, shape.height / 2, shape.thickness) {}

EllipseView::EllipseView(render::Scene& scene, render::ModelManager& models, ZObject& object,
                         const HasBorderComponent& border, const HasFillComponent& fill, IViewObserver* observer,
                         double radiusX, double radiusY, double thickness)
    : ShapeView(scene, models, object, BuildEllipseShape(border, fill, radiusX, radiusY, thickness), observer),
      radiusX_(radiusX),
      radiusY_(radiusY),
      thickness_(thickness) {}

bool EllipseView::HitTest(float x, float y) {
    const double rx = radiusX_, ry = radiusY_;
    const double px = x, py = y;
    const bool outer = rx * rx * ry * ry >= px * px * ry * ry + py * py * rx * rx;
    const double d = std::min(rx, ry) * thickness_ / 100;
    const double ix = rx - d, iy = ry - d;
    if (ix > 0 && iy > 0) return outer && ix * ix * iy * iy < px * px * iy * iy + py * py * ix * ix;
    return outer;
}

}  // namespace lorimo::viewer
