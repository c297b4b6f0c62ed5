#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;
using test::RecordingBuffer;

double g_now = 0;
double Now() { return g_now; }

// Keeps the jobs it is given; the test finishes them as a worker and the main thread would. A
// cancelled job is dropped without being delivered, as the job system does.
class HeldJobSystem final : public IJobSystem {
public:
    bool Start(IEngineScheduler*, const JobSystemSettings&) override { return true; }
    void Stop() override {}
    void Update() override {}
    JobQueue* GetDefaultQueue(int) override { return &fallback; }
    JobQueue* CreateJobQueue(int priority, const std::string& name) override {
        queues.push_back(std::make_unique<JobQueue>(name, priority));
        return queues.back().get();
    }
    void DestroyJobQueue(JobQueue*) override {}
    bool IsIdle() override { return true; }
    void Reserved() override {}
    bool CancelJob(Job* job) override { return job->RequestCancel(); }
    bool IsJobCancelled(const Job* job) override { return job->IsCancelled(); }
    void PrioritizeJob(Job* job) override { promoted.push_back(job); }
    JobHandle AddJob(JobQueue* queue, std::unique_ptr<Job> job) override {
        job->SetQueue(queue);
        JobHandle handle(job.get());
        jobs.push_back(std::move(job));
        return handle;
    }
    bool HasCompletedJobs(int) override { return false; }
    void ProcessCompletedJobs(int) override {}

    // Runs the job (or hands it `result` instead) and delivers it unless it was cancelled.
    bool Finish(size_t index, TessJobResult* result = nullptr) {
        Job* job = jobs[index].get();
        if (job->IsCancelled()) return false;
        if (result)
            static_cast<detail::JobImplBase<TessellatorJob>*>(job)->GetResult() = std::move(*result);
        else
            job->Execute();
        job->Complete();
        return true;
    }

    JobQueue fallback{"default", 0};
    std::vector<std::unique_ptr<JobQueue>> queues;
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<Job*> promoted;
};

Path2D Square(double x0, double y0, double x1, double y1) {
    Path2D path;
    path.AddRectangle({x0, y0}, {x1, y1});
    return path;
}

// A batch of `vertices` vertices of a type and one triangle range per style index.
MeshBatch Batch(int32_t type, int32_t vertices, std::vector<int32_t> styles) {
    MeshBatch batch;
    batch.mesh = Mesh(type, vertices, 0);
    for (int32_t i = 0; i < vertices; ++i) {
        float* v = batch.mesh.VertexAt<float>(i);
        v[0] = float(i);
        v[1] = float(2 * i);
    }
    for (int32_t style : styles) {
        DrawRange range;
        range.kind = uint8_t(PrimitiveType::Triangles);
        range.indexStart = batch.mesh.GetIndexCount();
        range.indexCount = 3;
        range.style = style;
        for (uint32_t k = 0; k < 3; ++k) batch.mesh.AppendIndex(k);
        batch.ranges.push_back(range);
    }
    return batch;
}

template <class... Batches>
TessJobResult Result(Batches&&... batches) {
    TessJobResult result;
    (result.batches.push_back(std::move(batches)), ...);
    return result;
}

class ShapeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousJobs_ = SetJobSystem(&jobs);
        g_now = 0;
        system = std::make_unique<RenderSystem>(&Now);
        system->SetBackendFactory(test::RecordingBackendFactory(backend));
        ASSERT_TRUE(system->Init(nullptr));
        pool = system->GetMeshBufferPool();
    }
    void TearDown() override {
        models.clear();
        system->Shutdown();
        SetJobSystem(previousJobs_);
    }
    ShapeModelImpl* Make(Shape2DBuilder shape, bool generateNow = false) {
        RenderModel* model = system->GetModels().CreateShapeModel(std::move(shape), generateNow);
        models.push_back(system->GetModels().MakeHandle(model));
        return static_cast<ShapeModelImpl*>(model->GetImpl());
    }
    void Frame() {
        system->BeginFrame();
        system->EndFrame();
    }

    HeldJobSystem jobs;
    std::unique_ptr<RenderSystem> system;
    RecordingBackend* backend = nullptr;
    MeshBufferPool* pool = nullptr;
    std::vector<RenderModelPtr> models;

