#include "foundation/Transform.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace lorimo {

namespace {

glm::dvec2 Rotate(const glm::dvec2& v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return glm::dvec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// The stream's default form (%g, six significant digits), always with a decimal point.
void WriteNumber(std::ostream& os, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    os.write(buf, r.ptr - buf);
}

}  // namespace

glm::dvec2 SimilarityTransform::Apply(const glm::dvec2& p) const { return position + scale * Rotate(p, rotation); }
glm::dvec2 SimilarityTransform::ApplyToVector(const glm::dvec2& v) const { return scale * Rotate(v, rotation); }

void SimilarityTransform::ApplyToPoints(int32_t count, const glm::dvec2* in, glm::dvec2* out) const {
    for (int32_t i = 0; i < count; ++i) out[i] = Apply(in[i]);
}

glm::dvec2 SimilarityTransform::InverseApply(const glm::dvec2& p) const {
    return Rotate(p - position, -rotation) / scale;
}
glm::dvec2 SimilarityTransform::InverseApplyToVector(const glm::dvec2& v) const {
    return Rotate(v, -rotation) / scale;
}

void SimilarityTransform::InverseApplyToPoints(int32_t count, const glm::dvec2* in, glm::dvec2* out) const {
    for (int32_t i = 0; i < count; ++i) out[i] = InverseApply(in[i]);
}

SimilarityTransform SimilarityTransform::Inverse() const {
    const double inv = 1.0 / scale;
    return SimilarityTransform(-(inv * Rotate(position, -rotation)), inv, -rotation);
}

glm::dmat2 SimilarityTransform::GetLinearMatrix() const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return glm::dmat2(scale * c, scale * s, -scale * s, scale * c);
}

glm::dmat2 SimilarityTransform::GetInverseLinearMatrix() const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return glm::dmat2(c / scale, -s / scale, s / scale, c / scale);
}

glm::dmat3x2 SimilarityTransform::ToMatrix() const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return glm::dmat3x2(scale * c, scale * s, -scale * s, scale * c, position.x, position.y);
}

SimilarityTransform operator*(const SimilarityTransform& a, const SimilarityTransform& b) {
    return SimilarityTransform(a.position + a.scale * Rotate(b.position, a.rotation), a.scale * b.scale,
                               a.rotation + b.rotation);
}

std::ostream& operator<<(std::ostream& os, const SimilarityTransform& t) {
    os << "(x: ";
    WriteNumber(os, t.position.x);
    os << ", y: ";
    WriteNumber(os, t.position.y);
    os << ", s: ";
    WriteNumber(os, t.scale);
    os << ", r: ";
    WriteNumber(os, t.rotation);
    return os << ")";
}

OrientedBox::OrientedBox(const Box2d& box, double angle)
    : halfExtents(box.GetSize() * 0.5),
      axis0(std::cos(angle), std::sin(angle)),
      axis1(-std::sin(angle), std::cos(angle)),
      center(box.GetCenter()) {}

OrientedBox::OrientedBox(const Box2d& box, const SimilarityTransform& t)
    : halfExtents(t.scale * box.GetSize() * 0.5),
      axis0(std::cos(t.rotation), std::sin(t.rotation)),
      axis1(-std::sin(t.rotation), std::cos(t.rotation)),
      center(t.Apply(box.GetCenter())) {}

void OrientedBox::GetCorners(glm::dvec2 out[4]) const {
    const glm::dvec2 g = axis0 * halfExtents.x;
    const glm::dvec2 h = axis1 * halfExtents.y;
    out[0] = center + g + h;
    out[1] = center + g - h;
    out[2] = center - g - h;
    out[3] = center + h - g;
}

Box2d OrientedBox::GetBoundingBox() const {
    glm::dvec2 c[4];
    GetCorners(c);
    return Box2d::FromPoints(c, 4);
}

double OrientedBox::GetRotation() const { return std::atan2(axis0.y, axis0.x); }

bool OrientedBox::Contains(const glm::dvec2& p) const {
    const glm::dvec2 d = p - center;
    return std::fabs(axis0.x * d.x + axis0.y * d.y) <= halfExtents.x &&
           std::fabs(axis1.x * d.x + axis1.y * d.y) <= halfExtents.y;
}

bool OrientedBox::Contains(const OrientedBox& other) const {
    glm::dvec2 c[4];
    other.GetCorners(c);
    for (const glm::dvec2& p : c)
        if (!Contains(p)) return false;
    return true;
}

bool OrientedBox::Intersects(const OrientedBox& other) const {
    const double eps = 2.220446049250313e-16;
    const glm::dvec2 u[2] = {axis0, axis1};
    const glm::dvec2 w[2] = {other.axis0, other.axis1};
    const double a[2] = {halfExtents.x, halfExtents.y};
    const double b[2] = {other.halfExtents.x, other.halfExtents.y};
    const glm::dvec2 t = other.center - center;
    const double t0 = u[0].x * t.x + u[0].y * t.y;
    const double t1 = u[1].x * t.x + u[1].y * t.y;
    double R[2][2], A[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            R[i][j] = u[i].x * w[j].x + u[i].y * w[j].y;
            A[i][j] = std::fabs(R[i][j]) + eps;  // nearly parallel axes must not separate falsely
        }
    if (std::fabs(t0) > a[0] + b[0] * A[0][0] + b[1] * A[0][1]) return false;
    if (std::fabs(t1) > a[1] + b[0] * A[1][0] + b[1] * A[1][1]) return false;
    if (std::fabs(t0 * R[0][0] + t1 * R[1][0]) > a[0] * A[0][0] + a[1] * A[1][0] + b[0]) return false;
    if (std::fabs(t0 * R[0][1] + t1 * R[1][1]) > a[0] * A[0][1] + a[1] * A[1][1] + b[1]) return false;
    return true;
}

}  // namespace lorimo
