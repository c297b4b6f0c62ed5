// GIF playback timing against a fake clock and a fake set of frames: stepping and looping, the
// resynchronisation when four frames have elapsed, buffering while due frames are missing,
// prefetching of the coming second, single-frame images and ShowFrame.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/render/images/GIFPlayback.h"

namespace lorimo::render {
namespace {

std::vector<GIFFrame> Frames(const std::vector<float>& durations) {
    std::vector<GIFFrame> frames;
    float start = 0;
    for (float d : durations) {
        GIFFrame f;
        f.start = start;
        f.duration = d;
        start += d;
        frames.push_back(f);
    }
    return frames;
}

float Total(const std::vector<GIFFrame>& frames) { return frames.back().start + frames.back().duration; }

// Frames are resident unless listed as missing; records what playback does.
class FakeFrames final : public IGIFFrameSource {
public:
    bool IsFrameResident(int32_t frame) override { return missing.count(frame) == 0; }
    void MarkFrameUsed(int32_t frame) override { used.push_back(frame); }
    void RequestFrame(int32_t frame, float secondsAhead) override { requested.emplace_back(frame, secondsAhead); }
    void DrawFrame(int32_t frame) override { drawn.push_back(frame); }
    void Clear() {
        used.clear();
        requested.clear();
        drawn.clear();
    }

    std::set<int32_t> missing;
    std::vector<int32_t> used;
    std::vector<std::pair<int32_t, float>> requested;
    std::vector<int32_t> drawn;
};

TEST(GIFPlayback, FrameDurationsFromDelays) {
    const std::pair<int32_t, float> cases[] = {{0, 0.1f}, {-4, 0.1f}, {1, 0.01f}, {7, 0.07f}, {250, 2.5f}};
    for (const auto& [delay, seconds] : cases) EXPECT_FLOAT_EQ(GIFFrameDuration(delay), seconds) << delay;
}

TEST(GIFPlayback, StepsThroughFramesAndLoopsForever) {
    const std::vector<GIFFrame> frames = Frames({0.1f, 0.2f, 0.3f});
    FakeFrames source;
    GIFPlayback playback;
    playback.Reset(&frames, Total(frames));
    EXPECT_TRUE(playback.IsBuffering()) << "a new clock waits for its frames";

    playback.Update(100.0, source);  // the clock starts here
    EXPECT_DOUBLE_EQ(playback.GetStartTime(), 100.0);
    EXPECT_FALSE(playback.IsBuffering()) << "everything in the next half second is resident";
    EXPECT_TRUE(source.drawn.empty());
    EXPECT_NEAR(playback.GetCurrentFrameEndTime(), 100.1, 1e-6);

    // Just before the end of frame 0 nothing changes; at its end frame 1 is drawn.
    playback.Update(100.099, source);
    EXPECT_TRUE(source.drawn.empty());
    playback.Update(100.1, source);
    EXPECT_EQ(source.drawn, std::vector<int32_t>{1});
    EXPECT_NEAR(playback.GetCurrentFrameEndTime(), 100.3, 1e-6);

    // Past the end of the loop: frame 2, then frame 0 of the next loop, whose clock moved on.
    source.Clear();
    playback.Update(100.65, source);
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{2, 0}));
    EXPECT_NEAR(playback.GetStartTime(), 100.6, 1e-6);
    EXPECT_NEAR(playback.GetCurrentFrameEndTime(), 100.7, 1e-6);
    // Many loops later, updated often enough, playback keeps pace.
    source.Clear();
    for (int k = 14; k < 120; ++k) playback.Update(100.0 + k * 0.05, source);
    EXPECT_NEAR(playback.GetStartTime(), 105.4, 1e-4);
    EXPECT_EQ(playback.GetCurrentFrame(), 2) << "105.95 is 0.55 s into the loop";
}

// When the current frame and the next three have all elapsed, the clock is set back so that the
// current frame has just ended, instead of racing through the missed frames.
TEST(GIFPlayback, ResynchronisesInsteadOfSkippingAhead) {
    struct Case {
        const char* name;
        std::vector<float> durations;
        std::vector<double> updates;  // seconds after the first update
        std::vector<int32_t> drawn;
        double start;  // the clock's start afterwards, after the first update
    };
    const std::vector<float> six(6, 0.1f);
    const Case cases[] = {
        {"three frames behind: caught up", six, {0.39}, {1, 2, 3}, 0.0},
        {"four frames behind: reset", six, {0.405}, {1}, 0.305},
        {"far behind: reset", six, {7.0}, {1}, 6.9},
        // Two frames, frame 1 current: the look-ahead is frame 0 of the next loop, ending at 0.7.
        {"short animation, not yet behind", {0.2f, 0.3f}, {0.25, 0.69}, {1, 0}, 0.5},
        {"short animation, behind counted cyclically", {0.2f, 0.3f}, {0.25, 0.705}, {1, 0}, 0.705},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GIFFrame> frames = Frames(c.durations);
        FakeFrames source;
        GIFPlayback playback;
        playback.Reset(&frames, Total(frames));
        playback.Update(10.0, source);
        for (double later : c.updates) playback.Update(10.0 + later, source);
        EXPECT_EQ(source.drawn, c.drawn);
        EXPECT_NEAR(playback.GetStartTime(), 10.0 + c.start, 1e-5);
    }
}

