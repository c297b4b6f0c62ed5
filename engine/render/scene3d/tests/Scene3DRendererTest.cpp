#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/StaticImage.h"
#include "engine/render/images/VideoImage.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/scene/Prefab.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/scene3d/Impostor.h"
#include "engine/render/scene3d/Scene3DRenderer.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;

double g_now = 0;
double Now() { return g_now; }

// Image content whose texture the test can take away.
class TestImage final : public IRenderImage {
public:
    TestImage(int32_t w, int32_t h) : texture(w, h, kTextureFormatRGBA8, false), size{w, h} {}
    GPUTexture* GetTexture() override { return present ? &texture : nullptr; }
    TSize<int> GetSize() override { return size; }
    NullGPUTexture texture;
    TSize<int> size;
    bool present = true;
};

// An impostor that is never generated; it counts the requests.
class PendingImpostor final : public IImpostorContent {
public:
    bool IsReady() override { return false; }
    Box2f GetWorldRect() override { return Box2f(0, 0, 1, 1); }
    ObjectId AddReadyCallback(std::function<void()>) override { return ObjectId(1, 1); }
    void RemoveReadyCallback(ObjectId) override {}
    Image* GetImage() override { return nullptr; }
    void Request() override { ++requests; }
    int requests = 0;
};

// One indexed draw as the backend would see it.
struct Draw {
    GPUTexture* texture;
    std::string pipeline;
    PipelineSettings settings;
    int32_t mesh;  // built-in mesh id, -1 for another buffer
    int32_t count;
    int32_t vertexOffset;
};

