#include "engine/viewer/navigation/vemba/FadeKind.h"

#include <ostream>

namespace lorimo::viewer::vemba {

std::ostream& operator<<(std::ostream& os, FadeKind kind) {
    switch (kind) {
        case FadeKind::PageFade: return os << "PageFade";
        case FadeKind::FlyToOverview: return os << "FlyToOverview";
        case FadeKind::FlyToTopic: return os << "FlyToTopic";
        case FadeKind::Action: return os << "Action";
        case FadeKind::ViewModeFade: return os << "ViewModeFade";
        case FadeKind::Instant: return os << "Instant";
    }
    return os;
}

std::pair<float, float> GetFadeTiming(FadeKind kind, float speed) {
    float delay = 0.15f;
    float duration = 0.2f;
    switch (kind) {
        case FadeKind::FlyToOverview: delay = 0.25f, duration = 0.3f; break;
        case FadeKind::FlyToTopic: delay = 0.45f, duration = 0.3f; break;
        case FadeKind::Action: delay = 0.0f, duration = 0.28f; break;
        case FadeKind::ViewModeFade: delay = 0.0f, duration = 0.5f; break;
        case FadeKind::Instant: delay = 0.0f, duration = 0.0f; break;
        default: break;
    }
    if (speed > 0.0f) {
        delay /= speed;
        duration /= speed;
    }
    return {delay, duration};
}

}  // namespace lorimo::viewer::vemba
