#include "engine/render/scene/ShadowGenerator.h"

#include <algorithm>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/Scene.h"

namespace lorimo::render {

ShadowGenerator* GetShadowGenerator() {
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    return system ? system->GetShadowGenerator() : nullptr;
}

ShadowGenerator::ShadowGenerator(RenderSystem& system) : system_(system) {}

ShadowGenerator::~ShadowGenerator() = default;

ShadowGenerator::Entry* ShadowGenerator::EntryOf(IntrusiveListHook* hook) {
    return ListElement<Entry>(hook, LORIMO_HOOK_OFFSET(Entry, hook));
}

void ShadowGenerator::Init() {
    for (int32_t i = 0; i < 2; ++i) {
        RenderContextSettings settings;
        settings.flags[1] = true;  // stencil only: the canvas masks with it
        settings.name = i == 0 ? "Shadow generator blur ctx 0" : "Shadow generator blur ctx 1";
        blur_[i] = static_cast<RenderContext*>(system_.CreateRenderContext({kSize, kSize}, settings));
    }
}

void ShadowGenerator::Shutdown() {
    for (RenderContext*& context : blur_) {
        if (context) system_.DestroyRenderContext(context);
        context = nullptr;
    }
    for (auto& [id, entry] : entries_) entry->shadow->generatorId = 0;
    entries_.clear();
}

int32_t ShadowGenerator::AddShadow(Shadow& shadow) {
    const int32_t id = counter_++;
    auto entry = std::make_unique<Entry>();
    entry->shadow = &shadow;
    entry->id = id;
    IntrusiveListHook::InsertBefore(&entry->hook, order_.next);
    entries_[id] = std::move(entry);
    return id;
}

void ShadowGenerator::Erase(Entry& entry) {
    entry.shadow->generatorId = 0;
    entries_.erase(entry.id);
}

void ShadowGenerator::RemoveShadow(int32_t id) {
    auto found = entries_.find(id);
    if (found != entries_.end()) Erase(*found->second);
}

void ShadowGenerator::RequestShadow(int32_t id) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    Entry& entry = *found->second;
    entry.requestedFrame = system_.GetFrameNumber();
    if (order_.next != &entry.hook) IntrusiveListHook::InsertBefore(&entry.hook, order_.next);
}

std::vector<int32_t> ShadowGenerator::GetRequestOrder() const {
    std::vector<int32_t> ids;
    for (IntrusiveListHook* h = order_.next; h != &order_; h = h->next) ids.push_back(EntryOf(h)->id);
    return ids;
}

void ShadowGenerator::GenerateNow(int32_t id, bool requestedThisFrame) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (GenerateShadow(*found->second, requestedThisFrame) & kComplete) RemoveShadow(id);
}

void ShadowGenerator::ProcessFrame(int32_t budget) {
    if (entries_.empty()) return;
    const int32_t frame = system_.GetFrameNumber();
    // Shadows asked for this frame that have never been drawn go first.
    for (IntrusiveListHook* h = order_.next; h != &order_;) {
        Entry* entry = EntryOf(h);
        if (entry->requestedFrame != frame) break;
        IntrusiveListHook* next = h->next;
        if (entry->shadow->state == 0 && order_.next != h) IntrusiveListHook::InsertBefore(h, order_.next);
        h = next;
    }
    // Drawing may load content whose arrival changes entities and so the registry: walk a copy of
    // the order and look every id up again.
    const std::vector<int32_t> ids = GetRequestOrder();
    for (int32_t id : ids) {
        if (budget <= 0) break;
        auto found = entries_.find(id);
        if (found == entries_.end()) continue;
        const uint32_t result = GenerateShadow(*found->second, found->second->requestedFrame == frame);
        if (result & kDrawn) --budget;
        if (result & kComplete) RemoveShadow(id);
    }
}

void ShadowGenerator::FitAspect(float width, float height, float& outWidth, float& outHeight) {
    const float aspect = width / height;
    if (aspect > 1) {
        outWidth = float(kSize);
        outHeight = float(kSize) / aspect;
    } else {
        outWidth = float(kSize) * aspect;
        outHeight = float(kSize);
    }
}

