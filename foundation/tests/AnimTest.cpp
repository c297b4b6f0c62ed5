#include "foundation/Anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace lorimo;
using namespace lorimo::anim;

namespace {

AnimationCurve<float> Ramp() {
    AnimationCurve<float> curve;
    curve.SetStartKey(0.0f, 0.0f).AddKey(10.0f, 1.0f, LinearInterpolation{});
    return curve;
}

}  // namespace

TEST(AnimationCurve, EvaluatesKeysSegmentsAndLoops) {
    AnimationCurve<float> ramp = Ramp();
    AnimationCurve<float> looping = Ramp();
    looping.loop = true;
    AnimationCurve<float> single;
    single.SetStartKey(7.0f, 3.0f);
    single.loop = true;
    AnimationCurve<float> jump;
    jump.SetStartKey(0.0f, 0.0f).AddKey(10.0f, 1.0f).AddKey(20.0f, 1.0f).AddKey(30.0f, 2.0f);
    jump.AddKey(99.0f, 1.5f);  // before the last key: ignored
    AnimationCurve<float> discrete;
    discrete.SetStartKey(0.0f, 0.0f).AddKey(10.0f, 1.0f, DiscreteInterpolation{});
    AnimationCurve<float> relative;
    relative.SetStartKey(0.0f, 1.0f).AddKey(4.0f, KeyTime::After(2.0f)).AddKey(8.0f, KeyTime::After(2.0f));
    const CubicBezierEasing easeInOut(0.42, 0.0, 0.58, 1.0);
    AnimationCurve<float> eased;
    eased.SetStartKey(0.0f, 0.0f).AddKey(1.0f, 1.0f, BezierInterpolation{&easeInOut});

    struct Case {
        const char* what;
        const AnimationCurve<float>& curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"before the first key", ramp, -1.0f, 0.0f},
        {"inside the segment", ramp, 0.5f, 5.0f},
        {"at the last key", ramp, 1.0f, 10.0f},
        {"after the last key", ramp, 2.0f, 10.0f},
        {"loop, second round", looping, 1.5f, 5.0f},
        {"loop, before the start", looping, -0.5f, 5.0f},
        {"loop, whole rounds", looping, 2.0f, 0.0f},
        {"loop with one key", single, -100.0f, 7.0f},
        {"loop with one key, later", single, 55.5f, 7.0f},
        {"before a jump", jump, 0.9f, 9.0f},
        {"at a jump the later key governs", jump, 1.0f, 20.0f},
        {"after a jump", jump, 1.5f, 25.0f},
        {"discrete holds its start", discrete, 0.99f, 0.0f},
        {"discrete at its end", discrete, 1.0f, 10.0f},
        {"relative keys", relative, 4.0f, 6.0f},
        {"eased midpoint", eased, 0.5f, static_cast<float>(easeInOut.Evaluate(0.5))},
        {"eased quarter", eased, 0.25f, static_cast<float>(easeInOut.Evaluate(0.25))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
    EXPECT_LT(eased.Evaluate(0.25f), 0.25f) << "ease-in starts slow";
    EXPECT_EQ(jump.KeyCount(), 4u);
    EXPECT_EQ(AnimationCurve<float>().Evaluate(1.0f), 0.0f) << "an empty curve gives a default value";
}

TEST(AnimationCurve, InterpolatesVectorsColoursAndRotations) {
    AnimationCurve<glm::vec3> position;
    position.SetStartKey(glm::vec3(0, 0, 0), 0).AddKey(glm::vec3(2, 4, -8), 1.0f);
    EXPECT_EQ(position.Evaluate(0.25f), glm::vec3(0.5f, 1.0f, -2.0f));

    AnimationCurve<Color> colour;
    colour.SetStartKey(Color(1, 0, 0, 1), 0).AddKey(Color(0, 0, 1, 0), 1.0f);
    const Color mid = colour.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);

    // Halfway from no rotation to a quarter turn about z is an eighth turn.
    const glm::quat from(1, 0, 0, 0);
    const glm::quat to = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    AnimationCurve<glm::quat> rotation;
    rotation.SetStartKey(from, 0).AddKey(to, 1.0f);
    const glm::quat half = rotation.Evaluate(0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(half)), 45.0f, 1e-3f);
    // The short way round, also when the target is given as its negative.
    AnimationCurve<glm::quat> negated;
    negated.SetStartKey(from, 0).AddKey(-to, 1.0f);
    EXPECT_NEAR(std::abs(glm::dot(negated.Evaluate(0.5f), half)), 1.0f, 1e-5f);
}

