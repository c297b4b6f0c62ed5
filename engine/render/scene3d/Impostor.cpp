#include "engine/render/scene3d/Impostor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/RenderContext.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Prefab.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/Scene.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {
int32_t gImpostorCounter = 1;
}

// ---- ImpostorImpl ----

ImpostorImpl::ImpostorImpl(ImpostorGenerator& generator, const PrefabContent& source, int32_t resolution, bool lazy)
    : generator_(generator), source_(&source), resolution_(resolution) {
    if (RenderImageCache* cache = GetRenderServices() ? GetRenderServices()->GetRenderImageCache() : nullptr)
        image_ = cache->CreateImage("__impostor_" + std::to_string(gImpostorCounter++), lazy, true);
    if (!lazy) queueId_ = generator_.Enqueue(*this);
}

ImpostorImpl::~ImpostorImpl() {
    generator_.Remove(queueId_);
    if (image_)
        if (RenderImageCache* cache = GetRenderServices() ? GetRenderServices()->GetRenderImageCache() : nullptr)
            cache->DestroyImage(image_);
    readyCallbacks_.Clear();
    managerHook.Unlink();
}

bool ImpostorImpl::IsReady() { return GetTexture() != nullptr; }

GPUTexture* ImpostorImpl::GetTexture() { return image_ ? image_->GetTexture() : nullptr; }

glm::ivec2 ImpostorImpl::GetImageSize() {
    if (!image_) return {0, 0};
    const TSize<int> size = image_->GetSize();
    return {size.width, size.height};
}

void ImpostorImpl::Request() {
    if (IsReady()) return;
    if (queueId_ != 0)
        generator_.MoveToFront(queueId_);
    else
        queueId_ = generator_.Enqueue(*this);
}

void ImpostorImpl::Regenerate() {
    generator_.Remove(queueId_);
    queueId_ = generator_.Enqueue(*this);
}

ObjectId ImpostorImpl::AddReadyCallback(std::function<void()> callback) {
    if (!callback) return readyCallbacks_.Add(nullptr);
    return readyCallbacks_.Add([callback = std::move(callback)](int) { callback(); });
}

void ImpostorImpl::RemoveReadyCallback(ObjectId id) { readyCallbacks_.Remove(id); }

void ImpostorImpl::OnGenerated() {
    queueId_ = 0;
    readyCallbacks_.Notify(0);
    // Each registration is told once: a later generation needs a new one.
    readyCallbacks_.Clear();
}

// ---- ImpostorManager ----

ImpostorManager::~ImpostorManager() {
    // The impostors belong to their handles; they are only let go of here.
    impostors_.UnlinkAll();
}

ImpostorPtr ImpostorManager::CreateImpostor(const PrefabContent& source, int32_t resolution, bool lazy) {
    auto* impostor = new ImpostorImpl(generator_, source, resolution, lazy);
    IntrusiveListHook::InsertBefore(&impostor->managerHook, &impostors_);
    return ImpostorPtr(impostor, {this});
}

void ImpostorManager::ReleaseImpostor(Impostor* impostor) { delete static_cast<ImpostorImpl*>(impostor); }

void ImpostorManager::RegenerateAll() {
    for (IntrusiveListHook* h = impostors_.next; h != &impostors_; h = h->next)
        ListElement<ImpostorImpl>(h, LORIMO_HOOK_OFFSET(ImpostorImpl, managerHook))->Regenerate();
}

size_t ImpostorManager::GetCount() const {
    size_t n = 0;
    for (const IntrusiveListHook* h = impostors_.next; h != &impostors_; h = h->next) ++n;
    return n;
}

// ---- ImpostorGenerator ----

ImpostorGenerator::ImpostorGenerator(RenderSystem& system) : system_(system), clock_(&GetMonotonicTimeMs) {}

void ImpostorGenerator::SetClock(Clock clock) { clock_ = clock ? clock : &GetMonotonicTimeMs; }

ImpostorGenerator::~ImpostorGenerator() = default;

