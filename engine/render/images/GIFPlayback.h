#pragma once
// The timing side of animated GIF playback, free of textures so that it runs against a fake
// clock: the animation clock, resynchronisation when playback falls behind, buffering while
// frames that are due are not resident, prefetching of the coming second, and the stepping from
// frame to frame (looping forever).
//
// Times are seconds. A frame starts at the sum of the durations before it within one loop; the
// elapsed time e counts from the clock's start, which moves on by the loop's length at every
// wrap, so e stays within about one loop.

#include <cstdint>
#include <vector>

#include "engine/render/images/GIFJobs.h"

namespace lorimo::render {

class Image;

struct GIFFrame {
    Image* image = nullptr;  // the frame's indices, streamed
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t paletteRow = 0;
    int32_t transparentIndex = -1;
    float start = 0;     // from the start of the loop
    float duration = 0;  // +infinity for the only frame of a still image
    GIFDisposal disposal = GIFDisposal::Keep;
};

// A frame's duration for its delay in hundredths of a second: delays below 1 play as 0.1 s.
float GIFFrameDuration(int32_t delay);

// What playback asks of the frames it walks over.
class IGIFFrameSource {
public:
    virtual bool IsFrameResident(int32_t frame) = 0;
    // A resident frame that will be needed soon: kept from eviction.
    virtual void MarkFrameUsed(int32_t frame) = 0;
    // A frame that is not resident, needed `secondsAhead` from now.
    virtual void RequestFrame(int32_t frame, float secondsAhead) = 0;
    virtual void DrawFrame(int32_t frame) = 0;

protected:
    ~IGIFFrameSource() = default;
};

class GIFPlayback {
public:
    static constexpr int32_t kLookAheadFrames = 4;
    static constexpr float kBufferAhead = 0.5f;
    static constexpr float kPrefetchAhead = 1.0f;

    // A new clock over the frames (which must outlive it): frame 0 shown, buffering.
    void Reset(const std::vector<GIFFrame>* frames, float total);

    // Advances to `now`: resynchronises when the current frame and the next three have all
    // elapsed, updates buffering, prefetches the coming second, and draws every frame that
    // became due while not buffering. Answers the elapsed time used.
    float Update(double now, IGIFFrameSource& source);
    // Draws up to frame n (clamped to the frames), starting over from frame 0 when n is before
    // the current frame.
    void ShowFrame(int32_t n, IGIFFrameSource& source);
    // When the current frame ends on the clock of `now` (+infinity for a single frame).
    double GetCurrentFrameEndTime() const;
    // Whether every frame due from the current one up to the elapsed time `e` is resident.
    bool IsBufferedUntil(float e, IGIFFrameSource& source) const;

    int32_t GetCurrentFrame() const { return current_; }
    double GetStartTime() const { return start_; }
    bool IsBuffering() const { return buffering_; }
    float GetTotalDuration() const { return total_; }

private:
    int32_t Count() const { return frames_ ? int32_t(frames_->size()) : 0; }
    const GIFFrame& At(int32_t i) const { return (*frames_)[size_t(i)]; }
    float EndOf(int32_t i) const { return At(i).start + At(i).duration; }
    // Walks the frames after the current one (cyclically, at most one loop) while their start is
    // at or before `limit`; `visit` answers false to stop. Answers whether the walk ran to its end.
    template <class F>
    bool WalkFollowing(float limit, F&& visit) const;
    void Prefetch(float e, IGIFFrameSource& source);

    const std::vector<GIFFrame>* frames_ = nullptr;
    float total_ = 0;
    int32_t current_ = 0;
    double start_ = -1.0;
    bool buffering_ = true;
};

}  // namespace lorimo::render
