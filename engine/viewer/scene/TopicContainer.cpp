#include "engine/viewer/scene/TopicContainer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/viewer/scene/Scene.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// Document topic kinds: page 0, stackChapter 1, planetChapter 2, unknown 3.
int32_t TagOfDocumentTopic(const tl::ZTopicContainer& object) {
    const tl::Topic* topic = object.topic().get();
    const int32_t kind = topic ? topic->kind() : 3;
    switch (kind) {
        case 0: return kTopicPage;
        case 1: return kTopicStackChapter;
        case 2: return kTopicPlanetChapter;
        default:
            LogFormat(LOG_WARN, "Invalid Topic tag in topic container: \"%s\"", object.id());
            return kTopicPage;
    }
}

// Calls read(object, rotated) with every object whose bounds the mode reads: in the rotated mode the
// visual and content objects (not the smart structure) of the topic and of every topic below it,
// and the containers of the pages among them, seen turned; in the union mode the objects other
// than topic containers among the children of the topic's container and of every container
// below. Each topic of a cycle is visited once; the walk is a loop, however deep the topics nest.
template <class F>
void VisitTopicBoundsObjects(const TopicNode& topic, const TopicBoundsMode& mode, F&& read) {
    const bool rotated = std::holds_alternative<TopicBoundsRotated>(mode);
    if (!rotated && !std::holds_alternative<TopicBoundsUnion>(mode)) return;
    std::unordered_set<const TopicNode*> seen;
    std::vector<const TopicNode*> stack{&topic};
    while (!stack.empty()) {
        const TopicNode* node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second) continue;
        if (rotated) {
            for (const ZObject* o : node->GetVisualObjects()) {
                if (o) read(o);
            }
            const auto& smart = node->GetSmartStructureObject();
            for (const ZObject* o : node->GetContentObjects()) {
                if (o && !(smart && *smart == o)) read(o);
            }
            for (const TopicNode* sub : node->GetSubtopics()) {
                if (!sub) continue;
                stack.push_back(sub);
                if (sub->GetTag() == kTopicPage && sub->GetOwner()) read(sub->GetOwner());
            }
        } else {
            for (const TopicNode* sub : node->GetSubtopics()) stack.push_back(sub);
            if (!node->GetOwner()) continue;
            for (const ZObject* child : node->GetOwner()->GetChildren()) {
                if (child && child->GetType() != kZTopicContainer) read(child);
            }
        }
    }
}

}  // namespace

ZTopicContainer::ZTopicContainer(Scene* scene, const tl::ZTopicContainer& object, tl::StyleRef style)
    : ZObjectWithCachedBounds(scene, object, style, Color(), kZTopicContainer), topic_(this, TagOfDocumentTopic(object)) {}

ZTopicContainer::ZTopicContainer(Scene* scene, std::string id, int32_t tag)
    : ZObjectWithCachedBounds(scene, std::move(id), kZTopicContainer), topic_(this, tag) {}

void ZTopicContainer::SetBoundsMode(const TopicBoundsMode& mode) {
    boundsMode_ = mode;
    OnChildChanged();
}

void ZTopicContainer::AppendBoundsInputs(std::vector<const ZObject*>& inputs) const {
    VisitTopicBoundsObjects(topic_, boundsMode_, [&inputs](const ZObject* o) { inputs.push_back(o); });
}

Box2f ZTopicContainer::ComputeLocalBounds() const {
    const Box2d box = CalculateTopicLocalBounds(topic_, boundsMode_);
    return Box2f(static_cast<float>(box.minX), static_cast<float>(box.minY), static_cast<float>(box.maxX),
                 static_cast<float>(box.maxY));
}

Box2d CalculateTopicLocalBounds(const TopicNode& topic, const TopicBoundsMode& mode) {
    Box2d box;
    if (std::holds_alternative<std::monostate>(mode)) {
        LogMessage(LOG_WARN, kLogChannel, "CalculateTopicLocalBounds: TopicBoundsMode is uninitialized");
    } else if (const auto* fixed = std::get_if<TopicBoundsFixed>(&mode)) {
        box = fixed->box;
    } else if (const auto* rotated = std::get_if<TopicBoundsRotated>(&mode)) {
        const double cosA = std::cos(rotated->rotation);
        const double sinA = std::sin(rotated->rotation);
        VisitTopicBoundsObjects(topic, mode, [&](const ZObject* o) {
            glm::dvec2 corners[4];
            o->GetWorldBox().GetCorners(corners);
            for (const glm::dvec2& p : corners)
                box.Extend(glm::dvec2(p.x * cosA + p.y * sinA, -p.x * sinA + p.y * cosA));
        });
    } else if (const auto* all = std::get_if<TopicBoundsUnion>(&mode)) {
        VisitTopicBoundsObjects(topic, mode, [&box](const ZObject* o) { box.Extend(o->GetWorldBounds()); });
        if (all->extra) box.Extend(*all->extra);
    }
    return box;
}

