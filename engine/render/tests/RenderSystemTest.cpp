#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/Mesh.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/runtime/DisplayInfo.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;

double g_now = 0;
double FakeClock() { return g_now; }

// A render system on a recording backend, shut down at the end of each test.
class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 1000;
        platform::GetDisplayInfo() = {};
        system = std::make_unique<RenderSystem>(&FakeClock);
        system->SetBackendFactory([this]() -> std::unique_ptr<RenderBackend> {
            ++factoryCalls;
            if (factoryFails) return nullptr;
            auto made = std::make_unique<RecordingBackend>();
            made->failPipeline = failPipeline;
            backend = made.get();
            return made;
        });
    }
    void TearDown() override {
        if (system->IsInitialized()) system->Shutdown();
        platform::GetDisplayInfo() = {};
    }

    std::unique_ptr<RenderSystem> system;
    RecordingBackend* backend = nullptr;
    int factoryCalls = 0;
    bool factoryFails = false;
    std::string failPipeline;
};

TEST_F(RenderSystemTest, LifecycleRefusesRepeatsAndResumesOnTheBackendItStartedWith) {
    lorimo::test::LogCapture log;
    ASSERT_TRUE(system->Init(nullptr));
    EXPECT_EQ(GetRenderServices(), system.get());
    EXPECT_EQ(system->GetRenderBackend(), backend);
    EXPECT_FALSE(system->Init(nullptr));
    EXPECT_FALSE(system->InitHeadless(nullptr));
    EXPECT_EQ(log.Count("ERROR RenderSystem::Init: already initialized"), 2u);
    EXPECT_TRUE(log.Contains("INFO Render system initialized."));

    system->SuspendGraphics();
    EXPECT_EQ(system->GetRenderBackend()->GetBackendType(), kBackendTypeNull);
    EXPECT_EQ(system->GetRenderPipeline(kPipelineTexture2D), nullptr) << "pipelines go with the backend";
    system->ResumeGraphics();
    EXPECT_EQ(system->GetRenderBackend(), backend) << "a new GPU backend";
    EXPECT_EQ(factoryCalls, 2);
    EXPECT_NE(system->GetRenderPipeline(kPipelineDoubleStrokeRoundRect), nullptr);
    EXPECT_TRUE(system->GetRenderImageCache()->FindImage("_gray")->IsTextureValid());

    system->Shutdown();
    EXPECT_FALSE(system->IsInitialized());
    EXPECT_EQ(GetRenderServices(), nullptr);
    system->Shutdown();
    EXPECT_TRUE(log.Contains("ERROR RenderSystem::Shutdown: render system is not initialized"));
    // Init may run again after a shutdown.
    ASSERT_TRUE(system->InitHeadless(nullptr));
    EXPECT_EQ(system->GetRenderBackend()->GetBackendType(), kBackendTypeNull);
}

TEST_F(RenderSystemTest, AHeadlessStartResumesWithoutAGPUBackend) {
    ASSERT_TRUE(system->InitHeadless(nullptr));
    system->SuspendGraphics();
    system->ResumeGraphics();
    EXPECT_FALSE(system->IsSuspended());
    EXPECT_EQ(system->GetRenderBackend()->GetBackendType(), kBackendTypeNull);
    EXPECT_EQ(factoryCalls, 0);
}

TEST_F(RenderSystemTest, ResumeWithoutAGPUBackendStaysSuspendedUntilOneCanBeMade) {
    ASSERT_TRUE(system->Init(nullptr));
    RenderContextSettings settings;
    IRenderContext* context = system->CreateRenderContext({8, 8}, settings);
    ASSERT_NE(context, nullptr);
    system->SuspendGraphics();

    lorimo::test::LogCapture log;
    factoryFails = true;
    system->ResumeGraphics();
    EXPECT_TRUE(log.Contains("ERROR RenderSystem::ResumeGraphics: no GPU render backend could be made"));
    EXPECT_TRUE(system->IsSuspended());
    EXPECT_EQ(system->GetRenderBackend()->GetBackendType(), kBackendTypeNull);
    EXPECT_EQ(context->GetFramebufferTexture(), nullptr) << "no GPU objects were made on the null backend";
    system->BeginFrame();  // frames still run, drawing nothing
    context->Clear();
    system->EndFrame();

    factoryFails = false;
    system->ResumeGraphics();
    EXPECT_FALSE(system->IsSuspended());
    EXPECT_EQ(system->GetRenderBackend(), backend);
    EXPECT_NE(context->GetFramebufferTexture(), nullptr);
}

