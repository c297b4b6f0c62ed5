// The 3D renderer's cached pictures on llvmpipe: blurred drop shadows made once and reused, the
// blur targets they are made in, and shapes drawn through a cached render.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/gl/tests/GLTestSupport.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene3d/Scene3DRenderer.h"
#include "engine/render/testing/RecordingJobSystem.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

constexpr Matrix4f Move(float x, float y) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1}; }

// A render system on the OpenGL backend with the given settings, a 3D scene and a target with
// depth and stencil; the camera maps one unit to one pixel.
class Scene3DCachesGLTest : public testing::GLDeviceTest {
protected:
    void Start(const RenderSettings& settings = RenderSettings{}, TSize<int> size = {64, 64}) {
        if (system && system->IsInitialized()) system->Shutdown();
        system = std::make_unique<RenderSystem>(nullptr, settings);
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system->Init(nullptr));
        system->BeginFrame();
        context = system->CreateRenderContext(size, MakeRenderContextSettings("3D", 2));
        ASSERT_NE(context, nullptr);
        targetSize = size;
        scene = system->CreateScene3D();
    }
    void TearDown() override {
        if (system && system->IsInitialized()) system->Shutdown();
    }

    // A card of one colour, w x h pixels, shown through a render image.
    Image* SolidImage(const std::string& name, int32_t w, int32_t h, RGBA colour, bool withTexture = true) {
        Image* image = system->GetRenderImageCache()->CreateImage(name, false, false);
        if (image && withTexture) Fill(*image, w, h, colour);
        return image;
    }
    static void Fill(Image& image, int32_t w, int32_t h, RGBA colour) {
        std::vector<uint8_t> pixels;
        for (int32_t i = 0; i < w * h; ++i)
            for (int c : colour) pixels.push_back(uint8_t(c));
        ASSERT_NE(image.CreateTexture(w, h, kTextureFormatRGBA8), nullptr);
        image.Upload(pixels.data());
    }

    std::vector<RGBA> Draw(TSize<int> viewport = {0, 0}, Scene3DDrawResult* result = nullptr) {
        if (viewport.width == 0) viewport = targetSize;
        Projection projection = Projection::Orthographic(0, viewport.width, viewport.height, 0, -1, 1);
        projection.viewport[2] = float(viewport.width);
        projection.viewport[3] = float(viewport.height);
        context->Clear();
        const Scene3DDrawResult r = context->RenderScene3D(*scene, projection);
        if (result) *result = r;
        return testing::SubmitAndReadBack(*context);
    }
    // Offscreen contexts submitted while drawing one frame of the scene.
    int32_t SubmissionsOfOneDraw(std::vector<RGBA>* out = nullptr) {
        const int32_t before = system->GetFrameStatistics()->contextsSubmitted;
        const std::vector<RGBA> pixels = Draw();
        if (out) *out = pixels;
        return system->GetFrameStatistics()->contextsSubmitted - before - 1;
    }
    RGBA At(const std::vector<RGBA>& pixels, int x, int y) const { return pixels[size_t(y * targetSize.width + x)]; }
    RenderContext* FindContext(const std::string& name) const {
        for (const auto& c : system->GetContexts())
            if (c->GetSettings().name == name) return c.get();
        return nullptr;
    }

    std::unique_ptr<RenderSystem> system;
    IRenderContext* context = nullptr;
    TSize<int> targetSize;
    Scene3D* scene = nullptr;
};

