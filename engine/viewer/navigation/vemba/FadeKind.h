#pragma once
// The kinds of move after which the edition viewer fades topic content, and how long each waits
// before its fade starts and how long the fade takes.

#include <cstdint>
#include <iosfwd>
#include <utility>

namespace lorimo::viewer::vemba {

enum class FadeKind : int32_t {
    PageFade = 0,
    FlyToOverview = 1,
    FlyToTopic = 2,
    Action = 3,
    ViewModeFade = 4,
    Instant = 5,
};

// The name; nothing for a value outside the enumeration.
std::ostream& operator<<(std::ostream& os, FadeKind kind);

// (delay, duration) in seconds; a value outside the enumeration times like a page fade. A speed
// above 0 divides both; any other speed (0, negative, NaN) leaves them as they are.
std::pair<float, float> GetFadeTiming(FadeKind kind, float speed);

}  // namespace lorimo::viewer::vemba
