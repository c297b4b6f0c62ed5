#include <gtest/gtest.h>

#include <variant>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicBuilding.h"
#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

tl::TopicChild Child(const char* id, const char* behaviour) {
    tl::TopicChild child;
    child.setChild(tl::Ref(id));
    child.setBehaviour(tl::TopicChildBehaviour::createForName(behaviour));
    return child;
}

// What a chapter leaves alone: behaviours it cannot name, the behaviour of child containers,
// placements of an unknown kind; and a smart structure without a baseline still counts as set.
TEST(TopicBuildingTest, UnknownValuesChangeNothing) {
    Scene scene;
    tl::StyleIndex styles;
    SceneEntityStore& store = scene.GetEntityStore();
    tl::ZSquare squareSource;
    squareSource.setId("odd");
    ZObject* odd = store.Create<ZSquare>(&scene, squareSource, squareSource.style(styles));
    auto* planet = store.Create<ZTopicContainer>(&scene, std::string("planet"), kTopicPlanetChapter);
    auto* inner = store.Create<ZTopicContainer>(&scene, std::string("inner"), kTopicPage);
    odd->SetTopicBehaviour(kBehaviourVisual);
    inner->SetTopicBehaviour(kBehaviourMaster);
    const SimilarityTransform before(glm::dvec2(3, 4), 2, 0.1);
    planet->SetTransform(before);
    planet->SetBoundsMode(TopicBoundsFixed{Box2d(0, 0, 1, 1)});

    tl::PlanetChapter chapter;
    std::vector<tl::TopicChild> children;
    children.push_back(Child("odd", "orbit"));
    children.push_back(Child("inner", "surface"));
    chapter.setTopicChildren(std::move(children));
    chapter.setPosition(tl::Position::createForName("spiral"));
    chapter.setSmartStructure(tl::SmartStructure::createForName("unifiedSmartStructure"));
    BuildTopicVisitor visitor(scene, *planet);
    chapter.accept(visitor);

    EXPECT_EQ(planet->GetChildren(), (std::vector<ZObject*>{odd, inner}));
    EXPECT_EQ(odd->GetParent(), planet);
    EXPECT_EQ(odd->GetTopicBehaviour(), kBehaviourVisual);
    EXPECT_EQ(inner->GetTopicBehaviour(), kBehaviourMaster);
    const TopicNode& topic = planet->GetTopic();
    EXPECT_TRUE(topic.GetVisualObjects().empty() && topic.GetSurfaceObjects().empty() &&
                topic.GetContentObjects().empty());
    EXPECT_EQ(topic.GetSubtopics(), std::vector<TopicNode*>{&inner->GetTopic()});
    EXPECT_EQ(inner->GetTopic().GetParentTopic(), &topic);
    EXPECT_EQ(planet->GetTransform(), before);
    EXPECT_TRUE(std::holds_alternative<TopicBoundsFixed>(planet->GetBoundsMode()));
    ASSERT_TRUE(topic.GetSmartStructureObject().has_value());
    EXPECT_EQ(*topic.GetSmartStructureObject(), nullptr);

    // The document's order of behaviours against the scene's.
    const std::vector<std::pair<const char*, int32_t>> codes = {
        {"content", 0}, {"cover", 1}, {"visual", 2}, {"surface", 4}, {"master", 3}, {"orbit", -1}};
    for (const auto& [name, code] : codes)
        EXPECT_EQ(TopicBehaviourOfDocument(tl::TopicChildBehaviour::createForName(name).get()), code) << name;
    EXPECT_EQ(TopicBehaviourOfDocument(nullptr), -1);
}

}  // namespace
}  // namespace lorimo::viewer
