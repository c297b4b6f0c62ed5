#pragma once
// Camera flights. The eagle flight zooms out while it travels and in again at the end (the optimal
// zoom-and-pan path of van Wijk and Nuij, 2003), for long moves and large zoom changes; the
// slideshow flight interpolates directly, for short moves, moves without translation and as the
// fallback when the eagle path cannot be computed. A flight never changes after construction.

#include <memory>

#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer {

// Both cameras and the duration. The start rotation is moved by a full turn when that makes the
// turn shorter than 180 degrees (350 to 10 turns through 0); the stored from camera keeps its own.
class FlightTransition : public CameraTransition {
public:
    float GetDuration() const override { return duration_; }
    // The to camera from the duration on, else the from camera at or before 0, else a sample.
    Camera GetCamera(float time) const override;
    const Camera& GetFrom() const { return from_; }
    const Camera& GetTo() const { return to_; }
    float GetStartRotation() const { return startRotation_; }
    float GetEndRotation() const { return endRotation_; }

protected:
    FlightTransition(const Camera& from, const Camera& to, float duration);
    virtual Camera Sample(float time) const = 0;

    Camera from_;
    Camera to_;
    float startRotation_;
    float endRotation_;
    float duration_;
};

class EagleTransition : public FlightTransition {
public:
    // 0..1 over the duration.
    virtual double GetProgress(double time) const = 0;
    // The length of the path in the eagle metric.
    double GetPathLength() const { return pathLength_; }

protected:
    EagleTransition(const Camera& from, const Camera& to, float duration, double rho);
    Camera Sample(float time) const override;

private:
    double directionX_ = 0;
    double directionY_ = 0;
    double rho_;
    double r0_ = 0;
    double u0_ = 0;
    double u1_ = 0;
    double w0_;
    double w1_;
    double pathLength_ = 0;
};

// Flights along the presentation path: ease in and out.
class PathEagleTransition final : public EagleTransition {
public:
    PathEagleTransition(const Camera& from, const Camera& to, float duration);
    const char* GetName() const override { return "PathEagle"; }
    double GetProgress(double time) const override;
};

// Flights of free navigation: linear over the first quarter, then a cubic ease-out.
class FreeNavEagleTransition final : public EagleTransition {
public:
    FreeNavEagleTransition(const Camera& from, const Camera& to, float duration);
    const char* GetName() const override { return "FreeNavEagle"; }
    double GetProgress(double time) const override;
};

class SlideshowTransition final : public FlightTransition {
public:
    SlideshowTransition(const Camera& from, const Camera& to, float duration);
    const char* GetName() const override { return "Slideshow"; }

protected:
    Camera Sample(float time) const override;
};

// The flight between two cameras; a larger speed gives a shorter flight (at most 5 s / speed).
std::unique_ptr<CameraTransition> CreateCameraTransition(const Camera& from, const Camera& to, bool freeNavigation,
                                                         float speed);

// The scene's flight factory over CreateCameraTransition.
class CameraFlightFactory final : public CameraTransitionFactory {
public:
    explicit CameraFlightFactory(float speed = 1.0f) : speed_(speed) {}
    std::unique_ptr<CameraTransition> Create(const Camera& from, const Camera& to, int32_t kind,
                                             bool atConfiguredSpeed) const override;

private:
    float speed_;
};

}  // namespace lorimo::viewer
