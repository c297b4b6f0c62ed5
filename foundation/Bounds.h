#pragma once
// Axis-aligned 2D boxes in float and double precision.

#include <cmath>
#include <cstddef>
#include <limits>

#include <glm/vec2.hpp>

namespace lorimo {

template <class T>
struct TBounds2D {
    using Vec = glm::vec<2, T, glm::defaultp>;

    // The empty box: extending it by any point gives the box of that point.
    T minX = std::numeric_limits<T>::max();
    T minY = std::numeric_limits<T>::max();
    T maxX = -std::numeric_limits<T>::max();
    T maxY = -std::numeric_limits<T>::max();

    constexpr TBounds2D() = default;
    constexpr explicit TBounds2D(const Vec& p) : minX(p.x), minY(p.y), maxX(p.x), maxY(p.y) {}
    // The corners are taken as passed, not reordered.
    constexpr TBounds2D(const Vec& mn, const Vec& mx) : minX(mn.x), minY(mn.y), maxX(mx.x), maxY(mx.y) {}
    constexpr explicit TBounds2D(T v) : minX(v), minY(v), maxX(v), maxY(v) {}
    constexpr TBounds2D(T a, T b) : minX(a), minY(a), maxX(b), maxY(b) {}
    constexpr TBounds2D(T x0, T y0, T x1, T y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}

    static constexpr TBounds2D Empty() { return TBounds2D(); }
    static constexpr TBounds2D FromOriginSize(const Vec& o, const Vec& s) {
        return TBounds2D(o.x, o.y, o.x + s.x, o.y + s.y);
    }
    static constexpr TBounds2D FromCenterSize(const Vec& c, const Vec& s) {
        return TBounds2D(c.x - s.x * T(0.5), c.y - s.y * T(0.5), c.x + s.x * T(0.5), c.y + s.y * T(0.5));
    }
    static TBounds2D FromPoints(const Vec* points, size_t count) {
        TBounds2D b;
        for (size_t i = 0; i < count; ++i) b.Extend(points[i]);
        return b;
    }

    constexpr void MakeEmpty() { *this = TBounds2D(); }
    constexpr void SetZero() { minX = minY = maxX = maxY = T(0); }
    constexpr void SetMin(const Vec& p) { minX = p.x; minY = p.y; }
    constexpr void SetMax(const Vec& p) { maxX = p.x; maxY = p.y; }
    constexpr Vec GetMin() const { return Vec(minX, minY); }
    constexpr Vec GetMax() const { return Vec(maxX, maxY); }

    // A coordinate is taken only when it compares smaller (greater), so NaN leaves the box unchanged.
    constexpr void ExtendX(T x) {
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
    }
    constexpr void ExtendY(T y) {
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    constexpr void Extend(const Vec& p) { ExtendX(p.x); ExtendY(p.y); }
    constexpr void Extend(const TBounds2D& b) {
        minX = b.minX < minX ? b.minX : minX;
        minY = b.minY < minY ? b.minY : minY;
        maxX = b.maxX > maxX ? b.maxX : maxX;
        maxY = b.maxY > maxY ? b.maxY : maxY;
    }

    constexpr Vec GetCenter() const { return Vec((minX + maxX) * T(0.5), (minY + maxY) * T(0.5)); }
    constexpr Vec GetSize() const { return Vec(maxX - minX, maxY - minY); }
    constexpr T GetWidth() const { return maxX - minX; }
    constexpr T GetHeight() const { return maxY - minY; }
    constexpr T GetArea() const {
        if (minX >= maxX || minY >= maxY) return T(0);
        return GetWidth() * GetHeight();
    }
    constexpr T GetAspectRatio() const {
        const T w = GetWidth(), h = GetHeight();
        if (w <= T(0) || h <= T(0)) return T(0);
        return w / h;
    }
    constexpr bool IsEmpty() const { return minX > maxX || minY > maxY; }
    constexpr void GetCorners(Vec out[4]) const {
        out[0] = Vec(minX, minY);
        out[1] = Vec(maxX, minY);
        out[2] = Vec(maxX, maxY);
        out[3] = Vec(minX, maxY);
    }

    constexpr bool Contains(const TBounds2D& b) const {
        return b.minX >= minX && b.minY >= minY && maxX >= b.maxX && maxY >= b.maxY;
    }
    constexpr bool Contains(const Vec& p) const {
        return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY;
    }
    // Boxes that only touch do not intersect.
    constexpr bool Intersects(const TBounds2D& b) const {
        return maxX > b.minX && b.maxX > minX && maxY > b.minY && b.maxY > minY;
    }
    static constexpr TBounds2D Intersection(const TBounds2D& a, const TBounds2D& b) {
        return TBounds2D(a.minX > b.minX ? a.minX : b.minX, a.minY > b.minY ? a.minY : b.minY,
                         a.maxX < b.maxX ? a.maxX : b.maxX, a.maxY < b.maxY ? a.maxY : b.maxY);
    }
    constexpr void Intersect(const TBounds2D& b) { *this = Intersection(*this, b); }

    constexpr TBounds2D Inflate(T d) const { return TBounds2D(minX - d, minY - d, maxX + d, maxY + d); }
    constexpr void InflateInPlace(T d) { *this = Inflate(d); }
    constexpr TBounds2D Offset(const Vec& v) const {
        return TBounds2D(minX + v.x, minY + v.y, maxX + v.x, maxY + v.y);
    }
    constexpr void Move(const Vec& v) { *this = Offset(v); }
    constexpr TBounds2D Scale(T s) const { return TBounds2D(minX * s, minY * s, maxX * s, maxY * s); }
    constexpr TBounds2D Scale(const Vec& s) const {
        return TBounds2D(minX * s.x, minY * s.y, maxX * s.x, maxY * s.y);
    }
    constexpr TBounds2D ScaleAboutCenter(T s) const { return ScaleAboutCenter(Vec(s, s)); }
    constexpr TBounds2D ScaleAboutCenter(const Vec& s) const {
        const Vec c = GetCenter();
        return TBounds2D((minX - c.x) * s.x + c.x, (minY - c.y) * s.y + c.y, (maxX - c.x) * s.x + c.x,
                         (maxY - c.y) * s.y + c.y);
    }

    constexpr bool operator==(const TBounds2D& o) const = default;
};

using Box2f = TBounds2D<float>;
using Box2d = TBounds2D<double>;

// The float box always contains the double box: a rounded min moves down, a rounded max up.
inline Box2f ToFloatBounds(const Box2d& b) {
    auto lower = [](double v) {
        float f = static_cast<float>(v);
        if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
        return f;
    };
    auto upper = [](double v) {
        float f = static_cast<float>(v);
        if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
        return f;
    };
    return Box2f(lower(b.minX), lower(b.minY), upper(b.maxX), upper(b.maxY));
}

}  // namespace lorimo
