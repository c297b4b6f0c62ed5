#include <gtest/gtest.h>

#include <array>
#include <cstring>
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
#include "engine/render/images/StaticImage.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/Scene.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/testing/TempDir.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

std::string Text(const RGBA& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

// Scenes drawn by the canvas renderer on Mesa's llvmpipe, with the job system running so that
// images load; shapes are drawn at their level 3, which they build at once.
class CanvasSceneGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        JobSystemSettings jobSettings;
        jobSettings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, jobSettings));
        RenderSettings settings;
        settings.forceShapeLevel = true;
        settings.forcedShapeLevel = 3;
        system = std::make_unique<RenderSystem>(nullptr, settings);
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system->Init(&fonts));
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
    bool PumpUntil(const std::function<bool()>& done, int rounds = 0) {
        // Without a count of rounds: until `done`, the time-out only ending a wait for something that
        // never comes. With one: that many rounds (for what must not happen).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; rounds > 0 ? i < rounds : std::chrono::steady_clock::now() < giveUp; ++i) {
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
        RenderSystem::ClearToDefault(*context.GetCommands());  // the canvas clears only the stencil
        const RenderResult r = context.RenderScene(*scene, Camera(size.width, size.height), 0);
        if (result) *result = r;
        return ReadBack(context);
    }
    static std::vector<RGBA> ReadBack(RenderContext& context) { return testing::SubmitAndReadBack(context); }
    ShapeModelImpl* Shape(Path2D path, const FillStyle& fill, const LineStyle& line = LineStyle()) {
        RenderModel* model = system->GetModels().CreateShapeModel(MakeSinglePathShape(std::move(path), fill, line), true);
        auto* shape = static_cast<ShapeModelImpl*>(model->GetImpl());
        EXPECT_TRUE(PumpUntil([&] { return shape->IsLevelReady(3); }));
        return shape;
    }
    MipImage* MakeTranslucentMip();

    lorimo::test::TempDir dir;
    FontManager fonts;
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

using test::QuietProvider;

Path WriteSolid(const Path& path, int32_t width, int32_t height, const uint8_t rgba[4]) {
    image::ImageDataPtr data = image::AllocateImage(width, height, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) std::memcpy(data->Row(y) + x * 4, rgba, 4);
    image::WriteImage(*data, path, image::ImageFileFormat::PNG, 0);
    return path;
}

// Level 0: 24 x 8 in three overlapping tiles (10 pixels wide at a step of 8); level 1: 12 x 4;
// every pixel translucent blue. Ready with level 1 resident, level 0's tiles on files.
MipImage* CanvasSceneGLTest::MakeTranslucentMip() {
    const uint8_t blue[4] = {0, 0, 255, 128};
    image::TileGrid level0, level1;
    level0.Init(24, 8, 10, 1);
    level1.Init(12, 4);
    EXPECT_EQ(level0.tilesAcross, 3);
    std::vector<Path> tiles;
    for (int32_t t = 0; t < level0.GetTileCount(); ++t) {
        const image::TileRect r = level0.GetTileRect(t);
        tiles.push_back(WriteSolid(Path(PathLocation::NONE, dir / ("0_" + std::to_string(t) + ".png")), r.width,
                                   r.height, blue));
    }
    MipImage* mip = system->GetImageResources()->CreateMipImage("fill", Path(PathLocation::NONE, dir.path()),
                                                     std::make_unique<QuietProvider>());
    mip->SetLevels(24, 8, {level0, level1});
    mip->SetLevelFiles(0, tiles);
    mip->SetLevelFiles(1, {WriteSolid(Path(PathLocation::NONE, dir / "1_0.png"), 12, 4, blue)});
    EXPECT_TRUE(PumpUntil([&] { return mip->IsReady(); }));
    return mip;
}

TEST_F(CanvasSceneGLTest, MipImagesDrawTheirBestResidentLevelTileByTile) {
    MipImage* mip = MakeTranslucentMip();
    MipImageImpl* impl = mip->GetMipImpl();
    RenderContext* context = Context(24, 8);
    float transform[16];
    context->RectTransform(0, 0, 24, 8, transform);
    const float scale[16] = {1.0f / 24, 0, 0, 0, 0, 1.0f / 8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float imageToClip[16];
    RenderSystem::MultiplyMatrices(transform, scale, imageToClip);
    const float viewport[4] = {0, 0, 24, 8};
    const Box2f all(0, 0, 24, 8);
    EXPECT_EQ(RenderSystem::ChooseMipLevel(*impl, imageToClip, viewport), 0);

    FrameRequestList requests;
    EXPECT_FALSE(system->RenderImageLOD(*context->GetCommands(), *impl, imageToClip, viewport, all, Cxform{}, nullptr, 0,
                                        PipelineSettings{}, requests, true))
        << "only level 1 is resident: nothing drawn at the exact level";
    ASSERT_EQ(requests.tiles.size(), 1u);
    EXPECT_EQ(requests.tiles[0].level, 0);
    EXPECT_EQ(ReadBack(*context)[0][3], 0);

    EXPECT_FALSE(system->RenderImageLOD(*context->GetCommands(), *impl, imageToClip, viewport, all, Cxform{}, nullptr, 0,
                                        PipelineSettings{}, requests, false))
        << "level 1 stands in";
    EXPECT_NEAR(ReadBack(*context)[3 * 24 + 12][3], 128, 2);

    std::vector<TextLevelRequest> texts;
    requests.Process(system->GetFrameNumber(), texts);
    ASSERT_TRUE(PumpUntil([&] { return impl->IsAreaResident(0, all, false); }));
    RenderSystem::ClearToDefault(*context->GetCommands());
    EXPECT_TRUE(system->RenderImageLOD(*context->GetCommands(), *impl, imageToClip, viewport, all, Cxform{}, nullptr, 0,
                                       PipelineSettings{}, requests, true));
    const auto out = ReadBack(*context);
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t y : {0, 4, 7})
            EXPECT_NEAR(out[size_t(y * 24 + x)][3], 128, 2) << "each tile draws only its own part: " << x << "," << y;
}

