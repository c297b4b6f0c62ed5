#include "engine/render/scene3d/Scene3D.h"

#include <algorithm>

#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/models/ScaledImage.h"

namespace lorimo::render {

Entity3D::Entity3D(RenderImageCache* images, RenderModelImpl* model) : imageCache(images), model(model) {}

Entity3D::Entity3D(RenderImageCache* images, EntityContentKind kind, void* content)
    : imageCache(images), contentKind(kind), content(content) {}

Entity3D::~Entity3D() {
    if (imageCache) {
        if (shadowImage) imageCache->DestroyImage(shadowImage);
        if (cachedRender) imageCache->DestroyImage(cachedRender);
    }
    if (loadCallbackId.IsValid() && contentKind == EntityContentKind::ImageResource)
        static_cast<ImageResource*>(content)->RemoveLoadCallback(loadCallbackId);
    if (impostorCallbackId.IsValid() && contentKind == EntityContentKind::Impostor)
        static_cast<IImpostorContent*>(content)->RemoveReadyCallback(impostorCallbackId);
}

std::string Entity3D::ImageName(const char* suffix) const {
    return std::to_string(reinterpret_cast<uintptr_t>(this)) + suffix;
}

void Entity3D::SetTransform(const Matrix4f& m) {
    transform = m;
    boundsValid = false;
}

void Entity3D::SetColorTransform(Float3 multiplier, Float3 offset) {
    for (auto& corner : corners) {
        corner.multiplier = {multiplier.r, multiplier.g, multiplier.b, 1.0f};
        corner.offset = {offset.r, offset.g, offset.b, 0.0f};
    }
    perCorner = false;
}

void Entity3D::SetCornerColorTransforms(const std::array<Float3, 4>& multipliers, const std::array<Float3, 4>& offsets) {
    for (size_t i = 0; i < 4; ++i) {
        corners[i].multiplier = {multipliers[i].r, multipliers[i].g, multipliers[i].b, 1.0f};
        corners[i].offset = {offsets[i].r, offsets[i].g, offsets[i].b, 0.0f};
    }
    perCorner = true;
}

Float2 Entity3D::GetContentSize() {
    if (!content) return {0, 0};
    switch (contentKind) {
    case EntityContentKind::ImageResource: {
        auto size = static_cast<ImageResource*>(content)->GetSize();
        return {float(size.width), float(size.height)};
    }
    case EntityContentKind::RenderImage: {
        auto size = static_cast<IRenderImage*>(content)->GetSize();
        return {float(size.width), float(size.height)};
    }
    case EntityContentKind::ScaledImage: {
        auto size = static_cast<ScaledImageImpl*>(content)->GetScaledImage()->GetSize();
        return {float(size.width), float(size.height)};
    }
    case EntityContentKind::Impostor: {
        auto* impostor = static_cast<IImpostorContent*>(content);
        if (!impostor->IsReady()) return {1, 1};
        Box2f rect = impostor->GetWorldRect();
        return {rect.GetWidth(), rect.GetHeight()};
    }
    case EntityContentKind::None: break;
    }
    return {0, 0};
}

Box2f Entity3D::GetLocalBounds() {
    // A model brings its own bounds; the crop only cuts image content.
    if (model) return model->GetBounds();
    Float2 size = GetContentSize();
    Box2f box(0, 0, size.x, size.y);
    if (!cropBox.IsEmpty()) box.Intersect(cropBox);
    return box;
}

void Entity3D::RemoveShadow() {
    if (shadowImage && imageCache) imageCache->DestroyImage(shadowImage);
    shadowImage = nullptr;
    shadowImageValid = false;
    hasShadow = false;
    boundsValid = false;
}

void Entity3D::SetShadow(Float2 offset, Float3 colour, float scale, float blurRadius, float opacityValue) {
    // Only a change of size or blur changes the blurred silhouette; offset, colour and opacity
    // are applied when the cached image is drawn.
    if (hasShadow && (scale != shadowScale || blurRadius != shadowBlurRadius)) shadowImageValid = false;
    hasShadow = true;
    shadowOffset = offset;
    shadowColour = colour;
    shadowScale = scale;
    shadowBlurRadius = blurRadius;
    shadowOpacity = opacityValue;
    boundsValid = false;
}

void Entity3D::SetCrop(float x0, float y0, float x1, float y1, float radius) {
    cropBox = Box2f(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    cornerRadius = std::min(0.5f * std::min(x1 - x0, y1 - y0), std::max(radius, 0.0f));
    shadowImageValid = false;
    boundsValid = false;
}

void Entity3D::ClearCrop() {
    cropBox = Box2f::Empty();
    cornerRadius = 0;
    shadowImageValid = false;
    boundsValid = false;
}

void Entity3D::OnContentChanged() {
    boundsValid = false;
    shadowImageValid = false;
}

void Entity3D::UpdateWorldBounds() {
    if (boundsValid) return;
    Box2f local = GetLocalBounds();
    Box2f box = local;
    if (hasShadow) {
        shadowBox = local.ScaleAboutCenter(shadowScale).Inflate(3.0f * shadowBlurRadius);
        shadowTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        shadowTransform[12] = shadowBox.minX + shadowOffset.x;
        shadowTransform[13] = shadowBox.minY + shadowOffset.y;
        box.Extend(shadowBox);
    }
    const float xs[4] = {box.minX, box.maxX, box.maxX, box.minX};
    const float ys[4] = {box.minY, box.minY, box.maxY, box.maxY};
    const Matrix4f& m = transform;
    for (int i = 0; i < 4; ++i) {
        float p[3];
        for (int row = 0; row < 3; ++row) p[row] = m[row] * xs[i] + m[4 + row] * ys[i] + m[12 + row];
        for (int axis = 0; axis < 3; ++axis) {
            if (i == 0 || p[axis] < worldBox[axis]) worldBox[axis] = p[axis];
            if (i == 0 || p[axis] > worldBox[3 + axis]) worldBox[3 + axis] = p[axis];
        }
    }
    boundsValid = true;
}

void Scene3D::SetImageCache(RenderImageCache* images) {
    for (const auto& entity : entities_) {
        if (entity->imageCache) {
            if (entity->shadowImage) entity->imageCache->DestroyImage(entity->shadowImage);
            if (entity->cachedRender) entity->imageCache->DestroyImage(entity->cachedRender);
        }
        entity->shadowImage = entity->cachedRender = nullptr;
        entity->shadowImageValid = entity->cachedRenderValid = false;
        entity->imageCache = images;
    }
    images_ = images;
}

Entity3D* Scene3D::Add(std::unique_ptr<Entity3D> entity) {
    entities_.push_back(std::move(entity));
    return entities_.back().get();
}

IEntity3D* Scene3D::CreateEntity(RenderModelImpl* model) { return Add(std::make_unique<Entity3D>(images_, model)); }

IEntity3D* Scene3D::CreateShapeEntity(ShapeModelImpl* shape) {
    if (shape && !shape->IsLevelReady(1)) shape->GenerateLOD(1);
    return Add(std::make_unique<Entity3D>(images_, shape));
}

IEntity3D* Scene3D::CreateModelEntity(RenderModelImpl* model) { return Add(std::make_unique<Entity3D>(images_, model)); }

IEntity3D* Scene3D::CreateGIFEntity(ImageResource* gif) {
    Entity3D* entity = Add(std::make_unique<Entity3D>(images_, EntityContentKind::ImageResource, gif));
    entity->loadCallbackId = gif->WhenLoaded([entity](bool ok) {
        if (ok) entity->OnContentChanged();
    });
    return entity;
}

IEntity3D* Scene3D::CreateVideoEntity(ImageResource* video, bool opaque) {
    Entity3D* entity = Add(std::make_unique<Entity3D>(images_, EntityContentKind::ImageResource, video));
    entity->opaque = opaque;
    return entity;
}

IEntity3D* Scene3D::CreateScaledImageEntity(ScaledImageImpl* image) {
    return Add(std::make_unique<Entity3D>(images_, EntityContentKind::ScaledImage, image));
}

IEntity3D* Scene3D::CreateRenderImageEntity(IRenderImage* image) {
    return Add(std::make_unique<Entity3D>(images_, EntityContentKind::RenderImage, image));
}

IEntity3D* Scene3D::CreateImpostorEntity(IImpostorContent* impostor) {
    Entity3D* entity = Add(std::make_unique<Entity3D>(images_, EntityContentKind::Impostor, impostor));
    entity->impostorCallbackId = impostor->AddReadyCallback([entity] { entity->OnContentChanged(); });
    return entity;
}

void Scene3D::DestroyEntity(IEntity3D* entity) { EraseOwnedUnordered(entities_, entity); }

}  // namespace lorimo::render
