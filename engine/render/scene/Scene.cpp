#include "engine/render/scene/Scene.h"

#include <algorithm>

#include "foundation/Log.h"

namespace lorimo::render {

// ---- SpatialIndex ----

SpatialIndex::SpatialIndex(const Box2d& bounds) : grid_(bounds, kLevels) {
    cells_.resize(size_t(grid_.NodeCount()));
    where_.max_load_factor(1.0f);
}

void SpatialIndex::Insert(EntityImpl& entity) {
    const int32_t cell = grid_.NodeIndexOf(entity.GetWorldBounds());
    auto& list = cells_[size_t(cell)];
    where_[&entity] = {cell, int32_t(list.size())};
    list.push_back(&entity);
    entity.spatialIndexSlot = cell;
}

void SpatialIndex::Remove(EntityImpl& entity) {
    auto found = where_.find(&entity);
    if (found == where_.end()) return;
    auto [cell, position] = found->second;
    auto& list = cells_[size_t(cell)];
    EntityImpl* last = list.back();
    list[size_t(position)] = last;
    if (last != &entity) where_[last].second = position;
    list.pop_back();
    where_.erase(&entity);
    entity.spatialIndexSlot = -1;
}

int32_t SpatialIndex::CellOf(EntityImpl& entity) const {
    auto found = where_.find(&entity);
    return found == where_.end() ? -1 : found->second.first;
}

void SpatialIndex::Query(const Box2d& box, std::vector<EntityImpl*>& out) const {
    if (box.IsEmpty()) return;
    const glm::ivec2 lo = grid_.CellOf(glm::dvec2(box.minX, box.minY));
    const glm::ivec2 hi = grid_.CellOf(glm::dvec2(box.maxX, box.maxY));
    // Every level's cells that the (clamped) box covers; an entity's own cell lies among them
    // whenever its bounds meet the box. Each candidate is tested, so entities clamped into the
    // border cells from outside the index's bounds are answered exactly as well.
    for (int level = 0; level < grid_.depth; ++level) {
        const int shift = grid_.depth - 1 - level;
        const int start = grid_.levelStarts[size_t(level)];
        for (int y = lo.y >> shift; y <= hi.y >> shift; ++y) {
            for (int x = lo.x >> shift; x <= hi.x >> shift; ++x) {
                for (EntityImpl* e : cells_[size_t(start + x + (y << level))])
                    if (e->GetWorldBounds().Intersects(box)) out.push_back(e);
            }
        }
    }
}

// ---- SceneImpl ----

SceneImpl::SceneImpl() { MakeRoot(); }

SceneImpl::~SceneImpl() {
    index_.reset();
    dirty_.UnlinkAll();
    while (!entities_.empty()) entities_.pop_back();
}

void SceneImpl::MakeRoot() {
    root_ = nullptr;
    EntityImpl* root = AddEntity(std::make_unique<EntityGroupImpl>(*this));
    root->name = "__root";
    root_ = static_cast<EntityGroupImpl*>(root);
}

EntityImpl* SceneImpl::AddEntity(std::unique_ptr<EntityImpl> entity) {
    EntityImpl* e = entity.get();
    e->sceneIndex = int32_t(entities_.size());
    entities_.push_back(std::move(entity));
    if (index_) index_->Insert(*e);
    if (root_) root_->InsertChild(*e, &root_->ChildrenHead());
    return e;
}

Entity* SceneImpl::CreateEntity(RenderModel* model) {
    RenderModelImpl* impl = model ? model->GetImpl() : nullptr;
    if (impl && (impl->GetType() == ModelType::ScaledImage || int32_t(impl->GetType()) >= 7)) {
        LogFormat(LOG_ERROR, "Unsupported model type (%s) in CreateEntity()", GetModelTypeName(impl->GetType()));
        return nullptr;
    }
    return &AddEntity(std::make_unique<EntityImpl>(*this, impl))->GetEntity();
}

EntityGroup* SceneImpl::CreateEntityGroup() {
    return static_cast<EntityGroup*>(&AddEntity(std::make_unique<EntityGroupImpl>(*this))->GetEntity());
}

void SceneImpl::DestroyEntity(EntityImpl* entity) {
    if (!entity) return;
    if (entity == root_) {
        LogFormat(LOG_ERROR, "SceneImpl::DestroyEntity: the root group stays until the scene is cleared");
        return;
    }
    if (entity->isGroup) {
        auto* group = static_cast<EntityGroupImpl*>(entity);
        while (EntityImpl* child = group->FirstChild()) DestroyEntity(child);
    }
    if (index_) index_->Remove(*entity);
    RemoveFromStore(entity);
}

void SceneImpl::RemoveFromStore(EntityImpl* entity) {
    const size_t at = size_t(entity->sceneIndex);
    std::unique_ptr<EntityImpl> doomed = std::move(entities_[at]);
    if (at + 1 != entities_.size()) {
        entities_[at] = std::move(entities_.back());
        entities_[at]->sceneIndex = int32_t(at);
    }
    entities_.pop_back();
    doomed.reset();
}

void SceneImpl::Clear() {
    index_.reset();
    dirty_.UnlinkAll();
    root_ = nullptr;
    while (!entities_.empty()) entities_.pop_back();
    MakeRoot();
}

void SceneImpl::MarkDirty(EntityImpl& entity) {
    if (!entity.sceneHook.IsLinked()) IntrusiveListHook::InsertBefore(&entity.sceneHook, &dirty_);
}

void SceneImpl::BuildSpatialIndex() {
    Box2d bounds = root_->GetWorldBounds();
    if (bounds.IsEmpty()) bounds = Box2d(0, 0, 1, 1);
    index_ = std::make_unique<SpatialIndex>(bounds.ScaleAboutCenter(1.2));
    for (auto& entity : entities_) index_->Insert(*entity);
}

void SceneImpl::UpdateSpatialIndex() {
    if (!index_) {
        BuildSpatialIndex();
    } else if (dirty_.IsLinked()) {
        auto entityOf = [](IntrusiveListHook* h) {
            return ListElement<EntityImpl>(h, LORIMO_HOOK_OFFSET(EntityImpl, sceneHook));
        };
        Box2d changed;
        for (IntrusiveListHook* h = dirty_.next; h != &dirty_; h = h->next) changed.Extend(entityOf(h)->GetWorldBounds());
        if (index_->GetBounds().Contains(changed)) {
            for (IntrusiveListHook* h = dirty_.next; h != &dirty_; h = h->next) {
                index_->Remove(*entityOf(h));
                index_->Insert(*entityOf(h));
            }
        } else {
            BuildSpatialIndex();
        }
    }
    dirty_.UnlinkAll();
}

void SceneImpl::QuerySpatialIndex(const Box2d& box, std::vector<EntityImpl*>& out) const {
    if (index_) index_->Query(box, out);
}

void SceneImpl::GetEntities(std::vector<EntityImpl*>& out) const {
    for (const auto& e : entities_) out.push_back(e.get());
}

void SceneImpl::RegenerateShadows() {
    for (auto& e : entities_)
        if (e->shadow) e->shadow->Regenerate();
}

void SceneImpl::CollectSubtree(EntityImpl* entity, std::vector<EntityImpl*>& out) {
    if (entity->mask) CollectSubtree(entity->mask, out);
    if (entity->isGroup)
        static_cast<EntityGroupImpl*>(entity)->ForEachChild([&](EntityImpl& child) { CollectSubtree(&child, out); });
    out.push_back(entity);
}

}  // namespace lorimo::render
