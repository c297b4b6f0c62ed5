#include <gtest/gtest.h>

#include <sstream>

#include "engine/viewer/navigation/CameraGeometry.h"

namespace lorimo::viewer {
namespace {

std::string Text(const Camera& camera) {
    std::ostringstream os;
    os << camera;
    return os.str();
}

TEST(CameraTest, DefaultsTextAndRotationNormalisation) {
    EXPECT_EQ(Text(Camera()), "Camera(px=0, py=0, r=0, sx=1000, sy=1000)");
    EXPECT_EQ(Text(Camera{1.5, -2, 90.5f, 400, 300}), "Camera(px=1.5, py=-2, r=90.5, sx=400, sy=300)");

    const struct {
        float in;
        float out;
    } rotations[] = {{360, 0}, {-90, 270}, {359.5f, 359.5f}, {725, 5}, {0, 0}, {-720, 0}};
    for (const auto& r : rotations) {
        Camera camera;
        camera.SetRotation(r.in);
        EXPECT_EQ(camera.rotation, r.out) << r.in;
    }
    Camera turned;
    turned.SetRotation(350);
    turned.Rotate(20);
    EXPECT_FLOAT_EQ(turned.rotation, 10);
    EXPECT_EQ(Camera::FromPositionAndSize({0, 0}, {1, 1}, -90).rotation, -90) << "kept as given";

    Camera zoomed{0, 0, 0, 400, 200};
    zoomed.Zoom(2);
    EXPECT_EQ(zoomed.GetSize(), glm::dvec2(200, 100));
    EXPECT_FLOAT_EQ(zoomed.GetAspectRatio(), 2.0f);
}

TEST(CameraTest, ConversionsRoundTripThroughNormalisedSpace) {
    const glm::ivec4 viewport(10, 20, 100, 50);
    EXPECT_EQ(NormalizedToViewport({-1, -1}, viewport), glm::vec2(10, 20));
    EXPECT_EQ(NormalizedToViewport({1, 1}, viewport), glm::vec2(110, 70));
    EXPECT_EQ(ViewportToNormalized({110, 70}, viewport), glm::vec2(1, 1));
    EXPECT_EQ(NormalizedVectorToViewport({1, -1}, viewport), glm::vec2(50, -25));

    const Camera plain{100, 50, 0, 400, 200};
    EXPECT_EQ(WorldToNormalized(plain, {100, 50}), glm::vec2(0, 0));
    EXPECT_EQ(WorldToNormalized(plain, {300, 50}), glm::vec2(1, 0));
    EXPECT_EQ(NormalizedToWorld(plain, {1, 0}), glm::dvec2(300, 50));

    // Rotated cameras: every conversion pair inverts the other.
    for (float rotation : {0.0f, 30.0f, 90.0f, 212.5f}) {
        const Camera camera{-40, 70, rotation, 640, 360};
        const glm::dvec2 point(123.25, -17.5);
        const glm::dvec2 back = NormalizedToWorld(camera, WorldToNormalized(camera, point));
        EXPECT_NEAR(back.x, point.x, 1e-3) << rotation;
        EXPECT_NEAR(back.y, point.y, 1e-3) << rotation;
        const glm::dvec2 viaPixels = ViewportToWorld(WorldToViewport(point, camera, viewport), camera, viewport);
        EXPECT_NEAR(viaPixels.x, point.x, 1e-2) << rotation;
        EXPECT_NEAR(viaPixels.y, point.y, 1e-2) << rotation;
        const glm::dvec2 vector = ViewportVectorToWorld(WorldVectorToViewport({5, -3}, camera, viewport), camera, viewport);
        EXPECT_NEAR(vector.x, 5, 1e-3);
        EXPECT_NEAR(vector.y, -3, 1e-3);
    }
    // A quarter turn: the camera's right edge shows the world above its centre (y grows down).
    const Camera quarter{0, 0, 90, 100, 100};
    const glm::vec2 n = WorldToNormalized(quarter, {0, -50});
    EXPECT_NEAR(n.x, 1, 1e-6);
    EXPECT_NEAR(n.y, 0, 1e-6);
}

TEST(CameraTest, FittingAndPlacement) {
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(0, 0, 1920, 1200), glm::ivec2(16, 9)), glm::ivec4(0, 60, 1920, 1080));
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(0, 0, 1200, 1200), glm::ivec2(16, 9)), glm::ivec4(0, 262, 1200, 675));
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(5, 5, 0, 100), glm::ivec2(16, 9)).z, 1) << "never below 1";
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(0, 0, 1920, 1200), 16.0f / 9.0f), glm::ivec4(0, 60, 1920, 1080));
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(0, 0, 1000, 1000), 0.5f), glm::ivec4(250, 0, 500, 1000));
    EXPECT_EQ(FitRectToAspectRatio(glm::ivec4(0, 0, 1000, 1000), 0.0f), glm::ivec4(500, 0, 1, 1000)) << "no undefined cast";

    EXPECT_EQ(FitSizeToAspectRatio(glm::dvec2(100, 100), 2.0f), glm::dvec2(200, 100));
    EXPECT_EQ(FitSizeToAspectRatio(glm::dvec2(300, 100), 2.0f), glm::dvec2(300, 150));
    EXPECT_EQ(FitSizeToAspectRatio(glm::dvec2(300, 100), glm::dvec2(4, 4)), glm::dvec2(300, 300));
    EXPECT_EQ(FitSizeToAspectRatio(glm::dvec2(100, 300), glm::dvec2(2, 1)), glm::dvec2(600, 300));

    const Box2d bounds = GetRotatedBounds(Camera{0, 0, 45, 100, 100});
    EXPECT_NEAR(bounds.maxX, 70.7107, 1e-4);
    EXPECT_NEAR(bounds.minY, -70.7107, 1e-4);

    EXPECT_EQ(Camera::FromBox(Box2d(0, 0, 100, 50), 1.0f), (Camera{50, 25, 0, 100, 100}));
    const Camera placed = CameraFromPlacedBox(SimilarityTransform({10, 20}, 2.0, 0.5), Box2d(-1, -2, 3, 2));
    EXPECT_DOUBLE_EQ(placed.sizeX, 8);
    EXPECT_DOUBLE_EQ(placed.sizeY, 8);
    EXPECT_FLOAT_EQ(placed.rotation, static_cast<float>(360 - 0.5 * kDegreesPerRadian));
    EXPECT_NEAR(placed.x, 10 + 2 * std::cos(0.5), 1e-12);

    const Camera camera{5, 6, 30, 400, 200};
    const SimilarityTransform t = camera.ToSimilarityTransform(glm::ivec4(0, 0, 800, 400));
    EXPECT_EQ(t.scale, 2);
    EXPECT_EQ(t.rotation, 30);
    EXPECT_EQ(Camera::FromSimilarityTransform(t, glm::ivec2(800, 400)), camera);
}

}  // namespace
}  // namespace lorimo::viewer
