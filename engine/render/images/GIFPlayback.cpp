#include "engine/render/images/GIFPlayback.h"

#include <algorithm>

namespace lorimo::render {

float GIFFrameDuration(int32_t delay) { return delay < 1 ? 0.1f : float(delay) * 0.01f; }

void GIFPlayback::Reset(const std::vector<GIFFrame>* frames, float total) {
    frames_ = frames;
    total_ = total;
    current_ = 0;
    start_ = -1.0;
    buffering_ = true;
}

template <class F>
bool GIFPlayback::WalkFollowing(float limit, F&& visit) const {
    const int32_t n = Count();
    float t = EndOf(current_);
    int32_t k = current_;
    for (int32_t step = 0; step < n && t <= limit; ++step) {
        k = (k + 1) % n;
        if (!visit(k, t)) return false;
        t += At(k).duration;
    }
    return true;
}

float GIFPlayback::Update(double now, IGIFFrameSource& source) {
    const int32_t n = Count();
    if (n == 0) return 0;
    float e = 0;
    if (start_ < 0) {
        start_ = now;
    } else {
        e = float(now - start_);
    }
    // Four frames behind (the current one and the next three all elapsed): start again from the
    // end of the current frame instead of racing through the missed ones.
    const int32_t lookAhead = current_ + std::min(n, kLookAheadFrames) - 1;
    const float lookAheadEnd = lookAhead < n ? EndOf(lookAhead) : total_ + EndOf(lookAhead - n);
    if (e >= lookAheadEnd) {
        e = EndOf(current_);
        start_ = now - double(e);
    }

    const auto resident = [&](int32_t k, float) { return source.IsFrameResident(k); };
    if (buffering_) {
        if (WalkFollowing(e + kBufferAhead, resident)) buffering_ = false;
    } else if (!WalkFollowing(e, resident)) {
        buffering_ = true;
    }

    Prefetch(e, source);

    if (!buffering_) {
        float t = EndOf(current_);
        while (e >= t) {
            if (++current_ == n) {
                current_ = 0;
                start_ += double(total_);
            }
            source.DrawFrame(current_);
            t += At(current_).duration;
        }
    }
    return e;
}

void GIFPlayback::Prefetch(float e, IGIFFrameSource& source) {
    WalkFollowing(e + kPrefetchAhead, [&](int32_t k, float t) {
        if (source.IsFrameResident(k))
            source.MarkFrameUsed(k);
        else
            source.RequestFrame(k, std::max(0.0f, t - e));
        return true;
    });
}

void GIFPlayback::ShowFrame(int32_t n, IGIFFrameSource& source) {
    if (Count() == 0) return;
    n = std::clamp(n, 0, Count() - 1);
    if (n < current_) {
        current_ = 0;
        source.DrawFrame(0);
    }
    while (current_ < n) source.DrawFrame(++current_);
}

double GIFPlayback::GetCurrentFrameEndTime() const {
    if (Count() == 0) return start_;
    return start_ + double(EndOf(current_));
}

bool GIFPlayback::IsBufferedUntil(float e, IGIFFrameSource& source) const {
    if (Count() == 0) return false;
    return WalkFollowing(e, [&](int32_t k, float) { return source.IsFrameResident(k); });
}

}  // namespace lorimo::render
