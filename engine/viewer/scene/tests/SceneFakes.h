#pragma once
// Stand-ins for what the viewer session gives the scene, for tests and the scene's fuzz target: a
// document held in memory as the session holds a loaded one, and a camera flight that moves in a
// straight line.

#include <memory>
#include <utility>

#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/Navigation.h"

namespace lorimo::viewer::testing {

// The viewer's own document, built from a root record as an open builds it.
using MemoryDocument = Document;

// A flight that takes `duration` seconds and moves every camera value linearly.
class LinearFlight final : public CameraTransition {
public:
    LinearFlight(const Camera& from, const Camera& to, float duration) : from_(from), to_(to), duration_(duration) {}
    float GetDuration() const override { return duration_; }
    Camera GetCamera(float time) const override {
        const double t = duration_ > 0 ? time / duration_ : 1.0;
        auto mix = [t](double a, double b) { return a + (b - a) * t; };
        return Camera{mix(from_.x, to_.x), mix(from_.y, to_.y), static_cast<float>(mix(from_.rotation, to_.rotation)),
                      mix(from_.sizeX, to_.sizeX), mix(from_.sizeY, to_.sizeY)};
    }
    const char* GetName() const override { return "Linear"; }

private:
    Camera from_, to_;
    float duration_;
};

class LinearFlightFactory final : public CameraTransitionFactory {
public:
    explicit LinearFlightFactory(float duration = 2.0f) : duration_(duration) {}
    std::unique_ptr<CameraTransition> Create(const Camera& from, const Camera& to, int32_t kind,
                                             bool flag) const override {
        ++created;
        lastKind = kind;
        lastFlag = flag;
        return std::make_unique<LinearFlight>(from, to, duration_);
    }
    mutable int created = 0;
    mutable int32_t lastKind = -1;
    mutable bool lastFlag = false;

private:
    float duration_;
};

}  // namespace lorimo::viewer::testing