Matrix4f At(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// A render system on a recording backend with a 100 x 100 target that has depth and stencil
// buffers; the projection maps one unit to one point, y down.
class Scene3DRendererTest : public ::testing::Test {
protected:
    void Start(const RenderSettings& settings = RenderSettings{}, uint32_t contextFlags = 2,
               FontManager* fonts = nullptr) {
        system = std::make_unique<RenderSystem>(&Now, settings);
        system->SetBackendFactory(test::RecordingBackendFactory(backend));
        ASSERT_TRUE(system->Init(fonts));
        system->BeginFrame();
        context = static_cast<RenderContext*>(
            system->CreateRenderContext({100, 100}, MakeRenderContextSettings("3D", contextFlags)));
        ASSERT_NE(context, nullptr);
        scene = system->CreateScene3D();
        projection = Projection::Orthographic(0, 100, 100, 0, -1, 1);
        projection.viewport[2] = projection.viewport[3] = 100;
    }
    void TearDown() override {
        if (system && system->IsInitialized()) system->Shutdown();
    }

    Entity3D* Card(TestImage& image, float x, float y, float z) {
        auto* entity = static_cast<Entity3D*>(scene->CreateRenderImageEntity(&image));
        entity->SetTransform(At(x, y, z));
        return entity;
    }

    // Renders the scene and answers the draws that reached the backend.
    std::vector<Draw> Render(Scene3DDrawResult* result = nullptr) {
        const size_t before = backend->draws.size();
        const Scene3DDrawResult r = context->RenderScene3D(*scene, projection);
        if (result) *result = r;
        context->Submit();
        if (backend->draws.size() == before) return {};
        return Draws(backend->draws.back().commands);
    }

    std::vector<Draw> Draws(const std::vector<uint8_t>& commands) const {
        std::vector<Draw> draws;
        GPUTexture* texture = nullptr;
        std::string pipeline;
        PipelineSettings settings;
        int32_t vertexOffset = -1;
        for (size_t i = 0; i < commands.size();) {
            const uint8_t op = commands[i];
            const int32_t size = GetRenderCommandSize(op);
            if (size <= 0) break;
            if (op == uint8_t(RenderCommandOp::SetTexture)) {
                cmd::Texture r;
                std::memcpy(&r, &commands[i], sizeof r);
                texture = r.texture;
            } else if (op == uint8_t(RenderCommandOp::SetPipeline)) {
                cmd::Pipeline r;
                std::memcpy(static_cast<void*>(&r), &commands[i], sizeof r);
                pipeline = r.pipeline ? static_cast<RecordingBackend::Pipeline*>(r.pipeline)->label : "";
                settings = r.settings;
            } else if (op == uint8_t(RenderCommandOp::SetVertexBuffer)) {
                cmd::VertexBuffer r;
                std::memcpy(&r, &commands[i], sizeof r);
                vertexOffset = r.offset;
            } else if (op == uint8_t(RenderCommandOp::DrawIndexed)) {
                cmd::DrawIndexed r;
                std::memcpy(&r, &commands[i], sizeof r);
                int32_t mesh = -1;
                for (int32_t id = kMeshOutsetQuad; id <= kMeshEdgeRing; ++id)
                    if (int32_t(system->GetBuiltinMesh(id).buffer->vertices->offset) == vertexOffset) mesh = id;
                draws.push_back({texture, pipeline, settings, mesh, r.count, vertexOffset});
            }
            i += size_t(size);
        }
        return draws;
    }

    // Jobs run when the test says; installed before the render system starts and while it stops.
    test::ScopedRecordingJobSystem jobs;
    std::unique_ptr<RenderSystem> system;
    RecordingBackend* backend = nullptr;
    RenderContext* context = nullptr;
    Scene3D* scene = nullptr;
    Projection projection;
};

TEST_F(Scene3DRendererTest, OpaqueInteriorsFirstThenEverythingBlendedFarthestFirst) {
    Start();
    TestImage a(10, 10), b(10, 10), c(10, 10), d(10, 10);
    // Depth keys 0.2, 0.7 and 0.5 (the projection turns z into -z); b is opaque.
    Card(a, 10, 10, -0.2f);
    Entity3D* opaque = Card(b, 30, 10, -0.7f);
    opaque->opaque = true;
    Entity3D* tinted = Card(c, 50, 10, -0.5f);
    tinted->SetCornerColorTransforms({Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}, Float3{1, 1, 1}}, {});
    Entity3D* hidden = Card(d, 70, 10, 0);
    hidden->SetOpacity(0);

    Scene3DDrawResult result;
    const std::vector<Draw> draws = Render(&result);
    EXPECT_FALSE(result.contentMissing);
    EXPECT_FALSE(result.degraded);
    EXPECT_EQ(result.redrawTime, std::numeric_limits<double>::infinity());
    ASSERT_EQ(draws.size(), 4u) << "the invisible card is not drawn";

    // The opaque card's interior, opaque and writing depth.
    EXPECT_EQ(draws[0].texture, &b.texture);
    EXPECT_EQ(draws[0].mesh, kMeshInsetQuad);
    EXPECT_EQ(draws[0].count, 6);
    EXPECT_EQ(draws[0].pipeline, "Sprite AA");
    EXPECT_EQ(draws[0].settings.blendingEnabled, 0);
    EXPECT_EQ(draws[0].settings.depth.testEnabled, 1);
    EXPECT_EQ(draws[0].settings.depth.writeEnabled, 1);
    EXPECT_EQ(draws[0].settings.depth.compare, DepthCompare::Less);
    EXPECT_EQ(draws[0].settings.stencil.enabled, 0);

    // Then farthest first: its edge band, the tinted card, the near one.
    EXPECT_EQ(draws[1].texture, &b.texture);
    EXPECT_EQ(draws[1].mesh, kMeshEdgeRing);
    EXPECT_EQ(draws[1].count, 24);
    EXPECT_EQ(draws[2].texture, &c.texture);
    EXPECT_EQ(draws[2].pipeline, "Sprite AA Interp");
    EXPECT_EQ(draws[3].texture, &a.texture);
    for (size_t i = 1; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].settings.blendingEnabled, 1) << i;
        EXPECT_EQ(draws[i].settings.sourceFactor, BlendFactor::One);
        EXPECT_EQ(draws[i].settings.destinationFactor, BlendFactor::OneMinusSourceAlpha);
        EXPECT_EQ(draws[i].settings.depth.testEnabled, 1);
        EXPECT_EQ(draws[i].settings.depth.writeEnabled, 0);
    }
    for (size_t i = 2; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].mesh, kMeshOutsetQuad) << i;
        EXPECT_EQ(draws[i].count, 6);
    }
    EXPECT_FALSE(hidden->boundsValid);

    // Only depth is cleared, as the list's own clear.
    const RecordingBackend::DrawRecord& record = backend->draws.back();
    EXPECT_TRUE(record.cleared);
    EXPECT_EQ(record.clear.flags, kClearDepth);
}