TEST_F(Scene3DCachesGLTest, AShadowFallsBehindTheCardAtItsOffsetInItsColourWithABlurredEdge) {
    struct Case {
        const char* what;
        bool noBlur;
        float opacity;
    } cases[] = {{"blurred", false, 1}, {"half opaque", false, 0.5f}, {"without blur", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSettings settings;
        settings.noShadowBlur = c.noBlur;
        Start(settings);
        // A red 20 x 20 card at 16..36 whose blue shadow's silhouette lies at 26..46.
        auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(SolidImage("red", 20, 20, {255, 0, 0, 255})));
        card->SetTransform(Move(16, 16));
        card->SetShadow({10, 10}, {0, 0, 1}, 1, 2, c.opacity);
        Scene3DDrawResult result;
        const auto out = Draw({}, &result);
        EXPECT_FALSE(result.contentMissing);
        EXPECT_FALSE(result.degraded);

        EXPECT_EQ(At(out, 20, 20), (RGBA{255, 0, 0, 255})) << "the card over its shadow";
        EXPECT_EQ(At(out, 34, 34), (RGBA{255, 0, 0, 255}));
        const RGBA core = At(out, 40, 40);
        EXPECT_LE(core[0], 2);
        EXPECT_LE(core[1], 2);
        EXPECT_NEAR(core[2], core[3], 2) << "blue, premultiplied";
        EXPECT_NEAR(core[3], 255 * c.opacity, 4) << "the shadow's opacity inside the silhouette";
        EXPECT_EQ(At(out, 10, 10)[3], 0) << "nothing above and left of the card";
        EXPECT_EQ(At(out, 60, 60)[3], 0) << "nothing beyond the shadow box";
        EXPECT_EQ(At(out, 12, 40)[3], 0) << "nothing left of the shadow";

        // Across the silhouette's right edge at x = 46.
        if (c.noBlur) {
            EXPECT_NEAR(At(out, 44, 40)[3], 255, 2);
            EXPECT_EQ(At(out, 48, 40)[3], 0) << "a hard edge";
            continue;
        }
        int previous = 256;
        for (int x = 38; x <= 56; ++x) {
            const int alpha = At(out, x, 40)[3];
            EXPECT_LE(alpha, previous) << x;
            previous = alpha;
        }
        EXPECT_GT(At(out, 47, 40)[3], 30 * c.opacity) << "blurred beyond the edge";
        EXPECT_LT(At(out, 45, 40)[3], 250 * c.opacity) << "blurred inside the edge";
        EXPECT_NEAR(At(out, 46, 40)[3], 128 * c.opacity, 40 * c.opacity);
        EXPECT_EQ(At(out, 54, 40)[3], 0);
    }
}

TEST_F(Scene3DCachesGLTest, AShadowPictureIsReusedUntilItIsInvalidatedOrEvicted) {
    Start();
    auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(SolidImage("red", 20, 20, {255, 0, 0, 255})));
    card->SetTransform(Move(16, 16));
    card->SetShadow({10, 10}, {0, 0, 1}, 1, 2, 1);
    std::vector<RGBA> first, out;
    EXPECT_GT(SubmissionsOfOneDraw(&first), 0) << "silhouette and blur passes";
    ASSERT_NE(card->shadowImage, nullptr);
    EXPECT_EQ(card->shadowImage->GetName(), card->ImageName("_shadow"));
    EXPECT_TRUE(card->shadowImageValid);

    EXPECT_EQ(SubmissionsOfOneDraw(&out), 0) << "the picture is reused";
    EXPECT_EQ(out, first);

    // Offset, colour and opacity are applied when the picture is drawn: still no new picture.
    card->SetShadow({12, 10}, {1, 0, 0}, 1, 2, 1);
    EXPECT_EQ(SubmissionsOfOneDraw(&out), 0);
    EXPECT_EQ(At(out, 40, 40), (RGBA{255, 0, 0, 255})) << "red now";
    EXPECT_GT(At(out, 47, 40)[3], At(first, 47, 40)[3] + 40) << "and two pixels further right";

    // Evicted by the image cache: made again.
    card->shadowImage->ReleaseTexture();
    EXPECT_GT(SubmissionsOfOneDraw(&out), 0);
    EXPECT_EQ(SubmissionsOfOneDraw(), 0);
    // Another blur radius invalidates it.
    card->SetShadow({12, 10}, {1, 0, 0}, 1, 3, 1);
    EXPECT_GT(SubmissionsOfOneDraw(), 0);
    EXPECT_EQ(SubmissionsOfOneDraw(), 0);
}

