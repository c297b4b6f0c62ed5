#pragma once
// Entities: the nodes of a 2D scene. An entity places a render model (a group: its children)
// with an affine transform, an opacity, a colour transform and a visibility switch, and may carry
// a shadow, a mask (another entity whose geometry clips it), an impostor and a name. EntityImpl
// keeps the values set by its users and lazily computed world values that the canvas renderer
// reads every frame; changes invalidate exactly the caches that depend on them, tell the parent
// and the scene's spatial index, and regenerate the shadows that can see them.
//
// Transforms are (a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/models/RenderModel.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/IntrusiveList.h"
#include "foundation/ObjectId.h"

namespace lorimo::render {

class EntityImpl;
class EntityGroupImpl;
class SceneImpl;
class Shadow;
class GPUTexture;
class Image;

struct Affine2D {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // `outer` applied after `inner`.
    static Affine2D Compose(const Affine2D& outer, const Affine2D& inner);
    static Affine2D Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine2D Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // The box of the four mapped corners; an empty box stays empty.
    Box2d MapBox(const Box2d& box) const;
    const double* Data() const { return &a; }
    bool operator==(const Affine2D&) const = default;
};

// A picture that stands in for an entity's subtree where that is cheaper to draw.
class Impostor {
public:
    virtual bool IsReady() = 0;
    // Pixels of the impostor's image.
    virtual glm::ivec2 GetImageSize() = 0;
    // The image's texture for this frame, or null.
    virtual GPUTexture* GetTexture() = 0;
    // Local bounds of what it covers.
    virtual Box2f GetBounds() = 0;
    // A drawing pass wanted it: start or hurry its generation.
    virtual void Request() = 0;

protected:
    ~Impostor() = default;
};

// The public handle; it lives inside its EntityImpl.
class Entity {
public:
    explicit Entity(EntityImpl* impl) : impl_(impl) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    void SetTransform(const Affine2D& transform);
    const Affine2D& GetTransform() const;
    void SetOpacity(float opacity);
    float GetOpacity() const;
    void SetColorTransform(const Cxform& cxform);
    const Cxform& GetColorTransform() const;
    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetModel(RenderModel* model);
    RenderModel* GetModel() const;
    void SetMask(Entity* mask);
    Entity* GetMask() const;
    bool IsMask() const;
    Entity* GetMaskedEntity() const;

    // Children exist only on groups; inserting into another entity is refused with a log line.
    void AddChild(Entity& child);
    void AddChildFirst(Entity& child);
    void InsertChildAfter(Entity& sibling, Entity& child);
    void InsertChildBefore(Entity& sibling, Entity& child);
    Entity* GetParent() const;
    std::vector<Entity*> GetChildren() const;

    Box2f GetLocalBounds() const;
    // scale 0 removes the shadow.
    void SetShadow(glm::vec2 offset, glm::vec3 color, bool deferred, float scale, float blurRadius, float alpha);
    void RemoveShadow();
    Shadow* GetShadow() const;
    void SetImpostor(Impostor* impostor);
    void SetName(const std::string& name);
    const std::string& GetName() const;
    bool IsGroup() const;
    // For each entity of the subtree in child order: 2 x depth spaces, its address, " [group]"
    // after groups.
    std::string GetDebugString() const;

    EntityImpl* GetImpl() const { return impl_; }

private:
    EntityImpl* impl_;
};

class EntityGroup final : public Entity {
public:
    using Entity::Entity;
};

class EntityImpl {
public:
    EntityImpl(SceneImpl& scene, RenderModelImpl* model);
    virtual ~EntityImpl();
    EntityImpl(const EntityImpl&) = delete;
    EntityImpl& operator=(const EntityImpl&) = delete;

    virtual void SetVisible(bool visible);
    // The model's bounds, or empty; for groups the children's bounds.
    virtual Box2f GetLocalBounds();
    virtual Box2f GetContentBounds() { return GetLocalBounds(); }
    virtual void InvalidateColorTransform();
    virtual void InvalidateOpacity();
    virtual void InvalidateTransform();
    virtual void ChildBoundsChanged(EntityImpl*) {}

    void SetTransform(const Affine2D& transform);
    void SetOpacity(float opacity);
    void SetColorTransform(const Cxform& cxform);
    void SetModel(RenderModelImpl* model);
    void SetMask(EntityImpl* mask);
    void SetShadow(glm::vec2 offset, glm::vec3 color, bool deferred, float scale, float blurRadius, float alpha);
    void RemoveShadow();