private:
    IJobSystem* previousJobs_ = nullptr;
};

Shape2DBuilder FilledSquare() { return MakeSinglePathShape(Square(0, 0, 10, 10), Color(1, 0, 0, 1), LineStyle()); }

Shape2DBuilder DashedSquare(float width, bool nonScaling = false) {
    LineStyle line(Color(0, 0, 1, 1), LineDash{{4, 2}, 0}, width, nonScaling);
    return MakeSinglePathShape(Square(0, 0, 10, 10), FillStyle(), line);
}

TEST_F(ShapeModelTest, LevelsAreBuiltInJobsExceptForDashedStrokes) {
    ShapeModelImpl* shape = Make(FilledSquare());
    EXPECT_EQ(shape->GetType(), ModelType::Shape);
    EXPECT_EQ(shape->GetBounds(), Box2f(0, 0, 10, 10));
    shape->RequestLevel(2);
    ASSERT_EQ(jobs.jobs.size(), 1u);
    EXPECT_STREQ(jobs.jobs[0]->GetName(), "TessellatorJob");
    EXPECT_EQ(jobs.jobs[0]->GetQueue(), system->GetResourceLoadingQueue());
    EXPECT_EQ(shape->GetLevel(2).state, ShapeModelImpl::LOD::kJobQueued);
    shape->RequestLevel(2);
    EXPECT_EQ(jobs.jobs.size(), 1u) << "a queued level is hurried, not queued twice";
    EXPECT_EQ(jobs.promoted, (std::vector<Job*>{jobs.jobs[0].get()}));

    // The job's input is the level's row of the level table.
    auto* job = static_cast<detail::JobImplBase<TessellatorJob>*>(jobs.jobs[0].get());
    EXPECT_EQ(job->Input().strokePrecision, 160.0f);
    EXPECT_EQ(job->Input().curveTolerance, float(GetShapeLevelParams(2).curveTolerance));
    EXPECT_EQ(job->Input().shape.paths.size(), 1u);

    // Dashed strokes are cut at once on every level; without a stroke the dashes do not count.
    for (int32_t level = 0; level < kShapeLevelCount; ++level) {
        ShapeModelImpl* dashed = Make(DashedSquare(2));
        dashed->RequestLevel(level);
        EXPECT_TRUE(dashed->IsLevelReady(level)) << level;
    }
    EXPECT_EQ(jobs.jobs.size(), 1u);
    ShapeModelImpl* unstroked = Make(DashedSquare(-1));
    unstroked->RequestLevel(1);
    EXPECT_EQ(jobs.jobs.size(), 2u);
}

TEST_F(ShapeModelTest, DeferredResultsBecomeReadyWhenEveryUploadIsDone) {
    ShapeModelImpl* shape = Make(FilledSquare());
    shape->RequestLevel(3);
    TessJobResult result = Result(Batch(kVertexPosition2D, 4, {0}), Batch(kVertexPosition2DTexCoord, 4, {0}));
    ASSERT_TRUE(jobs.Finish(0, &result));
    const ShapeModelImpl::LOD& level = shape->GetLevel(3);
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kUploading);
    ASSERT_EQ(level.entries.size(), 2u);
    EXPECT_NE(level.entries[0].geometry, nullptr) << "kept until its upload";
    EXPECT_EQ(pool->GetQueuedCount(), 2);
    EXPECT_FALSE(shape->IsReady());

    Frame();  // one upload per frame at least; both are small
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kReady);
    EXPECT_TRUE(level.entries[0].uploaded && level.entries[1].uploaded);
    EXPECT_EQ(level.entries[0].geometry, nullptr);
    EXPECT_TRUE(level.entries[1].record->IsResident());
    EXPECT_TRUE(shape->IsReady());

    // An empty result needs no upload.
    shape->RequestLevel(1);
    TessJobResult empty;
    ASSERT_TRUE(jobs.Finish(1, &empty));
    EXPECT_TRUE(shape->IsLevelReady(1));
}

