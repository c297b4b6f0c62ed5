#pragma once
// The camera description that 2D and 3D drawing read; each frame turns it into a ViewTransform.
// Matrices are column-major 4 x 4 (element of column c, row r at index 4c + r). The canvas
// convention is y downwards: a 2D camera passes bottom = +half height and top = -half height.

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/models/ViewTransform.h"
#include "foundation/Bounds.h"

namespace lorimo::render {

struct Projection {
    glm::dvec3 position{0.0, 0.0, 0.0};
    float angles[3] = {0, 0, 0};  // degrees about z, then x, then y
    bool isPerspective = false;
    double left = -1, right = 1, bottom = -1, top = 1, nearPlane = -1, farPlane = 1;
    float viewport[4] = {0, 0, 0, 0};  // x, y, width, height in points
    double time = 0;                   // seconds, for animated images
    bool freezeAnimations = false;
    bool impostorsOnly = false;
    bool noShadows = false;

    static Projection Orthographic(double left, double right, double bottom, double top, double nearPlane,
                                   double farPlane);
    static Projection Frustum(double left, double right, double bottom, double top, double nearPlane,
                              double farPlane);
    // fovDegrees is the half angle from the axis to the top edge.
    static Projection PerspectiveFov(double aspect, double fovDegrees, double nearPlane, double farPlane);

    bool IsPerspective() const { return isPerspective; }
    // left, right, bottom, top, near, far.
    void GetFrustum(double out[6]) const;
    glm::dmat4 GetViewMatrix() const;
    glm::dmat4 GetProjectionMatrix() const;
};

}  // namespace lorimo::render
