#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Prefab.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/scene3d/Impostor.h"
#include "engine/render/testing/RecordingBackend.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::RecordingBackend;

// The generator's clock in these tests: it moves only when a drawing routine says it took time.
double gNowMs = 0;
double FakeNow() { return gNowMs; }

// Shapes draw one quad, or report a missing resource while `pending` is set. Each drawing call
// counts and moves the clock on by `drawCostMs`.
class ImpostorTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNowMs = 1000;
        system = std::make_unique<RenderSystem>(nullptr, RenderSettings{});
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return std::make_unique<RecordingBackend>(); });
        ASSERT_TRUE(system->Init(nullptr));
        system->BeginFrame();
        system->GetCanvasRenderer()->SetModelRoutine(
            ModelType::Shape, [this](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl&) {
                ++draws;
                gNowMs += drawCostMs;
                if (pending) {
                    canvas.SetResourcesPending();
                    return;
                }
                float transform[16];
                RenderSystem::TransformForBox(entity.entityMatrix, entity.GetLocalBounds(), transform);
                const float color[4] = {1, 1, 1, 1};
                system->DrawColouredQuad(*canvas.GetCommands(), transform, color, canvas.GetCanvasState());
            });
        manager = static_cast<ImpostorManager*>(system->GetImpostorManager());
        generator = system->GetImpostorGenerator();
        generator->SetClock(&FakeNow);
    }
    void TearDown() override {
        impostors.clear();
        contents.clear();
        system->Shutdown();
    }
    // A prefab of one shape covering `box`.
    const PrefabContent& Content(const Box2f& box) {
        auto content = std::make_unique<PrefabContent>();
        content->nodes.resize(1);
        content->nodes[0].modelIndex = 0;
        content->models.push_back(
            system->GetModels().MakeHandle(system->GetModels().Create<BoxModel>(box)->GetRenderModel()));
        contents.push_back(std::move(content));
        return *contents.back();
    }
    ImpostorImpl* Make(const Box2f& box, int32_t resolution = 256, bool lazy = false) {
        impostors.push_back(manager->CreateImpostor(Content(box), resolution, lazy));
        return static_cast<ImpostorImpl*>(impostors.back().get());
    }
    void NextFrame() {
        system->EndFrame();
        system->BeginFrame();
    }

    std::unique_ptr<RenderSystem> system;
    ImpostorManager* manager = nullptr;
    ImpostorGenerator* generator = nullptr;
    std::vector<std::unique_ptr<PrefabContent>> contents;
    std::vector<ImpostorPtr> impostors;
    bool pending = false;
    int32_t draws = 0;
    double drawCostMs = 0;
};

TEST(ImpostorSizeTest, TheLongerSideGetsTheResolution) {
    struct Case {
        int32_t resolution;
        float w, h;
        int32_t x, y;
    } cases[] = {
        {256, 400, 100, 256, 64}, {256, 100, 400, 64, 256}, {256, 50, 50, 256, 256},
        {100, 300, 1, 100, 1},    {0, 400, 100, 1, 1},      {-5, 100, 400, 1, 1},
    };
    for (const Case& c : cases) {
        const glm::ivec2 size = ImpostorGenerator::ImageSize(c.resolution, c.w, c.h);
        EXPECT_EQ(size.x, c.x) << c.resolution << " " << c.w << "x" << c.h;
        EXPECT_EQ(size.y, c.y) << c.resolution << " " << c.w << "x" << c.h;
    }
}

TEST_F(ImpostorTest, GeneratedPicturesCoverTheBoundsAndTellTheirCallbacksOnce) {
    ImpostorImpl* wide = Make(Box2f(10, 20, 410, 120));
    ImpostorImpl* tall = Make(Box2f(0, 0, 100, 400));
    int32_t told = 0;
    wide->AddReadyCallback([&] { ++told; });
    EXPECT_FALSE(wide->IsReady());
    EXPECT_NE(wide->GetQueueId(), 0);
    NextFrame();
    ASSERT_TRUE(wide->IsReady());
    ASSERT_TRUE(tall->IsReady());
    EXPECT_EQ(wide->GetImageSize(), glm::ivec2(256, 64));
    EXPECT_EQ(tall->GetImageSize(), glm::ivec2(64, 256));
    EXPECT_EQ(wide->GetBounds(), Box2f(10, 20, 410, 120));
    EXPECT_EQ(tall->GetBounds(), Box2f(0, 0, 100, 400));
    EXPECT_EQ(wide->GetQueueId(), 0);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(generator->GetQueue().empty());
    // Graphics resumed: queued again; the old registration is not told again.
    manager->RegenerateAll();
    EXPECT_EQ(generator->GetQueue().size(), 2u);
    NextFrame();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(generator->GetQueue().empty());
}

TEST_F(ImpostorTest, AtMostFourAreCompletedPerFrame) {
    std::vector<ImpostorImpl*> made;
    for (int32_t i = 0; i < 10; ++i) made.push_back(Make(Box2f(0, 0, 10.0f + float(i), 10)));
    size_t before = generator->GetQueue().size();
    ASSERT_EQ(before, 10u);
    for (int32_t frame = 0; frame < 10 && before > 0; ++frame) {
        NextFrame();
        const size_t after = generator->GetQueue().size();
        EXPECT_LE(before - after, 4u);
        before = after;
    }
    EXPECT_EQ(before, 0u);
    for (ImpostorImpl* impostor : made) EXPECT_TRUE(impostor->IsReady());
}

