#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Scene.h"
#include "engine/render/scene/ShadowGenerator.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

// A red square with a black drop shadow, drawn by the canvas on llvmpipe and read back.
class ShadowGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
        system.GetCanvasRenderer()->SetModelRoutine(
            ModelType::Shape, [this](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl&) {
                float transform[16];
                RenderSystem::TransformForBox(entity.entityMatrix, entity.GetLocalBounds(), transform);
                const float red[4] = {1, 0, 0, 1};
                system.DrawColouredQuad(*canvas.GetCommands(), transform, red, canvas.GetCanvasState());
            });
        scene = system.CreateScene();
    }
    void TearDown() override {
        if (!system.IsInitialized()) return;
        system.DestroyScene(scene);
        system.Shutdown();
    }

    std::vector<RGBA> Draw(IRenderContext& context) {
        Projection camera = Projection::Orthographic(0, 64, 64, 0, -1, 1);
        camera.viewport[2] = camera.viewport[3] = 64;
        context.RenderScene(*scene, camera, 0);
        return testing::SubmitAndReadBack(context);
    }

    RenderSystem system;
    Scene* scene = nullptr;
};

TEST_F(ShadowGLTest, ABlurredSilhouetteFallsBehindTheEntityAtItsOffset) {
    RenderContextSettings stencil;
    stencil.flags[1] = true;
    IRenderContext* context = system.CreateRenderContext({64, 64}, stencil);
    ASSERT_NE(context, nullptr);
    Entity* square = scene->CreateEntity(
        system.GetModels().Create<test::BoxModel>(Box2f(0, 0, 20, 20))->GetRenderModel());
    square->SetTransform(test::Move(16, 16));
    // The silhouette covers 26..46 on both axes; the shadow rectangle 3 blur radii more.
    square->SetShadow({10, 10}, {0, 0, 1}, false, 1, 2, 1);
    const auto out = Draw(*context);
    ASSERT_EQ(square->GetShadow()->state, 2);
    auto at = [&](int x, int y) { return out[size_t(y * 64 + x)]; };

    EXPECT_EQ(at(20, 20), (RGBA{255, 0, 0, 255})) << "the square over its shadow";
    EXPECT_EQ(at(30, 30), (RGBA{255, 0, 0, 255}));
    const RGBA core = at(40, 40);
    EXPECT_TRUE(core[0] <= 2 && core[1] <= 2 && core[2] >= core[3] - 2) << "the shadow is blue";
    EXPECT_GE(core[3], 245) << "and opaque inside the silhouette";
    EXPECT_EQ(at(10, 10)[3], 0) << "nothing above and left of the square";
    EXPECT_EQ(at(60, 60)[3], 0) << "nothing beyond the shadow rectangle";
    // Across the silhouette's edge at x = 46 the alpha falls smoothly.
    int previous = 256;
    for (int x = 40; x <= 54; ++x) {
        const int alpha = at(x, 40)[3];
        EXPECT_LE(alpha, previous) << x;
        previous = alpha;
    }
    EXPECT_GT(at(47, 40)[3], 30) << "blurred beyond the edge";
    EXPECT_LT(at(45, 40)[3], 250) << "blurred inside the edge";
    EXPECT_NEAR(at(46, 40)[3], 128, 40);
}

TEST_F(ShadowGLTest, TheSilhouetteKeepsItsWayUp) {
    RenderContextSettings stencil;
    stencil.flags[1] = true;
    IRenderContext* context = system.CreateRenderContext({64, 64}, stencil);
    ASSERT_NE(context, nullptr);
    // A square with a bar along the top of its right side.
    EntityGroup* group = scene->CreateEntityGroup();
    Entity* square = scene->CreateEntity(
        system.GetModels().Create<test::BoxModel>(Box2f(0, 0, 20, 20))->GetRenderModel());
    Entity* bar = scene->CreateEntity(
        system.GetModels().Create<test::BoxModel>(Box2f(0, 0, 20, 4))->GetRenderModel());
    group->AddChild(*square);
    group->AddChild(*bar);
    bar->SetTransform(test::Move(20, 0));
    group->SetTransform(test::Move(4, 4));
    group->SetShadow({4, 30}, {0, 0, 0}, false, 1, 0.5f, 1);
    const auto out = Draw(*context);
    ASSERT_EQ(group->GetShadow()->state, 2);
    auto alpha = [&](int x, int y) { return out[size_t(y * 64 + x)][3]; };
    // The bar's shadow lies at 28..48 x 34..38; upside down it would be at 50..54.
    EXPECT_GT(alpha(40, 36), 200);
    EXPECT_EQ(alpha(40, 52), 0);
    EXPECT_GT(alpha(16, 50), 200) << "the square's shadow";
}

}  // namespace
}  // namespace lorimo::render
