#include "engine/viewer/scene/Scene.h"

#include <algorithm>
#include <list>

#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

constexpr int kSpatialIndexLevels = 5;

Box2d Padded(const ZObject& object, bool padded) {
    const Box2d bounds = object.GetWorldBounds();
    return padded ? ScaleBoxAboutCenter(bounds, object.padding) : bounds;
}

}  // namespace

SceneEntityStore::SceneEntityStore() { byId_.max_load_factor(1.0f); }

SceneEntityStore::~SceneEntityStore() { Clear(); }

void SceneEntityStore::Add(std::unique_ptr<ZObject> entity) {
    ZObject* raw = entity.get();
    entities_.push_back(std::move(entity));
    const std::string& id = raw->GetId();
    if (id.empty()) return;
    if (!byId_.emplace(id, raw).second) LogFormat(LOG_WARN, "Duplicate entity id \"%s\" in SceneEntityStore", id);
}

ZObject* SceneEntityStore::Find(const std::string& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<ZObject*> SceneEntityStore::GetAll() const {
    std::vector<ZObject*> all;
    all.reserve(entities_.size());
    for (const auto& entity : entities_) all.push_back(entity.get());
    return all;
}

void SceneEntityStore::Clear() {
    byId_.clear();
    while (!entities_.empty()) entities_.pop_back();
}

Scene::Scene() {
    fontTable_.max_load_factor(1.0f);
    movedListeners_.max_load_factor(1.0f);
    groups_.max_load_factor(1.0f);
    contentLayer_ = std::make_unique<SceneLayerParams>();
    presenterLayer_ = std::make_unique<SceneLayerParams>();
}

Scene::~Scene() { Reset(); }

void Scene::Reset() {
    movedListeners_.clear();
    spatialIndex_.reset();
    // The layers are replaced rather than left out, so that their getters always have a record.
    presenterLayer_ = std::make_unique<SceneLayerParams>();
    contentLayer_ = std::make_unique<SceneLayerParams>();
    background_.reset();
    InvalidateBounds();
    camera_ = CameraAnimator();
    groups_.clear();
    objects_.clear();
    // Reports of objects about to be destroyed must not reach a listener added later.
    movedObjects_.clear();
    EndChangeRound();
    store_.Clear();
    overviewTopic_ = nullptr;
    fontTable_.clear();
    document_ = nullptr;
}

ZObject* Scene::FindObject(const std::string& id) {
    ZObject* object = store_.Find(id);
    if (!object) LogFormat(LOG_WARN, "Couldn't find object for id: '%s'", id);
    return object;
}

std::vector<ZObject*> Scene::GetGroup(const std::string& id) const {
    const auto it = groups_.find(id);
    if (it == groups_.end()) {
        LogFormat(LOG_WARN, "Group with id \"%s\" not found", id);
        return {};
    }
    return it->second;
}

ZTopicContainer* Scene::GetOverviewEntity() const { return overviewTopic_ ? overviewTopic_->GetOwner() : nullptr; }

void Scene::SetBackgroundOpacity(float opacity) {
    if (!background_ || background_->opacity == opacity) return;
    background_->opacity = opacity;
    SetDirty();
}

float Scene::GetBackgroundOpacity() const { return background_ ? background_->opacity : 1.0f; }

void Scene::SetContentOpacity(float opacity) {
    if (contentOpacity_ == opacity) return;
    contentOpacity_ = opacity;
    SetDirty();
}

void Scene::ResetContentLayer() { contentLayer_ = std::make_unique<SceneLayerParams>(); }

void Scene::ResetPresenterLayer() {
    presenterLayer_ = std::make_unique<SceneLayerParams>();
    presenterLayer_->SetFitMode(1);
}

void Scene::InvalidateBounds() {
    contentBounds_ = paddedContentBounds_ = objectsBounds_ = Box2d();
    contentBoundsValid_ = paddedContentBoundsValid_ = objectsBoundsValid_ = false;
}

Box2d Scene::ContentBounds(bool padded) {
    Box2d& cache = padded ? paddedContentBounds_ : contentBounds_;
    bool& valid = padded ? paddedContentBoundsValid_ : contentBoundsValid_;
    if (valid) return cache;
    Box2d box;
    ZTopicContainer* overview = GetOverviewEntity();
    if (!overview) {
        for (const ZObject* object : objects_) box.Extend(Padded(*object, padded));
    } else {
        box.Extend(Padded(*overview, padded));
        for (const ZObject* child : overview->GetChildren()) {
            if (child && !IsTopicContainer(child) && child->GetTopicBehaviour() != kBehaviourCover)
                box.Extend(Padded(*child, padded));
        }
        for (const TopicNode* sub : overviewTopic_->GetSubtopics()) {
            if (!sub || !sub->GetOwner()) continue;
            for (const ZObject* child : sub->GetOwner()->GetChildren()) {
                if (!child || IsTopicContainer(child)) continue;
                const int32_t behaviour = child->GetTopicBehaviour();
                if (behaviour == kBehaviourCover || behaviour == kBehaviourVisual || behaviour == kBehaviourSurface)
                    box.Extend(Padded(*child, padded));
            }
        }
    }
    cache = box;
    valid = true;
    return cache;
}

Box2d Scene::GetObjectsBounds() {
    if (objectsBoundsValid_) return objectsBounds_;
    Box2d box;
    for (const ZObject* object : objects_) box.Extend(object->GetWorldBounds());
    objectsBounds_ = box;
    objectsBoundsValid_ = true;
    return objectsBounds_;
}

bool Scene::UsesOnCanvasPlayback() const {
    if (!document_ || !config_.onCanvasPlayback) return false;
    const tl::LorimoType& type = document_->GetRoot().lorimoType();
    return type.extensionLevel() != 2 && type.index == 1;
}

void Scene::SortTopicChildrenByPath(const ZPath& path) {
    std::unordered_map<const TopicNode*, size_t> rank;
    for (size_t i = 0; i < path.steps.size(); ++i) {
        const ZObject* target = path.steps[i].target;
        if (IsTopicContainer(target)) rank[&static_cast<const ZTopicContainer*>(target)->GetTopic()] = i;
    }
    const size_t unranked = path.steps.size();
    auto rankOf = [&](const TopicNode* node) {
        const auto it = rank.find(node);
        return it == rank.end() ? unranked : it->second;
    };
    for (ZObject* object : objects_) {
        if (!IsTopicContainer(object)) continue;
        TopicNode& topic = static_cast<ZTopicContainer*>(object)->GetTopic();
        std::vector<TopicNode*> subtopics = topic.GetSubtopics();
        std::sort(subtopics.begin(), subtopics.end(),
                  [&](const TopicNode* a, const TopicNode* b) { return rankOf(a) < rankOf(b); });
        topic.SetSubtopics(std::move(subtopics));
    }
}

void Scene::BuildSpatialIndex() {
    auto index = std::make_unique<SceneSpatialIndex>(GetObjectsBounds(), kSpatialIndexLevels,
                                                     [](const ZObject* object) { return object->GetWorldBounds(); });
    spatialIndex_ = std::move(index);
    for (ZObject* object : objects_) spatialIndex_->Insert(object);
}

std::vector<ZObject*> Scene::QueryObjectsInBox(const Box2d& box) {
    std::vector<ZObject*> result;
    if (!spatialIndex_) return result;
    spatialIndex_->Query(box, result);
    std::sort(result.begin(), result.end(),
              [](const ZObject* a, const ZObject* b) { return a->GetDepth() > b->GetDepth(); });
    return result;
}

std::vector<ZObject*> Scene::QueryObjectsAt(const glm::dvec2& point) {
    return QueryObjectsInBox(Box2d(point.x - 0.5, point.y - 0.5, point.x + 0.5, point.y + 0.5));
}

void Scene::ProcessMovedObjects() {
    if (movedObjects_.empty()) return;
    // Taken out first: a listener that reports a move keeps it for the next frame.
    const std::vector<ZObject*> moved = std::move(movedObjects_);
    movedObjects_.clear();
    EndChangeRound();
    SetDirty();
    InvalidateBounds();
    if (spatialIndex_) {
        for (ZObject* object : moved) {
            if (!spatialIndex_->GetBounds().Contains(object->GetWorldBounds())) {
                BuildSpatialIndex();
                break;
            }
            spatialIndex_->Remove(object);
            spatialIndex_->Insert(object);
        }
    }
    for (const auto& entry : movedListeners_) {
        const MovedListener callback = entry.second;
        callback(moved);
    }
}

void Scene::LoadViewsInPathOrder(const ZPath& path, ViewLoadContext& context, const CameraTransitionFactory& flights) {
    std::list<ZObject*> order(objects_.begin(), objects_.end());
    std::unordered_map<const ZObject*, std::list<ZObject*>::iterator> where;
    where.max_load_factor(1.0f);
    for (auto it = order.begin(); it != order.end(); ++it) where[*it] = it;

    if (path.IsNavigable() && path.steps.size() >= 2 && spatialIndex_) {
        for (size_t i = path.steps.size() - 1; i-- > 0;) {
            const ZObject* from = path.steps[i].target;
            const ZObject* to = path.steps[i + 1].target;
            if (!from || !to) continue;
            Camera fromCamera, toCamera;
            if (!CameraForObject(*from, 1.0f, fromCamera) || !CameraForObject(*to, 1.0f, toCamera)) continue;
            const std::unique_ptr<CameraTransition> flight = flights.Create(fromCamera, toCamera, 0, true);
            if (!flight) continue;
            const double duration = flight->GetDuration();
            if (!(duration > 0)) continue;
            // Later moments first: each sample moves what it shows wholly to the front, so an
            // object ends up ordered by the earliest moment it is seen.
            for (int k = 10; k >= 0; --k) {
                const Box2d view = GetRotatedBounds(flight->GetCamera(k * duration / 10));
                const std::vector<ZObject*> seen = spatialIndex_->QueryContained(view);
                for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
                    const auto found = where.find(*it);
                    if (found != where.end()) order.splice(order.begin(), order, found->second);
                }
            }
        }
    }
    for (ZObject* object : order) {
        if (View* view = object->GetView()) view->Load(context);
    }
}

