#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/images/GlyphCache.h"
#include "engine/render/models/TextModel.h"
#include "engine/text/fonts/FontManager.h"

namespace lorimo::render {
namespace {

// A clock the test moves: every reading advances it by `step` milliseconds.
double g_now = 0;
double g_step = 0;
double FakeClock() {
    const double now = g_now;
    g_now += g_step;
    return now;
}

struct GlyphVertex {
    float x, y, u, v;
    uint32_t color;
};

class TextModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 0, g_step = 0;
        ASSERT_TRUE(system.InitHeadless(&fonts));
        system.BeginFrame();
        GlyphMap glyphs;
        VectorPath square;
        square.AddRectangle({0, -1}, {1, 0});  // one em, standing on the baseline
        for (uint32_t i = 0; i < 8; ++i) glyphs[i] = square;
        font = fonts.AddUserGlyphMap(std::move(glyphs));
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }

    // `count` glyphs cycling through `distinct` glyph indices (0 = space-like: an unknown glyph).
    TextRenderData Text(int32_t count, uint32_t distinct = 8, bool spaces = false) const {
        TextRenderData data;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t glyph = spaces ? 999 : uint32_t(i) % distinct;
            data.glyphs.push_back({float(i) * 10, 20, 24, 0xFF0000FFu, GlyphKey(font, glyph)});
        }
        data.bounds = Box2f(0, 0, float(count) * 10, 20);
        return data;
    }
    TextModelImpl* Make(const TextRenderData& data, bool eager) {
        TextModelImpl* model = system.GetModels().Create<TextModelImpl>(&FakeClock);
        model->SetText(data, eager);
        return model;
    }
    void NextFrame() {
        system.EndFrame();
        system.BeginFrame();
    }

    FontManager fonts;
    RenderSystem system;
    FontId font;
};

TEST_F(TextModelTest, QuadsCoverTheGlyphsPlacementScaledToTheTextSize) {
    // One 12-pixel square glyph (class 1) drawn at size 24 at (10, 20): twice its raster size.
    TextRenderData data;
    data.glyphs.push_back({10, 20, 24, 0x11223344u, GlyphKey(font, 1)});
    data.bounds = Box2f(10, -4, 34, 20);
    TextModelImpl* model = Make(data, true);  // eager buffers keep their mesh until uploaded
    model->BuildLevelNow(1);
    const auto& buffers = model->GetBuffers(1);
    ASSERT_EQ(buffers.size(), 1u);
    const TexturedBuffer& b = *buffers[0];
    ASSERT_NE(b.mesh, nullptr);
    ASSERT_EQ(b.mesh->GetVertexCount(), 4);
    EXPECT_EQ(b.indexCount, 6);
    const float t0 = 2.0f / 256, t1 = 14.0f / 256;
    const GlyphVertex want[4] = {{10, -4, t0, t0, 0x11223344u},
                                 {10, 20, t0, t1, 0x11223344u},
                                 {34, 20, t1, t1, 0x11223344u},
                                 {34, -4, t1, t0, 0x11223344u}};
    for (int i = 0; i < 4; ++i) {
        const auto* v = b.mesh->VertexAt<GlyphVertex>(i);
        EXPECT_FLOAT_EQ(v->x, want[i].x) << i;
        EXPECT_FLOAT_EQ(v->y, want[i].y) << i;
        EXPECT_FLOAT_EQ(v->u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v->v, want[i].v) << i;
        EXPECT_EQ(v->color, want[i].color) << i;
    }
    const uint16_t indices[6] = {0, 1, 3, 3, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*b.mesh->GetIndex(i), indices[i]);
    EXPECT_EQ(b.highWater.x, 14);
    EXPECT_EQ(b.highWater.y, 2);
    EXPECT_EQ(b.highWater.height, 12);
    EXPECT_FLOAT_EQ(b.maxQuadWidth, 24);
    EXPECT_FLOAT_EQ(model->GetLargestGlyphSize(), 24);
    EXPECT_EQ(model->GetLevelState(1), 1) << "the mesh is queued";
    system.GetMeshBufferPool()->ProcessUploads(100);
    EXPECT_EQ(model->GetLevelState(1), 2) << "the atlas rows were flushed";
}

