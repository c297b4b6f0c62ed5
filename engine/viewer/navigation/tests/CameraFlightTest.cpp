#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/viewer/navigation/CameraTransitions.h"

namespace lorimo::viewer {
namespace {

std::unique_ptr<CameraTransition> Fly(const Camera& from, const Camera& to, bool free = false, float speed = 1) {
    return CreateCameraTransition(from, to, free, speed);
}

TEST(CameraFlightTest, RandomPairsStartAndEndExactlyAndStayWithinTheLongestTime) {
    std::mt19937 random(56);
    std::uniform_real_distribution<double> position(-5000, 5000);
    std::uniform_real_distribution<double> size(1, 4000);
    std::uniform_real_distribution<float> rotation(0, 359.9f);
    for (int i = 0; i < 300; ++i) {
        const double w0 = size(random), w1 = size(random);
        const Camera from{position(random), position(random), rotation(random), w0, w0 * 0.75};
        const Camera to{position(random), position(random), rotation(random), w1, w1 * 0.5};
        const bool free = i % 2 == 1;
        const float speed = i % 3 == 0 ? 2.0f : 1.0f;
        const auto flight = Fly(from, to, free, speed);
        const float d = flight->GetDuration();
        EXPECT_GE(d, 0);
        EXPECT_LE(d, 5.0f / speed);
        EXPECT_EQ(flight->GetCamera(0), from);
        EXPECT_EQ(flight->GetCamera(d), to);
        EXPECT_EQ(flight->GetCamera(d + 1), to);
        EXPECT_EQ(flight->GetCamera(-1), from);
        for (float f : {0.25f, 0.5f, 0.75f}) {
            const Camera mid = flight->GetCamera(f * d);
            EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.sizeX) && mid.sizeX > 0) << i;
            EXPECT_GE(mid.rotation, 0);
            EXPECT_LT(mid.rotation, 360);
            EXPECT_NEAR(mid.sizeX / mid.sizeY, from.sizeX / from.sizeY, 1e-9) << "the from aspect is kept";
        }
    }
}

TEST(CameraFlightTest, KindsAndDurations) {
    const Camera home{0, 0, 0, 1000, 1000};
    // No change at all: an instant slideshow flight that shows the target at once.
    const auto still = Fly(home, home);
    EXPECT_STREQ(still->GetName(), "Slideshow");
    EXPECT_EQ(still->GetDuration(), 0);
    EXPECT_EQ(still->GetCamera(0), home);

    Camera turned = home;
    turned.rotation = 90;
    EXPECT_STREQ(Fly(home, turned, false, 2)->GetName(), "Slideshow");
    EXPECT_FLOAT_EQ(Fly(home, turned, false, 2)->GetDuration(), 0.6f);

    Camera near = home;
    near.x = 500;
    const auto shortMove = Fly(home, near);
    EXPECT_STREQ(shortMove->GetName(), "Slideshow");

    Camera far = home;
    far.x = 5000;
    const auto pathFlight = Fly(home, far);
    const auto freeFlight = Fly(home, far, true);
    EXPECT_STREQ(pathFlight->GetName(), "PathEagle");
    EXPECT_STREQ(freeFlight->GetName(), "FreeNavEagle");
    // The eagle zooms out on the way and back in at the end.
    const float d = pathFlight->GetDuration();
    EXPECT_GT(pathFlight->GetCamera(d / 2).sizeX, 1500);
    EXPECT_LT(pathFlight->GetCamera(d * 0.99f).sizeX, 1100);

    const auto* pathEagle = static_cast<const EagleTransition*>(pathFlight.get());
    const auto* freeEagle = static_cast<const EagleTransition*>(freeFlight.get());
    EXPECT_DOUBLE_EQ(pathEagle->GetProgress(pathFlight->GetDuration() / 2), 0.5);
    EXPECT_DOUBLE_EQ(freeEagle->GetProgress(freeFlight->GetDuration() / 4), 0.5);
    EXPECT_NEAR(freeEagle->GetProgress(freeFlight->GetDuration()), 1.0, 1e-12);

    Camera veryFar = home;
    veryFar.y = 1e7;
    EXPECT_FLOAT_EQ(Fly(home, veryFar)->GetDuration(), 3.0f / 1.34f);
    veryFar.rotation = 180;
    EXPECT_FLOAT_EQ(Fly(home, veryFar)->GetDuration(), 6.0f / 1.34f) << "a half turn doubles the time";
    EXPECT_FLOAT_EQ(Fly(home, veryFar, false, 2)->GetDuration(), 3.0f / 1.34f);
}