void Scene::AddFontClass(const std::string& name, const FontFaceId& face) { fontTable_[name] = face; }

uint32_t Scene::AddMovedListener(MovedListener listener) {
    const uint32_t id = ++listenerIdCounter_;
    movedListeners_[id] = std::move(listener);
    return id;
}

void Scene::RemoveMovedListener(uint32_t id) { movedListeners_.erase(id); }

bool Scene::IsDirty() {
    if (dirty_) return true;
    dirty_ = !(GetCamera() == lastDrawnCamera_);
    return dirty_;
}

void Scene::MarkClean() {
    lastDrawnCamera_ = GetCamera();
    dirty_ = false;
}

std::vector<ZObject*> ObjectsFromIds(Scene& scene, const std::vector<tl::Ref>& ids) {
    std::vector<ZObject*> objects;
    for (const tl::Ref& id : ids) {
        if (ZObject* object = scene.FindObject(id)) objects.push_back(object);
    }
    return objects;
}

void ConvertSmartStructureVisitor::visit(const tl::LinearSmartStructure& value) {
    result_ = value.baseline() ? scene_.FindObject(*value.baseline()) : nullptr;
}

ZObject* ConvertSmartStructure(Scene& scene, const tl::SmartStructure* structure) {
    ZObject* result = nullptr;
    if (!structure) return result;
    ConvertSmartStructureVisitor visitor(scene, result);
    structure->accept(visitor);
    return result;
}

}  // namespace lorimo::viewer
