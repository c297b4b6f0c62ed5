#pragma once
// The per-frame view record of the canvas and 3D renderers, and the small pure functions that map
// points, vectors and boxes between model space, world space, normalised device coordinates and
// framebuffer pixels. Matrices are 4 x 4, column-major (row r, column c at index 4c + r).
// Device coordinates run from -1 to 1 with y up; framebuffer pixels have y down. A viewport is
// four floats x, y, width, height; a 2D affine transform is six doubles a, b, c, d, tx, ty mapping
// (x, y) to (a x + c y + tx, b x + d y + ty).

#include <cstddef>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/Bounds.h"

namespace lorimo::render {

struct Projection;

struct ViewTransform {
    // From a camera: its view and projection matrices, its viewport times `scale`, its time and flags.
    ViewTransform(const Projection& camera, float scale);
    // From explicit matrices; the viewport is taken as it is, the flags are off.
    ViewTransform(const glm::dmat4& view, const glm::dmat4& projection, const float viewport[4], float scale,
                  double time = 0);

    bool IsPerspective() const { return perspective; }
    // The world box seen at view-space depth z (the record holds the one at z = 1).
    Box2d GetVisibleArea(double z) const;
    // Entities whose bounding radius is smaller are too small to see.
    double GetMinVisibleRadius() const;
    // viewProjection x the affine transform widened to 4 x 4.
    void EntityMatrix(const double affine[6], float out[16]) const;
    // Pixel lengths of the sides (sx, 0) and (0, sy) under an entity matrix.
    glm::dvec2 ProjectedSize(const float matrix[16], double sx, double sy) const;

    float viewport[4];    // pixels
    glm::dvec3 origin;    // negated translation of the view matrix
    glm::dvec3 axis;      // third column of the view matrix
    glm::dmat4 view;
    glm::dmat4 projection;
    glm::dmat4 viewProjection;
    Box2d viewBox;        // the visible area: the world box seen at view depth 1
    double pixelScale;    // 2 / (0.5 x max(|P00| x width, |P11| x height)), in floats
    float contentScale;
    double time;
    bool freezeAnimations;
    bool impostorsOnly;
    bool noShadows;
    bool perspective;     // P[11] != 0

private:
    void Derive();
};

// ---- 2D affine transforms ----
void TransformPoints(const double affine[6], const glm::vec2* in, glm::dvec2* out, size_t count);
// Through the inverse transform (the 2 x 2 part inverted by its determinant).
void InverseTransformPoints(const double affine[6], const glm::dvec2* in, glm::vec2* out, size_t count);
// The box of the four mapped corners.
Box2d TransformBox(const double affine[6], const Box2f& box);
Box2f InverseTransformBox(const double affine[6], const Box2d& box);

// ---- viewports and projections ----
glm::vec2 ViewportToDevice(const float viewport[4], glm::vec2 pixel);
glm::vec2 DeviceToViewport(const float viewport[4], glm::vec2 device);
// Through the matrix with division by w, then to viewport pixels.
glm::dvec2 ProjectPoint(const glm::dmat4& matrix, const glm::dvec3& point, const float viewport[4]);
glm::vec2 ProjectPoint(const float matrix[16], glm::vec2 point, const float viewport[4]);
// The linear part applied to the vector, divided by the w the matrix gives the vector taken as a
// point, scaled to pixels (y down).
glm::dvec2 ProjectVector(const float matrix[16], glm::vec2 vector, const float viewport[4]);
// Pixel lengths of the model-space sides (sx, 0) and (0, sy).
glm::dvec2 ProjectedSize(const float matrix[16], double sx, double sy, const float viewport[4]);
// Square pixels covered by the projected sx x sy rectangle.
double ProjectedArea(const float matrix[16], double sx, double sy, const float viewport[4]);
// Pixels per model unit along the longer projected axis, ignoring the perspective row.
double UnitPixelScale(const float matrix[16], const float viewport[4]);
// A pixel through the inverse of the matrix at device depth 0, without division by w.
glm::dvec2 PixelToWorld(const glm::dmat4& matrix, glm::vec2 pixel, const float viewport[4]);
glm::dvec3 HomogeneousDivide(const glm::dvec4& p);
glm::dmat4 Inverse4x4(const glm::dmat4& m);
glm::dmat4 Multiply4x4(const glm::dmat4& a, const glm::dmat4& b);

// ---- value types ----
void SetIdentity(float matrix[16]);
void CopyMatrix(const float in[16], float out[16]);
// Two rows of four floats, e.g. the placement blocks of texture copies.
struct Float2x4 {
    float rows[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    // The first two columns of both rows: (m00, m01) and (m10, m11).
    void Set2x2(float m00, float m01, float m10, float m11);
};

}  // namespace lorimo::render
