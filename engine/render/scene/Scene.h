#pragma once
// 2D scenes: a flat store of entities with one root group, a list of entities whose bounds
// changed, and a quadtree over the entities' world bounds that the canvas renderer queries to
// cull what lies outside the view. Scenes are made and destroyed by the render system. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/Entity.h"
#include "foundation/Bounds.h"
#include "foundation/IntrusiveList.h"
#include "foundation/QuadTree.h"

namespace lorimo::render {

struct PrefabContent;

// Complete quadtree levels in one array of cells; an entity lives in the smallest cell that
// holds both corners of its world bounds (clamped to the grid).
class SpatialIndex {
public:
    static constexpr int kLevels = 7;

    explicit SpatialIndex(const Box2d& bounds);

    void Insert(EntityImpl& entity);
    void Remove(EntityImpl& entity);
    // Appends, once each, the indexed entities whose world bounds meet the box.
    void Query(const Box2d& box, std::vector<EntityImpl*>& out) const;

    const Box2d& GetBounds() const { return grid_.bounds; }
    const QuadTreeGrid& GetGrid() const { return grid_; }
    // The cell of an indexed entity, or -1.
    int32_t CellOf(EntityImpl& entity) const;
    size_t GetCount() const { return where_.size(); }

private:
    QuadTreeGrid grid_;
    std::vector<std::vector<EntityImpl*>> cells_;
    std::unordered_map<EntityImpl*, std::pair<int32_t, int32_t>> where_;
};

class SceneImpl {
public:
    SceneImpl();
    ~SceneImpl();
    SceneImpl(const SceneImpl&) = delete;
    SceneImpl& operator=(const SceneImpl&) = delete;

    // Takes a new entity: stores it, indexes it when there is an index, appends it to the root.
    EntityImpl* AddEntity(std::unique_ptr<EntityImpl> entity);
    // Null (with a log line) for scaled images and unknown kinds.
    Entity* CreateEntity(RenderModel* model);
    EntityGroup* CreateEntityGroup();
    // A new group holding one entity per node of the content (a group where the node names no
    // model or one that cannot be shown), with children, masks and node values set; `entities`
    // receives the entity of every node.
    EntityGroup* CreatePrefabInstance(const PrefabContent& content, std::vector<Entity*>* entities = nullptr);
    // Destroys the entity and its subtree; the root is never destroyed this way.
    void DestroyEntity(EntityImpl* entity);
    void Clear();

    void MarkDirty(EntityImpl& entity);
    void UpdateSpatialIndex();
    void QuerySpatialIndex(const Box2d& box, std::vector<EntityImpl*>& out) const;
    void GetEntities(std::vector<EntityImpl*>& out) const;
    size_t GetEntityCount() const { return entities_.size(); }
    EntityImpl* GetEntity(size_t index) const { return entities_[index].get(); }
    void RegenerateShadows();
    // The entity's mask's subtree, its children's subtrees in order, then the entity.
    void CollectSubtree(EntityImpl* entity, std::vector<EntityImpl*>& out);

    EntityGroupImpl* GetRoot() const { return root_; }
    const SpatialIndex* GetSpatialIndex() const { return index_.get(); }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }

private:
    void MakeRoot();
    void BuildSpatialIndex();
    void RemoveFromStore(EntityImpl* entity);

    std::vector<std::unique_ptr<EntityImpl>> entities_;
    IntrusiveListHead dirty_;
    std::unique_ptr<SpatialIndex> index_;
    EntityGroupImpl* root_ = nullptr;
    std::string name_ = "<no name>";
};

class Scene {
public:
    Scene() : impl_(std::make_unique<SceneImpl>()) {}

    Entity* CreateEntity(RenderModel* model) { return impl_->CreateEntity(model); }
    EntityGroup* CreateEntityGroup() { return impl_->CreateEntityGroup(); }
    EntityGroup* CreatePrefabInstance(const PrefabContent& content, std::vector<Entity*>* entities = nullptr) {
        return impl_->CreatePrefabInstance(content, entities);
    }
    EntityGroup* GetRoot() { return static_cast<EntityGroup*>(&impl_->GetRoot()->GetEntity()); }
    void DestroyEntity(Entity* entity) {
        if (entity) impl_->DestroyEntity(entity->GetImpl());
    }
    void SetName(const std::string& name) { impl_->SetName(name); }
    const std::string& GetName() const { return impl_->GetName(); }
    void Clear() { impl_->Clear(); }
    SceneImpl& GetImpl() { return *impl_; }

private:
    std::unique_ptr<SceneImpl> impl_;
};

}  // namespace lorimo::render