ImpostorGenerator::Entry* ImpostorGenerator::EntryOf(IntrusiveListHook* hook) {
    return ListElement<Entry>(hook, LORIMO_HOOK_OFFSET(Entry, hook));
}

void ImpostorGenerator::Init() {
    scene_ = system_.CreateScene();
    if (scene_) scene_->SetName("ImpostorGenerator Scene");
}

void ImpostorGenerator::Shutdown() {
    if (target_) system_.DestroyRenderContext(target_);
    target_ = nullptr;
    for (auto& [id, entry] : entries_) {
        if (scene_ && entry->root) scene_->DestroyEntity(entry->root);
        entry->root = nullptr;
    }
    keptRequests_.clear();
    if (scene_) system_.DestroyScene(scene_);
    scene_ = nullptr;
}

int32_t ImpostorGenerator::Enqueue(ImpostorImpl& impostor) {
    const int32_t id = counter_++;
    auto entry = std::make_unique<Entry>();
    entry->impostor = &impostor;
    entry->id = id;
    IntrusiveListHook::InsertBefore(&entry->hook, &queue_);
    entries_[id] = std::move(entry);
    return id;
}

void ImpostorGenerator::Remove(int32_t id) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (scene_ && found->second->root) scene_->DestroyEntity(found->second->root);
    entries_.erase(found);
}

void ImpostorGenerator::MoveToFront(int32_t id) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    IntrusiveListHook* hook = &found->second->hook;
    if (queue_.next != hook) IntrusiveListHook::InsertBefore(hook, queue_.next);
}

std::vector<int32_t> ImpostorGenerator::GetQueue() const {
    std::vector<int32_t> ids;
    for (IntrusiveListHook* h = queue_.next; h != &queue_; h = h->next) ids.push_back(EntryOf(h)->id);
    return ids;
}

glm::ivec2 ImpostorGenerator::ImageSize(int32_t resolution, float width, float height) {
    const int32_t r = std::max(resolution, 1);
    glm::ivec2 size(r, r);
    const double aspect = double(width) / double(height);
    if (aspect > 1)
        size.y = std::max(int32_t(std::ceil(r / aspect)), 1);
    else
        size.x = std::max(int32_t(std::ceil(aspect * r)), 1);
    return size;
}

void ImpostorGenerator::Update() {
    if (queue_.next == &queue_) return;
    const double deadline = clock_() + kTimeBudgetMs;
    keptRequests_.clear();
    CanvasRenderer* canvas = system_.GetCanvasRenderer();
    int32_t done = 0, visited = 0;
    for (IntrusiveListHook* h = queue_.next; h != &queue_;) {
        Entry* entry = EntryOf(h);
        h = h->next;
        ++visited;
        if (Generate(*entry)) {
            ImpostorImpl* impostor = entry->impostor;
            Remove(entry->id);
            impostor->OnGenerated();
            if (++done >= kCompletionsPerFrame) break;
        } else if (canvas) {
            keptRequests_.push_back(canvas->TakeRequests());
        }
        if (clock_() >= deadline || visited >= kVisitsPerFrame) break;
    }
    // Last taken first; the loads they start may change the queue, so nothing walks it any more.
    if (canvas)
        for (auto it = keptRequests_.rbegin(); it != keptRequests_.rend(); ++it) {
            canvas->GetRequests() = std::move(*it);
            canvas->IssueRequests();
        }
    keptRequests_.clear();
}

bool ImpostorGenerator::CheckContent(const PrefabContent& content) {
    bool ready = true;
    auto check = [&ready](const RenderModelPtr& model) {
        if (!model || model->GetType() != ModelType::Image) return;
        auto* image = dynamic_cast<ImageModelImpl*>(model->GetImpl());
        ImageResource* resource = image ? image->GetImageResource() : nullptr;
        // The canvas draws a failed image as nothing: waiting for it would keep the impostor
        // queued for ever.
        if (!resource || resource->IsReady() || resource->HasFailed()) return;
        ready = false;
        switch (resource->GetKind()) {
        case ImageResourceKind::Mip: static_cast<MipImageImpl*>(resource->GetImpl())->Prioritize(); break;
        case ImageResourceKind::GIF: static_cast<GIFImageImpl*>(resource->GetImpl())->Load(); break;
        default: break;
        }
    };
    for (const RenderModelPtr& model : content.models) check(model);
    for (const RenderModelPtr& model : content.bitmapModels) check(model);
    return ready;
}