    // World values, cached until invalidated.
    const Affine2D& GetWorldTransform();
    const Cxform& GetWorldColorTransform();
    float GetWorldOpacity();
    const Box2d& GetWorldBounds();
    double GetBoundingRadius();
    // Local bounds scaled about their centre by the shadow's scale, grown by three blur radii,
    // moved by the offset; empty without a shadow or bounds.
    Box2f GetShadowRect();

    void RegenerateShadow();
    void RegenerateAncestorShadows();
    // Clears the world bounds and radius, tells the parent and the scene.
    void InvalidateBounds();

    SceneImpl* scene;
    RenderModelImpl* model;
    Affine2D transform;
    float opacity = 1;
    Cxform colorTransform;
    bool visible = true;
    ObjectId boundsListenerId;
    Cxform worldColorTransform;
    bool worldColorValid = false;
    float worldOpacity = 1;
    bool worldOpacityValid = false;
    Affine2D worldTransform;
    bool worldTransformValid = false;
    Box2d worldBounds;
    bool worldBoundsValid = false;
    double boundingRadius = 0;
    bool boundingRadiusValid = false;
    int32_t sceneIndex = -1;
    int32_t spatialIndexSlot = -1;
    bool isGroup = false;
    IntrusiveListHook childHook;
    IntrusiveListHook dirtyChildHook;
    IntrusiveListHook sceneHook;
    EntityImpl* parent = nullptr;
    EntityImpl* mask = nullptr;    // the entity that clips this one
    EntityImpl* masked = nullptr;  // the entity this one clips
    std::unique_ptr<Shadow> shadow;
    Impostor* impostor = nullptr;
    int32_t frameStamp = 0;
    int32_t lastVIGLevel = -1;
    float entityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string name;

    virtual Entity& GetEntity() { return entity_; }

protected:
    EntityImpl(SceneImpl& scene);

private:
    Entity entity_{this};
};

class EntityGroupImpl final : public EntityImpl {
public:
    explicit EntityGroupImpl(SceneImpl& scene);
    ~EntityGroupImpl() override;

    Box2f GetLocalBounds() override;
    Box2f GetContentBounds() override;
    void InvalidateColorTransform() override;
    void InvalidateOpacity() override;
    void InvalidateTransform() override;
    void ChildBoundsChanged(EntityImpl* child) override;
    Entity& GetEntity() override { return group_; }

    // Moves the child to just before `position` (a child hook or the list head).
    void InsertChild(EntityImpl& child, IntrusiveListHook* position);
    IntrusiveListHook& ChildrenHead() { return children_; }
    template <class F>
    void ForEachChild(F&& f) {
        for (IntrusiveListHook* h = children_.next; h != &children_;) {
            IntrusiveListHook* next = h->next;
            f(*ChildOf(h));
            h = next;
        }
    }
    EntityImpl* FirstChild() { return children_.IsLinked() ? ChildOf(children_.next) : nullptr; }
    static EntityImpl* ChildOf(IntrusiveListHook* hook);

private:
    Box2f ChildBox(EntityImpl& child);

    IntrusiveListHead children_;
    IntrusiveListHead changedChildren_;
    Box2f childrenBounds_;
    bool childrenBoundsValid_ = false;
    EntityGroup group_{this};
};

// The drop shadow of an entity: what the canvas and the shadow generator read of it. A shadow is
// outdated (state 0) until the generator has drawn it again; every regeneration takes a new
// registration with the generator. Its picture is an image of the render image cache named
// "shadow_" and a number counted over the process.
class Shadow {
public:
    explicit Shadow(EntityImpl& entity);
    // Unregisters and removes the picture from the render image cache.
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // Regenerates when the scale or blur radius change (NaN counts as a change).
    void Set(glm::vec2 offset, glm::vec3 color, bool generateImmediately, float scale, float blurRadius, float alpha);
    // Outdated: registered anew.
    void Regenerate();
    // A drawing pass showed it incomplete: the generator takes it up again soon.
    void Request();
    // An outdated shadow that asks for immediate generation is drawn now.
    void GenerateNowIfMissing();

    EntityImpl* entity;
    glm::vec2 offset{0, 0};
    float scale = 0;
    float blurRadius = 0;
    float alpha = 0;
    glm::vec3 color{0, 0, 0};
    bool generateImmediately = false;
    Image* image = nullptr;
    int32_t state = 0;  // 0 none or outdated, 1 generated from incomplete content, 2 complete
    int32_t generatorId = 0;

private:
    std::string imageName_;
};

}  // namespace lorimo::render
