#pragma once
// Linking topic containers to their content: the children of pages and chapters with their
// behaviour inside the topic, the topic node's object lists and subtopics, and the world placement
// of chapter and page containers.

#include <cstdint>
#include <vector>

#include "engine/document/Model.h"

namespace lorimo::viewer {

class Scene;
class ZTopicContainer;

// The scene's behaviour code of a document behaviour (surface and master trade places), or -1
// for an unknown behaviour or none.
int32_t TopicBehaviourOfDocument(const tinyldom2::TopicChildBehaviour* behaviour);

// Links the container whose document object's topic is visited.
class BuildTopicVisitor final : public tinyldom2::Topic::IConstSumVisitor {
public:
    BuildTopicVisitor(Scene& scene, ZTopicContainer& container) : scene_(scene), container_(container) {}

    void visit(const tinyldom2::UnknownTopic&) override {}
    void visit(const tinyldom2::Page& value) override;
    void visit(const tinyldom2::StackChapter& value) override;
    void visit(const tinyldom2::PlanetChapter& value) override;

private:
    Scene& scene_;
    ZTopicContainer& container_;
};

// The children of a chapter: each found child joins the container and, by its behaviour, one of
// the topic's object lists; a child container becomes a subtopic.
void AssignTopicChildren(ZTopicContainer& container, const std::vector<tinyldom2::TopicChild>& children,
                         Scene& scene);

// Places the target container by a chapter's position: its local-to-world transform and its
// bounds mode.
class SetTopicWorldPositionVisitor final : public tinyldom2::Position::IConstSumVisitor {
public:
    explicit SetTopicWorldPositionVisitor(ZTopicContainer* target) : target_(target) {}

    void visit(const tinyldom2::UnknownPosition&) override {}
    void visit(const tinyldom2::Absolute& value) override;
    void visit(const tinyldom2::WrapChildrenNoBaseline& value) override;

private:
    ZTopicContainer* target_;
};

}  // namespace lorimo::viewer