TEST(CameraFlightTest, TurnsTheShortWayRound) {
    const Camera from{0, 0, 350, 1000, 1000};
    const Camera to{0, 0, 10, 1000, 1000};
    const auto flight = Fly(from, to);
    const auto* slideshow = static_cast<const FlightTransition*>(flight.get());
    EXPECT_EQ(slideshow->GetStartRotation(), -10);
    EXPECT_EQ(slideshow->GetFrom().rotation, 350) << "the stored camera keeps its rotation";
    const float half = flight->GetCamera(flight->GetDuration() / 2).rotation;
    EXPECT_NEAR(half, 0, 1e-3f);
    const float quarter = flight->GetCamera(flight->GetDuration() / 4).rotation;
    EXPECT_NEAR(quarter, 355, 1e-3f) << "through 0, not through 180";

    const auto back = Fly(to, from);
    EXPECT_NEAR(back->GetCamera(back->GetDuration() / 4).rotation, 5, 1e-3f);
}

TEST(CameraFlightTest, NonFiniteCamerasFallBackToTheSlideshowFlight) {
    const Camera home;
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        Camera broken = home;
        broken.x = bad;
        for (const auto& flight : {Fly(home, broken), Fly(broken, home, true)}) {
            EXPECT_STREQ(flight->GetName(), "Slideshow") << bad;
            EXPECT_FLOAT_EQ(flight->GetDuration(), 1.2f);
        }
        Camera zero = home;
        zero.sizeX = 0;
        Camera moved = home;
        moved.x = 10;
        EXPECT_STREQ(Fly(zero, moved)->GetName(), "Slideshow") << "an eagle path over a zero width is not a number";
    }
}

TEST(CameraFlightTest, FactoryChoosesProfileAndSpeed) {
    const CameraFlightFactory factory(2.0f);
    const Camera home;
    Camera far = home;
    far.x = 5000;
    EXPECT_STREQ(factory.Create(home, far, 0, true)->GetName(), "PathEagle");
    EXPECT_STREQ(factory.Create(home, far, 1, true)->GetName(), "FreeNavEagle");
    EXPECT_FLOAT_EQ(factory.Create(home, far, 0, true)->GetDuration() * 2, factory.Create(home, far, 0, false)->GetDuration());
}

// ---- Animator ----

class FakeFlight final : public CameraTransition {
public:
    FakeFlight(Camera to, float duration) : to_(to), duration_(duration) {}
    float GetDuration() const override { return duration_; }
    Camera GetCamera(float time) const override {
        Camera c = to_;
        c.x = time >= duration_ ? to_.x : -time;
        return c;
    }
    const char* GetName() const override { return "Fake"; }

private:
    Camera to_;
    float duration_;
};

TEST(CameraAnimatorTest, SpringsAgreeWhateverTheFrameRate) {
    // One second in 60 updates or in 7 uneven ones ends within the thresholds of each other.
    auto run = [](const std::vector<double>& times) {
        CameraAnimator animator;
        animator.SetCamera(Camera{0, 0, 0, 1000, 1000});
        animator.Update(0);
        animator.SpringToCamera(Camera{300, -200, 40, 250, 250});
        for (double t : times) animator.Update(t);
        return animator.GetCamera();
    };
    std::vector<double> sixty, seven = {0.05, 0.1, 0.35, 0.4, 0.7, 0.9, 1.0};
    for (int i = 1; i <= 60; ++i) sixty.push_back(i / 60.0);
    const Camera a = run(sixty), b = run(seven);
    EXPECT_NEAR(a.x, b.x, a.sizeX / 3840);
    EXPECT_NEAR(a.y, b.y, a.sizeX / 3840);
    EXPECT_NEAR(1000 / a.sizeX, 1000 / b.sizeX, 5e-6);
    EXPECT_NEAR(a.rotation, b.rotation, 0.05);
    EXPECT_NEAR(a.x, 300 - 300 * 0.00023741235384, 0.5) << "99.98 % of the way after one second";
}

