#pragma once
// GPU residency of meshes. The render system owns one pool; it copies meshes into regions of the
// buffer manager, keeps the bytes of evictable meshes under a budget by releasing the least
// recently drawn ones, spreads queued uploads over frames, and returns a released mesh's regions
// only once the GPU has completed the frame in which it was released. Main thread only.

#include <cstdint>
#include <deque>

#include "foundation/IntrusiveList.h"

namespace lorimo::render {

class BufferManager;
struct BufferRegion;
class Mesh;
struct MeshBuffer;

// Owner of evictable records.
class IMeshUser {
public:
    // The record was released with notification (evicted, or released by the pool as a whole) and
    // must not be drawn or released again.
    virtual void OnMeshEvicted(MeshBuffer* record) = 0;
    // A queued upload of the record completed.
    virtual void OnMeshUploaded(MeshBuffer* record) = 0;

protected:
    ~IMeshUser() = default;
};

// One mesh resident in (or queued for) GPU memory. Owned by the pool; users hold the pointer until
// they release it or are told of its eviction.
struct MeshBuffer {
    enum class List : uint8_t { Permanent, Evictable, Released };

    BufferRegion* vertices = nullptr;  // null while queued, or for an empty array
    BufferRegion* indices = nullptr;
    IntrusiveListHook hook;  // in exactly one of the pool's lists
    IMeshUser* user = nullptr;  // null for permanent records
    uint8_t uploadPending = 0;
    int32_t releaseFrame = -1;
    List list = List::Evictable;
    // What drawing needs once the CPU copy is gone.
    uint8_t indices32 = 0;
    int32_t indexCount = 0;

    bool IsResident() const { return !uploadPending && list != List::Released; }
};

class MeshBufferPool {
public:
    using Clock = double (*)();
    static constexpr int64_t kMaxUploadBytesPerCall = 4194304;
    static constexpr double kUploadTimeBudgetMs = 2.0;

    // `clock` (monotonic milliseconds) bounds ProcessUploads; null uses the monotonic clock.
    explicit MeshBufferPool(BufferManager* allocator, Clock clock = nullptr);
    // Releases everything without telling users (their owner tears down first).
    ~MeshBufferPool();
    MeshBufferPool(const MeshBufferPool&) = delete;
    MeshBufferPool& operator=(const MeshBufferPool&) = delete;

    // Budget from the video memory estimate in MB: a quarter of it, in whole MiB.
    static int64_t BudgetForVideoMemory(int64_t megabytes) { return (megabytes / 4) * 1048576; }
    void SetBudget(int64_t bytes) { budget_ = bytes; }
    int64_t GetBudget() const { return budget_; }
    int64_t GetBytesInUse() const { return bytesInUse_; }

    // Uploaded at once, never evicted.
    MeshBuffer* CreatePermanent(const Mesh& mesh, bool dynamic);
    // Uploaded at once at the most recently used end; may evict others, or itself when it alone
    // exceeds the budget (its user is then told before this returns).
    MeshBuffer* Create(const Mesh& mesh, IMeshUser* user, bool dynamic);
    // Queued: uploaded by a later ProcessUploads; the mesh must stay alive until then or until the
    // record is released.
    MeshBuffer* CreateDeferred(const Mesh* mesh, IMeshUser* user);
    // Marks a drawn record most recently used; null and non-evictable records are left alone.
    MeshBuffer* Touch(MeshBuffer* record);
    // A queued record is deleted at once; a resident one waits in the released list for the GPU.
    // Users are told only when `notify` is set. Null and already released records are ignored.
    void Release(MeshBuffer* record, bool notify);
    // Rewrites vertex bytes of a resident record; ranges outside its region are refused.
    void UpdateVertices(MeshBuffer* record, int32_t byteOffset, int32_t byteLength, const void* data);
    // Uploads queued records: at least one, more while `budgetMs` have not passed and the bytes
    // of this call stay within `maxBytes`.
    void ProcessUploads(double budgetMs, int64_t maxBytes = kMaxUploadBytesPerCall);
    // Returns the regions of records released in frames up to `completedFrame`.
    void FreeReleased(int32_t completedFrame);
    // Graphics suspended or shut down: evictable records are released with notification (their
    // users must forget them), permanent ones without, and every region is returned at once.
    void ReleaseAll();

    int32_t GetQueuedCount() const { return int32_t(queue_.size()); }
    int32_t GetEvictableCount() const { return Count(evictable_); }
    int32_t GetPermanentCount() const { return Count(permanent_); }
    int32_t GetReleasedCount() const { return Count(released_); }
    // The least recently used evictable record (null when none).
    MeshBuffer* GetLeastRecentlyUsed() const;

private:
    struct PendingUpload {
        const Mesh* mesh;
        uint8_t dynamic;
        MeshBuffer* record;
    };
    MeshBuffer* NewRecord(const Mesh& mesh, IMeshUser* user, MeshBuffer::List list);
    void Upload(MeshBuffer* record, const Mesh& mesh, bool dynamic);
    void EvictOverBudget();
    void Free(MeshBuffer* record);
    void ReleaseEverything(bool notify);
    static int32_t Count(const IntrusiveListHook& list);

    IntrusiveListHook permanent_;
    IntrusiveListHook evictable_;
    IntrusiveListHook released_;
    BufferManager* allocator_;
    int64_t budget_ = 0;
    int64_t bytesInUse_ = 0;
    std::deque<PendingUpload> queue_;
    Clock clock_;
};

}  // namespace lorimo::render
