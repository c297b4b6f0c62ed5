#include <gtest/gtest.h>

#include <sstream>

#include "engine/viewer/navigation/PathConversion.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

ZPathAction Fade(bool in) { return ZPathAction{FadeAction{in, {}}, "", {}}; }

// Steps of 2 and 0 actions.
ZPath TwoStepPath() {
    ZPath path;
    path.steps.resize(2);
    path.steps[0].actions = {Fade(true), Fade(false)};
    return path;
}

TEST(ZPathTest, FollowingAndPrecedingPositions) {
    const ZPath path = TwoStepPath();
    const PathPosition invalid = PathPosition::Invalid();
    const struct {
        PathPosition from, following, preceding;
    } cases[] = {
        {{0, 0}, {0, 1}, invalid},
        {{0, 1}, {0, 2}, {0, 0}},
        {{0, 2}, {1, 0}, {0, 1}},
        {{1, 0}, invalid, {0, 2}},
        {{0, 3}, invalid, invalid},
        {{2, 0}, invalid, invalid},
        {{-1, 0}, invalid, invalid},
    };
    for (const auto& c : cases) {
        std::ostringstream name;
        name << c.from;
        EXPECT_EQ(path.GetFollowingPosition(c.from), c.following) << name.str();
        EXPECT_EQ(path.GetPrecedingPosition(c.from), c.preceding) << name.str();
    }
    EXPECT_EQ(path.GetLastPosition(), PathPosition(1, 0));
    EXPECT_EQ(ZPath().GetLastPosition(), invalid);
    EXPECT_EQ(path.GetStepEndPosition(0), PathPosition(0, 2));
    EXPECT_EQ(path.GetStepEndPosition(2), invalid);
    EXPECT_EQ(path.GetStepStartIndices(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(path.GetActionCount(5), 0);
}

TEST(ZPathTest, NavigabilityAndHashes) {
    ZPath one;
    one.steps.resize(1);
    EXPECT_FALSE(one.IsNavigable());
    one.steps[0].actions.push_back(Fade(true));
    EXPECT_TRUE(one.IsNavigable());
    EXPECT_FALSE(ZPath().IsNavigable());
    EXPECT_TRUE(TwoStepPath().IsNavigable());

    EXPECT_EQ(PathPositionHash(0)(PathPosition(3, 2)), 5u);
    EXPECT_EQ(PathPositionHash(10)(PathPosition(3, 2)), 23u);
}

TEST(PathCursorTest, StepsAndSignalsOnlyChanges) {
    const ZPath path = TwoStepPath();
    PathCursor cursor(&path);
    std::vector<PathPosition> seen;
    cursor.position.Observe([&](const PathPosition& p) { seen.push_back(p); });

    EXPECT_TRUE(cursor.SetPosition(PathPosition(0, 0))) << "the current position is valid";
    EXPECT_TRUE(seen.empty()) << "and tells nobody";
    EXPECT_FALSE(cursor.SetPosition(PathPosition(0, 3)));
    EXPECT_FALSE(cursor.Back());
    EXPECT_TRUE(cursor.Forward());
    EXPECT_TRUE(cursor.Forward());
    EXPECT_TRUE(cursor.Step(true));
    EXPECT_FALSE(cursor.Forward()) << "at the last position";
    EXPECT_TRUE(cursor.Back());
    cursor.Reset();
    EXPECT_EQ(seen, (std::vector<PathPosition>{{0, 1}, {0, 2}, {1, 0}, {0, 2}, {0, 0}}));
    EXPECT_EQ(PathCursor(nullptr).GetStepCount(), 0);
}

std::string Square(const std::string& id) {
    return "<zSquare><id><string value=\"" + id +
           "\"/></id><localToWorld><transform2D x=\"0\" y=\"0\" rotation=\"0\" scale=\"1\"/></localToWorld><width><double "
           "value=\"10\"/></width><height><double value=\"10\"/></height></zSquare>";
}

tl::Sound MakeSound(const std::string& onlineId, int32_t length) {
    tl::Sound sound;
    sound.setOnlineAssetId(onlineId);
    sound.setMediaLength(length);
    return sound;
}

tl::PathSound MakePathSound(const std::string& onlineId, bool loop, int32_t pathLength) {
    tl::PathSound sound;
    sound.setOnlineAssetId(onlineId);
    sound.setLoop(loop);
    sound.setPathLength(pathLength);
    return sound;
}

std::unique_ptr<tl::Narrative> Note(const std::string& text) {
    auto narrative = std::make_unique<tl::PlainTextNarrative>();
    narrative->setText(text);
    return narrative;
}

struct ConvertedScene {
    std::unique_ptr<testing::MemoryDocument> document;
    Scene scene;
    ConvertedScene() {
        document = testing::ReadDocument("<lorimo><zObjects><array>" + Square("A") + Square("B") + Square("C") +
                                         "</array></zObjects></lorimo>");
        scene.SetDocument(document.get(), ViewerConfig());
    }
    ZObject* Get(const char* id) { return scene.GetEntityStore().Find(id); }
};

TEST(ConvertPathTest, StepsActionsNotesAndSounds) {
    ConvertedScene s;
    std::vector<std::unique_ptr<tl::PathStep>> document;

    auto first = std::make_unique<tl::FlyToObject>();
    first->setTarget(tl::Ref("A"));
    first->setSound(MakeSound("step-sound", 900));
    first->setNarrative(Note("Hello"));
    auto fadeIn = std::make_unique<tl::FadeInObjects>();
    fadeIn->setTargets({tl::Ref("B"), tl::Ref("missing"), tl::Ref("C")});
    fadeIn->setNarrative(Note("Both"));
    fadeIn->mutablePathSounds().push_back(MakePathSound("action-sound", true, 3));
    first->mutableActions().push_back(std::move(fadeIn));
    first->mutableActions().push_back(std::make_unique<tl::UnknownPathAction>("laser"));
    auto zoom = std::make_unique<tl::ZoomToObject>();
    zoom->setTarget(tl::Ref("nowhere"));
    first->mutableActions().push_back(std::move(zoom));
    first->mutablePathSounds().push_back(MakePathSound("path-sound", false, 2));
    document.push_back(std::move(first));
    document.push_back(std::make_unique<tl::UnknownPathStep>("warp"));
    auto third = std::make_unique<tl::FlyToObject>();
    third->setTarget(tl::Ref("gone"));
    third->setSound(MakeSound("lonely", 100));
    document.push_back(std::move(third));
    const tl::Sound background = MakeSound("background", 60000);

    test::LogCapture log;
    ZPath path;
    path.steps.resize(7);  // cleared first
    ConvertPath(path, document, &background, s.scene);
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN ZPath: Target of path step points to nonexistent object: gone"});

    ASSERT_EQ(path.steps.size(), 3u) << "one path step per document step";
    const PathStep& step = path.steps[0];
    EXPECT_EQ(step.target, s.Get("A"));
    EXPECT_EQ(step.presenterNote, "Hello");
    EXPECT_EQ(step.mediaAsset.onlineAssetId, "step-sound");
    ASSERT_EQ(step.actions.size(), 2u) << "the unknown action is dropped";
    EXPECT_EQ(step.actions[0].kind, (std::variant<FadeAction, ZoomToAction>(FadeAction{true, {s.Get("B"), s.Get("C")}})));
    EXPECT_EQ(step.actions[0].narrativeText, "Both");
    ASSERT_EQ(step.actions[0].sounds.size(), 1u);
    EXPECT_TRUE(step.actions[0].sounds[0].loop);
    EXPECT_EQ(step.actions[1].kind, (std::variant<FadeAction, ZoomToAction>(ZoomToAction{nullptr})));
    // The step's own sound lasts the document's action count; then its path sounds; the
    // background sound last.
    ASSERT_EQ(step.sounds.size(), 3u);
    EXPECT_EQ(step.sounds[0], (ZPathSound{false, 3, 900, step.mediaAsset}));
    EXPECT_EQ(step.sounds[1].asset.onlineAssetId, "path-sound");
    EXPECT_EQ(step.sounds[2].pathLength, 2147483647);
    EXPECT_EQ(step.sounds[2].mediaLength, 60000);
    EXPECT_EQ(step.sounds[2].asset.onlineAssetId, "background");

    EXPECT_EQ(path.steps[1].target, nullptr);
    EXPECT_TRUE(path.steps[1].actions.empty() && path.steps[1].sounds.empty());
    EXPECT_EQ(path.steps[2].target, nullptr) << "an unknown target still gives a step";
    ASSERT_EQ(path.steps[2].sounds.size(), 1u);
    EXPECT_EQ(path.steps[2].sounds[0].pathLength, 1) << "a step without actions";

    std::ostringstream text;
    text << path;
    EXPECT_EQ(text.str(),
              "Path:\n- Steps: 3\nPathStep(presenterNote=Hello,audio_count=3,action_count=2)\n"
              "PathStep(audio_count=0,action_count=0)\nPathStep(audio_count=1,action_count=0)\n");
    EXPECT_EQ(path.FindStep(s.Get("A")), PathPosition(0, 0));
    EXPECT_EQ(path.FindStep(s.Get("B")), PathPosition::Invalid());
    EXPECT_TRUE(path.IsFadedInByPath(s.Get("C")));
    EXPECT_FALSE(path.IsFadedInByPath(s.Get("A")));

    ZPath empty;
    ConvertPath(empty, {}, &background, s.scene);
    EXPECT_TRUE(empty.steps.empty()) << "no step to carry the background sound";
}

TEST(ConvertPathTest, GroupsAndUnknownNarratives) {
    ConvertedScene s;
    std::vector<std::unique_ptr<tl::PathStep>> document;
    auto step = std::make_unique<tl::FlyToOverview>();
    step->setNarrative(std::make_unique<tl::UnknownNarrative>("audio"));
    auto fadeOut = std::make_unique<tl::FadeOutObjects>();
    fadeOut->setTargetGroups({tl::Ref("no-group")});
    step->mutableActions().push_back(std::move(fadeOut));
    document.push_back(std::move(step));

    test::LogCapture log;
    ZPath path;
    ConvertPath(path, document, nullptr, s.scene);
    EXPECT_EQ(log.All(), (std::vector<std::string>{"ERROR ConvertNarrativeVisitor: unknown narrative type",
                                                   "WARN Group with id \"no-group\" not found"}));
    ASSERT_EQ(path.steps.size(), 1u);
    EXPECT_EQ(path.steps[0].target, static_cast<ZObject*>(s.scene.GetOverviewEntity()));
    EXPECT_EQ(path.steps[0].presenterNote, "");
    ASSERT_EQ(path.steps[0].actions.size(), 1u);
    EXPECT_EQ(path.steps[0].actions[0].kind, (std::variant<FadeAction, ZoomToAction>(FadeAction{false, {}})));
}

}  // namespace
}  // namespace lorimo::viewer
