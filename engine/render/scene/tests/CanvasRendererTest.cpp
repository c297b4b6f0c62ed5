#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/testing/RecordingBackend.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::Move;
using test::Ops;
using test::RecordingBackend;
using test::Records;
using Op = RenderCommandOp;

// Shapes draw one coloured quad over their bounds in the canvas state.
class CanvasTest : public test::CanvasFixture {
protected:
    void Start(const RenderSettings& settings = {}) {
        StartCanvas(settings);
        if (HasFatalFailure()) return;
        system->GetCanvasRenderer()->SetModelRoutine(
            ModelType::Shape, [this](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl&) {
                ++drawn[&entity];
                float transform[16];
                RenderSystem::TransformForBox(entity.entityMatrix, entity.GetLocalBounds(), transform);
                const float color[4] = {1, 1, 1, 1};
                system->DrawColouredQuad(*canvas.GetCommands(), transform, color, canvas.GetCanvasState());
            });
    }
    Entity* Shape(double x, double y, float size = 10) {
        Entity* e = scene->CreateEntity(
            system->GetModels().Create<BoxModel>(Box2f(0, 0, size, size))->GetRenderModel());
        e->SetTransform(Move(x, y));
        return e;
    }
    RenderResult Render(int32_t flags = 0) { return context->RenderScene(*scene, Camera(), flags); }
    size_t Draws(const std::vector<uint8_t>& commands) {
        return Records<cmd::DrawIndexed>(commands, Op::DrawIndexed).size();
    }

    std::map<EntityImpl*, int> drawn;
};

TEST_F(CanvasTest, NeedsAStencilBuffer) {
    Start();
    Shape(10, 10);
    auto* plain = static_cast<RenderContext*>(system->CreateRenderContext({10, 10}, RenderContextSettings{}));
    lorimo::test::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        const RenderResult r = plain->RenderScene(*scene, Camera(), 0);
        EXPECT_FALSE(r.first || r.second);
        EXPECT_TRUE(std::isinf(r.time));
    }
    EXPECT_LE(log.Count("a stencil buffer is required for canvas rendering"), 1u) << "once per process";
    EXPECT_TRUE(drawn.empty());
}

TEST_F(CanvasTest, CullingDropsHiddenTransparentSmallAndDistantSubtrees) {
    Start();
    struct Case {
        const char* name;
        std::function<void(Entity& group)> change;
        int drawn;
    };
    const Case cases[] = {
        {"shown", [](Entity&) {}, 2},
        {"hidden group", [](Entity& g) { g.SetVisible(false); }, 0},
        {"transparent group", [](Entity& g) { g.SetOpacity(0); }, 0},
        {"outside the view", [](Entity& g) { g.SetTransform(Move(500, 500)); }, 0},
        {"smaller than a pixel", [](Entity& g) { g.SetTransform(Affine2D::Scale(0.01, 0.01)); }, 0},
    };
    for (const Case& c : cases) {
        scene->Clear();
        drawn.clear();
        EntityGroup* group = scene->CreateEntityGroup();
        group->AddChild(*Shape(10, 10));
        group->AddChild(*Shape(30, 30));
        c.change(*group);
        system->BeginFrame();
        Render();
        const auto commands = Submitted();
        EXPECT_EQ(int(drawn.size()), c.drawn) << c.name;
        EXPECT_EQ(int(Draws(commands)), c.drawn) << c.name;
    }
    EXPECT_EQ(system->GetFrameStatistics()->culledTooSmall, 4) << "root, group and both children";
}

TEST_F(CanvasTest, NestedMasksIncrementAndRestoreTheStencil) {
    Start();
    Entity* outerMask = Shape(0, 0, 60);
    Entity* innerMask = Shape(20, 20, 20);
    EntityGroup* group = scene->CreateEntityGroup();
    Entity* a = Shape(5, 5);
    Entity* b = Shape(25, 25);
    Entity* c = Shape(40, 40);
    for (Entity* e : {a, b, c}) group->AddChild(*e);
    group->SetMask(outerMask);
    b->SetMask(innerMask);
    Entity* lost = Shape(70, 70);
    lost->SetMask(Shape(900, 900));  // its mask is not in view: it is not drawn

    Render();
    ASSERT_EQ(backend->draws.size(), 0u);
    const auto commands = Submitted();
    ASSERT_TRUE(backend->draws.back().cleared);
    EXPECT_EQ(backend->draws.back().clear.flags, kClearStencil);
    struct Expected {
        uint8_t reference;
        CompareFunction compare;
        StencilOperation pass;
        uint8_t colors;
    };
    const Expected expected[] = {
        {0, CompareFunction::Equal, StencilOperation::IncrementClamp, 0},  // outer mask geometry
        {1, CompareFunction::Equal, StencilOperation::Keep, 0xF},          // a
        {1, CompareFunction::Equal, StencilOperation::IncrementClamp, 0},  // inner mask geometry
        {2, CompareFunction::Equal, StencilOperation::Keep, 0xF},          // b, inside both
        {1, CompareFunction::Less, StencilOperation::Replace, 0},          // inner mask removed
        {1, CompareFunction::Equal, StencilOperation::Keep, 0xF},          // c, outer mask alone
        {0, CompareFunction::Less, StencilOperation::Replace, 0},          // outer mask removed
    };
    const auto pipelines = Records<cmd::Pipeline>(commands, Op::SetPipeline);
    ASSERT_EQ(pipelines.size(), std::size(expected));
    for (size_t i = 0; i < pipelines.size(); ++i) {
        const StencilState& s = pipelines[i].settings.stencil;
        EXPECT_EQ(s.enabled, 1) << i;
        EXPECT_EQ(s.readMask, 0x7F) << i;
        EXPECT_EQ(s.writeMask, 0x7F) << i;
        EXPECT_EQ(s.reference, expected[i].reference) << i;
        EXPECT_EQ(s.compare, expected[i].compare) << i;
        EXPECT_EQ(s.pass, expected[i].pass) << i;
        EXPECT_EQ(pipelines[i].settings.colorWriteMask, expected[i].colors) << i;
    }
    EXPECT_EQ(drawn.count(lost->GetImpl()), 0u);
    EXPECT_EQ(drawn[outerMask->GetImpl()], 1) << "a mask is drawn as geometry only";
    const auto viewports = Records<cmd::Rect>(commands, Op::SetViewport);
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(viewports.front().width, 100);
}

