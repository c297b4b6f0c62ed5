#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/BufferManager.h"
#include "engine/render/RenderServices.h"
#include "engine/render/geometry/Mesh.h"
#include "engine/render/geometry/MeshBufferPool.h"
#include "engine/render/testing/RecordingBackend.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;
using test::RecordingBuffer;

double g_now = 0;
double g_step = 0;  // added to the clock at every reading
double SteppingClock() {
    const double t = g_now;
    g_now += g_step;
    return t;
}

// Frame numbers the test sets.
class FrameServices final : public IRenderServices {
public:
    FrameServices() { SetRenderServices(this); }
    ~FrameServices() { SetRenderServices(nullptr); }
    RenderBackend* GetRenderBackend() override { return nullptr; }
    int32_t GetFrameNumber() override { return frame; }
    double GetFrameStartTimeMs() override { return 0; }
    RenderImageCache* GetRenderImageCache() override { return nullptr; }
    ImageStreamer* GetStreamingImageLoader() override { return nullptr; }
    int32_t frame = 1;
};

struct User final : IMeshUser {
    void OnMeshEvicted(MeshBuffer* record) override {
        evicted.push_back(record);
        if (onEvicted) onEvicted(record);
    }
    void OnMeshUploaded(MeshBuffer* record) override { uploaded.push_back(record); }
    std::vector<MeshBuffer*> evicted;
    std::vector<MeshBuffer*> uploaded;
    std::function<void(MeshBuffer*)> onEvicted;
};

// A mesh of `bytes` bytes (a multiple of 8): position-only vertices and four 16-bit indices.
Mesh MeshOfSize(int64_t bytes) {
    Mesh mesh(kVertexPosition2D, int32_t((bytes - 8) / 8), 4);
    for (int32_t i = 0; i < 4; ++i) *mesh.GetIndex(i) = uint16_t(i % 3);
    return mesh;
}

class MeshBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 100;
        g_step = 0;
        buffers.SetBackend(&backend);
    }
    int64_t AllocatedBytes() {
        int64_t total = 0;
        for (int32_t i = 0; i < 4; ++i) total += buffers.GetPool(i).GetAllocatedBytes();
        return total;
    }

    FrameServices services;
    RecordingBackend backend;
    BufferManager buffers;
    std::unique_ptr<MeshBufferPool> pool = std::make_unique<MeshBufferPool>(&buffers, &SteppingClock);
    User user;
};

TEST_F(MeshBufferPoolTest, BudgetIsAQuarterOfTheVideoMemoryInWholeMebibytes) {
    EXPECT_EQ(MeshBufferPool::BudgetForVideoMemory(1023), 267386880);
    EXPECT_EQ(MeshBufferPool::BudgetForVideoMemory(512), 128LL * 1048576);
    EXPECT_EQ(MeshBufferPool::BudgetForVideoMemory(3), 0);
}

TEST_F(MeshBufferPoolTest, OverBudgetTheLeastRecentlyDrawnRecordsAreEvictedAndTheirUsersTold) {
    pool->SetBudget(3 * 1008);
    const Mesh mesh = MeshOfSize(1008);
    MeshBuffer* permanent = pool->CreatePermanent(mesh, false);
    EXPECT_EQ(pool->GetBytesInUse(), 1008) << "permanent records count but are never evicted";
    MeshBuffer* a = pool->Create(mesh, &user, false);
    MeshBuffer* b = pool->Create(mesh, &user, true);
    EXPECT_EQ(pool->GetBytesInUse(), 3 * 1008);
    EXPECT_EQ(buffers.GetPool(1).GetAllocatedBytes(), 1000) << "a dynamic record's vertices come from the dynamic pool";
    EXPECT_EQ(pool->Touch(a), a);
    EXPECT_EQ(pool->Touch(nullptr), nullptr);
    EXPECT_EQ(pool->Touch(permanent), permanent);
    EXPECT_EQ(pool->GetLeastRecentlyUsed(), b);

    MeshBuffer* c = pool->Create(mesh, &user, false);
    EXPECT_EQ(user.evicted, (std::vector<MeshBuffer*>{b}));
    EXPECT_EQ(pool->GetBytesInUse(), 3 * 1008);
    EXPECT_FALSE(b->IsResident());
    EXPECT_TRUE(a->IsResident() && c->IsResident() && permanent->IsResident());
    EXPECT_EQ(pool->GetPermanentCount(), 1);
    EXPECT_EQ(pool->GetEvictableCount(), 2);
    EXPECT_EQ(pool->GetReleasedCount(), 1);
    EXPECT_EQ(AllocatedBytes(), 4 * 1008) << "the evicted record's regions wait for the GPU";
    EXPECT_TRUE(user.uploaded.empty()) << "immediate uploads are not reported";

    // Releasing twice, or releasing null, changes nothing.
    pool->Release(b, true);
    pool->Release(nullptr, true);
    EXPECT_EQ(user.evicted.size(), 1u);
    EXPECT_EQ(pool->GetBytesInUse(), 3 * 1008);
}