// The 2 ms budget is measured on the generator's clock: a frame stops after the draw that used it
// up, and without time passing the completion and visit limits decide.
TEST_F(ImpostorTest, AFrameStopsWhenItsTimeBudgetOrItsLimitsAreReached) {
    struct Case {
        const char* name;
        double drawCostMs;
        bool pending;
        int32_t queued;
        int32_t drawn, completed;  // in the first frame
    } cases[] = {
        {"no time passes: four completions", 0, false, 10, 4, 4},
        {"the second draw uses the budget up", 1.5, false, 10, 2, 2},
        {"one draw longer than the budget", 5, false, 10, 1, 1},
        {"nothing completes, no time passes: a hundred visits", 0, true, 150, 100, 0},
        {"nothing completes, half a millisecond a visit", 0.5, true, 150, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        impostors.clear();
        contents.clear();
        ASSERT_TRUE(generator->GetQueue().empty());
        pending = c.pending;
        drawCostMs = c.drawCostMs;
        for (int32_t i = 0; i < c.queued; ++i) Make(Box2f(0, 0, 10.0f + float(i), 10));
        draws = 0;
        NextFrame();
        EXPECT_EQ(draws, c.drawn);
        EXPECT_EQ(int32_t(generator->GetQueue().size()), c.queued - c.completed);
    }
    pending = false;
}

TEST_F(ImpostorTest, DegenerateBoundsGiveOneTransparentPixel) {
    ImpostorImpl* flat = Make(Box2f(0, 5, 300, 5));
    int32_t told = 0;
    flat->AddReadyCallback([&] { ++told; });
    NextFrame();
    ASSERT_TRUE(flat->IsReady());
    EXPECT_EQ(flat->GetImageSize(), glm::ivec2(1, 1));
    EXPECT_EQ(flat->GetBounds(), Box2f(1, 1, 1, 1));
    EXPECT_EQ(told, 1);
}

TEST_F(ImpostorTest, AFailedDrawStaysQueuedAndIsNotMarkedDone) {
    pending = true;
    ImpostorImpl* impostor = Make(Box2f(0, 0, 20, 10));
    int32_t told = 0;
    impostor->AddReadyCallback([&] { ++told; });
    NextFrame();
    NextFrame();
    EXPECT_FALSE(impostor->IsReady());
    EXPECT_NE(impostor->GetQueueId(), 0);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(impostor->GetBounds(), Box2f(0, 0, 1, 1));
    pending = false;
    NextFrame();
    EXPECT_TRUE(impostor->IsReady());
    EXPECT_EQ(told, 1);
}

TEST_F(ImpostorTest, LazyImpostorsWaitForARequestAndRequestsJumpTheQueue) {
    pending = true;  // nothing completes: the queue order stays visible
    ImpostorImpl* first = Make(Box2f(0, 0, 10, 10));
    ImpostorImpl* lazy = Make(Box2f(0, 0, 10, 10), 256, true);
    EXPECT_EQ(lazy->GetQueueId(), 0);
    EXPECT_EQ(generator->GetQueue(), std::vector<int32_t>{first->GetQueueId()});
    lazy->Request();
    ASSERT_NE(lazy->GetQueueId(), 0);
    EXPECT_EQ(generator->GetQueue(), (std::vector<int32_t>{first->GetQueueId(), lazy->GetQueueId()}));
    lazy->Request();
    EXPECT_EQ(generator->GetQueue(), (std::vector<int32_t>{lazy->GetQueueId(), first->GetQueueId()}));

    // Releasing a queued impostor that has an instance removes its entry and the instance.
    NextFrame();
    const size_t withInstances = generator->GetScene()->GetImpl().GetEntityCount();
    EXPECT_GT(withInstances, 0u);
    const int32_t id = lazy->GetQueueId();
    impostors.pop_back();
    EXPECT_EQ(generator->GetQueue(), std::vector<int32_t>{first->GetQueueId()});
    EXPECT_NE(id, 0);
    EXPECT_LT(generator->GetScene()->GetImpl().GetEntityCount(), withInstances);
    EXPECT_EQ(manager->GetCount(), 1u);
}

// The end of a frame draws pending impostors before the work queue starts its items.
TEST_F(ImpostorTest, TheFrameEndDrawsImpostorsBeforeTheWorkQueue) {
    struct Probe final : IWorkItem {
        ImpostorImpl* impostor = nullptr;
        int starts = 0;
        bool readyAtStart = false;
        void Start(uint64_t) override {
            ++starts;
            readyAtStart = impostor->IsReady();
        }
        bool Poll(uint64_t) override { return true; }
    } probe;
    probe.impostor = Make(Box2f(0, 0, 40, 20));
    system->GetWorkQueue().Add(&probe, 0);
    NextFrame();
    system->GetWorkQueue().Remove(&probe);
    ASSERT_EQ(probe.starts, 1);
    EXPECT_TRUE(probe.readyAtStart);
}

}  // namespace
}  // namespace lorimo::render
