#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/ShadowGenerator.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/testing/RecordingBackend.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::Move;
using test::RecordingBackend;

// Shapes draw one quad; texts draw one quad and report themselves drawn at another level than
// wanted while `textIncomplete` is set.
class ShadowTest : public test::CanvasFixture {
protected:
    void Start(const RenderSettings& settings = {}) {
        StartCanvas(settings);
        if (HasFatalFailure()) return;
        generator = system->GetShadowGenerator();
        auto quad = [this](CanvasRenderer& canvas, EntityImpl& entity, RenderModelImpl& model) {
            if (model.GetType() == ModelType::Text && textIncomplete) canvas.SetIncomplete();
            float transform[16];
            RenderSystem::TransformForBox(entity.entityMatrix, entity.GetLocalBounds(), transform);
            const float color[4] = {1, 1, 1, 1};
            system->DrawColouredQuad(*canvas.GetCommands(), transform, color, canvas.GetCanvasState());
        };
        system->GetCanvasRenderer()->SetModelRoutine(ModelType::Shape, quad);
        system->GetCanvasRenderer()->SetModelRoutine(ModelType::Text, quad);
    }
    Entity* Shape(double x, double y, float w = 10, float h = 10, ModelType type = ModelType::Shape) {
        Entity* e = scene->CreateEntity(
            system->GetModels().Create<BoxModel>(Box2f(0, 0, w, h), type)->GetRenderModel());
        e->SetTransform(Move(x, y));
        return e;
    }
    static void Cast(Entity* e, bool deferred = true, float blur = 1) {
        e->SetShadow({2, 2}, {0, 0, 0}, deferred, 1, blur, 0.5f);
    }
    RenderResult Render() { return context->RenderScene(*scene, Camera(), 0); }
    void NextFrame() {
        system->EndFrame();
        system->BeginFrame();
    }
    // Submissions of the blur context that the subtree is drawn into.
    size_t BlurTargetDraws() const {
        size_t n = 0;
        for (const auto& d : backend->draws)
            if (d.framebuffer == generator->GetBlurContext(0)->GetFramebuffer()) ++n;
        return n;
    }

    ShadowGenerator* generator = nullptr;
    bool textIncomplete = false;
};

TEST_F(ShadowTest, RegistrationsImagesAndTheBlurContexts) {
    Start();
    ASSERT_NE(generator, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        RenderContext* blur = generator->GetBlurContext(i);
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(blur->GetSize(), (TSize<int>{512, 512}));
        EXPECT_EQ(blur->GetSettings().name, "Shadow generator blur ctx " + std::to_string(i));
        EXPECT_TRUE(HasStencilBuffer(blur->GetSettings()));
        EXPECT_FALSE(HasDepthBuffer(blur->GetSettings()) || IsAntialiased(blur->GetSettings()));
    }

    Entity* a = Shape(0, 0);
    Cast(a);
    Shadow* first = a->GetShadow();
    EXPECT_EQ(first->generatorId, 1) << "the first id handed out";
    ASSERT_NE(first->image, nullptr);
    const std::string name = first->image->GetName();
    ASSERT_EQ(name.rfind("shadow_", 0), 0u);
    const int number = std::stoi(name.substr(7));
    RenderImageCache& cache = *system->GetRenderImageCache();
    EXPECT_EQ(cache.FindImage(name), first->image);

    // Colour, offset and alpha only change the drawing; scale and blur outdate the picture.
    a->SetShadow({5, 5}, {1, 0, 0}, true, 1, 1, 0.2f);
    EXPECT_EQ(first->generatorId, 1);
    a->SetShadow({5, 5}, {1, 0, 0}, true, 2, 1, 0.2f);
    EXPECT_EQ(first->generatorId, 2);
    EXPECT_FALSE(generator->IsRegistered(1));
    EXPECT_TRUE(generator->IsRegistered(2));

    // Removal unregisters and drops the picture; numbers are never reused.
    a->SetShadow({0, 0}, {0, 0, 0}, true, 0, 0, 0);
    EXPECT_EQ(generator->GetCount(), 0u);
    EXPECT_EQ(cache.FindImage(name), nullptr);
    Cast(a);
    EXPECT_EQ(a->GetShadow()->image->GetName(), "shadow_" + std::to_string(number + 1));

    // Shutdown forgets every registration.
    Cast(Shape(20, 0));
    EXPECT_EQ(generator->GetCount(), 2u);
    system->DestroyScene(scene);
    scene = nullptr;
    EXPECT_EQ(generator->GetCount(), 0u) << "destroyed shadows unregister";
}

TEST_F(ShadowTest, AFewPicturesPerFrameNeverDrawnOnesFirst) {
    Start();
    std::vector<Entity*> entities;
    for (int i = 0; i < 6; ++i) {
        entities.push_back(Shape(i * 15.0, 10));
        Cast(entities.back());
    }
    Render();  // outdated shadows are requested, not drawn
    for (Entity* e : entities) EXPECT_EQ(e->GetShadow()->state, 0);
    NextFrame();
    int complete = 0;
    for (Entity* e : entities) complete += e->GetShadow()->state == 2;
    EXPECT_EQ(complete, 4) << "the per-frame budget";
    EXPECT_EQ(generator->GetCount(), 2u);
    EXPECT_EQ(BlurTargetDraws(), 4u + 4u * 3u) << "per picture: the subtree, then three blur passes into it";
    NextFrame();
    for (Entity* e : entities) EXPECT_EQ(e->GetShadow()->state, 2);
    EXPECT_EQ(generator->GetCount(), 0u);

    // Requests move a shadow to the front; among this frame's, never-drawn ones go first.
    Entity* drawnBefore = entities[0];
    drawnBefore->SetShadow({2, 2}, {0, 0, 0}, true, 1, 2, 0.5f);
    Entity* fresh = entities[1];
    fresh->SetShadow({2, 2}, {0, 0, 0}, true, 1, 2, 0.5f);
    const int32_t freshId = fresh->GetShadow()->generatorId;
    const int32_t oldId = drawnBefore->GetShadow()->generatorId;
    EXPECT_EQ(generator->GetRequestOrder(), (std::vector<int32_t>{freshId, oldId}));
    generator->RequestShadow(oldId);
    EXPECT_EQ(generator->GetRequestOrder(), (std::vector<int32_t>{oldId, freshId}));
    drawnBefore->GetShadow()->state = 1;  // as if drawn from incomplete content
    generator->RequestShadow(freshId);
    generator->RequestShadow(oldId);
    generator->ProcessFrame(1);
    EXPECT_EQ(fresh->GetShadow()->state, 2);
    EXPECT_EQ(drawnBefore->GetShadow()->state, 1);
}

