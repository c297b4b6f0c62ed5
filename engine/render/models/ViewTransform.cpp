#include "engine/render/models/ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/matrix.hpp>

#include "engine/render/scene/Projection.h"

namespace lorimo::render {

// ---- ViewTransform ----

ViewTransform::ViewTransform(const Projection& camera, float scale)
    : view(camera.GetViewMatrix()),
      projection(camera.GetProjectionMatrix()),
      contentScale(scale),
      time(camera.time),
      freezeAnimations(camera.freezeAnimations),
      impostorsOnly(camera.impostorsOnly),
      noShadows(camera.noShadows) {
    for (int i = 0; i < 4; ++i) viewport[i] = camera.viewport[i] * scale;
    Derive();
}

ViewTransform::ViewTransform(const glm::dmat4& v, const glm::dmat4& p, const float vp[4], float scale, double t)
    : view(v),
      projection(p),
      contentScale(scale),
      time(t),
      freezeAnimations(false),
      impostorsOnly(false),
      noShadows(false) {
    std::copy(vp, vp + 4, viewport);
    Derive();
}

void ViewTransform::Derive() {
    origin = -glm::dvec3(view[3]);
    axis = glm::dvec3(view[2]);
    viewProjection = projection * view;
    perspective = projection[2][3] != 0.0;
    viewBox = GetVisibleArea(1.0);
    const float larger = std::max(float(std::fabs(projection[0][0])) * viewport[2],
                                  float(std::fabs(projection[1][1])) * viewport[3]);
    pixelScale = 2.0f / (0.5f * larger);
}

Box2d ViewTransform::GetVisibleArea(double z) const {
    const double e = (projection[2][2] * z + projection[3][2]) / (projection[2][3] * z + projection[3][3]);
    const glm::dmat4 inverse = glm::inverse(viewProjection);
    Box2d box;
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const glm::dvec3 w = HomogeneousDivide(inverse * glm::dvec4(c[0], c[1], e, 1.0));
        box.Extend(glm::dvec2(w.x, w.y));
    }
    return box;
}

double ViewTransform::GetMinVisibleRadius() const {
    return (glm::dot(origin, axis) * projection[2][3] + projection[3][3]) * pixelScale;
}

void ViewTransform::EntityMatrix(const double a[6], float out[16]) const {
    glm::dmat4 world(1.0);
    world[0][0] = a[0], world[0][1] = a[1];
    world[1][0] = a[2], world[1][1] = a[3];
    world[3][0] = a[4], world[3][1] = a[5];
    const glm::dmat4 m = viewProjection * world;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = float(m[c][r]);
}

glm::dvec2 ViewTransform::ProjectedSize(const float m[16], double sx, double sy) const {
    return render::ProjectedSize(m, sx, sy, viewport);
}

// ---- 2D affine transforms ----

namespace {

struct Inverse2D {
    double a, b, c, d, tx, ty;
};

Inverse2D Invert(const double m[6]) {
    const double det = m[0] * m[3] - m[1] * m[2];
    const double a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
    return {a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])};
}

}  // namespace

void TransformPoints(const double m[6], const glm::vec2* in, glm::dvec2* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y;
        out[i] = {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
    }
}

void InverseTransformPoints(const double m[6], const glm::dvec2* in, glm::vec2* out, size_t count) {
    const Inverse2D n = Invert(m);
    for (size_t i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y;
        out[i] = glm::vec2(float(n.a * x + n.c * y + n.tx), float(n.b * x + n.d * y + n.ty));
    }
}

Box2d TransformBox(const double m[6], const Box2f& box) {
    const glm::vec2 corners[4] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY},
                                  {box.minX, box.maxY}};
    glm::dvec2 mapped[4];
    TransformPoints(m, corners, mapped, 4);
    return Box2d::FromPoints(mapped, 4);
}

Box2f InverseTransformBox(const double m[6], const Box2d& box) {
    const glm::dvec2 corners[4] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY},
                                   {box.minX, box.maxY}};
    glm::vec2 mapped[4];
    InverseTransformPoints(m, corners, mapped, 4);
    return Box2f::FromPoints(mapped, 4);
}

