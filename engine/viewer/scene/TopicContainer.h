#pragma once
// Topic containers: the scene objects of pages, stack chapters and planet chapters, each with the
// topic node that sorts the objects inside it by role and links the topic hierarchy.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

class ZTopicContainer;

enum TopicTag : int32_t { kTopicPlain = 0, kTopicStackChapter = 1, kTopicPlanetChapter = 2, kTopicPage = 3 };

// How a topic container computes its local bounds: nothing set yet, a fixed box, the bounds of
// the topic's objects seen in a frame turned by an angle (radians), or the union of all objects of
// the topic and its nested topics plus an optional box.
struct TopicBoundsFixed {
    Box2d box;
};
struct TopicBoundsRotated {
    double rotation = 0;
};
struct TopicBoundsUnion {
    std::optional<Box2d> extra;
};
using TopicBoundsMode = std::variant<std::monostate, TopicBoundsFixed, TopicBoundsRotated, TopicBoundsUnion>;

class TopicNode {
public:
    TopicNode(ZTopicContainer* owner, int32_t tag) : owner_(owner), tag_(tag) {}

    ZTopicContainer* GetOwner() const { return owner_; }
    int32_t GetTag() const { return tag_; }

    const std::vector<ZObject*>& GetVisualObjects() const { return visualObjects_; }
    const std::vector<ZObject*>& GetCoverObjects() const { return coverObjects_; }
    const std::vector<ZObject*>& GetContentObjects() const { return contentObjects_; }
    const std::vector<ZObject*>& GetMasterObjects() const { return masterObjects_; }
    const std::vector<ZObject*>& GetSurfaceObjects() const { return surfaceObjects_; }
    const std::optional<ZObject*>& GetSmartStructureObject() const { return smartStructureObject_; }
    TopicNode* GetParentTopic() const { return parentTopic_; }
    const std::vector<TopicNode*>& GetSubtopics() const { return subtopics_; }

    void SetVisualObjects(std::vector<ZObject*> v) { visualObjects_ = std::move(v); }
    void SetCoverObjects(std::vector<ZObject*> v) { coverObjects_ = std::move(v); }
    void SetContentObjects(std::vector<ZObject*> v) { contentObjects_ = std::move(v); }
    void SetMasterObjects(std::vector<ZObject*> v) { masterObjects_ = std::move(v); }
    void SetSurfaceObjects(std::vector<ZObject*> v) { surfaceObjects_ = std::move(v); }
    void SetSubtopics(std::vector<TopicNode*> v) { subtopics_ = std::move(v); }
    void AddVisualObject(ZObject* o) { visualObjects_.push_back(o); }
    void AddCoverObject(ZObject* o) { coverObjects_.push_back(o); }
    void AddContentObject(ZObject* o) { contentObjects_.push_back(o); }
    void AddMasterObject(ZObject* o) { masterObjects_.push_back(o); }
    void AddSurfaceObject(ZObject* o) { surfaceObjects_.push_back(o); }
    void AddSubtopic(TopicNode* t) { subtopics_.push_back(t); }
    void SetSmartStructureObject(ZObject* o) { smartStructureObject_ = o; }
    void SetParentTopic(TopicNode* t) { parentTopic_ = t; }
    bool HasSubtopics() const { return !subtopics_.empty(); }

private:
    ZTopicContainer* owner_;
    int32_t tag_;
    std::vector<ZObject*> visualObjects_;
    std::vector<ZObject*> coverObjects_;
    std::vector<ZObject*> contentObjects_;
    std::vector<ZObject*> masterObjects_;
    std::vector<ZObject*> surfaceObjects_;
    std::optional<ZObject*> smartStructureObject_;
    TopicNode* parentTopic_ = nullptr;
    std::vector<TopicNode*> subtopics_;
};

class ZTopicContainer final : public ZObjectWithCachedBounds {
public:
    ZTopicContainer(Scene* scene, const tinyldom2::ZTopicContainer& object, tinyldom2::StyleRef style);
    ZTopicContainer(Scene* scene, std::string id, int32_t tag = kTopicPlain);

    TopicNode& GetTopic() { return topic_; }
    const TopicNode& GetTopic() const { return topic_; }
    const TopicBoundsMode& GetBoundsMode() const { return boundsMode_; }
    void SetBoundsMode(const TopicBoundsMode& mode);

protected:
    // CalculateTopicLocalBounds of the topic in the container's mode.
    void AppendBoundsInputs(std::vector<const ZObject*>& inputs) const override;
    Box2f ComputeLocalBounds() const override;

private:
    TopicNode topic_;
    TopicBoundsMode boundsMode_;
};

Box2d CalculateTopicLocalBounds(const TopicNode& topic, const TopicBoundsMode& mode);

// Tag tests; each is false for a null node.
ZTopicContainer* GetOwner(const TopicNode* topic);
bool IsPlain(const TopicNode* topic);
bool IsStackChapter(const TopicNode* topic);
bool IsPlanetChapter(const TopicNode* topic);
bool IsPage(const TopicNode* topic);
bool IsChapter(const TopicNode* topic);
inline bool IsChapterTag(int32_t tag) { return tag != kTopicPlain && tag != kTopicPage; }
inline bool IsNotStackChapterTag(int32_t tag) { return tag != kTopicStackChapter; }

// Queries on scene objects; a null object gives false or null.
bool IsTopicContainer(const ZObject* object);
TopicNode* GetEnclosingTopic(const ZObject* object);
bool IsPlainTopicContainer(const ZObject* object);
bool IsStackChapterContainer(const ZObject* object);
bool IsPageContainer(const ZObject* object);
ZObject* GetParentSkippingStackChapter(const ZObject* object);
bool IsCoverObject(const ZObject* object);
bool IsVisualObject(const ZObject* object);
bool IsSmartStructureObject(const ZObject* object);
bool HasOnlyContent(const ZObject& object);
bool IsInTopic(const TopicNode* topic, const ZObject* object);
bool IsInChildTopicOf(const TopicNode* topic, const ZObject* object);
bool AreInSameTopic(const ZObject* a, const ZObject* b);
ZTopicContainer* GetFirstPageSubtopicOwner(const TopicNode& topic);
std::vector<ZObject*> GetTopLevelChapters(const std::vector<ZObject*>& objects);

}  // namespace lorimo::viewer
