#include <gtest/gtest.h>

#include <cmath>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

// A scene object whose world box is its own box placed at a position.
struct Box final : ZObject {
    Box(Scene* scene, Box2f box, glm::dvec2 at = {0, 0})
        : ZObject(scene, "box", SimilarityTransform(at, 1, 0), Color(), kZLine, 0), box(box) {}
    Box2f GetLocalBounds() const override { return box; }
    Box2f box;
};

void ExpectBox(const Box2f& actual, const Box2d& expected) {
    EXPECT_NEAR(actual.minX, expected.minX, 1e-5);
    EXPECT_NEAR(actual.minY, expected.minY, 1e-5);
    EXPECT_NEAR(actual.maxX, expected.maxX, 1e-5);
    EXPECT_NEAR(actual.maxY, expected.maxY, 1e-5);
}

TEST(TopicContainerTest, TagsFromTheDocument) {
    tl::StyleIndex styles;
    const int32_t expected[] = {kTopicPage, kTopicStackChapter, kTopicPlanetChapter};
    for (int32_t kind = 0; kind < 3; ++kind) {
        tl::ZTopicContainer document;
        document.setTopic(tl::Topic::createForKind(kind));
        ZTopicContainer container(nullptr, document, document.style(styles));
        EXPECT_EQ(container.GetTopic().GetTag(), expected[kind]);
        EXPECT_EQ(container.GetTopic().GetOwner(), &container);
    }
    tl::ZTopicContainer unknown;
    unknown.setTopic(tl::Topic::createForName("future"));
    EXPECT_EQ(ZTopicContainer(nullptr, unknown, unknown.style(styles)).GetTopic().GetTag(), kTopicPage);
    tl::ZTopicContainer missing;  // a hostile document without its required topic
    EXPECT_EQ(ZTopicContainer(nullptr, missing, missing.style(styles)).GetTopic().GetTag(), kTopicPage);

    ZTopicContainer plain(nullptr, "__overview__");
    EXPECT_TRUE(IsPlainTopicContainer(&plain));
    EXPECT_FALSE(IsChapter(&plain.GetTopic()));
}

TEST(TopicContainerTest, BoundsModes) {
    Scene scene;
    ZTopicContainer topic(&scene, "t", kTopicStackChapter);
    EXPECT_TRUE(topic.GetLocalBounds().IsEmpty()) << "no mode yet";

    topic.SetBoundsMode(TopicBoundsFixed{Box2d(-8, -4.5, 8, 4.5)});
    EXPECT_EQ(topic.GetLocalBounds(), Box2f(-8, -4.5, 8, 4.5));

    Box visual(&scene, Box2f(1, 2, 3, 4));
    Box content(&scene, Box2f(0, 0, 1, 1), {100, 0});
    Box smart(&scene, Box2f(0, 0, 1, 1), {-100, 0});
    Box cover(&scene, Box2f(0, 0, 1, 1), {0, 500});
    topic.GetTopic().SetVisualObjects({&visual});
    topic.GetTopic().SetContentObjects({&content, &smart});
    topic.GetTopic().SetCoverObjects({&cover});
    topic.GetTopic().SetSmartStructureObject(&smart);
    topic.SetBoundsMode(TopicBoundsRotated{0});
    ExpectBox(topic.GetLocalBounds(), Box2d(1, 0, 101, 4));
    topic.GetTopic().SetContentObjects({});
    topic.SetBoundsMode(TopicBoundsRotated{M_PI / 2});
    ExpectBox(topic.GetLocalBounds(), Box2d(2, -3, 4, -1));

    // A page subtopic counts with its contents and its own container's box.
    ZTopicContainer page(&scene, "p", kTopicPage);
    page.SetTransform(SimilarityTransform({50, 50}, 1, 0));
    struct PageView final : View {
        Box2f GetBounds() const override { return Box2f(-1, -1, 1, 1); }
    } pageView;
    page.SetView(&pageView);
    Box inPage(&scene, Box2f(0, 0, 1, 1), {-20, -20});
    page.GetTopic().SetVisualObjects({&inPage});
    topic.GetTopic().SetSubtopics({&page.GetTopic()});
    topic.SetBoundsMode(TopicBoundsRotated{0});
    ExpectBox(topic.GetLocalBounds(), Box2d(-20, -20, 51, 51));

    // The union mode walks the owners' children, nested containers through their own children.
    ZTopicContainer outer(&scene, "o");
    Box child(&scene, Box2f(0, 0, 2, 2), {10, 10});
    Box nestedChild(&scene, Box2f(0, 0, 1, 1), {-5, -5});
    ZTopicContainer nested(&scene, "n");
    nested.SetChildren({&nestedChild});
    outer.SetChildren({&child, &nested});
    outer.GetTopic().SetSubtopics({&nested.GetTopic()});
    outer.SetBoundsMode(TopicBoundsUnion{});
    ExpectBox(outer.GetLocalBounds(), Box2d(-5, -5, 12, 12));
    outer.SetBoundsMode(TopicBoundsUnion{Box2d(0, 0, 100, 1)});
    ExpectBox(outer.GetLocalBounds(), Box2d(-5, -5, 100, 12));
    ZTopicContainer empty(&scene, "e");
    empty.SetBoundsMode(TopicBoundsUnion{});
    EXPECT_TRUE(empty.GetLocalBounds().IsEmpty());
}