TEST_F(MeshBufferPoolTest, ARecordAloneOverTheBudgetIsEvictedByItsOwnUpload) {
    pool->SetBudget(500);
    const Mesh mesh = MeshOfSize(1008);
    MeshBuffer* a = pool->Create(mesh, &user, false);
    EXPECT_EQ(user.evicted, (std::vector<MeshBuffer*>{a}));
    EXPECT_EQ(pool->GetBytesInUse(), 0);

    const Mesh queued = MeshOfSize(1008);
    MeshBuffer* d = pool->CreateDeferred(&queued, &user);
    pool->ProcessUploads(2.0);
    EXPECT_EQ(user.evicted.back(), d);
    EXPECT_TRUE(user.uploaded.empty()) << "a record evicted by its own upload is never reported uploaded";
    pool->FreeReleased(services.frame);
    EXPECT_EQ(AllocatedBytes(), 0);
}

TEST_F(MeshBufferPoolTest, DeferredUploadsSpreadOverFramesByBytesAndTime) {
    pool->SetBudget(int64_t(1) << 30);
    const Mesh big = MeshOfSize(10 << 20);
    const Mesh three = MeshOfSize(3 << 20);
    const Mesh two = MeshOfSize(2 << 20);
    MeshBuffer* r0 = pool->CreateDeferred(&big, &user);
    MeshBuffer* r1 = pool->CreateDeferred(&three, &user);
    MeshBuffer* r2 = pool->CreateDeferred(&two, &user);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    EXPECT_EQ(r0->vertices, nullptr);
    EXPECT_FALSE(r0->IsResident());

    pool->ProcessUploads(2.0);
    EXPECT_EQ(user.uploaded, (std::vector<MeshBuffer*>{r0})) << "at least one mesh per call, whatever its size";
    pool->ProcessUploads(2.0);
    EXPECT_EQ(user.uploaded.size(), 2u) << "3 MiB + 2 MiB is more than one call may upload";
    pool->ProcessUploads(2.0);
    EXPECT_EQ(user.uploaded, (std::vector<MeshBuffer*>{r0, r1, r2}));
    EXPECT_EQ(pool->GetBytesInUse(), (10 << 20) + (3 << 20) + (2 << 20));
    EXPECT_TRUE(r2->IsResident());
    ASSERT_NE(r2->vertices, nullptr);
    EXPECT_EQ(r2->indexCount, 4);

    // Small meshes: as many as fit in the time budget.
    std::vector<Mesh> small;
    for (int i = 0; i < 5; ++i) small.push_back(MeshOfSize(104));
    for (Mesh& m : small) pool->CreateDeferred(&m, &user);
    g_step = 0.75;  // the start at 0, then checks at 0.75 and 1.5 upload; 2.25 stops
    pool->ProcessUploads(2.0);
    EXPECT_EQ(pool->GetQueuedCount(), 3);
    g_step = 0;
    pool->ProcessUploads(2.0);
    EXPECT_EQ(pool->GetQueuedCount(), 0);
}

TEST_F(MeshBufferPoolTest, ReleasingAQueuedRecordDropsItAtOnce) {
    pool->SetBudget(1 << 20);
    const Mesh a = MeshOfSize(1008), b = MeshOfSize(1008);
    MeshBuffer* ra = pool->CreateDeferred(&a, &user);
    MeshBuffer* rb = pool->CreateDeferred(&b, &user);
    pool->Release(ra, true);
    EXPECT_EQ(user.evicted, (std::vector<MeshBuffer*>{ra})) << "told with the record still valid";
    EXPECT_EQ(pool->GetQueuedCount(), 1);
    EXPECT_EQ(pool->GetReleasedCount(), 0) << "a queued record owns no regions and is deleted at once";
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    pool->Release(rb, false);
    EXPECT_EQ(user.evicted.size(), 1u);
    pool->ProcessUploads(2.0);
    EXPECT_TRUE(user.uploaded.empty());
    EXPECT_EQ(AllocatedBytes(), 0);
}