bool ImpostorGenerator::Generate(Entry& entry) {
    ImpostorImpl& impostor = *entry.impostor;
    CanvasRenderer* canvas = system_.GetCanvasRenderer();
    if (!scene_ || !canvas) return false;
    const int32_t r = std::max(impostor.GetResolution(), 1);
    if (target_ && target_->GetSize().width < r) {
        system_.DestroyRenderContext(target_);
        target_ = nullptr;
    }
    if (!target_) {
        RenderContextSettings settings;
        settings.flags[1] = true;  // the canvas masks with the stencil
        settings.name = "ImpostorGenerator target";
        target_ = static_cast<RenderContext*>(system_.CreateRenderContext({r, r}, settings));
        if (!target_) return false;
    }
    if (!CheckContent(impostor.GetSource())) return false;

    if (!entry.root) {
        std::vector<Entity*> entities;
        entry.root = scene_->CreatePrefabInstance(impostor.GetSource(), &entities);
        if (!entry.root) return false;
        entry.entities.clear();
        entry.entities.push_back(entry.root->GetImpl());
        for (Entity* e : entities)
            if (e && e != entry.root) entry.entities.push_back(e->GetImpl());
        for (EntityImpl* e : entry.entities) e->GetWorldBounds();
    }
    EntityImpl& root = *entry.root->GetImpl();
    root.visible = true;
    const Box2d bounds = root.GetWorldBounds();
    const double bw = bounds.GetWidth(), bh = bounds.GetHeight();

    if (!(bw > 0) || !(bh > 0)) {
        static LogOnce once(LOG_WARN, kLogChannel, "ImpostorGenerator: degenerate impostor found");
        if (Image* image = impostor.GetImage()) {
            if (image->CreateTexture(1, 1, kTextureFormatRGBA8)) {
                const uint8_t transparent[4] = {0, 0, 0, 0};
                image->Upload(transparent);
            }
        }
        impostor.SetWorldRect(Box2f(1, 1, 1, 1));
        return true;
    }

    const glm::ivec2 size = ImageSize(r, float(bw), float(bh));
    const double width = size.x, height = size.y;
    double hw, hh;
    if (bw * height > bh * width) {
        hw = bw / 2;
        hh = bw * height / width / 2;
    } else {
        hw = bh * width / height / 2;
        hh = bh / 2;
    }
    const double cx = (bounds.minX + bounds.maxX) / 2, cy = (bounds.minY + bounds.maxY) / 2;
    // y points down: the top of the picture is the bounds' smaller y.
    const Projection ortho = Projection::Orthographic(cx - hw, cx + hw, cy + hh, cy - hh, -1, 1);
    const float viewport[4] = {0, 0, float(width), float(height)};
    const ViewTransform view(glm::dmat4(1.0), ortho.GetProjectionMatrix(), viewport, 1.0f);

    RenderSystem::ClearToDefault(*target_->GetCommands());
    canvas->ClearRequests();
    const RenderResult drawn = canvas->DrawEntities(*target_, root, entry.entities, view);
    if (drawn.first) {
        canvas->IssueRequests();
        target_->ResetCommands();
        return false;
    }
    target_->Submit();
    impostor.SetWorldRect(Box2f(float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh)));
    Image* image = impostor.GetImage();
    GPUTexture* texture = image ? image->CreateTexture(size.x, size.y, kTextureFormatRGBA8) : nullptr;
    if (texture && target_->GetFramebuffer()) target_->GetFramebuffer()->CopyToTexture(*texture, 0, 0, size.x, size.y);
    return true;
}

}  // namespace lorimo::render
