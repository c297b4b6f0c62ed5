#include "engine/viewer/scene/TopicBuilding.h"

#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

class BehaviourVisitor final : public tl::TopicChildBehaviour::IConstSumVisitor {
public:
    int32_t code = -1;
    void visit(const tl::UnknownTopicChildBehaviour&) override { code = -1; }
    void visit(const tl::Content&) override { code = kBehaviourContent; }
    void visit(const tl::Cover&) override { code = kBehaviourCover; }
    void visit(const tl::Visual&) override { code = kBehaviourVisual; }
    void visit(const tl::Surface&) override { code = kBehaviourSurface; }
    void visit(const tl::Master&) override { code = kBehaviourMaster; }
};

void PlaceContainer(const tl::Position* position, ZTopicContainer* target) {
    if (!position || !target) return;
    SetTopicWorldPositionVisitor visitor(target);
    position->accept(visitor);
}

TopicNode* EnclosingTopicOfParent(const ZTopicContainer& container) {
    return container.GetParent() ? GetEnclosingTopic(container.GetParent()) : nullptr;
}

}  // namespace

int32_t TopicBehaviourOfDocument(const tl::TopicChildBehaviour* behaviour) {
    if (!behaviour) return -1;
    BehaviourVisitor visitor;
    behaviour->accept(visitor);
    return visitor.code;
}

void BuildTopicVisitor::visit(const tl::Page& value) {
    TopicNode& topic = container_.GetTopic();
    std::vector<ZObject*> resolved = ObjectsFromIds(scene_, value.children());
    std::vector<TopicNode*> subtopics;
    for (ZObject* object : resolved) {
        object->SetTopicBehaviour(kBehaviourContent);
        object->SetParent(&container_);
        if (IsTopicContainer(object)) {
            TopicNode& sub = static_cast<ZTopicContainer*>(object)->GetTopic();
            subtopics.push_back(&sub);
            sub.SetParentTopic(&topic);
        }
    }
    container_.SetChildren(resolved);
    // Every page object is visual content of the page, subtopic containers included.
    topic.SetVisualObjects(std::move(resolved));
    topic.SetSubtopics(std::move(subtopics));
}

void BuildTopicVisitor::visit(const tl::StackChapter& value) {
    TopicNode& topic = container_.GetTopic();
    topic.SetParentTopic(EnclosingTopicOfParent(container_));
    AssignTopicChildren(container_, value.topicChildren(), scene_);
    container_.SetBoundsMode(TopicBoundsRotated{0.0});
    // Pages of a stack all sit where the stack's position puts them; the stack itself is not moved.
    for (TopicNode* sub : topic.GetSubtopics()) {
        if (sub && sub->GetTag() == kTopicPage) PlaceContainer(value.position().get(), sub->GetOwner());
    }
}

void BuildTopicVisitor::visit(const tl::PlanetChapter& value) {
    TopicNode& topic = container_.GetTopic();
    topic.SetParentTopic(EnclosingTopicOfParent(container_));
    AssignTopicChildren(container_, value.topicChildren(), scene_);
    topic.SetSmartStructureObject(ConvertSmartStructure(scene_, value.smartStructure().get()));
    PlaceContainer(value.position().get(), &container_);
}

void AssignTopicChildren(ZTopicContainer& container, const std::vector<tl::TopicChild>& children, Scene& scene) {
    TopicNode& topic = container.GetTopic();
    std::vector<ZObject*> visual, cover, content, master, surface, all;
    std::vector<TopicNode*> subtopics;
    for (const tl::TopicChild& record : children) {
        ZObject* object = scene.FindObject(record.child());
        if (!object) {
            LogFormat(LOG_WARN, "Missing entity \"%s\" from scene", record.child());
            continue;
        }
        all.push_back(object);
        object->SetParent(&container);
        if (IsTopicContainer(object)) {
            TopicNode& sub = static_cast<ZTopicContainer*>(object)->GetTopic();
            sub.SetParentTopic(&topic);
            subtopics.push_back(&sub);
            continue;
        }
        const int32_t code = TopicBehaviourOfDocument(record.behaviour().get());
        switch (code) {
            case kBehaviourContent: content.push_back(object); break;
            case kBehaviourCover: cover.push_back(object); break;
            case kBehaviourVisual: visual.push_back(object); break;
            case kBehaviourMaster: master.push_back(object); break;
            case kBehaviourSurface: surface.push_back(object); break;
            default: continue;  // unknown: a child of the container and nothing more
        }
        object->SetTopicBehaviour(code);
    }
    container.SetChildren(std::move(all));
    topic.SetVisualObjects(std::move(visual));
    topic.SetCoverObjects(std::move(cover));
    topic.SetContentObjects(std::move(content));
    topic.SetMasterObjects(std::move(master));
    topic.SetSurfaceObjects(std::move(surface));
    topic.SetSubtopics(std::move(subtopics));
}

void SetTopicWorldPositionVisitor::visit(const tl::Absolute& value) {
    target_->SetTransform(TransformFromLdom(value.localToWorld()));
    target_->SetBoundsMode(TopicBoundsFixed{Box2d(-8.0, -4.5, 8.0, 4.5)});
}

void SetTopicWorldPositionVisitor::visit(const tl::WrapChildrenNoBaseline& value) {
    target_->SetTransform(SimilarityTransform(glm::dvec2(0.0, 0.0), 1.0, value.rotationRad()));
    target_->SetBoundsMode(TopicBoundsRotated{value.rotationRad()});
}

}  // namespace lorimo::viewer
