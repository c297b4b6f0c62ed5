#include <gtest/gtest.h>

#include "engine/viewer/navigation/vemba/TopicVisibility.h"
#include "engine/viewer/navigation/vemba/tests/VembaTestWorld.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

using vemba::testing::Adopt;
using vemba::testing::AdoptTopic;
using vemba::testing::Thing;

// Objects made here get their scene index in creation order.
struct Objects {
    Scene scene;
    std::vector<std::unique_ptr<ZObject>> owned;
    std::vector<ZObject*> all;

    template <class T, class... Args>
    T& Make(Args&&... args) {
        auto object = std::make_unique<T>(&scene, std::forward<Args>(args)...);
        T& ref = *object;
        ref.SetSceneIndex(static_cast<int32_t>(all.size()));
        all.push_back(&ref);
        owned.push_back(std::move(object));
        return ref;
    }
    Thing& Item(const std::string& id, int32_t kind = kZImage) { return Make<Thing>(id, kind); }
    ZTopicContainer& Topic(const std::string& id, int32_t tag) { return Make<ZTopicContainer>(id, tag); }

    // The ids whose flag is set.
    std::string Shown(const EntityFlags& flags) const {
        std::string out;
        for (size_t i = 0; i < all.size(); ++i) {
            if (i < flags.size() && flags[i]) out += (out.empty() ? "" : " ") + all[i]->GetId();
        }
        return out;
    }
};

TEST(TopicVisibilityTest, TopicsShowTheirStructureChildrenAndAncestors) {
    Objects o;
    ZTopicContainer& overview = o.Topic("O", kTopicPlain);
    ZTopicContainer& stack = o.Topic("S", kTopicStackChapter);
    ZTopicContainer& page = o.Topic("P", kTopicPage);
    ZTopicContainer& child1 = o.Topic("C1", kTopicPage);
    ZTopicContainer& child2 = o.Topic("C2", kTopicPage);
    AdoptTopic(overview, stack);
    AdoptTopic(stack, page);
    AdoptTopic(page, child1);
    AdoptTopic(page, child2);
    auto fill = [&o](ZTopicContainer& t, const std::string& p) {
        TopicNode& n = t.GetTopic();
        n.AddVisualObject(&o.Item(p + ".visual"));
        n.AddCoverObject(&o.Item(p + ".cover"));
        n.AddContentObject(&o.Item(p + ".content"));
        n.AddMasterObject(&o.Item(p + ".master"));
        n.AddSurfaceObject(&o.Item(p + ".surface"));
    };
    for (auto [t, p] : {std::pair{&overview, "O"}, {&stack, "S"}, {&page, "P"}, {&child1, "C1"}, {&child2, "C2"}}) {
        fill(*t, p);
    }
    TopicVisibilitySystem system(o.all);
    EXPECT_EQ(o.Shown(system.GetVisibility(&stack.GetTopic())),
              "O S O.visual O.master S.visual S.cover S.surface");
    EXPECT_EQ(o.Shown(system.GetVisibility(&page.GetTopic())),
              "O S P C1 C2 O.visual O.master S.visual S.master P.visual P.content P.master P.surface C1.visual "
              "C1.cover C1.surface C2.visual C2.cover C2.surface");

    test::LogCapture log;
    const EntityFlags& everything = system.GetVisibility(nullptr);
    EXPECT_EQ(everything, EntityFlags(o.all.size(), true));
    EXPECT_EQ(&system.GetVisibility(nullptr), &everything);
    EXPECT_EQ(log.All(), (std::vector<std::string>{"WARN TopicVisibilitySystem::GetVisibility: currentTopic is null"}));
}

ZPathAction Fade(bool in, std::vector<ZObject*> objects) { return ZPathAction{FadeAction{in, std::move(objects)}, "", {}}; }

