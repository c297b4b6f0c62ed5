#include "engine/render/BufferManager.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderBackend.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

BufferRegion* FromRegionHook(IntrusiveListHook* hook) {
    return reinterpret_cast<BufferRegion*>(reinterpret_cast<char*>(hook) - offsetof(BufferRegion, regionHook));
}
BufferRegion* FromFreeHook(IntrusiveListHook* hook) {
    return reinterpret_cast<BufferRegion*>(reinterpret_cast<char*>(hook) - offsetof(BufferRegion, freeHook));
}

}  // namespace

// ---- pool ----

BufferPool::~BufferPool() { ReleaseAll(); }

RenderBackend* BufferPool::Backend() const { return backend_ ? backend_ : GetRenderBackend(); }

GPUBuffer* BufferPool::CreateBlock(uint32_t size) {
    RenderBackend* backend = Backend();
    if (!backend) return nullptr;
    std::unique_ptr<GPUBuffer> block = backend->CreateBuffer(uint8_t(kind_));
    if (!block) return nullptr;
    block->Allocate(int32_t(size), false);
    blocks_.push_back(std::move(block));
    ++blockCount_;
    blockBytes_ += size;
    return blocks_.back().get();
}

void BufferPool::RemoveBlock(GPUBuffer* block) {
    auto found = std::find_if(blocks_.begin(), blocks_.end(), [block](const auto& b) { return b.get() == block; });
    if (found == blocks_.end()) return;
    --blockCount_;
    blockBytes_ -= (*found)->GetSize();
    blocks_.erase(found);
}

BufferRegion* BufferPool::Allocate(const void* data, uint32_t size) {
    ++regionCount_;
    allocatedBytes_ += size;
    if (size > kBlockSize) {
        GPUBuffer* block = CreateBlock(size);
        if (!block) return nullptr;
        if (data) block->Update(0, int32_t(size), data);
        auto* region = new BufferRegion;
        region->block = block;
        region->size = size;
        region->state = 2;
        region->pool = this;
        IntrusiveListHook::InsertBefore(&region->regionHook, &regions_);
        return region;
    }

    BufferRegion* free = nullptr;
    for (IntrusiveListHook* h = free_.next; h != &free_; h = h->next) {
        if (FromFreeHook(h)->size >= size) {
            free = FromFreeHook(h);
            // The search starts here next time; the cyclic order stays.
            if (h != free_.next) IntrusiveListHook::InsertBefore(&free_, h);
            break;
        }
    }
    if (!free) {
        GPUBuffer* block = CreateBlock(kBlockSize);
        if (!block) return nullptr;
        free = new BufferRegion;
        free->block = block;
        free->size = kBlockSize;
        free->pool = this;
        IntrusiveListHook::InsertBefore(&free->regionHook, &regions_);
        IntrusiveListHook::InsertBefore(&free->freeHook, &free_);
    }

    auto* region = new BufferRegion;
    region->block = free->block;
    region->offset = free->offset;
    region->size = size;
    region->state = 1;
    region->pool = this;
    if (data && size) free->block->Update(int32_t(region->offset), int32_t(size), data);
    IntrusiveListHook::InsertBefore(&region->regionHook, &free->regionHook);
    free->offset += size;
    free->size -= size;
    if (free->size == 0) delete free;  // its hooks unlink themselves
    return region;
}

void BufferPool::Free(BufferRegion* region) {
    if (!region) return;
    --regionCount_;
    allocatedBytes_ -= region->size;
    if (region->state == 2) {
        RemoveBlock(region->block);
        delete region;
        return;
    }
    // Absorb free neighbours of the same block.
    IntrusiveListHook* prevHook = region->regionHook.prev;
    if (prevHook != &regions_) {
        BufferRegion* prev = FromRegionHook(prevHook);
        if (prev->state == 0 && prev->block == region->block) {
            region->offset = prev->offset;
            region->size += prev->size;
            delete prev;
        }
    }
    IntrusiveListHook* nextHook = region->regionHook.next;
    if (nextHook != &regions_) {
        BufferRegion* next = FromRegionHook(nextHook);
        if (next->state == 0 && next->block == region->block) {
            region->size += next->size;
            delete next;
        }
    }
    region->state = 0;

    const bool prevSameBlock = region->regionHook.prev != &regions_ &&
                               FromRegionHook(region->regionHook.prev)->block == region->block;
    const bool nextSameBlock = region->regionHook.next != &regions_ &&
                               FromRegionHook(region->regionHook.next)->block == region->block;
    if (!prevSameBlock && !nextSameBlock) {
        GPUBuffer* block = region->block;
        delete region;
        RemoveBlock(block);
        return;
    }
    IntrusiveListHook* position = &free_;
    for (IntrusiveListHook* h = region->regionHook.next; h != &regions_; h = h->next) {
        if (FromRegionHook(h)->state == 0) {
            position = &FromRegionHook(h)->freeHook;
            break;
        }
    }
    IntrusiveListHook::InsertBefore(&region->freeHook, position);
}