TEST(TopicContainerTest, SetBoundsModeInvalidatesParentGroup) {
    Scene scene;
    tl::ZGroup document;
    tl::StyleIndex styles;
    ZGroup group(&scene, document, document.style(styles));
    ZTopicContainer topic(&scene, "t");
    topic.SetBoundsMode(TopicBoundsFixed{Box2d(0, 0, 1, 1)});
    group.AddChild(&topic);
    topic.SetParent(&group);
    EXPECT_EQ(group.GetLocalBounds(), Box2f(0, 0, 1, 1));
    topic.SetBoundsMode(TopicBoundsFixed{Box2d(0, 0, 4, 4)});
    EXPECT_EQ(group.GetLocalBounds(), Box2f(0, 0, 4, 4));
}

TEST(TopicContainerTest, Queries) {
    Scene scene;
    ZTopicContainer chapter(&scene, "c", kTopicStackChapter);
    ZTopicContainer page(&scene, "p", kTopicPage);
    Box inChapter(&scene, Box2f(0, 0, 1, 1));
    Box inPage(&scene, Box2f(0, 0, 1, 1));
    Box loose(&scene, Box2f(0, 0, 1, 1));
    inChapter.SetParent(&chapter);
    page.SetParent(&chapter);
    inPage.SetParent(&page);
    chapter.GetTopic().SetCoverObjects({&inChapter});
    page.GetTopic().SetVisualObjects({&inPage});
    page.GetTopic().SetParentTopic(&chapter.GetTopic());
    chapter.GetTopic().SetSubtopics({&page.GetTopic()});

    EXPECT_EQ(GetParentSkippingStackChapter(&inChapter), nullptr);
    EXPECT_EQ(GetParentSkippingStackChapter(&inPage), &page);
    EXPECT_TRUE(IsCoverObject(&inChapter));
    EXPECT_FALSE(IsVisualObject(&inChapter));
    EXPECT_TRUE(IsVisualObject(&inPage));
    EXPECT_TRUE(IsInTopic(nullptr, &loose));
    EXPECT_FALSE(IsInTopic(nullptr, nullptr));
    EXPECT_TRUE(IsInChildTopicOf(&chapter.GetTopic(), &inPage));
    EXPECT_TRUE(AreInSameTopic(&loose, nullptr));
    EXPECT_FALSE(AreInSameTopic(&inPage, &inChapter));
    EXPECT_EQ(GetFirstPageSubtopicOwner(chapter.GetTopic()), &page);
    EXPECT_FALSE(HasOnlyContent(chapter));
    EXPECT_EQ(GetTopLevelChapters({&page, &chapter, &loose}), (std::vector<ZObject*>{&chapter}));
    chapter.GetTopic().SetSmartStructureObject(&inChapter);
    EXPECT_TRUE(IsSmartStructureObject(&inChapter));
    EXPECT_FALSE(IsChapter(nullptr));
}

}  // namespace
}  // namespace lorimo::viewer