TEST_F(RenderSystemTest, FailedStartsLeaveNothingInitialised) {
    lorimo::test::LogCapture log;
    factoryFails = true;
    EXPECT_FALSE(system->Init(nullptr));
    EXPECT_FALSE(system->IsInitialized());

    // A pipeline that does not build stops the start and is named.
    factoryFails = false;
    failPipeline = "Simple linear gradient";
    EXPECT_FALSE(system->Init(nullptr));
    EXPECT_FALSE(system->IsInitialized());
    EXPECT_EQ(system->GetRenderBackend(), nullptr);
    EXPECT_EQ(GetRenderServices(), nullptr);
    EXPECT_TRUE(log.Contains("ERROR Error creating render pipeline: Simple linear gradient "));

    failPipeline.clear();
    EXPECT_TRUE(system->Init(nullptr));
}

// A resume whose pipelines do not build stays suspended and says so, as a failed start does:
// drawing never meets pipelines that were not made.
TEST_F(RenderSystemTest, AResumeWhosePipelinesFailStaysSuspended) {
    ASSERT_TRUE(system->Init(nullptr));
    system->SuspendGraphics();
    lorimo::test::LogCapture log;
    failPipeline = "Simple linear gradient";
    system->ResumeGraphics();
    EXPECT_TRUE(system->IsSuspended());
    EXPECT_EQ(system->GetRenderBackend()->GetBackendType(), kBackendTypeNull)
        << "the null backend stays in place";
    EXPECT_EQ(system->GetRenderPipeline(0), nullptr);
    EXPECT_TRUE(log.Contains("ERROR Error creating render pipeline: Simple linear gradient "));
    EXPECT_TRUE(log.Contains(
        "ERROR RenderSystem::ResumeGraphics: the render pipelines could not be created; graphics stay suspended"));

    // The next resume that can build them brings graphics back.
    failPipeline.clear();
    system->ResumeGraphics();
    EXPECT_FALSE(system->IsSuspended());
    EXPECT_EQ(system->GetRenderBackend(), backend);
    EXPECT_NE(system->GetRenderPipeline(5), nullptr);
}

TEST_F(RenderSystemTest, VideoMemoryFollowsThePlatformOrTheScreen) {
    struct Case {
        int32_t supplied, width, height;
        int64_t megabytes;
        bool estimated;
        const char* line;
    };
    const Case cases[] = {
        {0, 5120, 2880, 2048, true, "Using VRAM size of 2048 MB estimated from screen size of 5120x2880"},
        {0, 2880, 1800, 988, true, "Using VRAM size of 988 MB estimated from screen size of 2880x1800"},
        {0, 1024, 768, 512, true, "Using VRAM size of 512 MB estimated from screen size of 1024x768"},
        {0, 0, 0, 512, true, "Using minimum VRAM size of 512 MB"},
        {0, 1920, 0, 512, true, "Using minimum VRAM size of 512 MB"},
        {300, 5120, 2880, 512, false, "Using system-supplied VRAM size of 512 MB"},
        {8192, 0, 0, 2048, false, "Using system-supplied VRAM size of 2048 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        platform::GetDisplayInfo() = {c.supplied, c.width, c.height};
        lorimo::test::LogCapture log;
        ASSERT_TRUE(system->InitHeadless(nullptr));
        EXPECT_EQ(system->GetVideoMemoryMB(), c.megabytes);
        EXPECT_EQ(system->IsVideoMemoryEstimated(), c.estimated);
        EXPECT_TRUE(log.Contains(std::string("INFO ") + c.line));
        EXPECT_EQ(system->GetImageCacheBudget(), c.megabytes / 2 * 1048576);
        EXPECT_EQ(system->GetMeshBudget(), c.megabytes / 4 * 1048576);
        system->Shutdown();
    }
}

TEST_F(RenderSystemTest, AConfiguredVideoMemorySizeSetsTheBudgetsNotTheEstimate) {
    const Json::Value saved = GetEngineConfig();
    const RendererConfig savedRecord = GetRendererConfig();
    GetEngineConfig() = Json::Value(Json::objectValue);
    GetEngineConfig()["core.renderer.video_memory_size"] = 1000;
    GetEngineConfig()["core.renderer.swapinterval"] = 0;
    platform::GetDisplayInfo() = {0, 2880, 1800};
    ASSERT_TRUE(system->InitHeadless(nullptr));
    EXPECT_EQ(system->GetVideoMemoryMB(), 988);
    EXPECT_EQ(system->GetMeshBudget(), 250LL * 1048576);
    EXPECT_EQ(system->GetImageCacheBudget(), 500LL * 1048576);
    EXPECT_EQ(GetRendererConfig().swapInterval, 0);
    system->Shutdown();

    // A value read once stays when a later configuration lacks the key.
    GetEngineConfig() = Json::Value(Json::objectValue);
    ASSERT_TRUE(system->InitHeadless(nullptr));
    EXPECT_EQ(system->GetMeshBudget(), 250LL * 1048576);
    system->Shutdown();
    GetEngineConfig() = saved;
    GetRendererConfig() = savedRecord;
}

TEST_F(RenderSystemTest, FramesCountAndTimeAndSubmitEveryContext) {
    ASSERT_TRUE(system->Init(nullptr));
    EXPECT_EQ(system->GetLastFrameDuration(), 0);
    IRenderContext* context = system->CreateRenderContext({16, 8}, RenderContextSettings{});
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < 3; ++i) {
        system->BeginFrame();
        g_now += 5;
        system->EndFrame();
    }
    EXPECT_EQ(system->GetFrameNumber(), 3);
    EXPECT_EQ(system->GetLastFrameDuration(), 5);
    EXPECT_TRUE(backend->draws.empty()) << "nothing recorded, nothing drawn";

    system->BeginFrame();
    context->Clear();
    system->EndFrame();
    ASSERT_EQ(backend->draws.size(), 1u) << "EndFrame submits what a context left";
    EXPECT_TRUE(backend->draws[0].cleared);
    EXPECT_EQ(backend->draws[0].clear.flags, 7);
    EXPECT_EQ(backend->framesEnded, 4);
}

