#pragma once
// Makes the pictures of drop shadows: an entity's subtree drawn by the canvas renderer into an
// offscreen context, box-blurred to about a Gaussian and copied into the shadow's own image. The
// render system owns one generator; it keeps the shadows that need a picture, most recently
// requested first, makes a few of them at the end of every frame and one at once when a scene
// needs it before drawing. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/IntrusiveList.h"

namespace lorimo::render {

class EntityImpl;
class RenderContext;
class RenderSystem;
class Shadow;

class ShadowGenerator {
public:
    // Result bits of one generation.
    static constexpr uint32_t kDrawn = 1u << 0;
    static constexpr uint32_t kComplete = 1u << 8;
    // Side of the square the blurred picture is fitted into.
    static constexpr int32_t kSize = 512;

    explicit ShadowGenerator(RenderSystem& system);
    ~ShadowGenerator();
    ShadowGenerator(const ShadowGenerator&) = delete;
    ShadowGenerator& operator=(const ShadowGenerator&) = delete;

    // Creates the two blur contexts.
    void Init();
    // Destroys them and forgets every shadow (whose registration becomes 0).
    void Shutdown();

    // The new registration id (1, 2, ...), at the front of the request order.
    int32_t AddShadow(Shadow& shadow);
    // Unregisters (the shadow's id becomes 0); unknown ids are ignored.
    void RemoveShadow(int32_t id);
    // Stamps the current frame and moves the shadow to the front.
    void RequestShadow(int32_t id);
    // Generates at once; a complete picture unregisters the shadow.
    void GenerateNow(int32_t id, bool requestedThisFrame);
    // Generates up to `budget` pictures, never-drawn shadows requested this frame first.
    void ProcessFrame(int32_t budget);

    bool IsRegistered(int32_t id) const { return entries_.count(id) != 0; }
    size_t GetCount() const { return entries_.size(); }
    // Registration ids from the front of the request order.
    std::vector<int32_t> GetRequestOrder() const;
    RenderContext* GetBlurContext(int32_t index) const { return blur_[index & 1]; }

    // The pixel size of a shadow picture before the blur's reduction: the bounds' aspect fitted
    // into kSize x kSize.
    static void FitAspect(float width, float height, float& outWidth, float& outHeight);

private:
    struct Entry {
        Shadow* shadow;
        int32_t id;
        int32_t requestedFrame = 0;
        IntrusiveListHook hook;
    };
    static Entry* EntryOf(IntrusiveListHook* hook);
    uint32_t GenerateShadow(Entry& entry, bool requestedThisFrame);
    void Erase(Entry& entry);

    RenderSystem& system_;
    int32_t counter_ = 1;
    std::unordered_map<int32_t, std::unique_ptr<Entry>> entries_;
    IntrusiveListHead order_;
    RenderContext* blur_[2] = {nullptr, nullptr};
    std::vector<EntityImpl*> subtree_;
};

// The generator of the installed render system, or null.
ShadowGenerator* GetShadowGenerator();

}  // namespace lorimo::render