TEST_F(MeshBufferPoolTest, RegionsAreFreedOnlyOnceTheGPUHasCompletedTheReleaseFrame) {
    pool->SetBudget(1 << 20);
    const Mesh mesh = MeshOfSize(1008);
    MeshBuffer* early = pool->Create(mesh, &user, false);
    MeshBuffer* late = pool->Create(mesh, &user, false);
    services.frame = 10;
    pool->Release(early, false);
    services.frame = 12;
    pool->Release(late, false);
    EXPECT_EQ(early->releaseFrame, 10);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    pool->FreeReleased(9);
    EXPECT_EQ(pool->GetReleasedCount(), 2);
    EXPECT_EQ(AllocatedBytes(), 2 * 1008);
    pool->FreeReleased(11);
    EXPECT_EQ(pool->GetReleasedCount(), 1);
    EXPECT_EQ(AllocatedBytes(), 1008);
    pool->FreeReleased(12);
    EXPECT_EQ(AllocatedBytes(), 0);
    EXPECT_TRUE(user.evicted.empty());
}

TEST_F(MeshBufferPoolTest, UpdateVerticesWritesInsideTheRecordsRegionOnly) {
    pool->SetBudget(1 << 20);
    const Mesh filler = MeshOfSize(48);
    pool->Create(filler, &user, false);
    Mesh mesh(kVertexPosition2D, 3, 3);
    MeshBuffer* record = pool->Create(mesh, &user, true);
    ASSERT_NE(record->vertices, nullptr);
    const auto* block = static_cast<RecordingBuffer*>(record->vertices->block);
    const float xy[2] = {5, 6};
    pool->UpdateVertices(record, 8, 8, xy);
    float read[2];
    std::memcpy(read, block->bytes.data() + record->vertices->offset + 8, 8);
    EXPECT_EQ(read[0], 5);
    EXPECT_EQ(read[1], 6);

    const float many[4] = {9, 9, 9, 9};
    pool->UpdateVertices(record, 16, 16, many);  // 8 bytes past the region
    std::memcpy(read, block->bytes.data() + record->vertices->offset + 16, 8);
    EXPECT_EQ(read[0], 0) << "a write past the region is refused whole";
}

TEST_F(MeshBufferPoolTest, ReleaseAllEmptiesThePoolAndTellsEveryEvictableUser) {
    pool->SetBudget(1 << 20);
    const Mesh mesh = MeshOfSize(1008);
    pool->CreatePermanent(mesh, false);
    MeshBuffer* a = pool->Create(mesh, &user, false);
    MeshBuffer* b = pool->Create(mesh, &user, false);
    MeshBuffer* c = pool->Create(mesh, &user, false);
    const Mesh queued = MeshOfSize(1008);
    pool->CreateDeferred(&queued, &user);
    // Like a level of detail: one eviction drops the user's other records without notification.
    user.onEvicted = [&](MeshBuffer* evicted) {
        if (evicted == a) {
            pool->Release(b, false);
            pool->Release(c, false);
        }
    };
    pool->ReleaseAll();
    EXPECT_EQ(user.evicted.size(), 2u) << "a, and the queued record; b and c went with a";
    EXPECT_EQ(pool->GetEvictableCount() + pool->GetPermanentCount() + pool->GetReleasedCount(), 0);
    EXPECT_EQ(pool->GetQueuedCount(), 0);
    EXPECT_EQ(pool->GetBytesInUse(), 0);
    EXPECT_EQ(AllocatedBytes(), 0);

    // Records left at destruction go back without telling anyone.
    user.evicted.clear();
    pool->Create(mesh, &user, false);
    pool.reset();
    EXPECT_TRUE(user.evicted.empty());
    EXPECT_EQ(AllocatedBytes(), 0);
}

}  // namespace
}  // namespace lorimo::render