TEST_F(ShapeModelTest, AShapeTessellatedInAJobIsUploadedAndTellsItsReadyListeners) {
    ShapeModelImpl* shape = Make(FilledSquare());
    int told = 0;
    shape->GetRenderModel()->WhenReady([&](bool success) { told += success ? 1 : 100; });
    shape->RequestLevel(2);
    ASSERT_TRUE(jobs.Finish(0));
    const ShapeModelImpl::LOD& level = shape->GetLevel(2);
    ASSERT_EQ(level.entries.size(), 1u);
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kUploading);
    EXPECT_EQ(told, 0);
    Frame();
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kReady);
    EXPECT_EQ(told, 1);
    const ShapeModelImpl::LOD::Entry& entry = level.entries[0];
    EXPECT_EQ(entry.record->indexCount, 6);
    ASSERT_EQ(entry.ranges.size(), 1u);
    EXPECT_EQ(entry.ranges[0].kind, uint8_t(PrimitiveType::Triangles));
    EXPECT_EQ(entry.ranges[0].style, 0);
    EXPECT_EQ(entry.ranges[0].bounds, Box2f(0, 0, 10, 10));
    EXPECT_EQ(shape->GetStyleCount(), 2u);
}

TEST_F(ShapeModelTest, LateAndCancelledJobResultsAreDiscarded) {
    ShapeModelImpl* shape = Make(FilledSquare());
    shape->RequestLevel(2);
    shape->EnsureLevel(2);  // built here meanwhile
    ASSERT_TRUE(shape->IsLevelReady(2));
    const size_t entries = shape->GetLevel(2).entries.size();
    TessJobResult late = Result(Batch(kVertexPosition2D, 4, {0}));
    ASSERT_TRUE(jobs.Finish(0, &late));
    EXPECT_EQ(shape->GetLevel(2).entries.size(), entries);
    EXPECT_EQ(pool->GetQueuedCount(), 0);

    // Releasing the model's resources cancels a queued job: it never arrives.
    shape->RequestLevel(4);
    shape->ReleaseResources();
    EXPECT_EQ(shape->GetLevel(4).state, ShapeModelImpl::LOD::kNone);
    EXPECT_EQ(shape->GetLevel(2).state, ShapeModelImpl::LOD::kNone);
    EXPECT_FALSE(jobs.Finish(1));

    // So does destroying the model.
    ShapeModelImpl* doomed = Make(FilledSquare());
    doomed->RequestLevel(0);
    models.pop_back();
    EXPECT_FALSE(jobs.Finish(2));
}

TEST_F(ShapeModelTest, EvictingOneRecordEmptiesItsWholeLevel) {
    ShapeModelImpl* shape = Make(FilledSquare());
    shape->ApplyTessellation(3, Result(Batch(kVertexPosition2D, 100, {0}), Batch(kVertexPosition2DTexCoord, 100, {0}),
                                        Batch(kVertexStroke, 100, {0})),
                             false);
    const ShapeModelImpl::LOD& level = shape->GetLevel(3);
    ASSERT_EQ(level.entries.size(), 3u);
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kReady);
    EXPECT_EQ(level.entries[0].geometry, nullptr) << "no dash texture: no CPU copy";
    EXPECT_EQ(pool->GetEvictableCount(), 3);

    // Another model's mesh pushes the pool over budget: the oldest record of the level goes, and
    // with it the whole level.
    pool->Touch(level.entries[0].record);
    pool->Touch(level.entries[2].record);  // the texture-coordinate batch is now the oldest
    pool->SetBudget(pool->GetBytesInUse());
    ShapeModelImpl* other = Make(FilledSquare());
    other->ApplyTessellation(0, Result(Batch(kVertexPosition2D, 10, {0})), false);
    EXPECT_EQ(level.state, ShapeModelImpl::LOD::kNone);
    EXPECT_TRUE(level.entries.empty());
    EXPECT_EQ(pool->GetEvictableCount(), 1) << "only the other model's record is left";
    EXPECT_EQ(pool->GetReleasedCount(), 3);
    EXPECT_TRUE(other->IsLevelReady(0));

    // A level whose record is evicted by its own upload ends empty, holding nothing released.
    pool->SetBudget(100);
    shape->ApplyTessellation(1, Result(Batch(kVertexPosition2D, 10, {0}), Batch(kVertexPosition2D, 100, {0})), false);
    EXPECT_EQ(shape->GetLevel(1).state, ShapeModelImpl::LOD::kNone);
    EXPECT_TRUE(shape->GetLevel(1).entries.empty());
    backend->completedFrame = system->GetFrameNumber();
    Frame();
    EXPECT_EQ(pool->GetReleasedCount(), 0);
}