TEST_F(TextModelTest, LevelsAreBuiltInBatchesOfAHundredWithinTheTimeSlice) {
    TextModelImpl* model = Make(Text(250), false);
    // Each clock reading moves 0.6 ms on: a slice ends after its second batch.
    g_step = 0.6;
    system.RequestTextLevel(model, 2);
    EXPECT_EQ(model->GetLevelState(2), 1) << "requested this frame";
    model->DoWork(2);
    EXPECT_EQ(model->GetWorkProgress(2), 200);
    EXPECT_TRUE(model->GetBuffers(2).empty());
    model->DoWork(2);
    EXPECT_EQ(model->GetWorkProgress(2), 0) << "finished: idle again";
    EXPECT_EQ(model->GetWorkStamp(2), -1);
    ASSERT_EQ(model->GetBuffers(2).size(), 1u);
    EXPECT_EQ(model->GetBuffers(2)[0]->indexCount, 250 * 6);

    // With time to spare the whole text is one call.
    g_step = 0;
    system.RequestTextLevel(model, 3);
    model->DoWork(3);
    EXPECT_EQ(model->GetWorkStamp(3), -1);
    EXPECT_EQ(model->GetBuffers(3).size(), 1u);
    NextFrame();
    NextFrame();
    EXPECT_EQ(model->GetLevelState(3), 2);
}

TEST_F(TextModelTest, TheWorkQueueBuildsRequestedLevelsAndDropsThoseNoLongerWanted) {
    TextModelImpl* model = Make(Text(1000), false);
    g_step = 0.6;  // two batches a slice
    system.RequestTextLevel(model, 1);
    system.RequestTextLevel(model, 1);  // once a frame
    EXPECT_EQ(system.GetTextLevelQueue().size(), 1u);
    EXPECT_EQ(system.GetWorkQueue().GetPendingCount(), 0u) << "handed to the work queue at the frame's end";
    NextFrame();  // queued and started: one slice
    EXPECT_TRUE(system.GetTextLevelQueue().empty());
    EXPECT_EQ(model->GetWorkProgress(1), 200);
    system.RequestTextLevel(model, 1);
    NextFrame();  // polled and started again: two slices
    EXPECT_EQ(model->GetWorkProgress(1), 600);

    EXPECT_FALSE(model->CancelWork(1)) << "requested in the previous frame";
    NextFrame();  // still wanted one frame ago: one more slice
    EXPECT_EQ(model->GetWorkProgress(1), 800);
    NextFrame();  // not requested for two frames: the partial work goes
    EXPECT_EQ(model->GetWorkProgress(1), 0);
    EXPECT_EQ(model->GetWorkStamp(1), -1);
    EXPECT_TRUE(model->GetBuffers(1).empty());
    EXPECT_TRUE(system.GetWorkQueue().GetActive().empty());
    EXPECT_EQ(model->GetLevelState(1), 0);
    EXPECT_TRUE(model->CancelWork(1)) << "nothing pending";

    // A request in the current frame is never cancelled.
    system.RequestTextLevel(model, 4);
    EXPECT_FALSE(model->CancelWork(4));
    system.GetModels().ReleaseModel(model->GetRenderModel());
    EXPECT_TRUE(system.GetWorkQueue().GetActive().empty()) << "a deleted model leaves the queue";
    EXPECT_TRUE(system.GetTextLevelQueue().empty()) << "and the render system's text-level queue";
    EXPECT_EQ(system.GetWorkQueue().GetPendingCount(), 0u);
    NextFrame();
}

TEST_F(TextModelTest, AllSpacesBuildOneEmptyBufferWithoutAtlas) {
    TextModelImpl* model = Make(Text(5, 8, true), false);
    for (int32_t level = 0; level < TextModelImpl::kLevelCount; ++level) {
        model->BuildLevelNow(level);
        ASSERT_EQ(model->GetBuffers(level).size(), 1u) << level;
        EXPECT_EQ(model->GetBuffers(level)[0]->atlasId, -1);
        EXPECT_EQ(model->GetBuffers(level)[0]->indexCount, 0);
        EXPECT_EQ(model->GetLevelState(level), 2) << level;
    }
    EXPECT_TRUE(model->IsReady()) << "not eager";
}

