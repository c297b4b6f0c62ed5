#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/image/ImageWriter.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/Scene.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using RGBA = std::array<int, 4>;

std::string Text(const RGBA& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

// Scenes drawn by the canvas renderer on Mesa's llvmpipe, with the job system running so that
// images load; shapes are drawn at their level 3, which they build at once.
class CanvasSceneGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(platform::GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
    }
    static void TearDownTestSuite() { platform::GetGLDevice().Shutdown(); }

    void SetUp() override {
        JobSystemSettings jobSettings;
        jobSettings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, jobSettings));
        RenderSettings settings;
        settings.forceShapeLevel = true;
        settings.forcedShapeLevel = 3;
        system = std::make_unique<RenderSystem>(nullptr, settings);
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system->Init(nullptr));
        system->BeginFrame();
        scene = system->CreateScene();
    }
    void TearDown() override {
        if (system->IsInitialized()) {
            system->DestroyScene(scene);
            system->GetImageResources()->ReleaseAll();
            system->Shutdown();
        }
        GetJobSystem()->Stop();
    }

    RenderContext* Context(int32_t width, int32_t height) {
        RenderContextSettings settings;
        settings.flags[1] = true;
        return static_cast<RenderContext*>(system->CreateRenderContext({width, height}, settings));
    }
    static Projection Camera(int32_t width, int32_t height) {
        Projection p = Projection::Orthographic(0, width, height, 0, -1, 1);
        p.viewport[2] = float(width);
        p.viewport[3] = float(height);
        return p;
    }
    // Delivers jobs and runs frames until done.
    bool PumpUntil(const std::function<bool()>& done, int rounds = 5000) {
        for (int i = 0; i < rounds; ++i) {
            if (done()) return true;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            system->EndFrame();
            system->BeginFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    std::vector<RGBA> Render(RenderContext& context, RenderResult* result = nullptr) {
        const TSize<int> size = context.GetSize();
        const RenderResult r = context.RenderScene(*scene, Camera(size.width, size.height), 0);
        if (result) *result = r;
        context.Submit();
        std::vector<uint8_t> bytes(size_t(size.width * size.height * 4), 0xCD);
        context.ReadPixels(0, 0, size.width, size.height, bytes.data());
        std::vector<RGBA> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return pixels;
    }
    ShapeModelImpl* Shape(Path2D path, const FillStyle& fill, const LineStyle& line = LineStyle()) {
        RenderModel* model = system->GetModels().CreateShapeModel(MakeSinglePathShape(std::move(path), fill, line), true);
        auto* shape = static_cast<ShapeModelImpl*>(model->GetImpl());
        EXPECT_TRUE(PumpUntil([&] { return shape->IsLevelReady(3); }));
        return shape;
    }

    lorimo::test::TempDir dir;
    EngineScheduler scheduler;
    std::unique_ptr<RenderSystem> system;
    Scene* scene = nullptr;
};

Path2D Rectangle(double x0, double y0, double x1, double y1) {
    Path2D path;
    path.AddRectangle({x0, y0}, {x1, y1});
    return path;
}

TEST_F(CanvasSceneGLTest, AShapeMaskedByACircleShowsOnlyInsideIt) {
    ShapeModelImpl* square = Shape(Rectangle(0, 0, 32, 32), Color(1, 0, 0, 1));
    Path2D disc;
    disc.AddCircle({16, 16}, 12);
    ShapeModelImpl* circle = Shape(std::move(disc), Color(0, 0, 1, 1));
    Entity* content = scene->CreateEntity(square->GetRenderModel());
    Entity* mask = scene->CreateEntity(circle->GetRenderModel());
    content->SetMask(mask);

    RenderContext* context = Context(32, 32);
    const auto out = Render(*context);
    const auto at = [&](int x, int y) { return out[size_t(y * 32 + x)]; };
    EXPECT_EQ(at(16, 16), (RGBA{255, 0, 0, 255})) << Text(at(16, 16));
    EXPECT_EQ(at(16, 6), (RGBA{255, 0, 0, 255})) << "inside the circle near its top";
    EXPECT_EQ(at(6, 16), (RGBA{255, 0, 0, 255}));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 2}, {5, 5}})
        EXPECT_EQ(at(x, y)[3], 0) << "outside the circle at " << x << "," << y << ": " << Text(at(x, y));
    for (const RGBA& p : out) EXPECT_EQ(p[2], 0) << "the mask itself is never drawn";

    // An unmasked shape drawn after the masked one covers its whole area again.
    ShapeModelImpl* green = Shape(Rectangle(0, 0, 4, 4), Color(0, 1, 0, 1));
    scene->CreateEntity(green->GetRenderModel());
    const auto again = Render(*context);
    EXPECT_EQ(again[0], (RGBA{0, 255, 0, 255})) << "the stencil is back at depth 0 outside the mask";
}

TEST_F(CanvasSceneGLTest, TranslucentGradientShapesBlendOnceOverTheirBackground) {
    ShapeModelImpl* back = Shape(Rectangle(0, 0, 16, 8), Color(1, 1, 1, 1));
    ShapeModelImpl* ramp = Shape(Rectangle(0, 0, 16, 8),
                                 FillStyle::MakeHorizontalGradient(Color(0, 0, 0, 0.5f), Color(0, 0, 0, 0.5f)));
    scene->CreateEntity(back->GetRenderModel());
    scene->CreateEntity(ramp->GetRenderModel());
    RenderContext* context = Context(16, 8);
    const auto out = Render(*context);
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(out[size_t(3 * 16 + x)][0], 128, 2) << x;
}

}  // namespace
}  // namespace lorimo::render
