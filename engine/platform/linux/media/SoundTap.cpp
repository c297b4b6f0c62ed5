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

namespace {

// Everything the resampler makes of a block: it is called again while it fills the room it was
// given (it keeps the rest of its output for the next call) or leaves input unused.
void ResampleBlock(void* handle, double factor, float* in, size_t n, std::vector<float>& out) {
    out.clear();
    size_t used = 0;
    for (;;) {
        const size_t offset = out.size();
        const size_t room = size_t(std::ceil(double(n - used) * factor)) + 64;
        out.resize(offset + room);
        int took = 0;
        const int made = resample_process(handle, factor, in + used, int(n - used), 0, &took, out.data() + offset,
                                          int(room));
        out.resize(offset + size_t(std::max(made, 0)));
        used += size_t(std::max(took, 0));
        const bool full = made >= int(room);
        if (!full && (used >= n || took <= 0)) break;
    }
}

}  // namespace

void TapContext::Process(const float* left, const float* right, size_t n) {
    const float gain = volume.load();
    const float* planes[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        scaled[c].assign(planes[c], planes[c] + n);
        if (gain != 1.0f)
            for (float& v : scaled[c]) v *= gain;
        if (resamplers[c]) {
            ResampleBlock(resamplers[c], factor, scaled[c].data(), n, out[c]);
        } else {
            out[c].swap(scaled[c]);
        }
    }
    // Both channels go through resamplers of the same setting: they make the same count.
    const size_t count = std::min(out[0].size(), out[1].size());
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
