#include "engine/render/scene/Projection.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace lorimo::render {

Projection Projection::Orthographic(double l, double r, double b, double t, double n, double f) {
    Projection p;
    p.isPerspective = false;
    p.left = l, p.right = r, p.bottom = b, p.top = t, p.nearPlane = n, p.farPlane = f;
    return p;
}

Projection Projection::Frustum(double l, double r, double b, double t, double n, double f) {
    Projection p = Orthographic(l, r, b, t, n, f);
    p.isPerspective = true;
    return p;
}

Projection Projection::PerspectiveFov(double aspect, double fovDegrees, double n, double f) {
    const double e = n * std::tan(fovDegrees * M_PI / 180.0);
    return Frustum(-aspect * e, aspect * e, e, -e, n, f);
}

void Projection::GetFrustum(double out[6]) const {
    out[0] = left, out[1] = right, out[2] = bottom, out[3] = top, out[4] = nearPlane, out[5] = farPlane;
}

glm::dmat4 Projection::GetViewMatrix() const {
    glm::dmat4 r(1.0);
    r = glm::rotate(r, glm::radians(-double(angles[0])), glm::dvec3(0, 0, 1));
    r = glm::rotate(r, glm::radians(-double(angles[1])), glm::dvec3(1, 0, 0));
    r = glm::rotate(r, glm::radians(-double(angles[2])), glm::dvec3(0, 1, 0));
    const glm::dvec3 t = -(glm::dmat3(r) * position);
    r[3] = glm::dvec4(t, 1.0);
    return r;
}

glm::dmat4 Projection::GetProjectionMatrix() const {
    const double l = left, r = right, b = bottom, t = top, n = nearPlane, f = farPlane;
    glm::dmat4 m(0.0);
    if (isPerspective) {
        m[0][0] = 2 * n / (r - l);
        m[1][1] = 2 * n / (t - b);
        m[2][0] = (r + l) / (r - l);
        m[2][1] = (t + b) / (t - b);
        m[2][2] = -(f + n) / (f - n);
        m[2][3] = -1;
        m[3][2] = -2 * f * n / (f - n);
    } else {
        m[0][0] = 2 / (r - l);
        m[1][1] = 2 / (t - b);
        m[2][2] = -2 / (f - n);
        m[3][0] = -(r + l) / (r - l);
        m[3][1] = -(t + b) / (t - b);
        m[3][2] = -(f + n) / (f - n);
        m[3][3] = 1;
    }
    return m;
}

RenderView::RenderView(const Projection& p, float scale)
    : view(p.GetViewMatrix()),
      projection(p.GetProjectionMatrix()),
      viewProjection(projection * view),
      contentScale(scale),
      time(p.time),
      freezeAnimations(p.freezeAnimations),
      impostorsOnly(p.impostorsOnly),
      noShadows(p.noShadows) {
    for (int i = 0; i < 4; ++i) viewport[i] = p.viewport[i] * scale;
    perspective = projection[2][3] != 0.0;
    origin = -glm::dvec3(view[3]);
    axis = glm::dvec3(view[2]);
    // The box seen at view depth 1: the device corners at that depth, unprojected.
    const double z = 1.0;
    const double e = (projection[2][2] * z + projection[3][2]) / (projection[2][3] * z + projection[3][3]);
    const glm::dmat4 inverse = glm::inverse(viewProjection);
    viewBox = Box2d();
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const glm::dvec4 w = inverse * glm::dvec4(c[0], c[1], e, 1.0);
        viewBox.Extend(glm::dvec2(w.x / w.w, w.y / w.w));
    }
    const float larger = std::max(float(std::fabs(projection[0][0])) * viewport[2],
                                  float(std::fabs(projection[1][1])) * viewport[3]);
    pixelScale = 2.0f / (0.5f * larger);
}

double RenderView::GetMinVisibleRadius() const {
    return (glm::dot(origin, axis) * projection[2][3] + projection[3][3]) * pixelScale;
}

void RenderView::EntityMatrix(const double a[6], float out[16]) const {
    glm::dmat4 world(1.0);
    world[0][0] = a[0], world[0][1] = a[1];
    world[1][0] = a[2], world[1][1] = a[3];
    world[3][0] = a[4], world[3][1] = a[5];
    const glm::dmat4 m = viewProjection * world;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = float(m[c][r]);
}

glm::dvec2 RenderView::ProjectedSize(const float m[16], double sx, double sy) const {
    auto side = [&](double x, double y) {
        const double w = m[3] * x + m[7] * y + m[15];
        const double px = (m[0] * x + m[4] * y) / w * 0.5 * viewport[2];
        const double py = (m[1] * x + m[5] * y) / w * -0.5 * viewport[3];
        return std::hypot(px, py);
    };
    return {side(sx, 0), side(0, sy)};
}

}  // namespace lorimo::render