TEST_F(Scene3DRendererTest, ViewportIsTheProjectionsInPixelsThenTheWholeTarget) {
    Start();
    context->SetScale(2);
    projection.viewport[0] = 5;
    projection.viewport[1] = 10.3f;
    projection.viewport[2] = 40;
    projection.viewport[3] = 30;
    TestImage image(10, 10);
    Card(image, 0, 0, 0);
    context->RenderScene3D(*scene, projection);
    context->Submit();
    const auto rects = test::Records<cmd::Rect>(backend->draws.back().commands, RenderCommandOp::SetViewport);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{rects[0].x, rects[0].y, rects[0].width, rects[0].height}),
              (std::vector<int32_t>{10, 21, 80, 60}));
    EXPECT_EQ((std::vector<int32_t>{rects[1].x, rects[1].y, rects[1].width, rects[1].height}),
              (std::vector<int32_t>{0, 0, 100, 100}));
}

TEST_F(Scene3DRendererTest, FrustumCullingLeavesOutCardsOutsideTheView) {
    for (bool culling : {true, false}) {
        RenderSettings settings;
        settings.frustumCulling = culling;
        Start(settings);
        TestImage inside(10, 10), left(10, 10), behind(10, 10);
        Card(inside, 10, 10, 0);
        Card(left, -30, 10, 0);
        Card(behind, 10, 10, 3);
        const std::vector<Draw> draws = Render();
        if (culling) {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].texture, &inside.texture);
        } else {
            EXPECT_EQ(draws.size(), 3u);
        }
        system->Shutdown();
    }
}

TEST_F(Scene3DRendererTest, ATargetWithoutDepthOrStencilGetsNothingAndOneError) {
    // Flags: 0 neither buffer, 1 stencil only.
    for (uint32_t flags : {0u, 1u}) {
        Start(RenderSettings{}, flags);
        TestImage image(10, 10);
        Card(image, 10, 10, 0);
        lorimo::test::LogCapture log;
        const size_t before = backend->draws.size();
        const Scene3DDrawResult result = context->RenderScene3D(*scene, projection);
        context->Submit();
        EXPECT_EQ(log.Count("ERROR CorvinRenderer::RenderScene: a depth-stencil buffer is required for 3D scene "
                            "rendering"),
                  1u)
            << flags;
        EXPECT_FALSE(result.contentMissing);
        EXPECT_FALSE(result.degraded);
        EXPECT_EQ(result.redrawTime, std::numeric_limits<double>::infinity());
        EXPECT_EQ(backend->draws.size(), before) << "nothing recorded";
        system->Shutdown();
    }
}

TEST_F(Scene3DRendererTest, MissingContentIsAskedForWhileTheOtherCardsDraw) {
    Start();
    PendingImpostor impostor;
    scene->CreateImpostorEntity(&impostor);
    TestImage gone(10, 10), shown(10, 10);
    gone.present = false;
    Card(gone, 20, 20, 0.1f);
    Card(shown, 40, 20, 0.2f);

    Scene3DDrawResult result;
    const std::vector<Draw> draws = Render(&result);
    EXPECT_TRUE(result.contentMissing);
    EXPECT_FALSE(result.degraded);
    EXPECT_EQ(impostor.requests, 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, &shown.texture);
    system->DestroyScene3D(scene);  // its impostor entity lets go of the impostor
}