TEST_F(RenderSystemTest, ContextsAreRegisteredInOrderAndDestroyedBySwappingWithTheLast) {
    ASSERT_TRUE(system->Init(nullptr));
    const size_t own = system->GetContexts().size();  // the shadow generator's two
    EXPECT_EQ(own, 2u);
    IRenderContext* a = system->CreateRenderContext("a", {4, 4}, false);
    IRenderContext* b = system->CreateRenderContext("b", {4, 4}, true);
    IRenderContext* c = system->CreateRenderContext("c", {4, 4}, false);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(IsAntialiased(b->GetSettings()));
    EXPECT_FALSE(HasDepthBuffer(b->GetSettings()) || HasStencilBuffer(b->GetSettings()));
    system->DestroyRenderContext(a);
    ASSERT_EQ(system->GetContexts().size(), own + 2);
    EXPECT_EQ(system->GetContexts()[own].get(), c);
    EXPECT_EQ(system->GetContexts()[own + 1].get(), b);
    system->DestroyRenderContext(nullptr);
    system->DestroyRenderContext(a);  // no longer registered: ignored
    EXPECT_EQ(system->GetContexts().size(), own + 2);

    lorimo::test::LogCapture log;
    backend->failFramebuffers = true;
    EXPECT_EQ(system->CreateRenderContext({4, 4}, RenderContextSettings{}), nullptr);
    EXPECT_TRUE(log.Contains("ERROR RenderContext::SetupFramebuffer: failed to create framebuffer"));
    EXPECT_EQ(system->GetContexts().size(), own + 2);
}