TEST_F(CanvasTest, DrawCallLimitCutsAfterTheFirstDraws) {
    RenderSettings settings;
    settings.maxCanvasDrawCalls = 1;
    Start(settings);
    Shape(10, 10);
    Shape(30, 30);
    Shape(50, 50);
    Render();
    const auto commands = Submitted();
    EXPECT_EQ(Draws(commands), 1u);
    EXPECT_EQ(Ops(commands).back(), Op::DrawIndexed) << "nothing after the last draw kept";
}

TEST_F(CanvasTest, IncompleteFramesCanBeDiscardedAndProxiesLoadEveryFrame) {
    Start();
    Shape(10, 10);
    int loads = 0, farLoads = 0;
    scene->CreateEntity(system->GetModels().CreateLoadingProxyModel(Box2f(0, 0, 20, 20), [&loads] { ++loads; }));
    Entity* far = scene->CreateEntity(
        system->GetModels().CreateLoadingProxyModel(Box2f(0, 0, 20, 20), [&farLoads] { ++farLoads; }));
    far->SetTransform(Move(1000, 0));

    context->FillRect(Color(1, 0, 0, 1), 0, 0, 5, 5);
    const int32_t before = context->GetCommands()->GetSize();
    const RenderResult discarded = Render(1);
    EXPECT_TRUE(discarded.first);
    EXPECT_EQ(context->GetCommands()->GetSize(), before) << "the canvas left nothing";
    const RenderResult kept = Render(0);
    EXPECT_TRUE(kept.first);
    EXPECT_GT(context->GetCommands()->GetSize(), before);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(farLoads, 0);

    // Through a perspective camera nothing is culled by the view box.
    Projection perspective = Projection::Frustum(-1, 1, 1, -1, 1, 100);
    perspective.position = {50, 50, 10};
    perspective.viewport[2] = perspective.viewport[3] = 100;
    context->RenderScene(*scene, perspective, 0);
    EXPECT_EQ(farLoads, 1);
}

// Stand-ins for what the content drawing puts into request lists.
struct TextLevels final : ITextLevels {
    int32_t frames[5] = {-1, -1, -1, -1, -1};
    int32_t& LevelRequestFrame(int32_t level) override { return frames[level]; }
    void QueueLevelBuild(int32_t) override {}
};
struct Resource final : ImageResourceImpl {
    Resource() : ImageResourceImpl(ImageResourceKind::Mip), handle(this) {}
    void Suspend() override {}
    void Resume() override {}
    ImageResource* GetImageResource() override { return &handle; }
    TSize<int> GetSize() override { return {1, 1}; }
    void RequestForDrawing() override { ++requests; }
    ImageResource handle;
    int requests = 0;
};

TEST(FrameRequestListTest, RequestsAreHandledOncePerFrameWhereThatMatters) {
    FrameRequestList list;
    std::vector<TextLevelRequest> queue;
    TextLevels text;
    Resource loading, failed;
    failed.SetState(ImageResourceState::Failed);
    list.AddTextLevel(&text, 2);
    list.AddTextLevel(&text, 2);
    list.AddTextLevel(&text, 3);
    list.AddImage(&loading);
    list.AddImage(&failed);
    list.Process(7, queue);
    EXPECT_EQ(queue.size(), 2u) << "level 2 once, level 3 once";
    list.Process(7, queue);
    EXPECT_EQ(queue.size(), 2u) << "nothing again in the same frame";
    list.Process(8, queue);
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(loading.requests, 3);
    EXPECT_EQ(failed.requests, 0) << "a failed image is not asked again";
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
}  // namespace lorimo::render
