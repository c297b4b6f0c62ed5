#pragma once
// The timing side of VIG playback, free of textures so that it can run against a fake clock: the
// frame shown at a time, the animation clock, whether the coming half second of frames is resident
// (buffering), which frames to prefetch, and when the current frame ends.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/image/VIGFile.h"

namespace lorimo::render {

// The last frame whose start (ms) is not above t x 1000 truncated; frame 0 when t is at or before
// frame 0's start; -1 without frames.
int32_t FindVIGFrame(const std::vector<image::AnimFrameInfo>& frames, double seconds);

// The animation clock of one image: started by its first update, it maps wall-clock time onto the
// animation, looping every length seconds.
struct VIGClock {
    double start = -1.0;         // wall-clock seconds of the first update, -1 before
    float renderedTime = 0.0f;   // largest level time rendered so far

    // The animation time for now (seconds). length may be +infinity (a single frame shown for ever).
    float Update(double now, double length);
    void Rendered(float levelTime) {
        if (levelTime > renderedTime) renderedTime = levelTime;
    }
    // Wall-clock time at which the current frame ends.
    double FrameEndTime(double now, const image::AnimFrameInfo& current) const;
};

using VIGFrameReady = std::function<bool(const image::AnimFrameInfo&)>;

// The buffering flag after a level's time moved to t (frame f): a buffering level waits until every
// frame from f through the next half second is ready; a playing level starts buffering when frame
// f is not ready.
bool UpdateVIGBuffering(bool buffering, const std::vector<image::AnimFrameInfo>& frames, int32_t f, float t,
                        const VIGFrameReady& ready);

// Requests the frames of the next second from frame f on (at least two, at most one full turn),
// each with the render frame number it should be ready by: renderFrame + leadFrames, or
// renderFrame itself for a single-frame level.
void PrefetchVIGFrames(const std::vector<image::AnimFrameInfo>& frames, int32_t f, uint32_t renderFrame,
                       const std::function<void(int32_t frame, uint32_t frameNumber)>& request,
                       uint32_t leadFrames = 6);

}  // namespace lorimo::render
