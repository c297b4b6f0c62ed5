#include "engine/render/images/VIGPlayback.h"

#include <cmath>

namespace lorimo::render {

int32_t FindVIGFrame(const std::vector<image::AnimFrameInfo>& frames, double seconds) {
    if (frames.empty()) return -1;
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms > frames[0].startTime)) return 0;
    size_t low = 0, high = frames.size();  // frames[low].startTime <= ms < frames[high].startTime
    while (high - low > 1) {
        const size_t mid = low + (high - low) / 2;
        if (frames[mid].startTime <= ms) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return static_cast<int32_t>(low);
}

float VIGClock::Update(double now, double length) {
    if (start < 0.0) {
        start = now;
        renderedTime = 0.0f;
    }
    if (!(length > 0.0)) return 0.0f;
    const double elapsed = now - start > 0.0 ? now - start : 0.0;
    if (std::isinf(length)) return static_cast<float>(elapsed);
    float d = static_cast<float>(std::fmod(elapsed, length)) - renderedTime;
    if (d < 0.0f) d += static_cast<float>(length);
    const float t = static_cast<float>(std::fmod(static_cast<double>(d) + renderedTime, length));
    return t < 0.0f ? 0.0f : t;
}

double VIGClock::FrameEndTime(double now, const image::AnimFrameInfo& current) const {
    const uint32_t end = static_cast<uint32_t>(current.startTime) + static_cast<uint32_t>(current.duration);
    return now - renderedTime + end * 0.001;
}

bool UpdateVIGBuffering(bool buffering, const std::vector<image::AnimFrameInfo>& frames, int32_t f, float t,
                        const VIGFrameReady& ready) {
    if (f < 0 || static_cast<size_t>(f) >= frames.size()) return buffering;
    if (!buffering) return !ready(frames[static_cast<size_t>(f)]);
    const double horizon = (static_cast<double>(t) + 0.5) * 1000.0;
    int64_t walked = frames[static_cast<size_t>(f)].startTime;
    size_t k = static_cast<size_t>(f);
    do {
        if (static_cast<double>(walked) > horizon) break;
        if (!ready(frames[k])) return true;
        walked += frames[k].duration;
        k = (k + 1) % frames.size();
    } while (k != static_cast<size_t>(f));
    return false;
}

void PrefetchVIGFrames(const std::vector<image::AnimFrameInfo>& frames, int32_t f, uint32_t renderFrame,
                       const std::function<void(int32_t frame, uint32_t frameNumber)>& request,
                       uint32_t leadFrames) {
    if (frames.empty()) return;
    if (frames.size() == 1) {
        request(0, renderFrame);
        return;
    }
    if (f < 0 || static_cast<size_t>(f) >= frames.size()) f = 0;
    int64_t budget = 1000;
    int32_t count = 2;
    size_t k = static_cast<size_t>(f);
    do {
        request(static_cast<int32_t>(k), renderFrame + leadFrames);
        budget -= frames[k].duration;
        --count;
        k = (k + 1) % frames.size();
    } while ((budget >= 0 || count > 0) && k != static_cast<size_t>(f));
}

}  // namespace lorimo::render