TEST_F(Scene3DRendererTest, AnImpostorCardShowsThePictureOnceItIsGenerated) {
    Start();
    PrefabContent prefab;
    prefab.nodes.resize(1);
    prefab.nodes[0].modelIndex = 0;
    prefab.models.push_back(system->GetModels().MakeHandle(
        system->GetModels().Create<test::BoxModel>(Box2f(0, 0, 40, 20))->GetRenderModel()));
    ImpostorPtr impostor = system->GetImpostorManager()->CreateImpostor(prefab, 64, true);
    auto* impl = static_cast<ImpostorImpl*>(impostor.get());
    auto* entity = static_cast<Entity3D*>(scene->CreateImpostorEntity(impl));
    entity->SetTransform(At(10, 10, 0));

    Scene3DDrawResult result;
    EXPECT_TRUE(Render(&result).empty());
    EXPECT_TRUE(result.contentMissing);
    EXPECT_NE(impl->GetQueueId(), 0) << "a lazy impostor is queued once a card wants it";

    system->BeginFrame();
    system->EndFrame();  // the generator draws it
    ASSERT_TRUE(impl->IsReady());
    const std::vector<Draw> draws = Render(&result);
    EXPECT_FALSE(result.contentMissing);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, impl->GetImage()->GetTexture());
    EXPECT_EQ(entity->GetLocalBounds(), Box2f(0, 0, 40, 20)) << "the card takes the generated rectangle's size";
    system->DestroyScene3D(scene);
}

TEST_F(Scene3DRendererTest, ScenesKeptOverAShutdownLetGoOfWhatWentWithTheRenderSystem) {
    Start();
    // A GIF card listens for its picture; the picture goes with the render system's resources.
    GIFImage* gif = system->GetImageResources()->CreateGIFImage("kept", Path(PathLocation::NONE, "/nonexistent.gif"));
    scene->CreateGIFEntity(gif);
    system->Shutdown();
    ASSERT_TRUE(system->Init(nullptr));
    EXPECT_EQ(system->GetCorvinRenderer()->GetScenes().size(), 1u);
    context = static_cast<RenderContext*>(system->CreateRenderContext({100, 100}, MakeRenderContextSettings("3D", 2)));
    Scene3DDrawResult result;
    EXPECT_TRUE(Render(&result).empty());
    EXPECT_TRUE(result.contentMissing) << "the card's picture is gone";
    system->Shutdown();
    system.reset();  // deletes the scene and its card
}

TEST_F(Scene3DRendererTest, UIModelCardsDrawTheirBatchesInThePass) {
    Start();
    auto* ui = system->GetModels().Create<UIModelImpl>(system->GetWhiteImage());
    const UIVertex vertices[4] = {{0, 0, 0, 0, ~0u}, {20, 0, 1, 0, ~0u}, {20, 20, 1, 1, ~0u}, {0, 20, 0, 1, ~0u}};
    const uint16_t indices[6] = {0, 1, 3, 3, 1, 2};
    UIPrimitive batch;
    batch.elementCount = 6;
    batch.scissor[2] = batch.scissor[3] = 20;
    ui->AddVertices(4, vertices);
    ui->AddIndices(6, indices);
    ui->AddPrimitives(1, &batch);
    auto* entity = static_cast<Entity3D*>(scene->CreateModelEntity(ui));
    entity->SetTransform(At(10, 10, 0));
    const std::vector<Draw> draws = Render();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].pipeline, "Texture2D color");
    EXPECT_EQ(draws[0].count, 6);
    EXPECT_EQ(draws[0].settings.blendingEnabled, 1);
    EXPECT_EQ(draws[0].settings.depth.testEnabled, 1);
    EXPECT_EQ(draws[0].settings.depth.writeEnabled, 0);
}

TEST_F(Scene3DRendererTest, AnOpaqueVideoCardShowsItsCurrentFrameInBothPasses) {
    Start();
    VideoImage* video = system->GetImageResources()->CreateVideoImage("video", 8, 8, kTextureFormatRGBA8, false);
    const std::vector<uint32_t> frame(64, 0xFF336699u);
    video->UploadPixels(frame.data());
    ASSERT_NE(video->GetTexture(), nullptr);
    scene->CreateVideoEntity(video, true);
    const std::vector<Draw> draws = Render();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, video->GetTexture());
    EXPECT_EQ(draws[0].mesh, kMeshInsetQuad);
    EXPECT_EQ(draws[1].texture, video->GetTexture());
    EXPECT_EQ(draws[1].mesh, kMeshEdgeRing);
}

