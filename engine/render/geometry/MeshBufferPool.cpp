#include "engine/render/geometry/MeshBufferPool.h"

#include <cstddef>

#include "engine/render/BufferManager.h"
#include "engine/render/RenderServices.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/geometry/Mesh.h"
#include "foundation/Clock.h"

namespace lorimo::render {
namespace {

MeshBuffer* FromHook(IntrusiveListHook* hook) {
    return reinterpret_cast<MeshBuffer*>(reinterpret_cast<char*>(hook) - offsetof(MeshBuffer, hook));
}

int64_t RegionBytes(const MeshBuffer* record) {
    return (record->vertices ? int64_t(record->vertices->size) : 0) +
           (record->indices ? int64_t(record->indices->size) : 0);
}

}  // namespace

MeshBufferPool::MeshBufferPool(BufferManager* allocator, Clock clock)
    : allocator_(allocator), clock_(clock ? clock : &GetMonotonicTimeMs) {}

MeshBufferPool::~MeshBufferPool() {
    ReleaseEverything(false);
    queue_.clear();
}

int32_t MeshBufferPool::Count(const IntrusiveListHook& list) {
    int32_t n = 0;
    for (const IntrusiveListHook* h = list.next; h != &list; h = h->next) ++n;
    return n;
}

MeshBuffer* MeshBufferPool::GetLeastRecentlyUsed() const {
    return evictable_.IsLinked() ? FromHook(evictable_.next) : nullptr;
}

MeshBuffer* MeshBufferPool::NewRecord(const Mesh& mesh, IMeshUser* user, MeshBuffer::List list) {
    auto* record = new MeshBuffer;
    record->user = user;
    record->list = list;
    record->indices32 = mesh.Uses32BitIndices() ? 1 : 0;
    record->indexCount = mesh.GetIndexCount();
    IntrusiveListHook::InsertBefore(&record->hook, list == MeshBuffer::List::Permanent ? &permanent_ : &evictable_);
    return record;
}

void MeshBufferPool::Upload(MeshBuffer* record, const Mesh& mesh, bool dynamic) {
    const int32_t pool = dynamic ? 1 : 0;
    if (allocator_) {
        if (mesh.GetVertexByteSize() > 0)
            record->vertices = allocator_->Allocate(0, mesh.GetVertexData(), uint32_t(mesh.GetVertexByteSize()), pool);
        if (mesh.GetIndexByteSize() > 0)
            record->indices = allocator_->Allocate(1, mesh.GetIndexData(), uint32_t(mesh.GetIndexByteSize()), pool);
    }
    // Counted by what was really allocated, so releasing gives back exactly as much.
    bytesInUse_ += RegionBytes(record);
    record->uploadPending = 0;
    EvictOverBudget();
}

void MeshBufferPool::EvictOverBudget() {
    while (bytesInUse_ > budget_ && evictable_.IsLinked()) Release(FromHook(evictable_.next), true);
}

MeshBuffer* MeshBufferPool::CreatePermanent(const Mesh& mesh, bool dynamic) {
    MeshBuffer* record = NewRecord(mesh, nullptr, MeshBuffer::List::Permanent);
    Upload(record, mesh, dynamic);
    return record;
}

MeshBuffer* MeshBufferPool::Create(const Mesh& mesh, IMeshUser* user, bool dynamic) {
    MeshBuffer* record = NewRecord(mesh, user, MeshBuffer::List::Evictable);
    Upload(record, mesh, dynamic);
    return record;
}

MeshBuffer* MeshBufferPool::CreateDeferred(const Mesh* mesh, IMeshUser* user) {
    MeshBuffer* record = NewRecord(*mesh, user, MeshBuffer::List::Evictable);
    record->uploadPending = 1;
    queue_.push_back({mesh, 0, record});
    return record;
}

MeshBuffer* MeshBufferPool::Touch(MeshBuffer* record) {
    if (record && record->list == MeshBuffer::List::Evictable)
        IntrusiveListHook::InsertBefore(&record->hook, &evictable_);
    return record;
}

void MeshBufferPool::Release(MeshBuffer* record, bool notify) {
    if (!record || record->list == MeshBuffer::List::Released) return;
    const bool pending = record->uploadPending != 0;
    if (pending) {
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->record == record) {
                queue_.erase(it);
                break;
            }
        }
        record->uploadPending = 0;
        record->hook.Unlink();
    } else {
        bytesInUse_ -= RegionBytes(record);
        record->releaseFrame = GetFrameNumber();
        IntrusiveListHook::InsertBefore(&record->hook, &released_);
    }
    record->list = MeshBuffer::List::Released;
    if (record->user && notify) record->user->OnMeshEvicted(record);
    if (pending) delete record;
}

void MeshBufferPool::UpdateVertices(MeshBuffer* record, int32_t byteOffset, int32_t byteLength, const void* data) {
    if (!record || !record->IsResident() || !record->vertices || !data) return;
    BufferRegion* region = record->vertices;
    if (byteOffset < 0 || byteLength <= 0 || int64_t(byteOffset) + byteLength > int64_t(region->size)) return;
    region->block->Update(int32_t(region->offset) + byteOffset, byteLength, data);
}

void MeshBufferPool::ProcessUploads(double budgetMs, int64_t maxBytes) {
    if (queue_.empty()) return;
    const double start = clock_();
    int64_t total = 0;
    bool first = true;
    while (!queue_.empty()) {
        if (clock_() - start >= budgetMs) break;
        const PendingUpload entry = queue_.front();
        total += entry.mesh->GetByteSize();
        if (!first && total > maxBytes) break;
        first = false;
        // Off the queue before uploading: the upload's evictions may release other queued records.
        queue_.pop_front();
        Upload(entry.record, *entry.mesh, entry.dynamic != 0);
        // A record evicted by its own upload was reported evicted; it never becomes uploaded.
        if (entry.record->list == MeshBuffer::List::Evictable && entry.record->user)
            entry.record->user->OnMeshUploaded(entry.record);
    }
}

void MeshBufferPool::Free(MeshBuffer* record) {
    if (allocator_) {
        allocator_->Free(record->vertices);
        allocator_->Free(record->indices);
    }
    delete record;  // its hook unlinks itself
}

void MeshBufferPool::FreeReleased(int32_t completedFrame) {
    while (released_.IsLinked()) {
        MeshBuffer* record = FromHook(released_.next);
        if (record->releaseFrame > completedFrame) break;
        Free(record);
    }
}

void MeshBufferPool::ReleaseEverything(bool notify) {
    // A user told of one eviction may release its other records: always take the current head.
    while (evictable_.IsLinked()) Release(FromHook(evictable_.next), notify);
    while (permanent_.IsLinked()) Release(FromHook(permanent_.next), false);
    while (released_.IsLinked()) Free(FromHook(released_.next));
}

void MeshBufferPool::ReleaseAll() { ReleaseEverything(true); }

}  // namespace lorimo::render