TEST_F(Scene3DCachesGLTest, WithSilhouettesKeptAnInvalidShadowIsNotRenderedAgain) {
    RenderSettings settings;
    settings.keepShadowSilhouettes = true;
    Start(settings);
    auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(SolidImage("red", 20, 20, {255, 0, 0, 255})));
    card->SetTransform(Move(16, 16));
    card->SetShadow({10, 10}, {0, 0, 1}, 1, 2, 1);
    std::vector<RGBA> out;
    EXPECT_EQ(SubmissionsOfOneDraw(&out), 0) << "no silhouette or blur pass";
    ASSERT_NE(card->shadowImage, nullptr);
    EXPECT_EQ(card->shadowImage->GetTexture(), nullptr);
    EXPECT_FALSE(card->shadowImageValid);
    EXPECT_EQ(At(out, 40, 40)[3], 0) << "no shadow without a picture";

    // A silhouette kept from before (an opaque picture) is drawn as it stands.
    Fill(*card->shadowImage, 8, 8, {255, 255, 255, 255});
    card->shadowImageValid = true;
    GPUTexture* kept = card->shadowImage->GetTexture();
    EXPECT_EQ(SubmissionsOfOneDraw(&out), 0);
    EXPECT_GE(At(out, 40, 40)[2], 250) << "the kept picture in the shadow's colour";
    EXPECT_GE(At(out, 40, 40)[3], 250);

    // Another blur radius invalidates the shadow; it is not rendered again while the setting holds.
    card->SetShadow({10, 10}, {0, 0, 1}, 1, 3, 1);
    EXPECT_FALSE(card->shadowImageValid);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(SubmissionsOfOneDraw(&out), 0) << "no silhouette or blur pass";
        EXPECT_FALSE(card->shadowImageValid);
        EXPECT_EQ(card->shadowImage->GetTexture(), kept) << "the picture is not made again";
        EXPECT_EQ(At(out, 40, 40)[3], 0) << "an invalid shadow is not shown";
        EXPECT_EQ(At(out, 20, 20), (RGBA{255, 0, 0, 255})) << "the card still is";
    }
}

TEST_F(Scene3DCachesGLTest, AnIncompleteSilhouetteShowsNoShadowAndIsTriedAgainInTheNextFrame) {
    Start();
    Image* image = SolidImage("late", 20, 20, {}, false);
    auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(image));
    card->SetTransform(Move(16, 16));
    card->SetShadow({10, 10}, {0, 0, 1}, 1, 2, 1);
    Scene3DDrawResult result;
    auto out = Draw({}, &result);
    EXPECT_TRUE(result.contentMissing);
    EXPECT_FALSE(card->shadowImageValid);
    EXPECT_EQ(At(out, 40, 40)[3], 0) << "no shadow";
    EXPECT_EQ(card->shadowImage->GetTexture(), nullptr) << "no picture made of an incomplete silhouette";

    Fill(*image, 20, 20, {255, 0, 0, 255});
    card->OnContentChanged();  // what the content's callback tells image entities
    out = Draw({}, &result);
    EXPECT_FALSE(result.contentMissing);
    EXPECT_TRUE(card->shadowImageValid);
    EXPECT_GE(At(out, 40, 40)[3], 245) << "the shadow is there in the next frame";
}

TEST_F(Scene3DCachesGLTest, BlurTargetsAreSquarePowersOfTwoThatOnlyGrow) {
    Start();
    auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(SolidImage("red", 20, 20, {255, 0, 0, 255})));
    card->SetShadow({10, 10}, {0, 0, 1}, 1, 2, 1);
    EXPECT_EQ(FindContext("Blur helper"), nullptr) << "made on the first shadow";
    struct Step {
        int viewportWidth, viewportHeight, side;
    } steps[] = {{1280, 720, 2048}, {2600, 1200, 4096}, {640, 480, 4096}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.viewportWidth);
        card->shadowImageValid = false;
        Draw({step.viewportWidth, step.viewportHeight});
        for (const char* name : {"Blur helper", "Aux. blur helper"}) {
            RenderContext* target = FindContext(name);
            ASSERT_NE(target, nullptr) << name;
            EXPECT_EQ(target->GetSize(), (TSize<int>{step.side, step.side})) << name;
            EXPECT_FALSE(HasDepthBuffer(target->GetSettings()) || HasStencilBuffer(target->GetSettings()) ||
                         IsAntialiased(target->GetSettings()))
                << name;
        }
    }
}