TEST(AnimationClip, DurationEventsAndSetters) {
    AnimationClip clip;
    float value = -1;
    clip.AddCurve(Ramp(), &value);
    EXPECT_EQ(clip.GetDuration(), 1.0f);
    std::string order;
    clip.AddEvent(0.5f, [&] { order += "b"; });
    clip.AddEvent(0.2f, [&] { order += "a"; });
    clip.AddEvent(0.5f, [&] { order += "c"; });
    clip.AddEvent(0.5f, AnimationClip::Callback());  // empty: ignored
    clip.AddEventAtEnd([&] { order += "d"; });
    ASSERT_EQ(clip.GetEvents().size(), 4u);
    for (const auto& event : clip.GetEvents())
        event.callback();
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(clip.GetEvents().back().time, 1.0f);

    std::vector<float> seen;
    AnimationCurve<float> looping = Ramp();
    looping.loop = true;
    clip.AddCurve(looping, [&](float v) { seen.push_back(v); });
    EXPECT_EQ(clip.GetDuration(), FLT_MAX);
    clip.Evaluate(0.5f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(seen, std::vector<float>{5.0f});
}

TEST(ClipPlayer, EventsOnTheFirstUpdateAndLater) {
    ClipPlayer player;
    std::vector<std::string> fired;
    auto makeClip = [&](std::string name) {
        AnimationClip clip;
        clip.AddCurve(Ramp(), [](float) {});
        clip.AddEvent(0.0f, [&fired, name] { fired.push_back(name + "@0"); });
        clip.AddEvent(0.5f, [&fired, name] { fired.push_back(name + "@0.5"); });
        return clip;
    };
    player.AddClip(makeClip("first"));
    EXPECT_TRUE(player.Update(10.0));
    EXPECT_TRUE(fired.empty()) << "time-0 events of clips started by the very first update do not fire";

    player.AddClip(makeClip("second"));
    player.Update(10.25);
    EXPECT_EQ(fired, std::vector<std::string>{"second@0"}) << "a clip started by a later update fires them";
    fired.clear();
    player.Update(10.8);
    EXPECT_EQ(fired, (std::vector<std::string>{"first@0.5", "second@0.5"}));
    EXPECT_EQ(player.GetClipCount(), 2u);
}

TEST(ClipPlayer, ZeroLengthAndEndingClips) {
    ClipPlayer player;
    player.Update(0.0);

    std::vector<float> times;
    AnimationClip instant;
    instant.AddCurveEntry([&](float t) { times.push_back(t); }, 0.0f);
    int instantEvents = 0;
    instant.AddEventAtEnd([&] { ++instantEvents; });
    const uint32_t id = player.AddClip(std::move(instant));
    EXPECT_TRUE(player.IsPlaying(id));
    EXPECT_TRUE(player.Update(1.0));
    EXPECT_EQ(times, std::vector<float>{0.0f}) << "evaluated once, at local time 0";
    EXPECT_EQ(instantEvents, 1);
    EXPECT_FALSE(player.IsPlaying(id));
    EXPECT_EQ(player.GetClipCount(), 0u);
    EXPECT_FALSE(player.Update(2.0));

    // A clip that passes its end in one update gets its last evaluation past the end and every
    // remaining event, then goes in the same update.
    float value = -1;
    std::string fired;
    AnimationClip clip;
    clip.AddCurve(Ramp(), &value);
    clip.AddEvent(0.5f, [&] { fired += "mid "; });
    clip.AddEventAtEnd([&] { fired += "end"; });
    player.AddClipAt(std::move(clip), 2.0);
    player.Update(2.1);
    EXPECT_NEAR(value, 1.0f, 1e-4f);
    EXPECT_EQ(fired, "");
    player.Update(5.0);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(fired, "mid end");
    EXPECT_EQ(player.GetClipCount(), 0u);
}

TEST(ClipPlayer, RemovalMarksAndIds) {
    ClipPlayer player;
    AnimationClip clip;
    AnimationCurve<float> forever = Ramp();
    forever.loop = true;
    int runs = 0;
    clip.AddCurve(forever, [&](float) { ++runs; });
    const uint32_t id = player.AddClip(std::move(clip));
    EXPECT_EQ(id, 1u);
    player.Update(0.0);
    player.Update(1000.0);
    EXPECT_TRUE(player.IsPlaying(id)) << "a looping clip never ends on its own";
    player.RemoveClip(id);
    player.RemoveClip(77);  // unknown: harmless
    EXPECT_FALSE(player.IsPlaying(id));
    EXPECT_EQ(player.GetClipCount(), 0u);
    EXPECT_FALSE(player.Update(1001.0));
    EXPECT_EQ(runs, 2);

    player.AddClip(AnimationClip());
    player.Clear();
    EXPECT_EQ(player.GetClipCount(), 0u);
    EXPECT_EQ(player.AddClip(AnimationClip()), 3u) << "ids keep growing across Clear";
    EXPECT_EQ(player.GetLastUpdateTime(), 1001.0);
}

// Callbacks that change the player that runs them.
TEST(ClipPlayer, CallbacksMayAddRemoveAndClearClips) {
    ClipPlayer player;
    player.Update(0.0);
    auto endless = [](std::function<void(float)> setter) {
        AnimationClip clip;
        AnimationCurve<float> forever = Ramp();
        forever.loop = true;
        clip.AddCurve(forever, std::move(setter));
        return clip;
    };

    // Adding many clips from a setter (the storage of a plain vector would move under the walk).
    int added = 0;
    int newRuns = 0;
    const uint32_t spawner = player.AddClip(endless([&](float) {
        if (added < 100) {
            ++added;
            player.AddClip(endless([&](float) { ++newRuns; }));
        }
    }));
    int otherRuns = 0;
    player.AddClip(endless([&](float) { ++otherRuns; }));
    player.Update(0.1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(newRuns, 0) << "a clip added during an update starts at the next one";
    EXPECT_EQ(otherRuns, 1);
    EXPECT_EQ(player.GetClipCount(), 3u);
    player.Update(0.2);
    EXPECT_EQ(newRuns, 1);
    player.RemoveClip(spawner);

    // An event that removes a later clip: that clip's setter never runs again (its owner may be gone).
    auto owner = std::make_unique<float>(0.0f);
    float* target = owner.get();
    ClipPlayer second;
    second.Update(0.0);
    uint32_t victim = 0;
    AnimationClip killer;
    killer.AddCurveEntry([](float) {}, 10.0f);
    killer.AddEvent(0.5f, [&] {
        owner.reset();
        second.RemoveClip(victim);
        EXPECT_FALSE(second.Update(0.7)) << "a nested update does nothing";
    });
    second.AddClip(std::move(killer));
    victim = second.AddClip(endless([&](float v) { *target = v; }));
    second.Update(0.2);
    second.Update(1.0);
    EXPECT_EQ(second.GetClipCount(), 1u);

    // Clearing from an event drops everything once the event returns, including the running clip,
    // and keeps what is added after the clear.
    std::string fired;
    AnimationClip clearer;
    clearer.AddCurveEntry([](float) {}, 10.0f);
    clearer.AddEvent(0.5f, [&] {
        fired += "clear ";
        player.Clear();
        player.AddClip(endless([&](float) { fired += "fresh "; }));
    });
    clearer.AddEvent(0.6f, [&] { fired += "after-clear "; });
    player.AddClip(std::move(clearer));
    player.Update(1.0);
    player.Update(2.0);
    EXPECT_EQ(fired, "clear ");
    player.Update(3.0);
    EXPECT_EQ(fired, "clear fresh ");
    EXPECT_EQ(player.GetClipCount(), 1u);
}
