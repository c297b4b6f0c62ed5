#include "engine/viewer/navigation/CameraGeometry.h"

#include <cmath>

namespace lorimo::viewer {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

glm::vec2 ToNormalized(const Camera& camera, const glm::dvec2& d) {
    const double r = camera.rotation * kRadiansPerDegree;
    const double c = std::cos(r), s = std::sin(r);
    return glm::vec2(static_cast<float>((2 / camera.sizeX) * (d.x * c - d.y * s)),
                     static_cast<float>((2 / camera.sizeY) * (d.y * c + d.x * s)));
}

glm::dvec2 FromNormalized(const Camera& camera, const glm::vec2& n) {
    const double a = -camera.rotation * kRadiansPerDegree;
    const double u = 0.5 * camera.sizeX * n.x, v = 0.5 * camera.sizeY * n.y;
    return glm::dvec2(u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a));
}

int AtLeastOne(int v) { return v <= 0 ? 1 : v; }

// A float that is not a number or lies outside int's range gives 0 (converting it would be
// undefined); the caller then makes the side 1.
int ToIntOrZero(float v) {
    if (!(v > -2147483648.0f && v < 2147483647.0f)) return 0;
    return static_cast<int>(v);
}

}  // namespace

glm::vec2 WorldToNormalized(const Camera& camera, const glm::dvec2& point) {
    return ToNormalized(camera, point - camera.GetPosition());
}

glm::vec2 WorldVectorToNormalized(const Camera& camera, const glm::dvec2& vector) { return ToNormalized(camera, vector); }

glm::dvec2 NormalizedToWorld(const Camera& camera, const glm::vec2& point) {
    return camera.GetPosition() + FromNormalized(camera, point);
}

glm::dvec2 NormalizedVectorToWorld(const Camera& camera, const glm::vec2& vector) {
    return FromNormalized(camera, vector);
}

glm::vec2 NormalizedToViewport(const glm::vec2& n, const glm::ivec4& v) {
    return glm::vec2(v.x + v.z * ((n.x + 1) * 0.5f), v.y + v.w * ((n.y + 1) * 0.5f));
}

glm::vec2 NormalizedVectorToViewport(const glm::vec2& n, const glm::ivec4& v) {
    return glm::vec2(v.z * (n.x * 0.5f), v.w * (0.5f * n.y));
}

glm::vec2 ViewportToNormalized(const glm::vec2& p, const glm::ivec4& v) {
    return glm::vec2((p.x - v.x) * 2 / v.z - 1, (p.y - v.y) * 2 / v.w - 1);
}

glm::vec2 ViewportVectorToNormalized(const glm::vec2& p, const glm::ivec4& v) {
    return glm::vec2(p.x * 2 / v.z, p.y * 2 / v.w);
}

glm::vec2 WorldToViewport(const glm::dvec2& point, const Camera& camera, const glm::ivec4& viewport) {
    return NormalizedToViewport(WorldToNormalized(camera, point), viewport);
}

glm::vec2 WorldVectorToViewport(const glm::dvec2& vector, const Camera& camera, const glm::ivec4& viewport) {
    return NormalizedVectorToViewport(WorldVectorToNormalized(camera, vector), viewport);
}

glm::dvec2 ViewportToWorld(const glm::vec2& pixel, const Camera& camera, const glm::ivec4& viewport) {
    return NormalizedToWorld(camera, ViewportToNormalized(pixel, viewport));
}

glm::dvec2 ViewportVectorToWorld(const glm::vec2& vector, const Camera& camera, const glm::ivec4& viewport) {
    return NormalizedVectorToWorld(camera, ViewportVectorToNormalized(vector, viewport));
}

glm::ivec4 FitRectToAspectRatio(const glm::ivec4& rect, const glm::ivec2& aspect) {
    const int n = aspect.x, d = aspect.y;
    int width = rect.z, height = rect.w;
    if (d != 0 && static_cast<int64_t>(height) * n < static_cast<int64_t>(width) * d) {
        width = static_cast<int>(static_cast<int64_t>(height) * n / d);
    } else if (n != 0) {
        height = static_cast<int>(static_cast<int64_t>(width) * d / n);
    }
    return glm::ivec4(rect.x + (rect.z - width) / 2, rect.y + (rect.w - height) / 2, AtLeastOne(width), AtLeastOne(height));
}

glm::ivec4 FitRectToAspectRatio(const glm::ivec4& rect, float aspect) {
    glm::ivec4 out = rect;
    if (aspect < static_cast<float>(rect.z) / static_cast<float>(rect.w)) {
        out.z = ToIntOrZero(rect.w * aspect);
        out.x = rect.x + (rect.z - out.z) / 2;
    } else {
        out.w = ToIntOrZero(rect.z / aspect);
        out.y = rect.y + (rect.w - out.w) / 2;
    }
    out.z = AtLeastOne(out.z);
    out.w = AtLeastOne(out.w);
    return out;
}

}  // namespace lorimo::viewer