TEST(TopicVisibilityTest, FadesCountPerformedAndComingActions) {
    Objects o;
    Thing& a = o.Item("a");
    Thing& b = o.Item("b");
    Thing& group = o.Item("G", kZGroup);
    Thing& untouched = o.Item("u");
    Adopt(group, a);
    Adopt(group, b);
    (void)untouched;

    // One fade-in of the group hides it and its members before and shows them after.
    std::vector<PathStep> steps(1);
    steps[0].actions = {Fade(true, {&group})};
    PathFadeVisibility single(o.all, steps);
    EXPECT_EQ(o.Shown(single.GetVisibilityAt({0, 0})), "u");
    EXPECT_EQ(o.Shown(single.GetVisibilityAt({0, 1})), "a b G u");

    // Fading a out and then the group in: a names itself directly, which outranks the group's
    // coming fade, until both are performed in path order.
    steps[0].actions = {Fade(false, {&a}), Fade(true, {&group})};
    PathFadeVisibility ordered(o.all, steps);
    EXPECT_EQ(o.Shown(ordered.GetVisibilityAt({0, 0})), "a u");
    EXPECT_EQ(o.Shown(ordered.GetVisibilityAt({0, 1})), "u");
    EXPECT_EQ(o.Shown(ordered.GetVisibilityAt({0, 2})), "a b G u");
    EXPECT_EQ(&ordered.GetVisibilityAt({0, 1}), &ordered.GetVisibilityAt({0, 1}));

    // A coming fade that reaches an object more directly than a performed one still decides it.
    std::vector<PathStep> two(2);
    two[0].actions = {Fade(true, {&group})};
    two[1].actions = {Fade(true, {&b})};
    PathFadeVisibility later(o.all, two);
    EXPECT_EQ(o.Shown(later.GetVisibilityAt({1, 0})), "a G u");
    EXPECT_EQ(o.Shown(later.GetVisibilityAt({1, 1})), "a b G u");

    // Both together: hidden when either hides it.
    ZTopicContainer& topic = o.Topic("T", kTopicPlain);
    topic.GetTopic().AddContentObject(&a);
    topic.GetTopic().AddContentObject(&b);
    TopicVisibility combined(o.all, two);
    EXPECT_EQ(o.Shown(combined.GetVisibilityAt(&topic.GetTopic(), {1, 0})), "a T");
}

TEST(TopicVisibilityTest, VideosByPathPosition) {
    Objects o;
    ZTopicContainer& overview = o.Topic("O", kTopicPlain);
    ZTopicContainer& page = o.Topic("P", kTopicPage);
    AdoptTopic(overview, page);
    Thing& shown = o.Item("shown", kZVideoEmbedded);
    Thing& faded = o.Item("faded", kZVideoEmbedded);
    Thing& elsewhere = o.Item("elsewhere", kZVideoEmbedded);
    for (Thing* video : {&shown, &faded}) {
        Adopt(page, *video);
        page.GetTopic().AddContentObject(video);
    }
    Adopt(overview, elsewhere);
    overview.GetTopic().AddContentObject(&elsewhere);

    ZPath path;
    path.steps.emplace_back(&overview, "");
    path.steps.emplace_back(&page, "");
    path.steps.back().actions = {Fade(true, {&faded}), Fade(false, {&elsewhere})};
    path.steps.emplace_back(&page, "");
    path.steps.back().actions = {ZPathAction{ZoomToAction{&elsewhere}, "", {}}};
    TopicVisibility visibility(o.all, path.steps);
    PathVideoIndex index;
    index.Build(path, visibility, o.all);

    auto ids = [](const std::vector<ZObject*>& videos) {
        std::string out;
        for (const ZObject* v : videos) out += (out.empty() ? "" : " ") + v->GetId();
        return out;
    };
    EXPECT_EQ(ids(index.Find({0, 0})), "elsewhere");
    EXPECT_EQ(ids(index.Find({1, 0})), "shown");
    EXPECT_EQ(ids(index.Find({1, 1})), "shown faded");
    // The video a zoom-to action focuses is listed alone, even where the fades hide it.
    EXPECT_EQ(ids(index.Find({2, 1})), "elsewhere");
    EXPECT_EQ(ids(index.Find({7, 0})), "");

    ZPath still;
    still.steps.emplace_back(&shown, "");
    PathVideoIndex none;
    none.Build(still, visibility, o.all);
    EXPECT_TRUE(none.Find({0, 0}).empty());
}

}  // namespace
}  // namespace lorimo::viewer