// A still picture put on a card through the GIF entity: the draw switches on the resource kind.
TEST_F(Scene3DRendererTest, AStaticImageCardWithoutItsTextureAsksForItAndShowsItOnceThere) {
    enum class From { Unloaded, Streaming, Dropped };
    struct Case {
        const char* what;
        From from;
        bool loadedByTheDraw;  // there after the first draw, without any job run
    };
    const Case cases[] = {
        {"never loaded: read from its file by the draw", From::Unloaded, true},
        {"streaming: shown once the decode is uploaded", From::Streaming, false},
        {"managed, its texture dropped by a graphics suspend", From::Dropped, true},
    };
    lorimo::test::TempDir dir;
    const Path png = test::WritePng(dir / "card.png", 6, 4, test::Rgba(10, 20, 30, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        ImageResourceManager& resources = *system->GetImageResources();
        StaticImage* image = resources.CreateStaticImage(png, c.from == From::Dropped, false);
        if (c.from == From::Streaming) image->LoadAsync(nullptr);
        if (c.from == From::Dropped) {
            ASSERT_TRUE(image->Load());
            system->SuspendGraphics();
            system->ResumeGraphics();
            ASSERT_TRUE(image->IsReady());
        }
        ASSERT_EQ(image->GetTexture(), nullptr);
        auto* card = static_cast<Entity3D*>(scene->CreateGIFEntity(image));
        card->SetTransform(At(0, 10, 0));

        Scene3DDrawResult result;
        EXPECT_TRUE(Render(&result).empty());
        EXPECT_TRUE(result.contentMissing);
        EXPECT_EQ(image->GetTexture() != nullptr, c.loadedByTheDraw) << "missing for this frame only";
        for (int frame = 0; frame < 5 && !image->GetTexture(); ++frame) {
            system->BeginFrame();
            system->EndFrame();
            jobs.jobs.RunPending();
        }
        ASSERT_NE(image->GetTexture(), nullptr);
        // The view moves two units right: the card stays in it only with the picture's size.
        projection = Projection::Orthographic(2, 102, 100, 0, -1, 1);
        projection.viewport[2] = projection.viewport[3] = 100;
        const std::vector<Draw> draws = Render(&result);
        EXPECT_FALSE(result.contentMissing);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].texture, image->GetTexture());
        EXPECT_EQ(card->GetLocalBounds(), Box2f(0, 0, 6, 4)) << "the card takes the picture's size";
        system->DestroyScene3D(scene);
        resources.ReleaseImageResource(image);
        system->Shutdown();
    }
}

TEST_F(Scene3DRendererTest, OverdrawViewCountsFragmentsInTheStencilAndShowsThem) {
    RenderSettings settings;
    settings.overdrawView = true;
    settings.overdrawLevels = 3;
    Start(settings);
    TestImage image(10, 10);
    Card(image, 10, 10, 0);
    const std::vector<Draw> draws = Render();
    EXPECT_EQ(backend->draws.back().clear.flags, kClearDepth | kClearStencil);
    ASSERT_EQ(draws.size(), 4u) << "the card and one overlay per level";
    const StencilState& counting = draws[0].settings.stencil;
    EXPECT_EQ(counting.enabled, 1);
    EXPECT_EQ(counting.compare, CompareFunction::Always);
    EXPECT_EQ(counting.pass, StencilOperation::IncrementClamp);
    EXPECT_EQ(counting.depthFail, StencilOperation::Keep);
    EXPECT_EQ(counting.writeMask, 0xFF);
    const CompareFunction tests[3] = {CompareFunction::Equal, CompareFunction::Equal, CompareFunction::LessEqual};
    for (int level = 1; level <= 3; ++level) {
        const Draw& overlay = draws[size_t(level)];
        EXPECT_EQ(overlay.pipeline, "Solid fill");
        EXPECT_EQ(overlay.settings.stencil.reference, level);
        EXPECT_EQ(overlay.settings.stencil.compare, tests[level - 1]);
        EXPECT_EQ(overlay.settings.stencil.writeMask, 0);
        EXPECT_EQ(overlay.settings.depth.testEnabled, 0);
    }
}

