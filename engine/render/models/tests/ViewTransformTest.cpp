#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/models/ViewTransform.h"
#include "engine/render/scene/Projection.h"

namespace lorimo::render {
namespace {

// A 2D canvas camera looking at (0, 0)-(w, h), y down, over a w x h viewport at 1 point a pixel.
Projection CanvasCamera(float w, float h) {
    Projection p = Projection::Orthographic(-w / 2, w / 2, h / 2, -h / 2, -1, 1);
    p.position = {w / 2, h / 2, 0};
    p.viewport[2] = w, p.viewport[3] = h;
    return p;
}

TEST(ViewTransform, ViewportAndDeviceRoundTrips) {
    const float viewports[][4] = {{0, 0, 640, 480}, {10, 20, 300, 200}, {-5, 7.5f, 33, 1}};
    const glm::vec2 pixels[] = {{0, 0}, {640, 480}, {17.25f, 3.5f}, {-100, 900}};
    for (const auto& vp : viewports) {
        const glm::vec2 topLeft = ViewportToDevice(vp, {vp[0], vp[1]});
        EXPECT_FLOAT_EQ(topLeft.x, -1);
        EXPECT_FLOAT_EQ(topLeft.y, 1);
        const glm::vec2 bottomRight = ViewportToDevice(vp, {vp[0] + vp[2], vp[1] + vp[3]});
        EXPECT_FLOAT_EQ(bottomRight.x, 1);
        EXPECT_FLOAT_EQ(bottomRight.y, -1);
        for (const glm::vec2& p : pixels) {
            const glm::vec2 back = DeviceToViewport(vp, ViewportToDevice(vp, p));
            EXPECT_NEAR(back.x, p.x, 1e-3) << vp[2] << " x " << vp[3];
            EXPECT_NEAR(back.y, p.y, 1e-3) << vp[2] << " x " << vp[3];
        }
    }
}

TEST(ViewTransform, AffineTransformsAndTheirInversesRoundTrip) {
    const double transforms[][6] = {
        {1, 0, 0, 1, 0, 0},
        {2, 0, 0, 3, 10, -20},
        {0, 1, -1, 0, 5, 5},            // a quarter turn
        {0.5, 0.25, -1.5, 2, 100, 7},  // skewed
    };
    const glm::vec2 points[] = {{0, 0}, {1, 2}, {-30.5f, 12.25f}};
    for (const auto& m : transforms) {
        glm::dvec2 mapped[3];
        glm::vec2 back[3];
        TransformPoints(m, points, mapped, 3);
        InverseTransformPoints(m, mapped, back, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(back[i].x, points[i].x, 1e-4);
            EXPECT_NEAR(back[i].y, points[i].y, 1e-4);
        }
        const Box2f box(-3, 1, 8, 4);
        const Box2f boxBack = InverseTransformBox(m, TransformBox(m, box));
        // A turned or skewed box comes back as the box of its mapped corners, never smaller.
        EXPECT_LE(boxBack.minX, box.minX + 1e-4f);
        EXPECT_LE(boxBack.minY, box.minY + 1e-4f);
        EXPECT_GE(boxBack.maxX, box.maxX - 1e-4f);
        EXPECT_GE(boxBack.maxY, box.maxY - 1e-4f);
    }
    const double scale[6] = {2, 0, 0, 3, 10, -20};
    const Box2d mapped = TransformBox(scale, Box2f(0, 0, 1, 1));
    EXPECT_EQ(mapped, Box2d(10, -20, 12, -17));
}

TEST(ViewTransform, CanvasCameraRecord) {
    const ViewTransform view(CanvasCamera(200, 100), 2);
    EXPECT_FALSE(view.IsPerspective());
    EXPECT_EQ(view.viewport[2], 400);
    EXPECT_EQ(view.viewport[3], 200);
    EXPECT_NEAR(view.viewBox.minX, 0, 1e-9);
    EXPECT_NEAR(view.viewBox.minY, 0, 1e-9);
    EXPECT_NEAR(view.viewBox.maxX, 200, 1e-9);
    EXPECT_NEAR(view.viewBox.maxY, 100, 1e-9);
    EXPECT_DOUBLE_EQ(view.origin.x, 100);
    EXPECT_DOUBLE_EQ(view.origin.y, 50);
    // Two pixels of a 2x viewport are one world unit.
    EXPECT_FLOAT_EQ(float(view.pixelScale), 1.0f);

    const ViewTransform perspective(Projection::Frustum(-1, 1, 1, -1, 1, 100), 1);
    EXPECT_TRUE(perspective.IsPerspective());
}

TEST(ViewTransform, ExplicitMatricesGiveTheSameDerivedValues) {
    const Projection camera = CanvasCamera(200, 100);
    const ViewTransform a(camera, 1);
    const ViewTransform b(camera.GetViewMatrix(), camera.GetProjectionMatrix(), camera.viewport, 1, 4.5);
    EXPECT_EQ(b.viewBox, a.viewBox);
    EXPECT_EQ(b.viewProjection, a.viewProjection);
    EXPECT_EQ(b.pixelScale, a.pixelScale);
    EXPECT_EQ(b.time, 4.5);
    EXPECT_FALSE(b.freezeAnimations || b.impostorsOnly || b.noShadows);
}

TEST(ViewTransform, ProjectionsOfPointsVectorsAndSizes) {
    const ViewTransform view(CanvasCamera(200, 100), 1);
    const double entity[6] = {3, 0, 0, 3, 20, 10};  // scale 3, moved to (20, 10)
    float m[16];
    view.EntityMatrix(entity, m);

    const glm::vec2 pixel = ProjectPoint(m, glm::vec2(10, 5), view.viewport);
    EXPECT_NEAR(pixel.x, 50, 1e-3);
    EXPECT_NEAR(pixel.y, 25, 1e-3);
    const glm::dvec2 world = PixelToWorld(view.viewProjection, pixel, view.viewport);
    EXPECT_NEAR(world.x, 50, 1e-3);
    EXPECT_NEAR(world.y, 25, 1e-3);
    const glm::dvec2 p3 = ProjectPoint(view.viewProjection, glm::dvec3(50, 25, 0), view.viewport);
    EXPECT_NEAR(p3.x, 50, 1e-9);
    EXPECT_NEAR(p3.y, 25, 1e-9);

    const glm::dvec2 v = ProjectVector(m, glm::vec2(1, 2), view.viewport);
    EXPECT_NEAR(v.x, 3, 1e-4);
    EXPECT_NEAR(v.y, 6, 1e-4);
    const glm::dvec2 size = ProjectedSize(m, 10, 20, view.viewport);
    EXPECT_NEAR(size.x, 30, 1e-4);
    EXPECT_NEAR(size.y, 60, 1e-4);
    EXPECT_EQ(view.ProjectedSize(m, 10, 20), size);
    EXPECT_NEAR(ProjectedArea(m, 10, 20, view.viewport), 1800, 1e-2);
    EXPECT_NEAR(UnitPixelScale(m, view.viewport), 3, 1e-5);
}

TEST(ViewTransform, MatrixHelpers) {
    const glm::dmat4 m = glm::translate(glm::scale(glm::dmat4(1.0), glm::dvec3(2, 4, 8)), glm::dvec3(1, -2, 3));
    const glm::dmat4 product = Multiply4x4(m, Inverse4x4(m));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[c][r], c == r ? 1.0 : 0.0, 1e-12);
    const glm::dvec3 d = HomogeneousDivide(glm::dvec4(2, 4, 6, 2));
    EXPECT_EQ(d, glm::dvec3(1, 2, 3));

    float a[16], b[16];
    SetIdentity(a);
    CopyMatrix(a, b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], i % 5 == 0 ? 1.0f : 0.0f);
    Float2x4 rows;
    EXPECT_EQ(rows.rows[0][0], 1);
    EXPECT_EQ(rows.rows[1][1], 1);
    rows.Set2x2(0, -1, 1, 0);
    EXPECT_EQ(rows.rows[0][1], -1);
    EXPECT_EQ(rows.rows[1][0], 1);
    EXPECT_EQ(rows.rows[0][3], 0);
}

}  // namespace
}  // namespace lorimo::render