TEST_F(CanvasSceneGLTest, ATranslucentRepeatedFillOverTiledLevelsBlendsEveryPixelOnce) {
    MipImage* mip = MakeTranslucentMip();
    ImageModel* model = system->GetModels().CreateImageModel(mip);
    const FillStyle fill = FillStyle::MakeBitmapFill(
        BitmapFillDef(0, model, BitmapWrapMode::Repeat, Matrix2D{}));
    ShapeModelImpl* shape = Shape(Rectangle(0, 0, 48, 8), fill);
    scene->CreateEntity(shape->GetRenderModel());
    RenderContext* context = Context(48, 8);

    // The first frame draws the resident small level and asks for the tiles of level 0.
    RenderResult result;
    Render(*context, &result);
    EXPECT_TRUE(result.second) << "another level than wanted";
    MipImageImpl* impl = mip->GetMipImpl();
    ASSERT_TRUE(PumpUntil([&] { return impl->IsAreaResident(0, Box2f(0, 0, 48, 8), true); }));

    const auto out = Render(*context, &result);
    EXPECT_FALSE(result.second) << "drawn at the wanted level";
    for (int32_t x = 0; x < 48; ++x)
        for (int32_t y : {0, 4, 7}) {
            const RGBA& p = out[size_t(y * 48 + x)];
            EXPECT_NEAR(p[3], 128, 2) << "once, not blended twice where tiles meet: " << x << "," << y << " " << Text(p);
            EXPECT_NEAR(p[2], 128, 2) << x << "," << y;
        }
}

TEST_F(CanvasSceneGLTest, AnImageModelShowsItsRectangleOfTheImage) {
    // Four opaque pixels in a row: red, green, blue, white; the model shows pixels 1 and 2.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    StaticImage* still = system->GetImageResources()->CreateStaticImage("row", pixels, 4, 1, kTextureFormatRGBA8, 0);
    ImageModel* model = system->GetModels().CreateImageModel(still);
    model->SetSourceRect(1, 0, 2, 1);
    Entity* entity = scene->CreateEntity(model);
    entity->SetTransform(Affine2D::Scale(8, 8));
    RenderContext* context = Context(32, 8);
    const auto out = Render(*context);
    const auto at = [&](int x) { return out[size_t(4 * 32 + x)]; };
    EXPECT_EQ(at(4)[3], 0) << "left of the rectangle: " << Text(at(4));
    // Sampled bilinearly between texel centres: the near neighbour shows a little.
    const auto near = [](const RGBA& a, const RGBA& b) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(at(12), {0, 255, 0, 255})) << Text(at(12));
    EXPECT_TRUE(near(at(20), {0, 0, 255, 255})) << Text(at(20));
    EXPECT_EQ(at(28)[3], 0) << "right of the rectangle: " << Text(at(28));
}

TEST_F(CanvasSceneGLTest, TextIsDrawnFromTheGlyphAtlasAtItsSizeClass) {
    GlyphMap glyphs;
    VectorPath square;
    square.AddRectangle({0, -1}, {1, 0});  // one em, standing on the baseline
    glyphs[1] = square;
    const FontId font = fonts.AddUserGlyphMap(std::move(glyphs));
    TextRenderData data;
    data.glyphs.push_back({4, 28, 24, 0xFF0000FFu, GlyphKey(font, 1)});
    data.glyphs.push_back({36, 28, 24, 0xFF0000FFu, GlyphKey(font, 1)});
    data.bounds = Box2f(4, 4, 60, 28);
    TextModel* text = system->GetModels().CreateTextModel(data, true);
    scene->CreateEntity(text);
    RenderContext* context = Context(64, 32);

    std::vector<RGBA> out;
    RenderResult result;
    ASSERT_TRUE(PumpUntil([&] {
        out = Render(*context, &result);
        return !result.second;
    })) << "the wanted glyph level gets built";
    const auto at = [&](int x, int y) { return out[size_t(y * 64 + x)]; };
    EXPECT_EQ(at(16, 16), (RGBA{255, 0, 0, 255})) << Text(at(16, 16));
    EXPECT_EQ(at(48, 16), (RGBA{255, 0, 0, 255})) << Text(at(48, 16));
    EXPECT_EQ(at(32, 16)[3], 0) << "between the glyphs: " << Text(at(32, 16));
    EXPECT_EQ(at(16, 1)[3], 0) << "above the glyphs";
    EXPECT_GE(system->GetFrameStatistics()->atlasGlyphBatches, 1);
}

