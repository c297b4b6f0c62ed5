#pragma once
// GPU buffer space for geometry. Persistent data (mesh vertices and indices) is carved from shared
// 4 MiB blocks, first fit over a rotating free list, and freed explicitly; a region larger than a
// block gets a block of its own. Per-frame data (UI models, immediate drawing) is bump-allocated
// from one buffer per kind and frame; a buffer is reused only once the GPU has completed the frame
// that last used it. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/IntrusiveList.h"

namespace lorimo::render {

class GPUBuffer;
class RenderBackend;
class BufferPool;

struct BufferRegion {
    IntrusiveListHook regionHook;  // every region of the pool, in address order
    IntrusiveListHook freeHook;    // free regions, in the same cyclic order
    GPUBuffer* block = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t state = 0;  // 0 free, 1 in a shared block, 2 alone in a dedicated block
    BufferPool* pool = nullptr;
};

class BufferPool {
public:
    static constexpr uint32_t kBlockSize = 0x400000;

    explicit BufferPool(int32_t kind = 0) : kind_(kind) {}
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    void SetKind(int32_t kind) { kind_ = kind; }
    // Tests hand in their own backend; null uses the installed render services' backend.
    void SetBackend(RenderBackend* backend) { backend_ = backend; }

    BufferRegion* Allocate(const void* data, uint32_t size);
    void Free(BufferRegion* region);
    // Every block and region goes (graphics shut down).
    void ReleaseAll();

    int32_t GetBlockCount() const { return blockCount_; }
    int32_t GetRegionCount() const { return regionCount_; }
    int64_t GetBlockBytes() const { return blockBytes_; }
    int64_t GetAllocatedBytes() const { return allocatedBytes_; }
    // Free regions from the head of the free list (for tests and diagnostics).
    std::vector<const BufferRegion*> GetFreeRegions() const;

private:
    GPUBuffer* CreateBlock(uint32_t size);
    void RemoveBlock(GPUBuffer* block);
    RenderBackend* Backend() const;

    int32_t kind_;
    std::vector<std::unique_ptr<GPUBuffer>> blocks_;
    IntrusiveListHook regions_;
    IntrusiveListHook free_;
    int32_t blockCount_ = 0;
    int32_t regionCount_ = 0;
    int64_t blockBytes_ = 0;
    int64_t allocatedBytes_ = 0;
    RenderBackend* backend_ = nullptr;
};

struct FrameAllocation {
    GPUBuffer* buffer = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
};

class BufferManager {
public:
    static constexpr int32_t kMaxFrameAllocations = 512;
    static constexpr int32_t kFrameBufferSize[2] = {0x400000, 0x100000};

    BufferManager();
    ~BufferManager();
    BufferManager(const BufferManager&) = delete;
    BufferManager& operator=(const BufferManager&) = delete;

    void SetBackend(RenderBackend* backend);

    // Kind 0 vertex or 1 index, pool number 0 or 1; the data is written at once. Null for another kind.
    BufferRegion* Allocate(int32_t kind, const void* data, uint32_t size, int32_t pool = 0);
    void Free(BufferRegion* region);

    void BeginFrame(int32_t frameNumber);
    // Valid until the next BeginFrame; null (logged) when the frame's records or the buffer's
    // space are used up, or when no frame has begun since the buffers were released.
    FrameAllocation* FrameAlloc(int32_t kind, const void* data, int32_t size);
    void GetMemoryUsage(int64_t& poolBytes, int64_t& frameBytes) const;
    // Releases the per-frame buffers (the next BeginFrame makes new ones).
    void Shutdown();
    // Releases the pools' blocks as well (graphics suspended or shut down).
    void ReleaseAll();

    BufferPool& GetPool(int32_t index) { return pools_[index]; }
    size_t GetFrameBufferCount(int32_t kind) const { return frameBuffers_[kind != 0].size(); }
    GPUBuffer* GetCurrentFrameBuffer(int32_t kind) const;

private:
    struct FrameBuffer {
        std::unique_ptr<GPUBuffer> buffer;
        int32_t fillOffset = 0;
        int32_t lastUseFrame = 0;
    };
    RenderBackend* Backend() const;

    BufferPool pools_[4];
    FrameAllocation frameAllocations_[kMaxFrameAllocations];
    int32_t frameAllocationCount_ = 0;
    std::vector<std::unique_ptr<FrameBuffer>> frameBuffers_[2];
    FrameBuffer* current_[2] = {nullptr, nullptr};
    RenderBackend* backend_ = nullptr;
};

}  // namespace lorimo::render
