#include "engine/platform/linux/media/SoundTap.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Log.h"

namespace lorimo::platform {

TapContext::TapContext(AudioGraph* graph, int32_t sourceRate) : graph(graph) {
    const int32_t graphRate = graph->GetFormat().sampleRate;
    if (sourceRate > 0 && graphRate > 0 && sourceRate != graphRate) {
        factor = double(graphRate) / double(sourceRate);
        for (void*& handle : resamplers) handle = resample_open(1, factor, factor);
    }
}

TapContext::~TapContext() {
    for (void* handle : resamplers)
        if (handle) resample_close(handle);
}

void TapContext::Process(const float* left, const float* right, size_t n) {
    const float gain = volume.load();
    const float* planes[2] = {left, right};
    size_t count = n;
    for (int c = 0; c < 2; ++c) {
        scaled[c].assign(planes[c], planes[c] + n);
        if (gain != 1.0f)
            for (float& v : scaled[c]) v *= gain;
        if (resamplers[c]) {
            out[c].resize(size_t(std::ceil(double(n) * factor)) + 16);
            int used = 0;
            // What the resampler does not take of the block is dropped.
            const int made = resample_process(resamplers[c], factor, scaled[c].data(), int(n), 0, &used,
                                              out[c].data(), int(out[c].size()));
            count = std::min(count, size_t(std::max(made, 0)));
        } else {
            out[c].swap(scaled[c]);
        }
    }
    if (count == 0) return;
    slot.WithInput([&](AudioMixerInput* input) {
        if (input) input->Push(out[0].data(), out[1].data(), std::min(count, input->FreeSpace()));
    });
    if (!muted.load()) {
        std::lock_guard<std::mutex> guard(playbackMutex);
        if (playback) playback->Write(out[0].data(), out[1].data(), count);
    }
}

void TapContext::SetMuted(bool mute) {
    std::unique_ptr<AudioPlayback> opened;
    if (!mute) {
        auto* device = static_cast<AudioOutputDeviceNode*>(AudioNodeImpl::FromHandle(graph->GetOutputDeviceNode()));
        std::string error;
        if (device) opened = device->OpenPlayback(error);
        if (!opened) LogFormat(LOG_ERROR, "VideoPlayer: the movie's sound cannot be played: %s", error.c_str());
    }
    {
        std::lock_guard<std::mutex> guard(playbackMutex);
        playback = std::move(opened);
    }
    muted.store(mute);
}

}  // namespace lorimo::platform
