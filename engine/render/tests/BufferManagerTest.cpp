#include <gtest/gtest.h>

#include <vector>

#include "engine/render/BufferManager.h"
#include "engine/render/testing/RecordingBackend.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::RecordingBackend;
using test::RecordingBuffer;

class BufferManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager.SetBackend(&backend); }
    RecordingBackend backend;
    BufferManager manager;
};

TEST_F(BufferManagerTest, FrameAllocationsStopAtTheRecordLimitAndTheBufferEnd) {
    manager.BeginFrame(1);
    const uint8_t byte = 7;
    for (int i = 0; i < BufferManager::kMaxFrameAllocations; ++i) ASSERT_NE(manager.FrameAlloc(1, &byte, 1), nullptr);
    {
        lorimo::test::LogCapture log;
        EXPECT_EQ(manager.FrameAlloc(1, &byte, 1), nullptr);
        EXPECT_TRUE(log.Contains("ERROR BufferManager::FrameAlloc: dynamic allocation pool full"));
    }

    manager.BeginFrame(2);
    std::vector<uint8_t> data(BufferManager::kFrameBufferSize[0] - 100, 1);
    FrameAllocation* first = manager.FrameAlloc(0, data.data(), int32_t(data.size()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->offset, 0);
    const uint8_t tail[101] = {9};
    {
        lorimo::test::LogCapture log;
        EXPECT_EQ(manager.FrameAlloc(0, tail, 101), nullptr) << "one byte more than remains";
        EXPECT_TRUE(log.Contains("ERROR BufferManager::FrameAlloc: out of memory"));
    }
    FrameAllocation* exact = manager.FrameAlloc(0, tail, 100);
    ASSERT_NE(exact, nullptr) << "exactly what remains";
    EXPECT_EQ(exact->offset, int32_t(data.size()));
    EXPECT_EQ(exact->buffer, first->buffer);
    EXPECT_EQ(static_cast<RecordingBuffer*>(exact->buffer)->bytes[data.size()], 9) << "the data is written at once";
}

TEST_F(BufferManagerTest, PerFrameBuffersAreReusedOnlyOnceTheGPUFinishedTheirFrame) {
    // The GPU lags two frames behind: three buffers of each kind, then reused in turn.
    std::vector<GPUBuffer*> used;
    for (int32_t frame = 1; frame <= 6; ++frame) {
        backend.completedFrame = frame - 3;
        manager.BeginFrame(frame);
        used.push_back(manager.GetCurrentFrameBuffer(0));
    }
    EXPECT_EQ(manager.GetFrameBufferCount(0), 3u);
    EXPECT_EQ(manager.GetFrameBufferCount(1), 3u);
    EXPECT_EQ(used[3], used[0]);
    EXPECT_EQ(used[4], used[1]);
    EXPECT_EQ(used[5], used[2]);
    EXPECT_NE(used[0], used[1]);
    int64_t pools = 0, frames = 0;
    manager.GetMemoryUsage(pools, frames);
    EXPECT_EQ(frames, 3 * 0x400000 + 3 * 0x100000);

    // Released with the graphics; no allocation before the next frame begins.
    manager.Shutdown();
    EXPECT_EQ(manager.GetFrameBufferCount(0), 0u);
    lorimo::test::LogCapture log;
    EXPECT_EQ(manager.FrameAlloc(0, "x", 1), nullptr);
}

TEST_F(BufferManagerTest, SharedBlocksAndDedicatedBlocks) {
    BufferRegion* shared = manager.Allocate(0, nullptr, 0x400000);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->state, 1);
    BufferRegion* dedicated = manager.Allocate(0, nullptr, 0x400001);
    ASSERT_NE(dedicated, nullptr);
    EXPECT_EQ(dedicated->state, 2);
    EXPECT_EQ(dedicated->block->GetSize(), 0x400001);
    BufferPool& pool = manager.GetPool(0);
    EXPECT_EQ(pool.GetBlockCount(), 2);
    EXPECT_EQ(pool.GetAllocatedBytes(), 0x800001);
    manager.Free(dedicated);
    manager.Free(shared);
    EXPECT_EQ(pool.GetBlockCount(), 0) << "empty blocks are not kept";
    EXPECT_EQ(pool.GetRegionCount(), 0);
    EXPECT_EQ(manager.Allocate(2, nullptr, 4), nullptr) << "no such kind";
    // Index data goes to the index pools, pool number 1 to the second pool of a kind.
    BufferRegion* index = manager.Allocate(1, nullptr, 16, 1);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->block->GetKind(), 1);
    EXPECT_EQ(manager.GetPool(3).GetRegionCount(), 1);
    manager.Free(index);
}

TEST_F(BufferManagerTest, FreedRegionsMergeWithFreeNeighboursAndAreFoundFirstFit) {
    const std::vector<uint8_t> bytes(1000, 1);
    const uint8_t* data = bytes.data();
    BufferRegion* a = manager.Allocate(0, data, 100);
    BufferRegion* b = manager.Allocate(0, data, 200);
    BufferRegion* c = manager.Allocate(0, data, 300);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->block, c->block);
    EXPECT_EQ(b->offset, 100u);
    EXPECT_EQ(c->offset, 300u);
    EXPECT_EQ(static_cast<RecordingBuffer*>(b->block)->bytes[100], 1);
    BufferPool& pool = manager.GetPool(0);

    manager.Free(b);
    ASSERT_EQ(pool.GetFreeRegions().size(), 2u);
    EXPECT_EQ(pool.GetFreeRegions()[0]->offset, 100u) << "in address order";
    manager.Free(a);  // merges with b's space
    ASSERT_EQ(pool.GetFreeRegions().size(), 2u);
    EXPECT_EQ(pool.GetFreeRegions()[0]->offset, 0u);
    EXPECT_EQ(pool.GetFreeRegions()[0]->size, 300u);

    // First fit: 250 bytes fit the merged space at 0; the search then starts there.
    BufferRegion* d = manager.Allocate(0, data, 250);
    EXPECT_EQ(d->offset, 0u);
    // 1000 bytes do not fit the 50 left at 250: the list turns to the tail space.
    BufferRegion* e = manager.Allocate(0, data, 1000);
    EXPECT_EQ(e->offset, 600u);
    EXPECT_EQ(pool.GetFreeRegions()[0]->offset, 1600u) << "the search starts where it last succeeded";
    EXPECT_EQ(pool.GetBlockCount(), 1);

    for (BufferRegion* r : {c, d, e}) manager.Free(r);
    EXPECT_EQ(pool.GetBlockCount(), 0);
    EXPECT_EQ(pool.GetAllocatedBytes(), 0);
}

}  // namespace
}  // namespace lorimo::render