TEST_F(ShadowTest, ShadowPicturesFitTheBoundsAndShrinkForWideBlurs) {
    Start();
    struct Case {
        float w, h, blur;
        TSize<int> size;
    };
    const Case cases[] = {
        {100, 25, 0, {512, 128}},  // wide
        {25, 100, 0, {128, 512}},  // tall
        {50, 50, 0, {512, 512}},
        // r = 50 gives sigma 64, three passes of boxes over 20 pixels: reduced 8 times.
        {100, 100, 50, {64, 64}},
        {1000, 1, 0, {512, 1}},  // at least a pixel
    };
    for (const Case& c : cases) {
        Entity* e = Shape(0, 0, c.w, c.h);
        Cast(e, true, c.blur);
        generator->GenerateNow(e->GetShadow()->generatorId, true);
        EXPECT_EQ(e->GetShadow()->state, 2) << c.w << "x" << c.h;
        EXPECT_EQ(e->GetShadow()->image->GetSize(), c.size) << c.w << "x" << c.h << " blur " << c.blur;
        scene->DestroyEntity(e);
    }
    EXPECT_EQ(RenderSystem::ComputeBlurKernel(3, 64).scale, 8);
}

TEST_F(ShadowTest, LoadingContentIsDrawnLaterAndIncompleteContentAgainUntilComplete) {
    Start();
    EntityGroup* group = scene->CreateEntityGroup();
    int loads = 0;
    Entity* loading = scene->CreateEntity(
        system->GetModels().CreateLoadingProxyModel(Box2f(0, 0, 20, 20), [&loads] { ++loads; }));
    group->AddChild(*loading);
    Cast(group);
    Shadow& shadow = *group->GetShadow();

    Render();
    NextFrame();
    EXPECT_EQ(shadow.state, 0) << "resources pending: nothing made";
    EXPECT_TRUE(generator->IsRegistered(shadow.generatorId));
    EXPECT_GE(loads, 2) << "the generator's drawing asks for the content too";
    EXPECT_EQ(BlurTargetDraws(), 0u) << "the drawing was dropped";

    // The content arrives but is drawn at another level than wanted.
    scene->DestroyEntity(loading);
    Entity* text = Shape(0, 0, 20, 20, ModelType::Text);
    group->AddChild(*text);
    textIncomplete = true;
    const int32_t id = shadow.generatorId;
    NextFrame();
    EXPECT_EQ(shadow.state, 0) << "incomplete and not asked for this frame";
    Render();
    NextFrame();
    EXPECT_EQ(shadow.state, 1) << "incomplete but asked for: better than nothing";
    EXPECT_EQ(shadow.generatorId, id) << "still registered";
    Render();  // drawn, and asked for again
    NextFrame();
    EXPECT_EQ(shadow.state, 1);
    EXPECT_EQ(generator->GetRequestOrder().front(), id);
    textIncomplete = false;
    Render();
    NextFrame();
    EXPECT_EQ(shadow.state, 2);
    EXPECT_EQ(shadow.generatorId, 0);
    EXPECT_FALSE(generator->IsRegistered(id));
}

TEST_F(ShadowTest, ImmediateShadowsAreMadeBeforeTheSceneIsDrawn) {
    Start();
    EntityGroup* outer = scene->CreateEntityGroup();
    Entity* e = Shape(10, 10);
    outer->AddChild(*e);
    outer->SetShadow({1, 1}, {0, 0, 0}, true, 1, 1, 1);
    e->SetOpacity(0.25f);
    Cast(e, false);
    const int32_t outerId = outer->GetShadow()->generatorId;
    const RenderResult result = Render();
    EXPECT_EQ(e->GetShadow()->state, 2);
    EXPECT_TRUE(result.second) << "the deferred outer shadow is still missing";
    EXPECT_EQ(e->GetOpacity(), 0.25f) << "restored";
    EXPECT_FLOAT_EQ(e->GetImpl()->GetWorldOpacity(), 0.25f);
    EXPECT_EQ(outer->GetShadow()->generatorId, outerId) << "drawing a child's shadow outdates no ancestor's";
    // The shadow quad comes before the entity's own.
    context->Submit();
    const auto pipelines = test::Records<cmd::Pipeline>(backend->draws.back().commands, RenderCommandOp::SetPipeline);
    ASSERT_GE(pipelines.size(), 2u);
    EXPECT_EQ(pipelines[0].pipeline, system->GetRenderPipeline(kPipelineTexture2DAlpha));

    // Switched off, nothing is made.
    RenderSettings off;
    off.disableShadowGeneration = true;
    TearDown();
    Start(off);
    Entity* f = Shape(0, 0);
    Cast(f);
    NextFrame();
    EXPECT_EQ(f->GetShadow()->state, 0);
}

}  // namespace
}  // namespace lorimo::render
