#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/models/ZoomAreaDecoratorModel.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Scene.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/testing/RecordingBackend.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;
using test::Records;
using Op = RenderCommandOp;

// The canvas's content routines against a backend that records commands: which pipelines, states
// and requests a frame produces.
class CanvasContentTest : public test::CanvasFixture {
protected:
    void Start(const RenderSettings& settings = {}) { StartCanvas(settings); }
    // Level 3 built and uploaded.
    ShapeModelImpl* Shape(Shape2DBuilder shape) {
        RenderModel* model = system->GetModels().CreateShapeModel(std::move(shape), true);
        auto* impl = static_cast<ShapeModelImpl*>(model->GetImpl());
        for (int i = 0; i < 10 && !impl->IsLevelReady(3); ++i) {
            system->EndFrame();
            system->BeginFrame();
        }
        EXPECT_TRUE(impl->IsLevelReady(3));
        return impl;
    }
    // One canvas pass without processing its requests.
    RenderResult Draw() {
        std::vector<EntityImpl*> all;
        scene->GetImpl().GetEntities(all);
        const ViewTransform view(Camera(), 1);
        return system->GetCanvasRenderer()->DrawEntities(*context, *scene->GetImpl().GetRoot(), all, view);
    }
    static std::vector<std::string> Pipelines(const std::vector<uint8_t>& commands) {
        std::vector<std::string> labels;
        for (const cmd::Pipeline& p : Records<cmd::Pipeline>(commands, Op::SetPipeline))
            labels.push_back(p.pipeline ? static_cast<RecordingBackend::Pipeline*>(p.pipeline)->label : "(none)");
        return labels;
    }

};

Path2D Square(double x0, double y0, double x1, double y1) {
    Path2D path;
    path.AddRectangle({x0, y0}, {x1, y1});
    return path;
}

TEST_F(CanvasContentTest, GradientsChooseTheirPipelineByStopsSpreadAndFocus) {
    Start();
    const Color a(1, 0, 0, 1), b(0, 0, 1, 1), c(0, 1, 0, 1);
    struct Case {
        const char* name;
        FillStyle fill;
        const char* pipeline;
    } cases[] = {
        {"two padded stops, linear",
         FillStyle::MakeLinearGradient({{a, 0}, {b, 1}}, GradientSpread::Pad, GradientUnit::Ratio, 0, 0, 1, 0),
         "Simple linear gradient"},
        {"two padded stops, radial from its centre",
         FillStyle::MakeRadialGradient({{a, 0}, {b, 1}}, GradientSpread::Pad, GradientUnit::Ratio, 0.5f, 0.5f, 0.5f,
                                       0.5f, 0.5f),
         "Simple radial gradient"},
        {"two padded stops, radial with a focal point",
         FillStyle::MakeRadialGradient({{a, 0}, {b, 1}}, GradientSpread::Pad, GradientUnit::Ratio, 0.5f, 0.5f, 0.5f,
                                       0.6f, 0.5f),
         "Simple radial gradient"},
        {"two stops reflected",
         FillStyle::MakeLinearGradient({{a, 0}, {b, 1}}, GradientSpread::Reflect, GradientUnit::Ratio, 0, 0, 1, 0),
         "Complex gradient"},
        {"three stops",
         FillStyle::MakeLinearGradient({{a, 0}, {b, 0.5f}, {c, 1}}, GradientSpread::Pad, GradientUnit::Ratio, 0, 0, 1, 0),
         "Complex gradient"},
        {"one stop", FillStyle::MakeLinearGradient({{a, 0}}, GradientSpread::Pad, GradientUnit::Ratio, 0, 0, 1, 0),
         "Complex gradient"},
    };
    for (const Case& k : cases) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        system->SetGradientFill(*context->GetCommands(), identity, Box2f(0, 0, 1, 1), *k.fill.GetGradient(),
                                PipelineSettings{});
        system->DrawUnitQuad(*context->GetCommands());
        EXPECT_EQ(Pipelines(Submitted()), std::vector<std::string>{k.pipeline}) << k.name;
    }
}

TEST_F(CanvasContentTest, MaskGeometryIsTheFillsWithoutTheStrokes) {
    Start();
    // A filled square with a stroke of constant screen width around it.
    Shape2DBuilder framed = MakeSinglePathShape(Square(10, 10, 50, 50), Color(1, 0, 0, 1), LineStyle(Color(0, 0, 0, 1), 2));
    ShapeModelImpl* shape = Shape(framed);
    ShapeModelImpl* content = Shape(MakeSinglePathShape(Square(0, 0, 60, 60), Color(0, 1, 0, 1), LineStyle()));

    Entity* plain = scene->CreateEntity(shape->GetRenderModel());
    Draw();
    const auto drawn = Pipelines(Submitted());
    EXPECT_EQ(drawn, (std::vector<std::string>{"Solid fill", "Non-scaling stroke"})) << "as content: fill and stroke";

    Entity* masked = scene->CreateEntity(content->GetRenderModel());
    masked->SetMask(plain);
    Draw();
    const std::vector<uint8_t> commands = Submitted();
    const auto labels = Pipelines(commands);
    ASSERT_EQ(labels.size(), 3u) << "mask fill, content, mask removal";
    for (const std::string& l : labels) EXPECT_EQ(l, "Solid fill");
    const auto states = Records<cmd::Pipeline>(commands, Op::SetPipeline);
    EXPECT_EQ(states[0].settings.stencil.pass, StencilOperation::IncrementClamp) << "the fill marks the mask";
    EXPECT_EQ(states[0].settings.colorWriteMask, 0);
}

TEST_F(CanvasContentTest, AMissingShapeLevelDrawsAReadyOneAndAsksForTheWantedOne) {
    Start();
    // 40 x 40 units on 40 x 40 pixels want level 1; only level 3 is built.
    ShapeModelImpl* shape = Shape(MakeSinglePathShape(Square(0, 0, 40, 40), Color(1, 0, 0, 1), LineStyle()));
    scene->CreateEntity(shape->GetRenderModel());
    const RenderResult result = Draw();
    EXPECT_TRUE(result.second) << "incomplete";
    EXPECT_EQ(Pipelines(Submitted()), std::vector<std::string>{"Solid fill"}) << "level 3 stands in";
    const FrameRequestList& requests = system->GetCanvasRenderer()->GetRequests();
    ASSERT_EQ(requests.shapeLevels.size(), 1u);
    EXPECT_EQ(requests.shapeLevels[0].model, shape);
    EXPECT_EQ(requests.shapeLevels[0].level, 1);
}

TEST_F(CanvasContentTest, ZoomAreaFramesIgnoreMasks) {
    Start();
    ZoomAreaDecoratorModel* frame =
        system->GetModels().CreateZoomAreaDecoratorModel(40, 30, 4, 2, 100, Color(1, 1, 1, 1), Color(0, 0, 0, 1));
    ShapeModelImpl* clip = Shape(MakeSinglePathShape(Square(0, 0, 10, 10), Color(1, 0, 0, 1), LineStyle()));
    Entity* shown = scene->CreateEntity(frame);
    Entity* mask = scene->CreateEntity(clip->GetRenderModel());
    shown->SetMask(mask);
    Draw();
    const std::vector<uint8_t> commands = Submitted();
    const auto labels = Pipelines(commands);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1], "Double-stroke roundrect");
    EXPECT_EQ(Records<cmd::Pipeline>(commands, Op::SetPipeline)[1].settings.stencil.enabled, 0);
    EXPECT_EQ(system->GetFrameStatistics()->zoomAreaDecoratorsDrawn, 1);
}

}  // namespace
}  // namespace lorimo::render
