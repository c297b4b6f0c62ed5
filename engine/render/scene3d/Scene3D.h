#pragma once
// The flat 3D scene: an unordered list of cards in space, each with its own model matrix, showing a
// render model or an image content, with opacity, colour transforms, a rounded crop and a shadow.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bounds.h"
#include "foundation/ObjectId.h"

namespace lorimo::render {

class RenderModelImpl;
class ShapeModelImpl;
class ImageResource;
class ImageResourceImpl;
class IRenderImage;
class ScaledImageImpl;
class Image;
class RenderImageCache;

using Matrix4f = std::array<float, 16>;  // column-major

enum class EntityContentKind : int32_t { None = -1, ImageResource = 0, RenderImage = 1, ScaledImage = 2, Impostor = 3 };

struct Float2 {
    float x = 0, y = 0;
};

struct Float3 {
    float r = 0, g = 0, b = 0;
};

// Per corner: RGB multiplier with alpha 1, RGB offset with alpha 0.
struct CornerColorTransform {
    std::array<float, 4> multiplier{1, 1, 1, 1};
    std::array<float, 4> offset{0, 0, 0, 0};
};

// The content an impostor entity shows; the impostor manager's impostors implement it.
class IImpostorContent {
public:
    virtual bool IsReady() = 0;
    // Width and height of the generated world rectangle; 1 x 1 until generated.
    virtual Box2f GetWorldRect() = 0;
    virtual ObjectId AddReadyCallback(std::function<void()> callback) = 0;
    virtual void RemoveReadyCallback(ObjectId id) = 0;
    // The image holding the generated picture (its texture is what the card shows).
    virtual Image* GetImage() = 0;
    // Asks for generation (or moves a queued impostor to the front).
    virtual void Request() = 0;

protected:
    ~IImpostorContent() = default;
};

class IEntity3D {
public:
    virtual ~IEntity3D() = default;
    virtual Matrix4f GetTransform() = 0;
    virtual void SetTransform(const Matrix4f& transform) = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual void SetColorTransform(Float3 multiplier, Float3 offset) = 0;
    virtual void SetCornerColorTransforms(const std::array<Float3, 4>& multipliers,
                                          const std::array<Float3, 4>& offsets) = 0;
    virtual Box2f GetLocalBounds() = 0;
    virtual void RemoveShadow() = 0;
    virtual void SetShadow(Float2 offset, Float3 colour, float scale, float blurRadius, float opacity) = 0;
    virtual void SetCrop(float x0, float y0, float x1, float y1, float cornerRadius) = 0;
    virtual void ClearCrop() = 0;
};

class Entity3D final : public IEntity3D {
public:
    // `images` is where the entity's shadow and cached render images live (may be null in
    // tests that make none).
    Entity3D(RenderImageCache* images, RenderModelImpl* model);
    Entity3D(RenderImageCache* images, EntityContentKind kind, void* content);
    ~Entity3D() override;
    Entity3D(const Entity3D&) = delete;
    Entity3D& operator=(const Entity3D&) = delete;

    Matrix4f GetTransform() override { return transform; }
    void SetTransform(const Matrix4f& transform) override;
    void SetOpacity(float opacity) override { this->opacity = opacity; }
    void SetColorTransform(Float3 multiplier, Float3 offset) override;
    void SetCornerColorTransforms(const std::array<Float3, 4>& multipliers,
                                  const std::array<Float3, 4>& offsets) override;
    Box2f GetLocalBounds() override;
    void RemoveShadow() override;
    void SetShadow(Float2 offset, Float3 colour, float scale, float blurRadius, float opacity) override;
    void SetCrop(float x0, float y0, float x1, float y1, float cornerRadius) override;
    void ClearCrop() override;

    // Recomputes the world box and the shadow box when stale.
    void UpdateWorldBounds();
    // Width and height of the image content; (0, 0) for a model entity.
    Float2 GetContentSize();
    // The content callbacks report new content: bounds and shadow image become stale.
    void OnContentChanged();
    // The name under which an image of this entity lives in the render image cache.
    std::string ImageName(const char* suffix) const;