TEST(GIFPlayback, BuffersWhileDueFramesAreMissing) {
    const std::vector<GIFFrame> frames = Frames({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
    FakeFrames source;
    GIFPlayback playback;
    playback.Reset(&frames, Total(frames));

    // Starting: frame 4 starts within the next half second and is missing.
    source.missing = {4};
    playback.Update(0.0, source);
    EXPECT_TRUE(playback.IsBuffering());
    EXPECT_FALSE(playback.IsBufferedUntil(0.45f, source));
    EXPECT_TRUE(playback.IsBufferedUntil(0.35f, source));
    playback.Update(0.15, source);
    EXPECT_TRUE(source.drawn.empty()) << "no frame advances while buffering";

    // It arrives: playback goes on from where the clock stands.
    source.missing.clear();
    playback.Update(0.2, source);
    EXPECT_FALSE(playback.IsBuffering());
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{1, 2}));

    // Playing, a frame that became due without being resident turns buffering on at once.
    source.Clear();
    source.missing = {4};
    playback.Update(0.35, source);
    EXPECT_EQ(source.drawn, std::vector<int32_t>{3});
    playback.Update(0.41, source);
    EXPECT_TRUE(playback.IsBuffering());
    EXPECT_EQ(source.drawn, std::vector<int32_t>{3});
    // Still buffering, until everything due in the next half second is resident.
    source.missing = {7};
    playback.Update(0.45, source);
    EXPECT_TRUE(playback.IsBuffering());
    source.missing.clear();
    playback.Update(0.46, source);
    EXPECT_FALSE(playback.IsBuffering());
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{3, 4}));
}

TEST(GIFPlayback, PrefetchesTheComingSecond) {
    const std::vector<GIFFrame> frames = Frames({0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
    FakeFrames source;
    source.missing = {2, 4};
    GIFPlayback playback;
    playback.Reset(&frames, Total(frames));
    playback.Update(5.0, source);
    // From the end of frame 0 (0.3 s) while at or before 1.0 s: frames 1 (0.3), 2 (0.6), 3 (0.9).
    EXPECT_EQ(source.used, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(source.requested.size(), 1u);
    EXPECT_EQ(source.requested[0].first, 2);
    EXPECT_NEAR(source.requested[0].second, 0.6f, 1e-5) << "needed 0.6 s from now";

    // Later in the loop the walk wraps around to the first frames and the request counts from now.
    source.missing.clear();
    for (int k = 1; k <= 15; ++k) playback.Update(5.0 + k * 0.1, source);
    source.Clear();
    source.missing = {0};
    playback.Update(6.55, source);  // 1.55 s: frame 5 current until 1.8, then frames 0 and 1 again
    EXPECT_EQ(playback.GetCurrentFrame(), 5);
    ASSERT_EQ(source.requested.size(), 1u);
    EXPECT_EQ(source.requested[0].first, 0);
    EXPECT_NEAR(source.requested[0].second, 0.25f, 1e-4);
    EXPECT_EQ(source.used, (std::vector<int32_t>{1, 2}));
}

TEST(GIFPlayback, SingleFrameNeverAdvancesNorLoops) {
    std::vector<GIFFrame> frames = Frames({0.1f});
    frames[0].duration = INFINITY;
    FakeFrames source;
    GIFPlayback playback;
    playback.Reset(&frames, INFINITY);
    playback.Update(1.0, source);
    playback.Update(1e6, source);
    EXPECT_TRUE(source.drawn.empty());
    EXPECT_FALSE(playback.IsBuffering());
    EXPECT_DOUBLE_EQ(playback.GetStartTime(), 1.0);
    EXPECT_TRUE(std::isinf(playback.GetCurrentFrameEndTime()));
    EXPECT_TRUE(source.requested.empty());
}

TEST(GIFPlayback, ShowFrameComposesUpToTheFrame) {
    const std::vector<GIFFrame> frames = Frames({0.1f, 0.1f, 0.1f, 0.1f});
    FakeFrames source;
    GIFPlayback playback;
    playback.Reset(&frames, Total(frames));
    playback.ShowFrame(2, source);
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{1, 2}));
    source.Clear();
    playback.ShowFrame(1, source);
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{0, 1})) << "back: from a cleared canvas";
    source.Clear();
    playback.ShowFrame(99, source);
    EXPECT_EQ(source.drawn, (std::vector<int32_t>{2, 3})) << "clamped to the last frame";
    source.Clear();
    playback.ShowFrame(-5, source);
    EXPECT_EQ(source.drawn, std::vector<int32_t>{0});
    source.Clear();
    playback.ShowFrame(0, source);
    EXPECT_TRUE(source.drawn.empty()) << "frame 0 is already shown";
}

}  // namespace
}  // namespace lorimo::render