// ---- viewports and projections ----

glm::vec2 ViewportToDevice(const float vp[4], glm::vec2 p) {
    return {(p.x - vp[0]) * 2.0f / vp[2] - 1.0f, -((p.y - vp[1]) * 2.0f / vp[3] - 1.0f)};
}

glm::vec2 DeviceToViewport(const float vp[4], glm::vec2 n) {
    return {(n.x + 1.0f) * 0.5f * vp[2] + vp[0], (1.0f - n.y) * 0.5f * vp[3] + vp[1]};
}

glm::dvec2 ProjectPoint(const glm::dmat4& m, const glm::dvec3& p, const float vp[4]) {
    const glm::dvec3 d = HomogeneousDivide(m * glm::dvec4(p, 1.0));
    return {(d.x + 1.0) * 0.5 * vp[2] + vp[0], (1.0 - d.y) * 0.5 * vp[3] + vp[1]};
}

glm::vec2 ProjectPoint(const float m[16], glm::vec2 p, const float vp[4]) {
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    const glm::vec2 device((m[0] * p.x + m[4] * p.y + m[12]) / w, (m[1] * p.x + m[5] * p.y + m[13]) / w);
    return DeviceToViewport(vp, device);
}

namespace {

// The pixel vector of the model-space vector (x, y): its own w divides the linear part.
glm::dvec2 PixelVector(const float m[16], double x, double y, const float vp[4]) {
    const double w = m[3] * x + m[7] * y + m[15];
    return {(m[0] * x + m[4] * y) / w * 0.5 * vp[2], (m[1] * x + m[5] * y) / w * -0.5 * vp[3]};
}

}  // namespace

glm::dvec2 ProjectVector(const float m[16], glm::vec2 v, const float vp[4]) { return PixelVector(m, v.x, v.y, vp); }

glm::dvec2 ProjectedSize(const float m[16], double sx, double sy, const float vp[4]) {
    const glm::dvec2 x = PixelVector(m, sx, 0, vp), y = PixelVector(m, 0, sy, vp);
    return {std::hypot(x.x, x.y), std::hypot(y.x, y.y)};
}

double ProjectedArea(const float m[16], double sx, double sy, const float vp[4]) {
    const glm::dvec2 x = PixelVector(m, sx, 0, vp), y = PixelVector(m, 0, sy, vp);
    return std::fabs(x.x * y.y - x.y * y.x);
}

double UnitPixelScale(const float m[16], const float vp[4]) {
    const double k = 0.5 / m[15];
    const double x = std::hypot(m[0] * k * vp[2], -m[1] * k * vp[3]);
    const double y = std::hypot(m[4] * k * vp[2], -m[5] * k * vp[3]);
    return std::max(x, y);
}

glm::dvec2 PixelToWorld(const glm::dmat4& m, glm::vec2 pixel, const float vp[4]) {
    const glm::vec2 d = ViewportToDevice(vp, pixel);
    const glm::dvec4 w = Inverse4x4(m) * glm::dvec4(d.x, d.y, 0.0, 1.0);
    return {w.x, w.y};
}

glm::dvec3 HomogeneousDivide(const glm::dvec4& p) { return {p.x / p.w, p.y / p.w, p.z / p.w}; }

glm::dmat4 Inverse4x4(const glm::dmat4& m) { return glm::inverse(m); }

glm::dmat4 Multiply4x4(const glm::dmat4& a, const glm::dmat4& b) { return a * b; }

// ---- value types ----

void SetIdentity(float m[16]) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
}

void CopyMatrix(const float in[16], float out[16]) { std::memmove(out, in, 16 * sizeof(float)); }

void Float2x4::Set2x2(float m00, float m01, float m10, float m11) {
    rows[0][0] = m00, rows[0][1] = m01;
    rows[1][0] = m10, rows[1][1] = m11;
}

}  // namespace lorimo::render
