#include "engine/viewer/navigation/CameraTransitions.h"

#include <algorithm>
#include <cmath>

namespace lorimo::viewer {

namespace {

constexpr double kEpsilon49 = 1.7763568394002505e-15;  // 2^-49

double EaseInOutQuadratic(double f) { return f < 1 ? 0.5 * f * f : -0.5 * ((f - 3) * (f - 1) - 1); }

}  // namespace

FlightTransition::FlightTransition(const Camera& from, const Camera& to, float duration)
    : from_(from), to_(to), startRotation_(from.rotation), endRotation_(to.rotation), duration_(duration) {
    if (std::fabs(endRotation_ - startRotation_) > 180.0f) startRotation_ += endRotation_ > startRotation_ ? 360.0f : -360.0f;
}

Camera FlightTransition::GetCamera(float time) const {
    if (time >= duration_) return to_;
    if (time <= 0) return from_;
    return Sample(time);
}

EagleTransition::EagleTransition(const Camera& from, const Camera& to, float duration, double rho)
    : FlightTransition(from, to, duration), rho_(rho), w0_(from.sizeX), w1_(to.sizeX) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double h = std::sqrt(dx * dx + dy * dy);
    const double rho2 = rho * rho;
    const double b0 = (w1_ * w1_ - w0_ * w0_ + rho2 * rho2 * h * h) / (2 * rho2 * h * w0_);
    const double b1 = (w1_ * w1_ - w0_ * w0_ - rho2 * rho2 * h * h) / (2 * rho2 * h * w1_);
    r0_ = -std::asinh(b0);
    pathLength_ = (std::asinh(b0) - std::asinh(b1)) / rho;
    directionX_ = dx / h;
    directionY_ = dy / h;
    u1_ = h;
}

Camera EagleTransition::Sample(float time) const {
    const double v = GetProgress(time);
    const double aspect = from_.sizeX / from_.sizeY;
    const double s = pathLength_ * v * rho_ + r0_;
    const double u = (std::exp(s - r0_) - std::exp(r0_ - s)) / (std::exp(s) + std::exp(-s)) * w0_ / (rho_ * rho_) + u0_;
    const double w = std::cosh(r0_) * w0_ / std::cosh(s);
    Camera camera;
    camera.x = from_.x + u * directionX_;
    camera.y = from_.y + u * directionY_;
    camera.sizeX = w;
    camera.sizeY = w / aspect;
    camera.SetRotation(static_cast<float>(startRotation_ + (static_cast<double>(endRotation_) - startRotation_) * v));
    return camera;
}

PathEagleTransition::PathEagleTransition(const Camera& from, const Camera& to, float duration)
    : EagleTransition(from, to, duration, 1.4) {}

double PathEagleTransition::GetProgress(double time) const { return EaseInOutQuadratic(time / (0.5 * duration_)); }

FreeNavEagleTransition::FreeNavEagleTransition(const Camera& from, const Camera& to, float duration)
    : EagleTransition(from, to, duration, 1.15) {}

double FreeNavEagleTransition::GetProgress(double time) const {
    const double f = time / (0.25 * duration_);
    if (f < 1) return 0.5 * f;
    const double g = (f - 1) / 3 - 1;
    return 0.5 * (g * g * g + 2);
}

SlideshowTransition::SlideshowTransition(const Camera& from, const Camera& to, float duration)
    : FlightTransition(from, to, duration) {}

Camera SlideshowTransition::Sample(float time) const {
    const double aspect = from_.sizeX / from_.sizeY;
    const double e = EaseInOutQuadratic(time / (0.5 * duration_));
    Camera camera;
    camera.x = from_.x + (to_.x - from_.x) * e;
    camera.y = from_.y + (to_.y - from_.y) * e;
    const double inverse = 1 / from_.sizeX + (1 / to_.sizeX - 1 / from_.sizeX) * e;
    camera.sizeX = 1 / inverse;
    camera.sizeY = camera.sizeX / aspect;
    camera.SetRotation(startRotation_ + time * (endRotation_ - startRotation_) / duration_);
    return camera;
}

std::unique_ptr<CameraTransition> CreateCameraTransition(const Camera& from, const Camera& to, bool freeNavigation,
                                                         float speed) {
    auto finite = [](const Camera& c) {
        return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.rotation) && std::isfinite(c.sizeX) &&
               std::isfinite(c.sizeY);
    };
    // Nothing can be flown through a camera that is not a number: the direct flight ends on the
    // target at its time.
    if (!finite(from) || !finite(to)) return std::make_unique<SlideshowTransition>(from, to, 1.2f / speed);
    float a = from.rotation;
    if (std::fabs(to.rotation - a) > 180.0f) a += to.rotation > a ? 360.0f : -360.0f;
    const double b = std::fabs(static_cast<double>(a) - to.rotation);
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double h = std::sqrt(dx * dx + dy * dy);
    const double w0 = from.sizeX, w1 = to.sizeX;
    const double m = std::fabs(1 - w1 / w0);

    if (h <= 1e-60) {
        const bool unchanged = b <= std::fabs(static_cast<double>(a)) * kEpsilon49 && m <= kEpsilon49;
        return std::make_unique<SlideshowTransition>(from, to, unchanged ? 0.0f : 1.2f / speed);
    }
    const double rho = freeNavigation ? 1.15 : 1.4;
    const double rho2 = rho * rho;
    const double b0 = (w1 * w1 - w0 * w0 + rho2 * rho2 * h * h) / (2 * rho2 * h * w0);
    const double b1 = (w1 * w1 - w0 * w0 - rho2 * rho2 * h * h) / (2 * rho2 * h * w1);
    const float pathLength = static_cast<float>((std::asinh(b0) - std::asinh(b1)) / rho);

    float base;
    if (!std::isfinite(pathLength)) {
        base = NAN;
    } else if (pathLength < 0.3f) {
        base = 1.2f;
    } else if (pathLength > 5.3f) {
        base = 3.0f;
    } else {
        base = (pathLength - 0.3f) * 0.36f + 1.2f;
    }
    float duration = static_cast<float>((b / 180 + 1) * base / 1.34);
    if (std::isnan(duration)) return std::make_unique<SlideshowTransition>(from, to, 1.2f / speed);
    duration = std::min(duration, 5.0f) / speed;
    if (m < 0.3 && b < 5 && h < 1.8 * w1) return std::make_unique<SlideshowTransition>(from, to, duration);
    if (freeNavigation) return std::make_unique<FreeNavEagleTransition>(from, to, duration);
    return std::make_unique<PathEagleTransition>(from, to, duration);
}

std::unique_ptr<CameraTransition> CameraFlightFactory::Create(const Camera& from, const Camera& to, int32_t kind,
                                                              bool atConfiguredSpeed) const {
    return CreateCameraTransition(from, to, kind == 1, atConfiguredSpeed ? speed_ : 1.0f);
}

}  // namespace lorimo::viewer