TEST(CameraAnimatorTest, PositionSpringSnapsNearAndMovesOtherwise) {
    CameraAnimator wide;
    wide.SetCamera(Camera{0, 0, 0, 5000, 5000});
    wide.Update(1.0);
    wide.SpringToPosition({1, 0});
    wide.Update(1.0);
    EXPECT_EQ(wide.GetCamera().x, 1) << "within 5000 / 3840 it snaps even with dt 0";
    EXPECT_FALSE(wide.IsSpringing());

    CameraAnimator narrow;
    narrow.Update(0);  // the first update: dt 0
    narrow.SpringToPosition({1, 0});
    narrow.Update(0);
    EXPECT_EQ(narrow.GetCamera().x, 0);
    narrow.Update(1);
    EXPECT_NEAR(narrow.GetCamera().x, 1 - 0.00023741235384, 1e-12);
    EXPECT_TRUE(narrow.IsSpringing());

    // The first update ever uses dt 0, wherever the clock stands.
    CameraAnimator fresh;
    fresh.SpringToPosition({100, 0});
    fresh.Update(50.0);
    EXPECT_EQ(fresh.GetCamera().x, 0);
}

TEST(CameraAnimatorTest, RotationSpringTurnsTheShortWay) {
    Camera c{0, 0, 350, 1000, 1000};
    const SpringRotationResult r = SpringRotationStep(c, 10, 0.1f);
    EXPECT_GT(r.rotation, 350);
    EXPECT_FALSE(r.done);
    c.rotation = 9.98f;
    EXPECT_TRUE(SpringRotationStep(c, 10, 0.0f).done);
}

TEST(CameraAnimatorTest, FlightsCountFromTheLastUpdateAndCompletionsMayChain) {
    CameraAnimator animator;
    animator.Update(10.0);
    int finished = 0;
    const Camera first{100, 0, 0, 1000, 1000};
    const Camera second{200, 0, 0, 1000, 1000};
    animator.StartTransition(std::make_unique<FakeFlight>(first, 1.0f), [&] {
        ++finished;
        EXPECT_EQ(animator.GetCamera(), first) << "the final camera shows before the callback";
        EXPECT_FALSE(animator.IsInTransition());
        animator.StartTransition(std::make_unique<FakeFlight>(second, 1.0f), [&] { finished += 10; });
    });
    animator.Update(10.5);
    EXPECT_EQ(animator.GetCamera().x, -0.5f) << "counted from 10.0, not from when it started";
    animator.Update(11.0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(animator.IsInTransition());
    animator.Update(12.0);
    EXPECT_EQ(finished, 11);
    EXPECT_EQ(animator.GetCamera(), second);

    // Cancelling, a new camera and springs drop the callback uncalled; finishing calls it.
    int calls = 0;
    animator.StartTransition(std::make_unique<FakeFlight>(first, 5.0f), [&] { ++calls; });
    animator.SpringToPosition({0, 0});
    EXPECT_FALSE(animator.IsInTransition());
    animator.StartTransition(std::make_unique<FakeFlight>(first, 5.0f), [&] { ++calls; });
    animator.SetCamera(Camera());
    animator.StartTransition(std::make_unique<FakeFlight>(first, 5.0f), [&] { ++calls; });
    EXPECT_FLOAT_EQ(animator.GetTransitionDuration(), 5.0f);
    animator.FinishTransition();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(animator.GetCamera(), first);
    EXPECT_EQ(animator.GetTransitionDuration(), 0.0f);
}

TEST(CameraAnimatorTest, ZoomSpringKeepsItsAnchorAndIgnoresRepeats) {
    CameraAnimator animator;
    animator.SetCamera(Camera{0, 0, 0, 1000, 1000});
    animator.Update(0);
    animator.SpringZoomTo({250, 0}, {500, 500});
    EXPECT_EQ(animator.GetTargetSize(), glm::dvec2(500, 500));
    EXPECT_EQ(animator.GetZoomAnchor(), glm::dvec2(250, 0));
    animator.Update(10);  // close to the target: the next update snaps
    animator.Update(20);
    EXPECT_EQ(animator.GetCamera().GetSize(), glm::dvec2(500, 500));
    EXPECT_NEAR(animator.GetCamera().x, 125, 1e-9) << "the anchor stays where it was on screen";

    // The same zoom target again does nothing, even over a running flight.
    animator.StartTransition(std::make_unique<FakeFlight>(Camera(), 5.0f));
    animator.SpringZoomTo({250, 0}, {500, 500});
    EXPECT_TRUE(animator.IsInTransition());

    animator.SetAspectRatio(2.0f);
    EXPECT_FALSE(animator.IsInTransition()) << "the flight finished first";
    EXPECT_EQ(animator.GetCamera().GetSize(), glm::dvec2(2000, 1000));
    animator.SetAspectRatio(0.5f);
    EXPECT_EQ(animator.GetCamera().GetSize(), glm::dvec2(1000, 2000));
}

}  // namespace
}  // namespace lorimo::viewer

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"