// A 300 x 100 red rectangle shown 500 pixels wide at (100, 100) of a 1920 x 1080 view.
class CachedShapeGLTest : public Scene3DCachesGLTest {
protected:
    Entity3D* StartWithShape(bool allLevels) {
        RenderSettings settings;
        settings.cacheShapes = true;
        Start(settings, {1920, 1080});
        Path2D path;
        path.AddRectangle({0, 0}, {300, 100});
        RenderModel* model = system->GetModels().CreateShapeModel(
            MakeSinglePathShape(std::move(path), FillStyle(Color(1, 0, 0, 1)), LineStyle()), false);
        shape = static_cast<ShapeModelImpl*>(model->GetImpl());
        if (allLevels)
            for (int32_t level = 0; level < 5; ++level) shape->GenerateLOD(level);
        auto* entity = static_cast<Entity3D*>(scene->CreateShapeEntity(shape));
        const float k = 500.0f / 300.0f;
        entity->SetTransform({k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1, 0, 100, 100, 0, 1});
        return entity;
    }
    test::ScopedRecordingJobSystem jobs;
    ShapeModelImpl* shape = nullptr;
};

TEST_F(CachedShapeGLTest, ShapesAreDrawnThroughACachedRenderSizedByTheirSizeOnScreen) {
    Entity3D* entity = StartWithShape(true);

    std::vector<RGBA> out;
    EXPECT_GT(SubmissionsOfOneDraw(&out), 0);
    RenderContext* cache = FindContext("AA object cache");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetSize(), (TSize<int>{512, 256}));
    EXPECT_TRUE(IsAntialiased(cache->GetSettings()));
    ASSERT_NE(entity->cachedRender, nullptr);
    EXPECT_EQ(entity->cachedRender->GetName(), entity->ImageName("_cached_render"));
    EXPECT_EQ(entity->cachedRender->GetSize(), (TSize<int>{512, 170}));
    EXPECT_TRUE(entity->cachedRenderValid);
    // The card covers 100..600 x 100..266.7.
    EXPECT_EQ(At(out, 110, 110), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(At(out, 590, 260), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(At(out, 350, 180), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(At(out, 90, 180)[3], 0);
    EXPECT_EQ(At(out, 610, 180)[3], 0);
    EXPECT_EQ(At(out, 350, 275)[3], 0);

    EXPECT_EQ(SubmissionsOfOneDraw(), 0) << "reused";
    entity->cachedRender->ReleaseTexture();
    EXPECT_GT(SubmissionsOfOneDraw(&out), 0) << "evicted: drawn again";
    EXPECT_EQ(At(out, 350, 180), (RGBA{255, 0, 0, 255}));
}

TEST_F(CachedShapeGLTest, ARenderAtAStandInLevelIsDrawnAgainOnceTheWantedLevelIsThere) {
    // Only the level a new shape entity makes is there; 512 pixels want level 3.
    Entity3D* entity = StartWithShape(false);
    ASSERT_FALSE(shape->IsLevelReady(3));
    Scene3DDrawResult result;
    auto out = Draw({}, &result);
    EXPECT_TRUE(result.degraded);
    EXPECT_FALSE(entity->cachedRenderValid);
    EXPECT_EQ(At(out, 350, 180), (RGBA{255, 0, 0, 255})) << "shown at the stand-in level meanwhile";

    // Drawn again in every frame until the wanted level, asked for, has come in.
    EXPECT_GT(SubmissionsOfOneDraw(), 0);
    EXPECT_FALSE(entity->cachedRenderValid);
    jobs.jobs.RunPending();
    system->EndFrame();
    system->BeginFrame();
    ASSERT_TRUE(shape->IsLevelReady(3));
    EXPECT_GT(SubmissionsOfOneDraw(), 0) << "drawn again at the wanted level";
    EXPECT_TRUE(entity->cachedRenderValid);
    EXPECT_EQ(SubmissionsOfOneDraw(), 0);
    Draw({}, &result);
    EXPECT_FALSE(result.degraded);
}

}  // namespace
}  // namespace lorimo::render
