#pragma once
// Impostors: a loaded prefab drawn once into a picture so that it can be shown as one textured
// card. The manager makes and releases them; the generator, owned by the render system, keeps the
// queue of impostors that want a picture and, at the end of every frame, draws a few of them into
// a shared offscreen context through the canvas renderer. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/CallbackList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/FrameRequestList.h"
#include "engine/render/scene3d/Scene3D.h"
#include "foundation/IntrusiveList.h"

namespace lorimo::render {

class Image;
class ImpostorGenerator;
class RenderContext;

// Also the content of impostor cards in 3D scenes.
class ImpostorImpl final : public Impostor, public IImpostorContent {
public:
    ImpostorImpl(ImpostorGenerator& generator, const PrefabContent& source, int32_t resolution, bool lazy);
    ~ImpostorImpl();
    ImpostorImpl(const ImpostorImpl&) = delete;
    ImpostorImpl& operator=(const ImpostorImpl&) = delete;

    bool IsReady() override;
    glm::ivec2 GetImageSize() override;
    GPUTexture* GetTexture() override;
    Box2f GetBounds() override { return worldRect_; }
    void Request() override;

    // Leaves the queue and joins it again at the back.
    void Regenerate();
    ObjectId AddReadyCallback(std::function<void()> callback) override;
    void RemoveReadyCallback(ObjectId id) override;
    // The generated rectangle in the prefab's units ((0, 0, 1, 1) until generated).
    Box2f GetWorldRect() override { return worldRect_; }

    void SetWorldRect(const Box2f& rect) { worldRect_ = rect; }
    // Not queued any more; each ready callback is told once and then dropped.
    void OnGenerated();

    const PrefabContent& GetSource() const { return *source_; }
    int32_t GetResolution() const { return resolution_; }
    Image* GetImage() override { return image_; }
    int32_t GetQueueId() const { return queueId_; }

    IntrusiveListHook managerHook;

private:
    ImpostorGenerator& generator_;
    const PrefabContent* source_;
    int32_t resolution_;
    Image* image_ = nullptr;
    Box2f worldRect_{0, 0, 1, 1};
    int32_t queueId_ = 0;
    CallbackList<int> readyCallbacks_;
};

class ImpostorGenerator {
public:
    // Monotonic milliseconds.
    using Clock = double (*)();

    // Per frame: at most this many pictures, this many visited entries, about this many ms.
    static constexpr int32_t kCompletionsPerFrame = 4;
    static constexpr int32_t kVisitsPerFrame = 100;
    static constexpr double kTimeBudgetMs = 2;

    explicit ImpostorGenerator(RenderSystem& system);
    ~ImpostorGenerator();
    ImpostorGenerator(const ImpostorGenerator&) = delete;
    ImpostorGenerator& operator=(const ImpostorGenerator&) = delete;

    void Init();
    void Shutdown();
    // The clock that the frame's time budget runs on (the monotonic clock unless set; null resets).
    void SetClock(Clock clock);

    int32_t Enqueue(ImpostorImpl& impostor);
    void Remove(int32_t id);
    void MoveToFront(int32_t id);
    void Update();

    // Queue ids from the front.
    std::vector<int32_t> GetQueue() const;
    Scene* GetScene() const { return scene_; }
    RenderContext* GetTarget() const { return target_; }

    // The picture's size for bounds of (width, height) at a resolution (below 1 counts as 1).
    static glm::ivec2 ImageSize(int32_t resolution, float width, float height);
    // True when every image that the prefab's image models show can be drawn. Images still on
    // their way are hurried (mip images) or started (GIFs); a failed image does not hold it up.
    static bool CheckContent(const PrefabContent& content);

private:
    struct Entry {
        ImpostorImpl* impostor = nullptr;
        Entity* root = nullptr;
        std::vector<EntityImpl*> entities;
        IntrusiveListHook hook;
        int32_t id = 0;
    };
    static Entry* EntryOf(IntrusiveListHook* hook);
    bool Generate(Entry& entry);

    RenderSystem& system_;
    Clock clock_;
    Scene* scene_ = nullptr;
    int32_t counter_ = 1;
    std::unordered_map<int32_t, std::unique_ptr<Entry>> entries_;
    IntrusiveListHead queue_;
    std::vector<FrameRequestList> keptRequests_;
    RenderContext* target_ = nullptr;
};

class ImpostorManager final : public IImpostorManager {
public:
    explicit ImpostorManager(ImpostorGenerator& generator) : generator_(generator) {}
    ~ImpostorManager();

    void RestoreImpostors() override { RegenerateAll(); }
    ImpostorPtr CreateImpostor(const PrefabContent& source, int32_t resolution, bool lazy) override;
    void ReleaseImpostor(Impostor* impostor) override;
    // Every impostor queued again (graphics resumed), in creation order.
    void RegenerateAll();
    size_t GetCount() const;

private:
    ImpostorGenerator& generator_;
    IntrusiveListHead impostors_;
};

}  // namespace lorimo::render
