#include "foundation/Transform3D.h"

#include <charconv>
#include <ostream>


namespace lorimo {

namespace {

// Six decimals like "%f", independent of the process locale.
void WriteFixed(std::ostream& os, float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    os.write(buf, r.ptr - buf);
}

void WriteVec3(std::ostream& os, const glm::vec3& v) {
    os << "vec3(";
    WriteFixed(os, v.x);
    os << ", ";
    WriteFixed(os, v.y);
    os << ", ";
    WriteFixed(os, v.z);
    os << ")";
}

}  // namespace

Transform3D Transform3D::ScaleAbout(const glm::vec3& pivot, const glm::vec3& factors) {
    translation = (translation - pivot) * factors + pivot;
    scale = scale * factors;
    return *this;
}

glm::mat4 Transform3D::ToMatrix() const {
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(r[0] * scale.x, 0.0f);
    m[1] = glm::vec4(r[1] * scale.y, 0.0f);
    m[2] = glm::vec4(r[2] * scale.z, 0.0f);
    m[3] = glm::vec4(translation, 1.0f);
    return m;
}

std::ostream& operator<<(std::ostream& os, const Transform3D& t) {
    os << "(trans: ";
    WriteVec3(os, t.translation);
    os << ", scale: ";
    WriteVec3(os, t.scale);
    os << ", rot: quat(";
    WriteFixed(os, t.rotation.w);
    os << ", {";
    WriteFixed(os, t.rotation.x);
    os << ", ";
    WriteFixed(os, t.rotation.y);
    os << ", ";
    WriteFixed(os, t.rotation.z);
    return os << "}))";
}

}  // namespace lorimo
