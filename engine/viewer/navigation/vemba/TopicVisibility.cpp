#include "engine/viewer/navigation/vemba/TopicVisibility.h"

#include <unordered_set>
#include <utility>

#include "engine/viewer/navigation/NavigationSystem.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

void Set(EntityFlags& flags, const ZObject* object, bool value) { NavigationSystemBase::SetEntityFlag(flags, object, value); }
void SetAll(EntityFlags& flags, const std::vector<ZObject*>& objects) {
    NavigationSystemBase::SetEntityFlags(flags, objects, true);
}

}  // namespace

const EntityFlags& TopicVisibilitySystem::GetVisibility(const TopicNode* topic) {
    auto found = cache_.find(topic);
    if (found != cache_.end()) return found->second;
    if (!topic) {
        LogFormat(LOG_WARN, "TopicVisibilitySystem::GetVisibility: currentTopic is null");
        return cache_.emplace(topic, EntityFlags(entities_.size(), true)).first->second;
    }
    EntityFlags flags(entities_.size(), false);
    Set(flags, topic->GetOwner(), true);
    SetAll(flags, topic->GetVisualObjects());
    SetAll(flags, topic->GetSurfaceObjects());
    if (IsStackChapter(topic)) {
        SetAll(flags, topic->GetCoverObjects());
    } else {
        SetAll(flags, topic->GetMasterObjects());
        SetAll(flags, topic->GetContentObjects());
        for (const TopicNode* child : topic->GetSubtopics()) {
            if (!child) continue;
            Set(flags, child->GetOwner(), true);
            SetAll(flags, child->GetCoverObjects());
            SetAll(flags, child->GetVisualObjects());
            SetAll(flags, child->GetSurfaceObjects());
        }
    }
    std::unordered_set<const TopicNode*> seen{topic};
    for (const TopicNode* a = topic->GetParentTopic(); a && seen.insert(a).second; a = a->GetParentTopic()) {
        Set(flags, a->GetOwner(), true);
        SetAll(flags, a->GetVisualObjects());
        SetAll(flags, a->GetMasterObjects());
    }
    return cache_.emplace(topic, std::move(flags)).first->second;
}

PathFadeVisibility::PathFadeVisibility(std::vector<ZObject*> entities, std::vector<PathStep> steps)
    : entities_(std::move(entities)),
      steps_(std::move(steps)),
      cache_(11, PathPositionHash(static_cast<int32_t>(steps_.size()))) {}

const EntityFlags& PathFadeVisibility::GetVisibilityAt(const PathPosition& position) {
    auto found = cache_.find(position);
    if (found != cache_.end()) return found->second;
    EntityFlags flags(entities_.size(), true);
    std::unordered_map<const ZObject*, int32_t> depths;
    for (size_t i = 0; i < steps_.size(); ++i) {
        const std::vector<ZPathAction>& actions = steps_[i].actions;
        for (size_t j = 0; j < actions.size(); ++j) {
            const FadeAction* fade = std::get_if<FadeAction>(&actions[j].kind);
            if (!fade) continue;
            const bool performed =
                PathPosition(static_cast<int32_t>(i), static_cast<int32_t>(j)) < position;
            auto apply = [&](const ZObject* x, int32_t depth) {
                auto record = depths.find(x);
                if (performed) {
                    Set(flags, x, fade->fadeIn);
                } else {
                    if (record != depths.end() && record->second <= depth) return;
                    Set(flags, x, !fade->fadeIn);
                }
                if (record == depths.end()) {
                    depths.emplace(x, depth);
                } else if (depth < record->second) {
                    record->second = depth;
                }
            };
            for (const ZObject* object : fade->objects) {
                if (!object) continue;
                apply(object, 0);
                // Everything inside, level by level; an object reached twice counts once.
                std::unordered_set<const ZObject*> seen{object};
                std::vector<const ZObject*> level{object};
                for (int32_t depth = 1; !level.empty(); ++depth) {
                    std::vector<const ZObject*> next;
                    for (const ZObject* parent : level) {
                        for (const ZObject* child : parent->GetChildren()) {
                            if (!child || !seen.insert(child).second) continue;
                            apply(child, depth);
                            next.push_back(child);
                        }
                    }
                    level = std::move(next);
                }
            }
        }
    }
    return cache_.emplace(position, std::move(flags)).first->second;
}

EntityFlags TopicVisibility::GetVisibilityAt(const TopicNode* topic, const PathPosition& position) {
    EntityFlags result = topicSystem_.GetVisibility(topic);
    const EntityFlags& fades = pathFades_.GetVisibilityAt(position);
    for (size_t i = 0; i < result.size(); ++i) {
        if (i >= fades.size() || !fades[i]) result[i] = false;
    }
    return result;
}

void PathVideoIndex::Build(const ZPath& path, TopicVisibility& visibility, const std::vector<ZObject*>& entities) {
    index_ = decltype(index_)(11, PathPositionHash(path.GetStepCount()));
    if (!path.IsNavigable()) return;
    std::unordered_map<const TopicNode*, std::vector<ZObject*>> candidatesByTopic;
    auto candidatesOf = [&](const TopicNode* topic) -> const std::vector<ZObject*>& {
        auto found = candidatesByTopic.find(topic);
        if (found != candidatesByTopic.end()) return found->second;
        std::vector<ZObject*> videos;
        if (const ZObject* container = GetOwner(topic)) {
            for (ZObject* member : container->GetChildren()) {
                if (member && member->GetType() == kZVideoEmbedded) videos.push_back(member);
            }
        } else {
            for (ZObject* entity : entities) {
                if (entity && entity->GetType() == kZVideoEmbedded && !entity->HasParent()) videos.push_back(entity);
            }
        }
        return candidatesByTopic.emplace(topic, std::move(videos)).first->second;
    };
    for (int32_t i = 0; i < path.GetStepCount(); ++i) {
        const PathStep& step = path.steps[static_cast<size_t>(i)];
        for (int32_t a = 0; a <= path.GetActionCount(i); ++a) {
            const PathPosition position(i, a);
            ZObject* target = nullptr;
            if (a == 0) {
                target = step.target;
            } else if (const ZoomToAction* zoom = std::get_if<ZoomToAction>(&step.actions[static_cast<size_t>(a - 1)].kind)) {
                target = zoom->target;
            }
            std::vector<ZObject*> videos;
            if (target && target->GetType() == kZVideoEmbedded) {
                videos.push_back(target);
            } else {
                const TopicNode* topic = GetEnclosingTopic(step.target);
                const EntityFlags flags = visibility.GetVisibilityAt(topic, position);
                for (ZObject* video : candidatesOf(topic)) {
                    const int32_t index = video->GetSceneIndex();
                    if (index >= 0 && static_cast<size_t>(index) < flags.size() && flags[static_cast<size_t>(index)]) {
                        videos.push_back(video);
                    }
                }
            }
            if (!videos.empty()) index_.emplace(position, std::move(videos));
        }
    }
}

const std::vector<ZObject*>& PathVideoIndex::Find(const PathPosition& position) const {
    auto found = index_.find(position);
    return found != index_.end() ? found->second : empty_;
}

}  // namespace lorimo::viewer
