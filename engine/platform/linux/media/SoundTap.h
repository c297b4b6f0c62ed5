#pragma once
// What a movie's sound passes through on its decoding thread: the volume, the resampling to the
// audio graph's rate (libresample, one handle per channel), the mixer input of a decoder node
// (when one is connected), and a playback stream of the player's own, open while unmuted.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/linux/audio/AudioNodes.h"

namespace lorimo::platform {

struct TapContext {
    TapContext(AudioGraph* graph, int32_t sourceRate);
    ~TapContext();
    TapContext(const TapContext&) = delete;
    TapContext& operator=(const TapContext&) = delete;

    // Decoding thread: `n` samples of each channel at the source rate.
    void Process(const float* left, const float* right, size_t n);
    // Main thread. Unmuting opens a playback stream on the graph's output device; muting closes it.
    void SetMuted(bool mute);

    AudioGraph* graph;
    AudioMixerInputSlot slot;
    std::atomic<float> volume{1.0f};
    std::atomic<bool> muted{true};
    std::mutex playbackMutex;
    std::unique_ptr<AudioPlayback> playback;
    double factor = 1.0;  // graph rate / source rate
    void* resamplers[2] = {nullptr, nullptr};
    std::vector<float> scaled[2];
    std::vector<float> out[2];
};

}  // namespace lorimo::platform