TEST_F(Scene3DRendererTest, CardBlocksCarryTheCardsMatricesCornersAndPass) {
    Start();
    TestImage image(200, 100);
    Entity3D* card = Card(image, 5, 6, 0);
    card->SetCrop(50, 0, 200, 60, 10);
    card->SetOpacity(0.5f);
    card->SetCornerColorTransforms({Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}, Float3{1, 1, 1}},
                                   {Float3{0.1f, 0, 0}, Float3{}, Float3{}, Float3{0, 0, 0.4f}});
    card->viewProjectionModel = At(1, 2, 3);
    Scene3DViewParameters view;
    view.viewportWidth = 1280;
    view.viewportHeight = 720;
    view.inverseViewProjection = At(7, 8, 9);

    CardUniforms u = CorvinRenderer::MakeCardUniforms(*card, view, card->GetLocalBounds(), card->GetContentSize(), true);
    EXPECT_EQ(u.vertex.viewProjectionModel[12], 1);
    EXPECT_EQ(u.vertex.model[12], 5);
    EXPECT_EQ(u.vertex.inverseViewProjection[14], 9);
    EXPECT_EQ((std::vector<float>(u.vertex.bounds, u.vertex.bounds + 4)), (std::vector<float>{50, 0, 150, 60}));
    EXPECT_EQ(u.vertex.multiply[1][1], 1);
    EXPECT_EQ(u.vertex.multiply[1][0], 0);
    EXPECT_FLOAT_EQ(u.vertex.add[3][2], 0.4f);
    EXPECT_FLOAT_EQ(u.fragment.texOffsetScale[0], 0.25f);
    EXPECT_FLOAT_EQ(u.fragment.texOffsetScale[3], 0.6f);
    EXPECT_FLOAT_EQ(u.fragment.corner[2], 2.5f) << "aspect of the cut-out part";
    EXPECT_EQ(u.fragment.params[0], 0.5f);
    EXPECT_EQ(u.fragment.params[1], 1.0f);
    EXPECT_EQ(u.fragment.params[2], u.vertex.edge[0]);
    EXPECT_FLOAT_EQ(u.fragment.add[0], 0.1f);

    // One transform for the whole card fills every corner; a pass without depth writes says so.
    card->SetColorTransform({0.5f, 0.5f, 0.5f}, {});
    u = CorvinRenderer::MakeCardUniforms(*card, view, card->GetLocalBounds(), card->GetContentSize(), false);
    for (const auto& corner : u.vertex.multiply) EXPECT_EQ(corner[0], 0.5f);
    EXPECT_EQ(u.fragment.params[1], 0.0f);
}

