#pragma once
// 3-D transform of translation, scale and rotation (applied as translation · rotation · scale).

#include <array>
#include <iosfwd>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace lorimo {

struct Transform3D {
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity (w first in the constructor)

    Transform3D() = default;
    explicit Transform3D(const glm::vec3& t) : translation(t) {}
    explicit Transform3D(const std::array<float, 3>& t) : translation(t[0], t[1], t[2]) {}
    Transform3D(const glm::vec3& t, const glm::vec3& s) : translation(t), scale(s) {}
    Transform3D(const std::array<float, 3>& t, const std::array<float, 3>& s)
        : translation(t[0], t[1], t[2]), scale(s[0], s[1], s[2]) {}

    // Scales about a pivot (changes this transform) and returns the result.
    Transform3D ScaleAbout(const glm::vec3& pivot, const glm::vec3& factors);
    glm::mat4 ToMatrix() const;

    bool operator==(const Transform3D& o) const {
        return translation == o.translation && scale == o.scale && rotation.x == o.rotation.x &&
               rotation.y == o.rotation.y && rotation.z == o.rotation.z && rotation.w == o.rotation.w;
    }
    bool operator!=(const Transform3D& o) const { return !(*this == o); }
};

// "(trans: vec3(0.000000, ...), scale: vec3(...), rot: quat(w, {x, y, z}))", in the C locale.
std::ostream& operator<<(std::ostream& os, const Transform3D& t);

}  // namespace lorimo
