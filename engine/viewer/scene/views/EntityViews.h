#pragma once
// Views of single scene objects. EntityView keeps the object's render entity in step with the
// object (transform, opacity, tint, visibility, drop shadow); ShapeView draws a built vector shape
// through a shape model; the shape views turn arrows, bracket frames, custom SVG shapes and
// ellipses into shapes, some with exact hit tests. Main thread only.

#include <memory>

#include "engine/render/geometry/GeometryHitTest.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/Entity.h"
#include "engine/viewer/scene/views/View.h"
#include "foundation/Transform.h"

namespace lorimo::render {
class Scene;
class ModelManager;
}  // namespace lorimo::render

namespace lorimo::viewer {

class ZObject;
class ZArrow;
class ZBracketFrame;
class ZCircle;
class ZCircleFrame;
class ZShape;
struct HasBorderComponent;
struct HasFillComponent;

// The 2x3 matrix of a similarity transform.
render::Affine2D ToRenderTransform(const SimilarityTransform& transform);

class EntityView : public View {
public:
    // Attaches itself to the object, whose bounds then come from the view.
    EntityView(ZObject& object, IViewObserver* observer);
    ~EntityView() override;

    // Applies a changed transform or tint; opacity and visibility every frame.
    void Update() override;
    // Stores the entity and pushes every state of the object to it.
    void SetRenderEntity(render::Entity* entity) override;

    virtual void UpdateTransform();
    virtual void UpdateOpacity();
    virtual void UpdateColorTransform();
    virtual void UpdateVisibility();
    // `scale`: the side of a square of the bounds' diagonal.
    virtual void UpdateShadow(render::Entity* entity, float scale);

    ZObject& GetObject() const { return object_; }

private:
    ZObject& object_;
};

class ShapeView : public EntityView {
public:
    // The model comes from `models`, which releases it again.
    ShapeView(render::Scene& scene, render::ModelManager& models, ZObject& object, render::Shape2DBuilder shape,
              IViewObserver* observer);
    ~ShapeView() override;

    // The shape's bounds, the unit box when they are empty.
    Box2f GetBounds() const override;
    render::RenderModel* GetModel() const { return model_.get(); }

protected:
    render::Scene& scene_;
    render::Entity* shapeEntity_ = nullptr;
    render::RenderModelPtr model_;
};

class HitTestableShapeView : public ShapeView {
public:
    HitTestableShapeView(render::Scene& scene, render::ModelManager& models, ZObject& object,
                         const render::Shape2DBuilder& shape, render::hittest::GeometryHitTest& hitTest,
                         IViewObserver* observer);
    ~HitTestableShapeView() override;
    bool HitTest(float x, float y) override;

private:
    std::unique_ptr<render::hittest::IGeometryHitTest::Target> target_;
};

// The arrow's shape; an empty one (with a warning) when its geometry holds NaN values.
render::Shape2DBuilder CreateArrowShape(const ZArrow& arrow);

class ArrowView final : public HitTestableShapeView {
public:
    ArrowView(render::Scene& scene, render::ModelManager& models, ZArrow& arrow,
              render::hittest::GeometryHitTest& hitTest, IViewObserver* observer);
};

class BracketView final : public ShapeView {
public:
    BracketView(render::Scene& scene, render::ModelManager& models, ZBracketFrame& frame, IViewObserver* observer);
    // The two brackets only: not the open middle.
    bool HitTest(float x, float y) override;
    double GetLineWidth() const { return lineWidth_; }
    double GetArmLength() const { return armLength_; }

private:
    BracketView(render::Scene& scene, render::ModelManager& models, ZBracketFrame& frame, IViewObserver* observer,
                double lineWidth, double armLength);
    double lineWidth_;
    double armLength_;
};

// The shape of a custom SVG path stretched to fill the object's box; empty when the text does not
// parse or has no area.
render::Shape2DBuilder BuildCustomShape(const ZShape& shape);

class CustomShapeView final : public ShapeView {
public:
    CustomShapeView(render::Scene& scene, render::ModelManager& models, ZShape& shape, IViewObserver* observer);
};

class EllipseView final : public ShapeView {
public:
    EllipseView(render::Scene& scene, render::ModelManager& models, ZCircle& circle, IViewObserver* observer);
    EllipseView(render::Scene& scene, render::ModelManager& models, ZCircleFrame& frame, IViewObserver* observer);
    EllipseView(render::Scene& scene, render::ModelManager& models, ZShape& shape, IViewObserver* observer);
    // In the outer ellipse and, for a ring, strictly outside the inner one.
    bool HitTest(float x, float y) override;

private:
    EllipseView(render::Scene& scene, render::ModelManager& models, ZObject& object, const HasBorderComponent& border,
                const HasFillComponent& fill, IViewObserver* observer, double radiusX, double radiusY,
                double thickness);
    double radiusX_;
    double radiusY_;
    double thickness_;
};

}  // namespace lorimo::viewer
