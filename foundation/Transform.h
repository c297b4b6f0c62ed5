#pragma once
// 2-D similarity transform (position, uniform scale, rotation) and the oriented box that such a
// transform makes of an axis-aligned box.

#include <cstdint>
#include <iosfwd>

#include <glm/mat2x2.hpp>
#include <glm/mat3x2.hpp>
#include <glm/vec2.hpp>

#include "foundation/Bounds.h"

namespace lorimo {

struct SimilarityTransform {
    glm::dvec2 position{0.0, 0.0};
    double scale = 1.0;
    double rotation = 0.0;  // radians, counter-clockwise

    SimilarityTransform() = default;
    SimilarityTransform(const glm::dvec2& pos, double s, double r) : position(pos), scale(s), rotation(r) {}
    static SimilarityTransform Identity() { return SimilarityTransform(); }

    glm::dvec2 Apply(const glm::dvec2& p) const;
    glm::dvec2 ApplyToVector(const glm::dvec2& v) const;
    // `in` and `out` may be the same array.
    void ApplyToPoints(int32_t count, const glm::dvec2* in, glm::dvec2* out) const;
    glm::dvec2 InverseApply(const glm::dvec2& p) const;
    glm::dvec2 InverseApplyToVector(const glm::dvec2& v) const;
    void InverseApplyToPoints(int32_t count, const glm::dvec2* in, glm::dvec2* out) const;

    SimilarityTransform Inverse() const;
    glm::dmat2 GetLinearMatrix() const;
    glm::dmat2 GetInverseLinearMatrix() const;
    glm::dmat3x2 ToMatrix() const;

    bool operator==(const SimilarityTransform& o) const {
        return position.x == o.position.x && position.y == o.position.y && scale == o.scale && rotation == o.rotation;
    }
    bool operator!=(const SimilarityTransform& o) const { return !(*this == o); }
};

// Applies b first, then a.
SimilarityTransform operator*(const SimilarityTransform& a, const SimilarityTransform& b);
// "(x: 1, y: 2, s: 1, r: 0)", numbers in the C locale.
std::ostream& operator<<(std::ostream& os, const SimilarityTransform& t);

struct OrientedBox {
    glm::dvec2 halfExtents{0.0, 0.0};
    glm::dvec2 axis0{1.0, 0.0};
    glm::dvec2 axis1{0.0, 1.0};  // axis0 turned by a quarter turn
    glm::dvec2 center{0.0, 0.0};

    OrientedBox() = default;
    OrientedBox(const Box2d& box, double angle);
    OrientedBox(const Box2d& box, const SimilarityTransform& t);

    void GetCorners(glm::dvec2 out[4]) const;
    Box2d GetBoundingBox() const;
    glm::dvec2 GetCenter() const { return center; }
    double GetRotation() const;
    glm::dvec2 GetSize() const { return halfExtents * 2.0; }
    // The boundary counts as inside.
    bool Contains(const glm::dvec2& p) const;
    bool Contains(const OrientedBox& other) const;
    // Separating-axis test; touching boxes intersect.
    bool Intersects(const OrientedBox& other) const;
};

}  // namespace lorimo
