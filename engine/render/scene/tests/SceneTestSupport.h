#pragma once
// A render model with fixed bounds and a chosen kind, and a scene whose entities the tests place.

#include <string>

#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Scene.h"

namespace lorimo::render::test {

class BoxModel final : public RenderModelImpl {
public:
    explicit BoxModel(const Box2f& box, ModelType type = ModelType::Shape, bool dynamic = false)
        : RenderModelImpl(type), box_(box), dynamic_(dynamic) {}
    Box2f GetBounds() const override { return box_; }
    bool IsReady() const override { return true; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
    bool HasDynamicBounds() const override { return dynamic_; }
    void Resize(const Box2f& box) {
        box_ = box;
        NotifyBoundsChanged(box);
    }

private:
    Box2f box_;
    bool dynamic_;
};

inline Affine2D Move(double x, double y) { return Affine2D::Translation(x, y); }

}  // namespace lorimo::render::test