TEST_F(Scene3DRendererTest, AShapeWithoutItsLevelDrawsAReadyNeighbourAndAsksForIt) {
    struct Case {
        const char* what;
        bool forced;
        bool drawnWhileMissing;
    };
    // 100 pixels on screen want level 2; a forced level 3 draws nothing until it is there.
    for (const Case& c : {Case{"chosen by size", false, true}, Case{"forced", true, false}}) {
        RenderSettings settings;
        settings.forceShapeLevel = c.forced;
        // The level value alone also keeps a missing level from being stood in for.
        settings.forcedShapeLevel = c.forced ? 3 : 0;
        Start(settings);
        const int32_t wanted = c.forced ? 3 : 2;
        Path2D square;
        square.AddRectangle({0, 0}, {10, 10});
        RenderModel* model = system->GetModels().CreateShapeModel(
            MakeSinglePathShape(std::move(square), Color(1, 0, 0, 1), LineStyle()), false);
        auto* shape = static_cast<ShapeModelImpl*>(model->GetImpl());
        auto* entity = static_cast<Entity3D*>(scene->CreateShapeEntity(shape));
        entity->SetTransform({10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        ASSERT_TRUE(shape->IsLevelReady(1)) << "made with its level 1";
        ASSERT_FALSE(shape->IsLevelReady(wanted));

        Scene3DDrawResult result;
        std::vector<Draw> draws = Render(&result);
        EXPECT_TRUE(result.degraded) << c.what;
        EXPECT_FALSE(result.contentMissing) << c.what;
        EXPECT_NE(shape->GetLevel(wanted).state, ShapeModelImpl::LOD::kNone) << c.what << ": asked for";
        const int32_t level1 = int32_t(shape->GetLevel(1).entries.at(0).record->vertices->offset);
        if (c.drawnWhileMissing) {
            ASSERT_EQ(draws.size(), 1u) << c.what;
            EXPECT_EQ(draws[0].pipeline, "Solid fill");
            EXPECT_EQ(draws[0].vertexOffset, level1);
            EXPECT_EQ(draws[0].settings.blendingEnabled, 1);
        } else {
            EXPECT_TRUE(draws.empty()) << c.what;
        }

        // The wanted level arrives.
        shape->GenerateLOD(wanted);
        draws = Render(&result);
        EXPECT_FALSE(result.degraded) << c.what;
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].vertexOffset, int32_t(shape->GetLevel(wanted).entries.at(0).record->vertices->offset));
        system->DestroyScene3D(scene);
        system->GetModels().ReleaseModel(model);
        system->Shutdown();
    }
}

TEST_F(Scene3DRendererTest, TextDrawsTheGlyphLevelOfItsSizeOnScreenOrAReadyOne) {
    struct Case {
        const char* what;
        bool eager;
        bool forced;
        int32_t drawn;  // level
        bool degraded;
    };
    // Glyphs 24 units high on a card drawn one unit a pixel want size class 2.
    const Case cases[] = {
        {"built at once", false, false, 2, false},
        {"eager: its level 0 stands in", true, false, 0, true},
        {"a forced glyph level", false, true, 1, false},
    };
    for (const Case& c : cases) {
        FontManager fonts;
        GlyphMap glyphs;
        VectorPath square;
        square.AddRectangle({0, -1}, {1, 0});
        glyphs[1] = square;
        const FontId font = fonts.AddUserGlyphMap(std::move(glyphs));
        RenderSettings settings;
        settings.forceTextLevel = c.forced;
        settings.forcedAtlasLevel = 1;
        Start(settings, 2, &fonts);
        TextRenderData data;
        data.glyphs.push_back({10, 30, 24, 0xFF0000FFu, GlyphKey(font, 1)});
        data.glyphs.push_back({40, 30, 24, 0xFF0000FFu, GlyphKey(font, 1)});
        data.bounds = Box2f(10, 6, 64, 30);
        TextModelImpl* text = system->GetModels().Create<TextModelImpl>(&Now);
        text->SetText(data, c.eager);
        // Meshes and atlas rows of an eager model's level 0 reach the GPU at the frame's end.
        system->BeginFrame();
        system->EndFrame();
        scene->CreateModelEntity(text);

        Scene3DDrawResult result;
        const std::vector<Draw> draws = Render(&result);
        EXPECT_EQ(result.degraded, c.degraded) << c.what;
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].pipeline, "Alpha cutout") << c.what;
        EXPECT_EQ(draws[0].count, 12) << c.what;
        ASSERT_FALSE(text->GetBuffers(c.drawn).empty()) << c.what;
        EXPECT_EQ(draws[0].vertexOffset, int32_t(text->GetBuffers(c.drawn)[0]->record->vertices->offset)) << c.what;
        EXPECT_EQ(draws[0].settings.depth.writeEnabled, 0);
        system->DestroyScene3D(scene);
        system->Shutdown();
    }
}

}  // namespace
}  // namespace lorimo::render