TEST_F(ShapeModelTest, NonScalingDashesKeepTheirGeometryAndFollowTheAspect) {
    ShapeModelImpl* shape = Make(DashedSquare(2, true));
    EXPECT_TRUE(shape->HasNonScalingDashedStrokes());
    shape->BuildStyles();
    ASSERT_EQ(shape->GetStyleCount(), 2u);
    const RenderStyle& stroke = shape->GetStyle(1);
    ASSERT_NE(stroke.dashPattern, nullptr);
    EXPECT_EQ(stroke.dashPattern, system->GetLineDashPatternCache().FindOrCreate({4, 2}));

    // Three stroke vertices along x, then up.
    MeshBatch batch = Batch(kVertexStroke, 3, {1});
    const float xy[3][2] = {{0, 0}, {3, 0}, {3, 4}};
    for (int32_t i = 0; i < 3; ++i) {
        batch.mesh.VertexAt<StrokeVertex>(i)->x = xy[i][0];
        batch.mesh.VertexAt<StrokeVertex>(i)->y = xy[i][1];
    }
    shape->SetAspectFromTransform(2, 0, 0, 1, 5, 5);
    EXPECT_FLOAT_EQ(shape->GetAspect(), 0.5f);
    shape->ApplyTessellation(2, Result(std::move(batch)), false);
    const ShapeModelImpl::LOD& level = shape->GetLevel(2);
    ASSERT_EQ(level.entries.size(), 1u);
    ASSERT_NE(level.entries[0].geometry, nullptr);
    EXPECT_FLOAT_EQ(level.aspect, 0.5f);

    auto gpuLengths = [&] {
        const BufferRegion* region = level.entries[0].record->vertices;
        const auto& bytes = static_cast<RecordingBuffer*>(region->block)->bytes;
        std::vector<float> lengths;
        for (int32_t i = 0; i < 3; ++i) {
            StrokeVertex v;
            std::memcpy(&v, bytes.data() + region->offset + size_t(i) * sizeof v, sizeof v);
            lengths.push_back(v.strokeLength);
        }
        return lengths;
    };
    EXPECT_EQ(gpuLengths(), (std::vector<float>{0, 3, 5}));

    shape->SetAspectFromTransform(1, 0, 0, 1, 0, 0);
    shape->UpdateAllStrokeLengths();
    EXPECT_EQ(gpuLengths(), (std::vector<float>{0, 3, 7}));
    shape->SetAspectFromTransform(1, 0, 0, 1.0005f, 0, 0);
    shape->UpdateAllStrokeLengths();
    EXPECT_EQ(gpuLengths(), (std::vector<float>{0, 3, 7})) << "a change of 0.0005 rewrites nothing";
    shape->SetAspectFromTransform(0, 0, 0, 1, 0, 0);
    EXPECT_FLOAT_EQ(shape->GetAspect(), 1.0005f) << "a degenerate transform keeps the aspect";

    // Queued uploads: the level is ready with the last of them, and dashed entries keep their copy.
    shape->ApplyTessellation(4, Result(Batch(kVertexStroke, 3, {1}), Batch(kVertexPosition2D, 3, {0}),
                                       Batch(kVertexPosition2DTexCoord, 3, {0})),
                             true);
    const ShapeModelImpl::LOD& queued = shape->GetLevel(4);
    EXPECT_EQ(queued.state, ShapeModelImpl::LOD::kUploading);
    pool->ProcessUploads(2.0, 1);  // one upload per call
    pool->ProcessUploads(2.0, 1);
    EXPECT_EQ(queued.state, ShapeModelImpl::LOD::kUploading);
    pool->ProcessUploads(2.0, 1);
    EXPECT_EQ(queued.state, ShapeModelImpl::LOD::kReady);
    EXPECT_NE(queued.entries[0].geometry, nullptr);
    EXPECT_EQ(queued.entries[1].geometry, nullptr);
}

