#pragma once
// Which scene entities an edition presentation shows: by topic (its own structure, the visible
// parts of its child topics and the frames of its ancestors), by path position (what the path's
// fade actions leave visible, counting the fades performed and those to come), both together,
// and the embedded videos that belong to each path position. Every set is worked out on first
// request and kept: the scene and the path do not change while a presentation is open. Sets are
// entity flag sets (one flag per entity, at its scene index).

#include <unordered_map>
#include <vector>

#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer {

class TopicNode;
class ZObject;

using EntityFlags = std::vector<bool>;

class TopicVisibilitySystem {
public:
    explicit TopicVisibilitySystem(std::vector<ZObject*> entities) : entities_(std::move(entities)) {}
    // A null topic is reported once (WARN) and shows everything.
    const EntityFlags& GetVisibility(const TopicNode* topic);

private:
    std::vector<ZObject*> entities_;
    std::unordered_map<const TopicNode*, EntityFlags> cache_;
};

class PathFadeVisibility {
public:
    PathFadeVisibility(std::vector<ZObject*> entities, std::vector<PathStep> steps);
    // The fades before the position apply in path order; an object none of them touched takes the
    // opposite of its first coming fade, where a fade naming it directly outranks one that reaches
    // it through a group, and a nearer group a farther one.
    const EntityFlags& GetVisibilityAt(const PathPosition& position);

private:
    std::vector<ZObject*> entities_;
    std::vector<PathStep> steps_;
    std::unordered_map<PathPosition, EntityFlags, PathPositionHash> cache_;
};

class TopicVisibility {
public:
    TopicVisibility(const std::vector<ZObject*>& entities, const std::vector<PathStep>& steps)
        : entities_(entities), topicSystem_(entities), pathFades_(entities, steps) {}
    // Shown only when both the topic and the fades at the position show it.
    EntityFlags GetVisibilityAt(const TopicNode* topic, const PathPosition& position);

    TopicVisibilitySystem& GetTopicSystem() { return topicSystem_; }
    PathFadeVisibility& GetPathFades() { return pathFades_; }

private:
    std::vector<ZObject*> entities_;
    TopicVisibilitySystem topicSystem_;
    PathFadeVisibility pathFades_;
};

// The embedded videos (kind 17) of each path position: the video a position focuses itself, or
// the videos of the step's topic that are visible there.
class PathVideoIndex {
public:
    // Fills the index once; a path that cannot be navigated leaves it empty.
    void Build(const ZPath& path, TopicVisibility& visibility, const std::vector<ZObject*>& entities);
    // Empty for a position without videos.
    const std::vector<ZObject*>& Find(const PathPosition& position) const;

private:
    std::unordered_map<PathPosition, std::vector<ZObject*>, PathPositionHash> index_;
    std::vector<ZObject*> empty_;
};

}  // namespace lorimo::viewer
