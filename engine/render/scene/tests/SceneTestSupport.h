#pragma once
// A render model with fixed bounds and a chosen kind, and a scene whose entities the tests place;
// a canvas fixture: a render system on a recording backend, a 100 x 100 target with a stencil
// buffer and an empty 2D scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/Scene.h"
#include "engine/render/testing/RecordingBackend.h"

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

class CanvasFixture : public ::testing::Test {
protected:
    void StartCanvas(const RenderSettings& settings) {
        system = std::make_unique<RenderSystem>(nullptr, settings);
        system->SetBackendFactory(RecordingBackendFactory(backend));
        ASSERT_TRUE(system->Init(nullptr));
        system->BeginFrame();
        RenderContextSettings stencil;
        stencil.flags[1] = true;
        context = static_cast<RenderContext*>(system->CreateRenderContext({100, 100}, stencil));
        scene = system->CreateScene();
    }
    void TearDown() override {
        if (!system) return;
        system->DestroyScene(scene);
        system->Shutdown();
    }
    // The canvas's 100 x 100 world on 100 x 100 pixels, y down.
    static Projection Camera() {
        Projection p = Projection::Orthographic(0, 100, 100, 0, -1, 1);
        p.viewport[2] = p.viewport[3] = 100;
        return p;
    }
    // The commands of the next submission of the target; none when nothing was recorded.
    std::vector<uint8_t> Submitted() {
        const size_t before = backend->draws.size();
        context->Submit();
        return backend->draws.size() > before ? backend->draws.back().commands : std::vector<uint8_t>{};
    }

    std::unique_ptr<RenderSystem> system;
    RecordingBackend* backend = nullptr;
    RenderContext* context = nullptr;
    Scene* scene = nullptr;
};

}  // namespace lorimo::render::test
