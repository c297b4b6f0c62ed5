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
    LinearFlight(const Camera& from, const Camera& to, double duration) : from_(from), to_(to), duration_(duration) {}
    double GetDuration() const override { return duration_; }
    Camera GetCamera(double time) const override {
        const double t = duration_ > 0 ? time / duration_ : 1.0;
        auto mix = [t](double a, double b) { return a + (b - a) * t; };
        return Camera{mix(from_.x, to_.x), mix(from_.y, to_.y), mix(from_.rotation, to_.rotation),
                      mix(from_.sizeX, to_.sizeX), mix(from_.sizeY, to_.sizeY)};
    }

private:
    Camera from_, to_;
    double duration_;
};

class LinearFlightFactory final : public CameraTransitionFactory {
public:
    explicit LinearFlightFactory(double duration = 2.0) : duration_(duration) {}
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
    double duration_;
};

}  // namespace lorimo::viewer::testing