    RenderImageCache* imageCache;
    RenderModelImpl* model = nullptr;
    Matrix4f transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float opacity = 1.0f;
    std::array<CornerColorTransform, 4> corners{};
    bool perCorner = false;
    std::array<float, 6> worldBox{};
    bool boundsValid = false;
    Image* cachedRender = nullptr;
    bool cachedRenderValid = false;
    Matrix4f viewProjectionModel{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float depthKey = 0;
    bool hasShadow = false;
    float shadowBlurRadius = 0;
    Float2 shadowOffset{0, 0};
    float shadowScale = 1.0f;
    float shadowOpacity = 1.0f;
    Float3 shadowColour{1, 1, 1};
    Image* shadowImage = nullptr;
    bool shadowImageValid = false;
    Box2f shadowBox = Box2f::Empty();
    Matrix4f shadowTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Box2f cropBox = Box2f::Empty();
    float cornerRadius = 0;
    bool opaque = false;
    EntityContentKind contentKind = EntityContentKind::None;
    void* content = nullptr;
    ObjectId loadCallbackId{};
    ObjectId readyCallbackId{};
    ObjectId impostorCallbackId{};
};

// Deletes the item owned by an unordered list (the last item takes its place); an item the list
// does not own is left alone.
template <class T, class Item>
void EraseOwnedUnordered(std::vector<std::unique_ptr<T>>& list, const Item* item) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() != item) continue;
        list[i].reset();
        if (i + 1 != list.size()) list[i] = std::move(list.back());
        list.pop_back();
        return;
    }
}

class IScene3D {
public:
    virtual ~IScene3D() = default;
    virtual IEntity3D* CreateEntity(RenderModelImpl* model) = 0;
    virtual IEntity3D* CreateShapeEntity(ShapeModelImpl* shape) = 0;
    virtual IEntity3D* CreateModelEntity(RenderModelImpl* model) = 0;
    virtual IEntity3D* CreateGIFEntity(ImageResource* gif) = 0;
    virtual IEntity3D* CreateVideoEntity(ImageResource* video, bool opaque) = 0;
    virtual IEntity3D* CreateScaledImageEntity(ScaledImageImpl* image) = 0;
    virtual IEntity3D* CreateRenderImageEntity(IRenderImage* image) = 0;
    virtual IEntity3D* CreateImpostorEntity(IImpostorContent* impostor) = 0;
    virtual void DestroyEntity(IEntity3D* entity) = 0;
};

class Scene3D final : public IScene3D {
public:
    explicit Scene3D(RenderImageCache* images) : images_(images) {}
    ~Scene3D() override = default;

    IEntity3D* CreateEntity(RenderModelImpl* model) override;
    IEntity3D* CreateShapeEntity(ShapeModelImpl* shape) override;
    IEntity3D* CreateModelEntity(RenderModelImpl* model) override;
    IEntity3D* CreateGIFEntity(ImageResource* gif) override;
    IEntity3D* CreateVideoEntity(ImageResource* video, bool opaque) override;
    IEntity3D* CreateScaledImageEntity(ScaledImageImpl* image) override;
    IEntity3D* CreateRenderImageEntity(IRenderImage* image) override;
    IEntity3D* CreateImpostorEntity(IImpostorContent* impostor) override;
    void DestroyEntity(IEntity3D* entity) override;

    const std::vector<std::unique_ptr<Entity3D>>& GetEntities() const { return entities_; }
    // Moves the scene to another image cache (null: none): the entities' shadow and cached
    // renders are given back to the old one and made again in the new one when next drawn.
    void SetImageCache(RenderImageCache* images);

private:
    Entity3D* Add(std::unique_ptr<Entity3D> entity);

    RenderImageCache* images_;
    std::vector<std::unique_ptr<Entity3D>> entities_;
};

}  // namespace lorimo::render