// A glyph level that drawing misses is asked for through the pass's request list: however often
// the text is drawn in a frame, its level is queued once, and the frame's end hands it to the
// work queue that builds it.
TEST_F(CanvasSceneGLTest, MissingTextLevelsAreQueuedOnceAFrameAndBuiltFromThere) {
    GlyphMap glyphs;
    VectorPath square;
    square.AddRectangle({0, -1}, {1, 0});
    glyphs[1] = square;
    const FontId font = fonts.AddUserGlyphMap(std::move(glyphs));
    TextRenderData data;
    data.glyphs.push_back({4, 28, 24, 0xFF0000FFu, GlyphKey(font, 1)});
    data.bounds = Box2f(4, 4, 28, 28);
    TextModel* text = system->GetModels().CreateTextModel(data, false);
    TextModelImpl* impl = text->GetTextImpl();
    scene->CreateEntity(text);
    scene->CreateEntity(text);  // the same model twice in one pass
    RenderContext* context = Context(32, 32);

    RenderResult result;
    Render(*context, &result);
    Render(*context, &result);  // and a second pass in the same frame
    EXPECT_TRUE(result.second) << "the level is not built yet";
    const std::vector<TextLevelRequest>& queue = system->GetTextLevelQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].model, static_cast<ITextLevels*>(impl));
    EXPECT_EQ(system->GetWorkQueue().GetPendingCount(), 0u) << "nothing bypasses the queue";
    const int32_t level = queue[0].level;
    EXPECT_NE(impl->GetLevelState(level), 2);

    system->EndFrame();
    system->BeginFrame();
    EXPECT_TRUE(queue.empty());
    std::vector<RGBA> out;
    ASSERT_TRUE(PumpUntil([&] {
        out = Render(*context, &result);
        return !result.second;
    }));
    EXPECT_EQ(impl->GetLevelState(level), 2);
    EXPECT_EQ(out[size_t(16 * 32 + 16)], (RGBA{255, 0, 0, 255})) << Text(out[size_t(16 * 32 + 16)]);
}

TEST_F(CanvasSceneGLTest, TextPastTheAtlasIsDrawnFromGlyphOutlines) {
    GlyphMap glyphs;
    VectorPath square;
    square.AddRectangle({0, -1}, {1, 0});  // one em, standing on the baseline
    glyphs[1] = square;
    glyphs[2] = VectorPath();  // a space: advances, has no outline
    const FontId font = fonts.AddUserGlyphMap(std::move(glyphs));
    TextRenderData data;
    // Glyphs of 100 pixels are past what the atlases hold.
    data.glyphs.push_back({8, 110, 100, 0xFF00FF00u, GlyphKey(font, 1)});
    data.glyphs.push_back({120, 110, 100, 0xFF00FF00u, GlyphKey(font, 2)});
    data.bounds = Box2f(8, 10, 220, 110);
    TextModel* text = system->GetModels().CreateTextModel(data, true);
    scene->CreateEntity(text);
    RenderContext* context = Context(240, 120);

    std::vector<RGBA> out;
    RenderResult result;
    ASSERT_TRUE(PumpUntil([&] {
        out = Render(*context, &result);
        return !result.second;
    })) << "the glyph outlines get tessellated";
    const auto at = [&](int x, int y) { return out[size_t(y * 240 + x)]; };
    EXPECT_EQ(at(58, 60), (RGBA{0, 255, 0, 255})) << "inside the glyph: " << Text(at(58, 60));
    EXPECT_EQ(at(12, 14), (RGBA{0, 255, 0, 255})) << "near its top left corner: " << Text(at(12, 14));
    EXPECT_EQ(at(104, 106), (RGBA{0, 255, 0, 255})) << "near its bottom right corner: " << Text(at(104, 106));
    EXPECT_EQ(at(4, 60)[3], 0) << "left of the glyph: " << Text(at(4, 60));
    EXPECT_EQ(at(58, 5)[3], 0) << "above the glyph: " << Text(at(58, 5));
    EXPECT_EQ(at(58, 114)[3], 0) << "below the baseline: " << Text(at(58, 114));
    EXPECT_EQ(at(170, 60)[3], 0) << "the space draws nothing: " << Text(at(170, 60));
    const FrameStatistics* stats = system->GetFrameStatistics();
    EXPECT_EQ(stats->atlasGlyphBatches, 0) << "no atlas quads";
    EXPECT_GE(stats->textsAsShapes, 1);
}

}  // namespace
}  // namespace lorimo::render