namespace lorimo::viewer {
namespace {

class LoadRecordingView final : public View {
public:
    LoadRecordingView(const ZObject& object, std::vector<std::string>& loads)
        : bounds_(object.GetLocalBounds()), id_(object.GetId()), loads_(loads) {}
    Box2f GetBounds() const override { return bounds_; }
    void Load(ViewLoadContext&) override { loads_.push_back(id_); }

private:
    Box2f bounds_;
    std::string id_;
    std::vector<std::string>& loads_;
};

std::string Square(const std::string& id, double x, double y, double size) {
    const std::string n = std::to_string(size);
    return "<zSquare><id><string value=\"" + id + "\"/></id><localToWorld><transform2D x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" rotation=\"0\" scale=\"1\"/></localToWorld><width><double value=\"" +
           n + "\"/></width><height><double value=\"" + n + "\"/></height></zSquare>";
}

// The scene's loading order with the real flights: objects load in the order the path's flights
// first show them wholly.
TEST(CameraFlightTest, ScenesLoadInPathOrderWithTheRealFlights) {
    auto document = testing::ReadDocument(
        "<lorimo><zObjects><array>" + Square("A", 0, 0, 10) + Square("B", 100, 0, 10) + Square("C", 200, 0, 10) +
        Square("x2", 150, 0, 4) + Square("x1", 50, 0, 4) + Square("far", 0, 500, 4) +
        "</array></zObjects><xFields><xField name=\"lorimoType\"><xEnum type=\"LorimoType\" "
        "value=\"converted-from-core\"/></xField></xFields></lorimo>");
    Scene scene;
    scene.SetDocument(document.get(), ViewerConfig());
    std::vector<std::string> loads;
    std::vector<std::unique_ptr<LoadRecordingView>> views;
    for (ZObject* object : scene.GetObjects()) {
        views.push_back(std::make_unique<LoadRecordingView>(*object, loads));
        object->SetView(views.back().get());
    }
    auto find = [&](const char* id) { return scene.GetEntityStore().Find(id); };
    ZPath path;
    for (const char* id : {"A", "B", "C"}) path.steps.emplace_back(find(id), "");
    ViewLoadContext context;
    scene.LoadViewsInPathOrder(path, context, CameraFlightFactory());
    EXPECT_EQ(loads, (std::vector<std::string>{"A", "x1", "B", "x2", "C", "far"}));
}

}  // namespace
}  // namespace lorimo::viewer