ZTopicContainer* GetOwner(const TopicNode* topic) { return topic ? topic->GetOwner() : nullptr; }
bool IsPlain(const TopicNode* topic) { return topic && topic->GetTag() == kTopicPlain; }
bool IsStackChapter(const TopicNode* topic) { return topic && topic->GetTag() == kTopicStackChapter; }
bool IsPlanetChapter(const TopicNode* topic) { return topic && topic->GetTag() == kTopicPlanetChapter; }
bool IsPage(const TopicNode* topic) { return topic && topic->GetTag() == kTopicPage; }
bool IsChapter(const TopicNode* topic) { return topic && IsChapterTag(topic->GetTag()); }

bool IsTopicContainer(const ZObject* object) { return object && object->GetType() == kZTopicContainer; }

TopicNode* GetEnclosingTopic(const ZObject* object) {
    std::unordered_set<const ZObject*> seen;
    for (const ZObject* o = object; o && seen.insert(o).second; o = o->GetParent()) {
        if (o->GetType() == kZTopicContainer)
            return &const_cast<ZTopicContainer*>(static_cast<const ZTopicContainer*>(o))->GetTopic();
    }
    return nullptr;
}

namespace {
bool ContainerWithTag(const ZObject* object, int32_t tag) {
    return IsTopicContainer(object) && static_cast<const ZTopicContainer*>(object)->GetTopic().GetTag() == tag;
}
bool Contains(const std::vector<ZObject*>& list, const ZObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}
}  // namespace

bool IsPlainTopicContainer(const ZObject* object) { return ContainerWithTag(object, kTopicPlain); }
bool IsStackChapterContainer(const ZObject* object) { return ContainerWithTag(object, kTopicStackChapter); }
bool IsPageContainer(const ZObject* object) { return ContainerWithTag(object, kTopicPage); }

ZObject* GetParentSkippingStackChapter(const ZObject* object) {
    if (!object) return nullptr;
    ZObject* parent = object->GetParent();
    if (IsStackChapterContainer(parent)) return parent->GetParent();
    return parent;
}

bool IsCoverObject(const ZObject* object) {
    if (!object || !object->HasParent()) return false;
    const TopicNode* topic = GetEnclosingTopic(object);
    return topic && Contains(topic->GetCoverObjects(), object);
}

bool IsVisualObject(const ZObject* object) {
    if (!object || !object->HasParent()) return false;
    const TopicNode* topic = GetEnclosingTopic(object);
    return topic && Contains(topic->GetVisualObjects(), object);
}

bool IsSmartStructureObject(const ZObject* object) {
    if (!object) return false;
    const TopicNode* topic = GetEnclosingTopic(object);
    return topic && topic->GetSmartStructureObject() && *topic->GetSmartStructureObject() == object;
}

bool HasOnlyContent(const ZObject& object) {
    if (object.GetType() != kZTopicContainer) return false;
    const TopicNode& topic = static_cast<const ZTopicContainer&>(object).GetTopic();
    return topic.GetCoverObjects().empty() && topic.GetVisualObjects().empty() && topic.GetSurfaceObjects().empty();
}

bool IsInTopic(const TopicNode* topic, const ZObject* object) {
    if (!object) return false;
    return GetEnclosingTopic(object) == topic;
}

bool IsInChildTopicOf(const TopicNode* topic, const ZObject* object) {
    if (!object) return false;
    const TopicNode* enclosing = GetEnclosingTopic(object);
    return enclosing && enclosing->GetParentTopic() == topic;
}

bool AreInSameTopic(const ZObject* a, const ZObject* b) {
    const TopicNode* ta = a ? GetEnclosingTopic(a) : nullptr;
    const TopicNode* tb = b ? GetEnclosingTopic(b) : nullptr;
    return ta == tb;
}

ZTopicContainer* GetFirstPageSubtopicOwner(const TopicNode& topic) {
    for (const TopicNode* sub : topic.GetSubtopics()) {
        if (sub && sub->GetTag() == kTopicPage) return sub->GetOwner();
    }
    return nullptr;
}

std::vector<ZObject*> GetTopLevelChapters(const std::vector<ZObject*>& objects) {
    std::vector<ZObject*> chapters;
    for (ZObject* o : objects) {
        if (IsTopicContainer(o) && IsChapterTag(static_cast<ZTopicContainer*>(o)->GetTopic().GetTag()) &&
            !o->HasParent())
            chapters.push_back(o);
    }
    return chapters;
}

}  // namespace lorimo::viewer
