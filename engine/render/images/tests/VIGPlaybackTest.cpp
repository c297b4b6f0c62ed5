// VIG playback timing against a fake clock: the frame search at its boundaries, looping and
// catching up after a stall, buffering until the next half second is resident, prefetching.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "engine/render/images/VIGPlayback.h"

namespace lorimo::render {
namespace {

using image::AnimFrameInfo;
using image::kVIGNoDelta;

const std::vector<AnimFrameInfo> kFrames = {
    {0, 100, 0, kVIGNoDelta}, {100, 150, 0, 1}, {250, 0, 0, 2}, {250, 250, 3, kVIGNoDelta}, {500, 500, 3, 4}};

TEST(VIGPlayback, FrameSearchAtItsBoundaries) {
    const struct {
        double t;
        int32_t frame;
    } cases[] = {{-1.0, 0},    {0.0, 0},   {0.0009, 0}, {0.0999, 0}, {0.1, 1},  {0.2499, 1},
                 {0.25, 3},    {0.4999, 3}, {0.5, 4},   {0.9999, 4}, {42.0, 4}};
    for (const auto& c : cases) EXPECT_EQ(FindVIGFrame(kFrames, c.t), c.frame) << c.t;
    EXPECT_EQ(FindVIGFrame({}, 1.0), -1);
    const std::vector<AnimFrameInfo> late = {{100, 100, 0, kVIGNoDelta}, {200, 100, 1, kVIGNoDelta}};
    EXPECT_EQ(FindVIGFrame(late, 0.05), 0);
    EXPECT_EQ(FindVIGFrame(late, 0.2), 1);
}

TEST(VIGPlayback, ClockLoopsAndCatchesUpAfterAStall) {
    VIGClock clock;
    const double length = 1.0;
    EXPECT_FLOAT_EQ(clock.Update(50.0, length), 0.0f);  // the first update starts the clock
    EXPECT_DOUBLE_EQ(clock.start, 50.0);
    float t = clock.Update(50.3, length);
    EXPECT_NEAR(t, 0.3f, 1e-4);
    clock.Rendered(t);
    // Behind by 1.4 s: the clock lands where wall-clock time says, skipping the frames between.
    t = clock.Update(51.7, length);
    EXPECT_NEAR(t, 0.7f, 1e-4);
    EXPECT_EQ(FindVIGFrame(kFrames, t), 4);
    clock.Rendered(t);
    t = clock.Update(52.05, length);
    EXPECT_NEAR(t, 0.05f, 1e-4);
    clock.Rendered(t);
    EXPECT_NEAR(clock.renderedTime, 0.7f, 1e-4);  // only ever raised

    // A single frame shown for ever, and an animation of zero length, stay finite.
    VIGClock still;
    still.Update(10.0, std::numeric_limits<double>::infinity());
    still.Rendered(5.0f);
    EXPECT_TRUE(std::isfinite(still.Update(12.0, std::numeric_limits<double>::infinity())));
    VIGClock empty;
    EXPECT_EQ(empty.Update(1.0, 0.0), 0.0f);
    EXPECT_EQ(empty.Update(2.0, 0.0), 0.0f);
}

TEST(VIGPlayback, FrameEndTimeIsTheWallClockEndOfTheCurrentFrame) {
    VIGClock clock;
    clock.Update(10.0, 1.0);
    clock.Rendered(0.3f);
    EXPECT_NEAR(clock.FrameEndTime(10.3, kFrames[1]), 10.3 - 0.3 + 0.25, 1e-6);
    const AnimFrameInfo forever{0, 2147483647, 0, kVIGNoDelta};
    EXPECT_NEAR(clock.FrameEndTime(10.3, forever), 10.0 + 2147483.647, 1e-3);
}

TEST(VIGPlayback, BufferingWaitsForTheNextHalfSecond) {
    std::set<uint16_t> resident = {0, 1, 2, 3};
    const VIGFrameReady ready = [&](const AnimFrameInfo& f) {
        return resident.count(f.referenceImage) && (f.deltaImage == kVIGNoDelta || resident.count(f.deltaImage));
    };
    // At 0.0 s the next half second is frames 0 to 4 (frame 4 starts at 500 ms): image 4 is missing.
    EXPECT_TRUE(UpdateVIGBuffering(true, kFrames, 0, 0.0f, ready));
    // At 0.0 s minus a hair of horizon, frame 4 is out of reach once t + 0.5 s stays below 500 ms.
    EXPECT_FALSE(UpdateVIGBuffering(true, kFrames, 0, -0.0011f, ready));
    resident.insert(4);
    EXPECT_FALSE(UpdateVIGBuffering(true, kFrames, 0, 0.0f, ready));
    // A playing level whose current frame lost an image starts buffering; later frames do not matter.
    resident.erase(1);
    EXPECT_TRUE(UpdateVIGBuffering(false, kFrames, 1, 0.1f, ready));
    EXPECT_FALSE(UpdateVIGBuffering(false, kFrames, 3, 0.3f, ready));
    // Wrapping: near the end the walk continues from frame 0 and sees the missing image 1.
    EXPECT_TRUE(UpdateVIGBuffering(true, kFrames, 4, 0.9f, ready));
    resident.insert(1);
    EXPECT_FALSE(UpdateVIGBuffering(true, kFrames, 4, 0.9f, ready));
    // Zero durations everywhere: one full turn, no endless walk.
    const std::vector<AnimFrameInfo> zero = {{0, 0, 0, kVIGNoDelta}, {0, 0, 1, kVIGNoDelta}};
    EXPECT_FALSE(UpdateVIGBuffering(true, zero, 0, 0.0f, ready));
}

TEST(VIGPlayback, PrefetchAsksForTheNextSecondAndAtLeastTwoFrames) {
    std::vector<std::pair<int32_t, uint32_t>> asked;
    const auto record = [&](int32_t frame, uint32_t number) { asked.push_back({frame, number}); };

    PrefetchVIGFrames(kFrames, 1, 100, record);  // 150 + 0 + 250 + 500 + 100 ms fit the second: one full turn
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, uint32_t>>{{1, 106}, {2, 106}, {3, 106}, {4, 106}, {0, 106}}));

    asked.clear();
    const std::vector<AnimFrameInfo> slow = {{0, 2000, 0, kVIGNoDelta}, {2000, 2000, 1, kVIGNoDelta},
                                             {4000, 2000, 2, kVIGNoDelta}};
    PrefetchVIGFrames(slow, 2, 7, record);  // long frames: still two
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, uint32_t>>{{2, 13}, {0, 13}}));

    asked.clear();
    const std::vector<AnimFrameInfo> fast(10, AnimFrameInfo{0, 10, 0, kVIGNoDelta});
    PrefetchVIGFrames(fast, 3, 0, record);  // short frames: one full turn, not more
    EXPECT_EQ(asked.size(), 10u);
    EXPECT_EQ(asked.front().first, 3);
    EXPECT_EQ(asked.back().first, 2);

    asked.clear();
    PrefetchVIGFrames({{0, 2147483647, 0, kVIGNoDelta}}, 0, 40, record);  // a single frame, for now
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, uint32_t>>{{0, 40}}));
    asked.clear();
    PrefetchVIGFrames({}, 0, 40, record);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace lorimo::render
