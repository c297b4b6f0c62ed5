#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/linux/audio/AudioMixer.h"
#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/media/SoundTap.h"

namespace lorimo::platform {
namespace {

// A second of a movie's sound, handed to the tap in decoder-sized blocks, reaches the mixer as a
// second at the graph's rate: every block's resampled samples are delivered, whatever the rate.
TEST(SoundTapTest, ASecondOfSoundReachesTheMixerAsASecondAtTheGraphRate) {
    LinuxAudioGraph graph;
    ASSERT_TRUE(graph.Init());
    ASSERT_EQ(graph.GetFormat().sampleRate, 48000);
    struct Case {
        int32_t rate;
        size_t block;
    } cases[] = {{44100, 1024}, {32000, 1152}, {22050, 512}, {48000, 1024}, {96000, 2048}, {44100, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz in blocks of " << c.block);
        TapContext tap(&graph, c.rate);
        AudioMixerInput input(96000);
        tap.slot.Exchange(&input);
        std::vector<float> left(size_t(c.rate)), right(size_t(c.rate));
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / c.rate));
            right[i] = -left[i];
        }
        for (size_t at = 0; at < left.size(); at += c.block) {
            const size_t n = std::min(c.block, left.size() - at);
            tap.Process(left.data() + at, right.data() + at, n);
        }
        // The resampler holds back a few dozen samples of its filter; nothing else may be lost.
        EXPECT_NEAR(double(input.Available()), 48000.0, 120.0);
        tap.slot.Exchange(nullptr);
    }
}

}  // namespace
}  // namespace lorimo::platform
