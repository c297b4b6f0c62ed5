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

}  // namespace lorimo::render
