#pragma once
// Auto-play: steps through the path by itself. Plain auto-play advances after a fixed interval and
// starts over after the last position; voice-over auto-play spreads the voice-over recorded for
// each position over the step and its actions and stops at the end. Both wait for videos. Its
// commands go straight to the navigation system's own handling, so they do not stop auto-play.

#include <cstdint>

#include "foundation/Signal.h"

namespace lorimo::viewer {

class NavigationSystemBase;

class AutoPlayController {
public:
    enum Mode : int32_t { kOff = 0, kAutoPlay = 1, kVoiceover = 2 };

    explicit AutoPlayController(NavigationSystemBase* navigation) : navigation_(navigation) {}

    // Ignored for an interval of 0 or less, or when the path cannot advance.
    void StartAutoPlay(int32_t intervalMs);
    void StartAutoPlayWithVoiceover();
    void StopAutoPlay();
    bool IsAutoPlaying() const { return mode_ != kOff; }
    int32_t GetMode() const { return mode_; }
    int32_t GetInterval() const { return interval.Get(); }
    // Once per frame with the clock in seconds.
    void Update(double time);

    // Milliseconds between advances, 0 while off; observers hear of changes only.
    Signal<int32_t> interval;

private:
    bool CanAdvance() const;
    int32_t VoiceoverInterval() const;
    void Advance();

    NavigationSystemBase* navigation_;
    double lastUpdateTime_ = -1;
    int32_t mode_ = kOff;
    float elapsed_ = 0;
    bool voiceoverStarted_ = false;
};

}  // namespace lorimo::viewer