TEST_F(RenderSystemTest, BuiltinMeshesHoldTheirGeometry) {
    ASSERT_TRUE(system->Init(nullptr));
    struct Case {
        int32_t mesh;
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
    };
    const Case cases[] = {
        {kMeshUnitQuad, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 3, 3, 1, 2}},
        {kMeshFullScreenQuad, {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1}, {0, 1, 3, 3, 1, 2}},
        {kMeshTexturedUnitQuad, {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1}, {0, 1, 3, 3, 1, 2}},
        {kMeshOutsetQuad, {0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 0, 1, 1, 3}, {0, 1, 3, 3, 1, 2}},
        {kMeshInsetQuad, {0, 0, -1, 0, 1, 0, -1, 1, 1, 1, -1, 2, 0, 1, -1, 3}, {0, 1, 3, 3, 1, 2}},
        {kMeshEdgeRing,
         {0, 0, -1, 0, 1, 0, -1, 1, 1, 1, -1, 2, 0, 1, -1, 3, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 0, 1, 1, 3},
         {4, 5, 0, 0, 5, 1, 1, 5, 6, 6, 2, 1, 7, 3, 2, 2, 6, 7, 3, 7, 4, 4, 0, 3}},
    };
    for (const Case& c : cases) {
        const BuiltinMesh& mesh = system->GetBuiltinMesh(c.mesh);
        ASSERT_TRUE(mesh.buffer && mesh.buffer->vertices && mesh.buffer->indices);
        const BufferRegion& vregion = *mesh.buffer->vertices;
        const BufferRegion& iregion = *mesh.buffer->indices;
        const auto& vbytes = static_cast<test::RecordingBuffer*>(vregion.block)->bytes;
        const auto& ibytes = static_cast<test::RecordingBuffer*>(iregion.block)->bytes;
        std::vector<float> vertices(c.vertices.size());
        std::memcpy(vertices.data(), vbytes.data() + vregion.offset, vertices.size() * 4);
        std::vector<uint16_t> indices(c.indices.size());
        std::memcpy(indices.data(), ibytes.data() + iregion.offset, indices.size() * 2);
        EXPECT_EQ(vertices, c.vertices) << "mesh " << c.mesh;
        EXPECT_EQ(indices, c.indices) << "mesh " << c.mesh;
        EXPECT_EQ(mesh.indexCount, int32_t(c.indices.size()));
    }
    EXPECT_EQ(system->GetBuiltinMesh(kMeshInstancedQuads).indexCount, 48);
    EXPECT_EQ(system->GetBuiltinMesh(kMeshFrame).indexCount, 24);
    // All of them share one block per kind.
    EXPECT_EQ(system->GetBufferManager()->GetPool(0).GetBlockCount(), 1);
    EXPECT_EQ(system->GetBufferManager()->GetPool(2).GetBlockCount(), 1);
}

struct CountingMeshUser final : IMeshUser {
    void OnMeshEvicted(MeshBuffer*) override { ++evicted; }
    void OnMeshUploaded(MeshBuffer*) override { ++uploaded; }
    int evicted = 0;
    int uploaded = 0;
};

TEST_F(RenderSystemTest, FramesUploadQueuedMeshesAndFreeReleasedOnesOnceTheGPUIsDone) {
    ASSERT_TRUE(system->Init(nullptr));
    MeshBufferPool* pool = GetMeshBufferPool();
    ASSERT_EQ(pool, system->GetMeshBufferPool());
    EXPECT_EQ(pool->GetBudget(), system->GetMeshBudget());
    EXPECT_EQ(pool->GetPermanentCount(), kBuiltinMeshCount);
    const int64_t builtinBytes = pool->GetBytesInUse();

    CountingMeshUser user;
    const Mesh mesh = MakeUnitQuadMesh(0, 2);
    MeshBuffer* queued = pool->CreateDeferred(&mesh, &user);
    MeshBuffer* resident = pool->Create(mesh, &user, false);
    system->BeginFrame();  // frame 1
    pool->Release(resident, false);
    system->EndFrame();
    EXPECT_EQ(user.uploaded, 1) << "EndFrame runs the queued uploads";
    EXPECT_TRUE(queued->IsResident());
    EXPECT_EQ(pool->GetReleasedCount(), 1) << "the GPU has not completed frame 1";

    backend->completedFrame = 1;
    system->BeginFrame();
    system->EndFrame();
    EXPECT_EQ(pool->GetReleasedCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), builtinBytes + mesh.GetByteSize());

    // Suspension empties the pool and tells the users; resuming brings the built-in meshes back.
    system->SuspendGraphics();
    EXPECT_EQ(user.evicted, 1);
    EXPECT_EQ(pool->GetPermanentCount() + pool->GetEvictableCount() + pool->GetReleasedCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    EXPECT_EQ(system->GetBuiltinMesh(kMeshUnitQuad).buffer, nullptr);
    system->ResumeGraphics();
    EXPECT_EQ(pool->GetPermanentCount(), kBuiltinMeshCount);
    EXPECT_EQ(pool->GetBytesInUse(), builtinBytes);
    ASSERT_NE(system->GetBuiltinMesh(kMeshUnitQuad).buffer, nullptr);
    EXPECT_TRUE(system->GetBuiltinMesh(kMeshUnitQuad).buffer->IsResident());
}

TEST_F(RenderSystemTest, SamplerTableIsIndexedByClampAndLinear) {
    ASSERT_TRUE(system->Init(nullptr));
    std::vector<SamplerState*> samplers;
    for (int clamp = 0; clamp < 2; ++clamp)
        for (int linear = 0; linear < 2; ++linear) samplers.push_back(system->GetSampler(clamp, linear));
    for (size_t i = 0; i < samplers.size(); ++i) {
        ASSERT_NE(samplers[i], nullptr);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(samplers[i], samplers[j]);
    }
}

}  // namespace
}  // namespace lorimo::render