namespace {

glm::dmat4 AffineMatrix(const Affine2D& t) {
    glm::dmat4 m(1.0);
    m[0] = glm::dvec4(t.a, t.b, 0, 0);
    m[1] = glm::dvec4(t.c, t.d, 0, 0);
    m[3] = glm::dvec4(t.tx, t.ty, 0, 1);
    return m;
}

// Sets an entity's own opacity without the shadow regeneration a user's change causes: the
// generator's temporary change must not outdate the ancestors' shadows.
void PutOpacity(EntityImpl& entity, float opacity) {
    if (entity.opacity == opacity) return;
    entity.opacity = opacity;
    entity.InvalidateOpacity();
}

}  // namespace

uint32_t ShadowGenerator::GenerateShadow(Entry& entry, bool requestedThisFrame) {
    Shadow& shadow = *entry.shadow;
    EntityImpl& entity = *shadow.entity;
    RenderContext* target = blur_[0];
    RenderContext* scratch = blur_[1];
    CanvasRenderer* canvas = system_.GetCanvasRenderer();
    if (!target || !scratch || !canvas || !target->GetCommands() || shadow.scale == 0) return 0;

    const float r = shadow.blurRadius / shadow.scale;
    const Box2f bounds = entity.GetLocalBounds();
    if (bounds.IsEmpty()) return 0;
    const float w = bounds.GetWidth(), h = bounds.GetHeight();
    const BlurKernel kernel = RenderSystem::ComputeBlurKernel(3, float(kSize) / (6 * r + std::max(w, h)) * r,
                                                              system_.GetSettings().maxBlurBoxWidth);
    const Box2f grown = bounds.Inflate(3 * r);
    if (!(grown.GetWidth() > 0) || !(grown.GetHeight() > 0)) return 0;
    float fitWidth = 0, fitHeight = 0;
    FitAspect(grown.GetWidth(), grown.GetHeight(), fitWidth, fitHeight);
    const int32_t width = std::max(1, int32_t(fitWidth / kernel.scale));
    const int32_t height = std::max(1, int32_t(fitHeight / kernel.scale));

    const float opacity = entity.opacity;
    PutOpacity(entity, 1);
    subtree_.clear();
    entity.scene->CollectSubtree(&entity, subtree_);
    // Hidden entities are not part of the silhouette.
    subtree_.erase(std::remove_if(subtree_.begin(), subtree_.end(), [](EntityImpl* e) { return !e->visible; }),
                   subtree_.end());
    for (EntityImpl* e : subtree_) e->GetWorldBounds();

    const Projection ortho = Projection::Orthographic(grown.minX, grown.maxX, grown.maxY, grown.minY, -1, 1);
    const float viewport[4] = {0, 0, float(width), float(height)};
    ViewTransform view(Inverse4x4(AffineMatrix(entity.GetWorldTransform())), ortho.GetProjectionMatrix(), viewport,
                       1.0f);
    // The entity's own shadow (and those below it) must not darken its silhouette.
    view.noShadows = true;

    RenderSystem::ClearToDefault(*target->GetCommands());
    canvas->ClearRequests();
    const RenderResult drawn = canvas->DrawEntities(*target, entity, subtree_, view);

    uint32_t result = 0;
    if (drawn.first || (drawn.second && (!requestedThisFrame || shadow.state != 0))) {
        target->ResetCommands();
    } else {
        target->Submit();
        system_.BlurBetweenContexts(*target, *scratch, 0, 0, width, height, kernel.lowerPasses, 3, kernel.lowerWidth,
                                    kernel.upperWidth);
        GPUTexture* texture = shadow.image ? shadow.image->CreateTexture(width, height, kTextureFormatRGBA8) : nullptr;
        if (texture && target->GetFramebuffer()) target->GetFramebuffer()->CopyToTexture(*texture, 0, 0, width, height);
        shadow.state = drawn.second ? 1 : 2;
        result = kDrawn | (drawn.second ? 0 : kComplete);
    }
    PutOpacity(entity, opacity);
    // Last: what the requests start may change the scene.
    canvas->IssueRequests();
    return result;
}

}  // namespace lorimo::render