void BufferPool::ReleaseAll() {
    while (regions_.IsLinked()) delete FromRegionHook(regions_.next);
    blocks_.clear();
    blockCount_ = regionCount_ = 0;
    blockBytes_ = allocatedBytes_ = 0;
}

std::vector<const BufferRegion*> BufferPool::GetFreeRegions() const {
    std::vector<const BufferRegion*> regions;
    for (IntrusiveListHook* h = free_.next; h != &free_; h = h->next) regions.push_back(FromFreeHook(h));
    return regions;
}

// ---- manager ----

BufferManager::BufferManager() {
    pools_[0].SetKind(0);
    pools_[1].SetKind(0);
    pools_[2].SetKind(1);
    pools_[3].SetKind(1);
}

BufferManager::~BufferManager() = default;

void BufferManager::SetBackend(RenderBackend* backend) {
    backend_ = backend;
    for (BufferPool& pool : pools_) pool.SetBackend(backend);
}

RenderBackend* BufferManager::Backend() const { return backend_ ? backend_ : GetRenderBackend(); }

BufferRegion* BufferManager::Allocate(int32_t kind, const void* data, uint32_t size, int32_t pool) {
    if ((kind != 0 && kind != 1) || pool < 0 || pool > 1) return nullptr;
    return pools_[kind * 2 + pool].Allocate(data, size);
}

void BufferManager::Free(BufferRegion* region) {
    if (region && region->pool) region->pool->Free(region);
}

void BufferManager::BeginFrame(int32_t frameNumber) {
    RenderBackend* backend = Backend();
    if (backend) {
        const int32_t completed = backend->GetCompletedFrame();
        for (int32_t kind = 0; kind < 2; ++kind) {
            FrameBuffer* chosen = nullptr;
            for (auto& buffer : frameBuffers_[kind]) {
                if (buffer->lastUseFrame <= completed) {
                    chosen = buffer.get();
                    break;
                }
            }
            if (!chosen) {
                auto made = std::make_unique<FrameBuffer>();
                made->buffer = backend->CreateBuffer(uint8_t(kind));
                if (made->buffer) {
                    made->buffer->Allocate(kFrameBufferSize[kind], true);
                    frameBuffers_[kind].push_back(std::move(made));
                    chosen = frameBuffers_[kind].back().get();
                }
            }
            current_[kind] = chosen;
            if (chosen) {
                chosen->lastUseFrame = frameNumber;
                chosen->fillOffset = 0;
            }
        }
    }
    frameAllocationCount_ = 0;
}

FrameAllocation* BufferManager::FrameAlloc(int32_t kind, const void* data, int32_t size) {
    if (frameAllocationCount_ >= kMaxFrameAllocations) {
        LogMessage(LOG_ERROR, kLogChannel, "BufferManager::FrameAlloc: dynamic allocation pool full");
        return nullptr;
    }
    FrameBuffer* current = current_[kind == 0 ? 0 : 1];
    if (!current || size < 0 || current->buffer->GetSize() < int64_t(current->fillOffset) + size) {
        LogMessage(LOG_ERROR, kLogChannel, "BufferManager::FrameAlloc: out of memory");
        return nullptr;
    }
    if (data && size > 0) current->buffer->Update(current->fillOffset, size, data);
    FrameAllocation& record = frameAllocations_[frameAllocationCount_++];
    record = {current->buffer.get(), current->fillOffset, size};
    current->fillOffset += size;
    return &record;
}

void BufferManager::GetMemoryUsage(int64_t& poolBytes, int64_t& frameBytes) const {
    poolBytes = 0;
    for (const BufferPool& pool : pools_) poolBytes += pool.GetBlockBytes();
    frameBytes = int64_t(frameBuffers_[0].size()) * kFrameBufferSize[0] +
                 int64_t(frameBuffers_[1].size()) * kFrameBufferSize[1];
}

void BufferManager::Shutdown() {
    for (auto& buffers : frameBuffers_) buffers.clear();
    current_[0] = current_[1] = nullptr;
}

void BufferManager::ReleaseAll() {
    Shutdown();
    for (BufferPool& pool : pools_) pool.ReleaseAll();
}

GPUBuffer* BufferManager::GetCurrentFrameBuffer(int32_t kind) const {
    const FrameBuffer* current = current_[kind == 0 ? 0 : 1];
    return current ? current->buffer.get() : nullptr;
}

}  // namespace lorimo::render