// An image model whose readiness the test sets.
class FakeImage final : public RenderModelImpl {
public:
    FakeImage() : RenderModelImpl(ModelType::Image) {}
    Box2f GetBounds() const override { return {}; }
    bool IsReady() const override { return ready; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
    bool ready = false;
};

TEST_F(ShapeModelTest, StylesShareBitmapRecordsAndReadinessWaitsForTheirImages) {
    FakeImage image;
    const BitmapFillDef def(7, image.GetRenderModel(), BitmapWrapMode::Clamp, Matrix2D{2, 0, 0, 2, 0, 0});
    BitmapFillDef moved = def;
    moved.matrix.tx = 1;
    Shape2DBuilder builder;
    builder.AddPath(Square(0, 0, 1, 1), FillStyle(def), LineStyle());
    builder.AddPath(Square(0, 0, 1, 1), FillStyle(moved), LineStyle(FillStyle(def), kCapRound, kCapRound, kJoinRound, 1, 3));
    builder.AddPath(Square(0, 0, 1, 1), Color(0, 1, 0, 1), LineStyle(FillStyle(), kCapRound, kCapRound, kJoinRound, 2, 3));
    ShapeModelImpl* shape = Make(builder.Build());
    shape->GenerateLOD(3);
    ASSERT_TRUE(shape->IsLevelReady(3));

    ASSERT_EQ(shape->GetStyleCount(), 6u);  // three fills, then the unstroked, bitmap and black line styles
    EXPECT_NE(shape->GetStyle(0).bitmapFill, nullptr);
    EXPECT_NE(shape->GetStyle(1).bitmapFill, shape->GetStyle(0).bitmapFill) << "another matrix, another record";
    EXPECT_EQ(shape->GetBitmapFill(def), shape->GetStyle(0).bitmapFill);
    EXPECT_FALSE(shape->GetStyle(2).isStroke);
    EXPECT_TRUE(shape->GetStyle(3).isStroke);
    EXPECT_EQ(shape->GetStyle(3).strokeWidth, -1);
    EXPECT_NE(shape->GetStyle(4).fill.GetBitmapFill(), nullptr);
    EXPECT_EQ(shape->GetStyle(4).bitmapFill, nullptr) << "strokes draw without a record";
    EXPECT_EQ(shape->GetStyle(4).strokeWidth, 1);
    EXPECT_EQ(*shape->GetStyle(5).fill.GetSolidColor(), Color(0, 0, 0, 1)) << "a stroke without fill is black";
    EXPECT_EQ(shape->GetStyle(0).bitmapFill->GetInverse(), (Matrix2D{2, 0, 0, 2, 0, 0}));

    EXPECT_FALSE(shape->IsReady()) << "the bitmap is still loading";
    image.ready = true;
    EXPECT_TRUE(shape->IsReady());

    shape->SetBitmapFillTransform(Matrix2D{1, 0, 0, 1, 3, 4});
    EXPECT_EQ(shape->GetStyle(1).bitmapFill->GetInverse(), (Matrix2D{1, 0, 0, 1, -3, -4}));
}

TEST_F(ShapeModelTest, SuspensionDropsEveryLevelAndResumingBuildsTheFirst) {
    ShapeModelImpl* shape = Make(FilledSquare(), true);
    EXPECT_TRUE(shape->IsLevelReady(3)) << "generated at creation";
    shape->ApplyTessellation(0, Result(Batch(kVertexPosition2D, 10, {0})), false);
    system->SuspendGraphics();
    for (int32_t level = 0; level < kShapeLevelCount; ++level) EXPECT_FALSE(shape->IsLevelReady(level));
    EXPECT_EQ(pool->GetEvictableCount(), 0);
    system->ResumeGraphics();
    EXPECT_TRUE(shape->IsLevelReady(1));
    EXPECT_FALSE(shape->IsLevelReady(3));
}

}  // namespace
}  // namespace lorimo::render