TEST_F(TextModelTest, AnEagerModelIsReadyOnlyAfterItsMeshesAndAtlasRowsAreUploaded) {
    TextModelImpl* model = Make(Text(20), true);
    TextModel* handle = model->GetTextModel();
    EXPECT_FALSE(handle->IsContentReady()) << "level 0 built, mesh queued";
    ASSERT_EQ(model->GetBuffers(0).size(), 1u);
    EXPECT_NE(model->GetBuffers(0)[0]->mesh, nullptr);

    system.GetMeshBufferPool()->ProcessUploads(100);
    EXPECT_TRUE(model->GetBuffers(0)[0]->uploaded);
    EXPECT_EQ(model->GetBuffers(0)[0]->mesh, nullptr) << "the copy goes once uploaded";
    EXPECT_EQ(model->GetLevelState(0), 1) << "the atlas rows are not on the GPU yet";
    EXPECT_FALSE(handle->IsContentReady());
    NextFrame();  // atlas rows uploaded by the streamer
    EXPECT_TRUE(handle->IsContentReady());

    // Evicting a mesh makes the level unbuilt again.
    TexturedBuffer& buffer = *model->GetBuffers(0)[0];
    system.GetMeshBufferPool()->Release(buffer.record, true);
    EXPECT_EQ(buffer.record, nullptr);
    EXPECT_EQ(model->GetLevelState(0), 0);
    EXPECT_FALSE(handle->IsContentReady());
}

TEST_F(TextModelTest, BackgroundRectanglesAreOneMeshRebuiltAfterSuspension) {
    TextRenderData data = Text(3);
    data.rectangles.push_back({0, 10, 30, 10, 0xFFFFFFFFu});
    data.rectangles.push_back({40, 10, 5, 5, 0x000000FFu});
    TextModelImpl* model = Make(data, false);
    EXPECT_TRUE(model->HasBackground());
    EXPECT_EQ(model->GetBackgroundIndexCount(), 12);
    EXPECT_NE(model->GetBackgroundMesh(), nullptr);
    model->BuildLevelNow(0);
    system.SuspendGraphics();
    EXPECT_FALSE(model->HasBackground());
    EXPECT_TRUE(model->GetBuffers(0).empty());
    system.ResumeGraphics();
    EXPECT_TRUE(model->HasBackground());
    EXPECT_EQ(model->GetLevelState(0), 0) << "levels are built again on request";

    TextModelImpl* plain = Make(Text(3), false);
    EXPECT_FALSE(plain->HasBackground());
}

TEST_F(TextModelTest, ClassZeroAtlasesStayWhileALevelIsBuiltOverSeveralFrames) {
    TextModelImpl* model = Make(Text(300), false);
    g_step = 0.6;
    system.RequestTextLevel(model, 0);
    model->DoWork(0);  // 200 glyphs: their atlas has no buffer yet
    ASSERT_EQ(model->GetWorkProgress(0), 200);
    GlyphTextureCache* cache = system.GetGlyphTextureCache();
    const int32_t atlas = cache->GetGlyph(GlyphKey(font, 0), 0).atlasId;
    cache->Update();  // the frame-end upkeep frees unused class-0 atlases
    EXPECT_NE(cache->FindAtlasImage(false, atlas), nullptr);
    model->DoWork(0);
    ASSERT_EQ(model->GetBuffers(0).size(), 1u);
    EXPECT_EQ(model->GetBuffers(0)[0]->atlasId, atlas);
    system.GetModels().ReleaseModel(model->GetRenderModel());
    cache->Update();
    EXPECT_EQ(cache->FindAtlasImage(false, atlas), nullptr) << "unused once the model is gone";
}

TEST_F(TextModelTest, GlyphShapesAreCollectedWhereTheyMeetTheView) {
    TextRenderData data;
    for (int i = 0; i < 3; ++i) data.glyphs.push_back({float(i) * 100, 20, 10, 0xFFu, GlyphKey(font, 1)});
    data.glyphs.push_back({50, 20, 10, 0xFFu, GlyphKey(FontId::MakeUserFont(77), 1)});  // no outline
    data.bounds = Box2f(0, 10, 210, 20);
    TextModelImpl* model = Make(data, false);
    std::vector<GlyphShapeRecord> all, some;
    model->CollectGlyphShapes(Box2f(-10, 0, 300, 50), all);
    ASSERT_EQ(all.size(), 3u) << "the view holds the whole text; the glyph without outline is left out";
    EXPECT_EQ(all[2].x, 200);
    EXPECT_EQ(all[2].size, 10);
    EXPECT_EQ(all[0].shape, all[2].shape) << "one shape model per glyph";
    // The square of the second glyph covers (100, 10)-(110, 20).
    model->CollectGlyphShapes(Box2f(95, 0, 105, 15), some);
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].x, 100);
    some.clear();
    model->CollectGlyphShapes(Box2f(111, 0, 190, 50), some);
    EXPECT_TRUE(some.empty());
}

}  // namespace
}  // namespace lorimo::render
