#include "engine/render/scene/Prefab.h"

#include <limits>
#include <utility>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/models/TextModel.h"
#include "engine/render/scene/Scene.h"
#include "engine/text/fonts/FontManager.h"

namespace lorimo::render {

// ---- PrefabData ----

PrefabNodeHandle PrefabData::AddEntityNode() {
    nodes.emplace_back();
    return {int32_t(nodes.size() - 1), this};
}

PrefabNodeHandle PrefabData::AddEntityNode(int32_t modelIndex) {
    PrefabNodeHandle handle = AddEntityNode();
    nodes.back().modelIndex = modelIndex;
    return handle;
}

PrefabNode* PrefabData::GetEntityNode(const PrefabNodeHandle& handle) {
    if (handle.data != this || handle.index < 0 || size_t(handle.index) >= nodes.size()) return nullptr;
    return &nodes[size_t(handle.index)];
}

void PrefabData::AddChild(int32_t parent, int32_t child) {
    if (parent < 0 || child < 0 || size_t(parent) >= nodes.size() || size_t(child) >= nodes.size() || parent == child)
        return;
    nodes[size_t(parent)].AddChild(nodes[size_t(child)], child);
}

int32_t PrefabData::AddModelDesc(PrefabModelDesc desc) {
    modelDescs.push_back(std::move(desc));
    return int32_t(modelDescs.size() - 1);
}

int32_t PrefabData::AddImage(PrefabImageRecord record) {
    images.push_back(std::move(record));
    return int32_t(images.size() - 1);
}

PrefabShapeDesc* PrefabData::GetShapeDesc(int32_t index) {
    if (index < 0 || size_t(index) >= modelDescs.size()) return nullptr;
    return std::get_if<PrefabShapeDesc>(&modelDescs[size_t(index)].value);
}

PrefabImageRecord* PrefabData::GetImageRecord(int32_t index) {
    if (index < 0 || size_t(index) >= images.size() || images[size_t(index)].tag != 0) return nullptr;
    return &images[size_t(index)];
}

// ---- PrefabContent ----

MipImage* PrefabContent::GetMipImage(int32_t index) const {
    if (index < 0 || size_t(index) >= images.size() || !images[size_t(index)]) return nullptr;
    ImageResourceImpl* impl = images[size_t(index)]->GetImpl();
    if (!impl || impl->GetKind() != ImageResourceKind::Mip) return nullptr;
    return static_cast<MipImageImpl*>(impl)->GetHandle();
}

namespace {

// The model that shows a prefab image in a bitmap fill: an image model over the mip image at the
// index, kept with the content; null when the index names no mip image.
RenderModel* BitmapImageModel(PrefabContent& content, ModelManager& models, int32_t index) {
    if (!content.GetMipImage(index)) return nullptr;
    RenderModel* model = models.CreateImageModel(content.images[size_t(index)].get());
    content.bitmapModels.push_back(models.MakeHandle(model));
    return model;
}

bool IsAncestor(Entity* candidate, Entity* entity) {
    for (Entity* e = entity; e; e = e->GetParent())
        if (e == candidate) return true;
    return false;
}

}  // namespace

PrefabContent BuildPrefabContent(PrefabData data, const std::optional<Path>& imageCacheDirectory) {
    PrefabContent content;
    IRenderServices* services = GetRenderServices();
    RenderSystem* system = services ? services->GetRenderSystem() : nullptr;
    ImageResourceManager* resources = system ? system->GetImageResources() : nullptr;
    auto* fonts = system ? static_cast<FontManager*>(system->GetFontManager()) : nullptr;

    content.images.reserve(data.images.size());
    for (const PrefabImageRecord& record : data.images) {
        MipImage* image = nullptr;
        if (resources && record.tag == 0) {
            const uint32_t options = record.flag ? 1u : 0u;
            image = imageCacheDirectory ? resources->CreateMipImage(record.name, record.file, *imageCacheDirectory, options)
                                        : resources->CreateMipImage(record.name, record.file, options);
        }
        content.images.emplace_back(image, ImageResourceDeleter{resources});
    }

    FontId font;
    if (!data.glyphs.empty() && fonts) {
        GlyphMap glyphs;
        for (size_t i = 0; i < data.glyphs.size(); ++i)
            glyphs.emplace(uint32_t(i), VectorPath::FromData(std::move(data.glyphs[i])));
        font = fonts->AddUserGlyphMap(std::move(glyphs));
    }

    content.models.reserve(data.modelDescs.size());
    for (PrefabModelDesc& desc : data.modelDescs) {
        RenderModel* model = nullptr;
        if (system) {
            ModelManager& models = system->GetModels();
            if (auto* shape = std::get_if<PrefabShapeDesc>(&desc.value)) {
                // Bitmap fills get their image by index; an invalid index or another kind of image
                // leaves the fill without one.
                for (size_t i = 0; i < shape->shape.fillStyles.size(); ++i) {
                    BitmapFillDef* bitmap = shape->shape.fillStyles[i].GetBitmapFill();
                    if (!bitmap) continue;
                    const int32_t index = i < shape->bitmapImages.size() ? shape->bitmapImages[i] : -1;
                    bitmap->imageModel = BitmapImageModel(content, models, index);
                }
                model = models.CreateShapeModel(std::move(shape->shape), false);
            } else if (auto* image = std::get_if<PrefabImageDesc>(&desc.value)) {
                ImageResource* resource = image->imageIndex >= 0 && size_t(image->imageIndex) < content.images.size()
                                              ? content.images[size_t(image->imageIndex)].get()
                                              : nullptr;
                model = models.CreateImageModel(resource, image->nominalSize);
            } else if (auto* text = std::get_if<PrefabTextDesc>(&desc.value)) {
                // Without glyph outlines there is nothing to show: no glyphs, empty bounds.
                TextRenderData glyphs;
                if (font.IsValid()) {
                    glyphs.glyphs.reserve(text->glyphs.size());
                    for (const PrefabGlyphPlacement& g : text->glyphs)
                        glyphs.glyphs.push_back({g.x, g.y, g.size, g.color, GlyphKey(font, uint32_t(g.glyph))});
                    glyphs.bounds = text->bounds;
                }
                model = models.CreateTextModel(glyphs, true);
            }
        }
        content.models.push_back(system ? system->GetModels().MakeHandle(model) : RenderModelPtr(model));
    }
    content.nodes = std::move(data.nodes);
    return content;
}

// ---- PrefabLoader ----

PrefabLoader::PrefabLoader(const Box2f& proxyBounds, int32_t impostorParameter, bool impostorFlag)
    : impostorParameter_(impostorParameter), impostorFlag_(impostorFlag) {
    IRenderServices* services = GetRenderServices();
    if (RenderSystem* system = services ? services->GetRenderSystem() : nullptr) {
        ModelManager& models = system->GetModels();
        proxyModel_ = models.MakeHandle(models.CreateLoadingProxyModel(proxyBounds, [this] { StartLoading(); }));
    }
}

PrefabLoader::~PrefabLoader() = default;

uint64_t PrefabLoader::WhenLoaded(std::function<void(bool)> callback) {
    if (state_ != kLoading) {
        if (callback) callback(state_ == kReady);
        return 0;
    }
    return loadedCallbacks_.Add(std::move(callback)).GetValue();
}

void PrefabLoader::RemoveInstance(uint64_t id) {
    if (id != 0) loadedCallbacks_.Remove(ObjectId::FromValue(id));
}

void PrefabLoader::NotifyLoaded(bool success) {
    loadedCallbacks_.Notify(success);
    loadedCallbacks_.Clear();
}

void PrefabLoader::OnLoadSucceeded(PrefabContent content, const Box2f& bounds) {
    content_ = std::move(content);
    bounds_ = bounds;
    state_ = kReady;
    impostor_.reset();
    IRenderServices* services = GetRenderServices();
    if (RenderSystem* system = services ? services->GetRenderSystem() : nullptr)
        impostor_ = system->GetImpostorManager()->CreateImpostor(content_, impostorParameter_, impostorFlag_);
    NotifyLoaded(true);
}

void PrefabLoader::OnLoadFailed() {
    state_ = kFailed;
    NotifyLoaded(false);
}

// ---- PrefabInstance ----

PrefabInstance::PrefabInstance(PrefabLoader& loader, Scene& scene) : loader_(loader), scene_(scene) {
    root_ = scene_.CreateEntityGroup();
    switch (loader_.GetState()) {
        case PrefabLoader::kLoading:
            if (RenderModel* proxy = loader_.GetProxyModel()) {
                placeholder_ = scene_.CreateEntity(proxy);
                if (placeholder_) root_->AddChild(*placeholder_);
            }
            registration_ = loader_.WhenLoaded([this](bool success) { OnLoaded(success); });
            break;
        case PrefabLoader::kReady:
            AddContent();
            break;
        default:
            break;
    }
}

PrefabInstance::~PrefabInstance() {
    loader_.RemoveInstance(registration_);
    registration_ = 0;
    scene_.DestroyEntity(root_);
    root_ = nullptr;
    placeholder_ = nullptr;
}

void PrefabInstance::AddContent() {
    EntityGroup* content = scene_.CreatePrefabInstance(loader_.GetContent());
    root_->AddChild(*content);
    content->SetImpostor(loader_.GetImpostor());
}

void PrefabInstance::OnLoaded(bool success) {
    registration_ = 0;
    if (success) {
        AddContent();
        scene_.DestroyEntity(placeholder_);
        placeholder_ = nullptr;
    }
    if (onReady_) onReady_(*this, success);
}

void PrefabInstance::SetOnReady(ReadyCallback callback) {
    onReady_ = std::move(callback);
    if (loader_.GetState() != PrefabLoader::kLoading && onReady_) onReady_(*this, loader_.GetState() == PrefabLoader::kReady);
}

// ---- the scene's side ----

EntityGroup* SceneImpl::CreatePrefabInstance(const PrefabContent& content, std::vector<Entity*>* entities) {
    EntityGroup* root = CreateEntityGroup();
    std::vector<Entity*> made(content.nodes.size(), nullptr);
    for (size_t i = 0; i < content.nodes.size(); ++i) {
        const PrefabNode& node = content.nodes[i];
        Entity* entity = nullptr;
        if (node.modelIndex >= 0 && size_t(node.modelIndex) < content.models.size() &&
            content.models[size_t(node.modelIndex)])
            entity = CreateEntity(content.models[size_t(node.modelIndex)].get());
        // A node without a model that can be shown stays in the tree as an empty group.
        if (!entity) entity = CreateEntityGroup();
        made[i] = entity;
        root->AddChild(*entity);
        entity->SetOpacity(node.opacity);
        entity->SetTransform(node.transform);
        entity->SetColorTransform(node.colorTransform);
        entity->SetName(node.name);
    }
    const int32_t count = int32_t(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const PrefabNode& node = content.nodes[i];
        // The chain lists children newest first: each goes before the ones already moved.
        // A malformed chain (out of range, or looping) ends at the first repeated node.
        int32_t steps = 0;
        for (int32_t c = node.firstChild; c >= 0 && c < count && steps < count; c = content.nodes[size_t(c)].followingSibling, ++steps)
            if (!IsAncestor(made[size_t(c)], made[i])) made[i]->AddChildFirst(*made[size_t(c)]);
        if (node.maskIndex >= 0 && node.maskIndex < count && size_t(node.maskIndex) != i)
            made[i]->SetMask(made[size_t(node.maskIndex)]);
    }
    if (entities) *entities = std::move(made);
    return root;
}

}  // namespace lorimo::render
