#pragma once
#include <cstddef>
#include <cstdint>
// Conversions between SWF units (integer twips, 16.16 fixed-point matrices) and engine units
// (single-precision pixels, affine transforms, float boxes), baking a transform into a shape under
// construction, and the pixel bounds of a loaded SWF's main timeline.

#include <cmath>

#include "engine/render/geometry/ShapeStyles.h"
#include "engine/vector/swf/SWFRecords.h"
#include "foundation/Bounds.h"

namespace lorimo::render {
class Shape2DBuilder;
}

namespace lorimo::xvg {

inline constexpr float kTwipsPerPixel = 20.0f;
// Limits on walking the placements of an outside file: sprites nested deeper than this, and
// placed instances beyond this many in all, are left out. Without them a few hundred bytes of
// sprites that each place the next one twice make 2^n instances, and a long chain of sprites
// overflows the stack.
inline constexpr size_t kMaxSpriteNesting = 256;
inline constexpr int64_t kMaxPlacedInstances = 100000;

// A 2-D affine transform: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
template <typename T>
struct TTransform2D {
    T a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // (A * B) applies B first, then A.
    TTransform2D operator*(const TTransform2D& p) const {
        return {a * p.a + c * p.b,       b * p.a + d * p.b,       a * p.c + c * p.d,
                b * p.c + d * p.d,       a * p.tx + c * p.ty + tx, b * p.tx + d * p.ty + ty};
    }
    // By the closed formula; a singular transform gives non-finite values.
    TTransform2D Inverse() const {
        const T det = a * d - c * b;
        TTransform2D m{d / det, -b / det, -c / det, a / det, 0, 0};
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        return m;
    }
    void Apply(T x, T y, T& outX, T& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    template <typename U>
    TTransform2D<U> Cast() const {
        return {U(a), U(b), U(c), U(d), U(tx), U(ty)};
    }
    bool operator==(const TTransform2D&) const = default;
};

using Transform2Df = TTransform2D<float>;
using Transform2Dd = TTransform2D<double>;

inline render::Matrix2D ToMatrix2D(const Transform2Df& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
inline Transform2Df FromMatrix2D(const render::Matrix2D& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// x × 20 truncated toward zero, over 20.
inline float SnapToTwips(float x) { return std::trunc(x * kTwipsPerPixel) / kTwipsPerPixel; }
// x × 20 rounded to the nearest integer (halves away from zero), over 20.
inline float RoundToTwips(float x) { return std::round(x * kTwipsPerPixel) / kTwipsPerPixel; }
inline float TwipsToPixels(float twips) { return twips / kTwipsPerPixel; }

// The record's scales and skews over 65536; its translation over unit (20 gives pixels, 1 twips).
Transform2Df SWFMatrixToTransform(const swf::MATRIX& matrix, float unit);
// The same transform with its translation in twips.
inline Transform2Df TransformToTwips(Transform2Df t) {
    t.tx *= kTwipsPerPixel;
    t.ty *= kTwipsPerPixel;
    return t;
}

// Bakes t into the builder: every path point is mapped by t, every gradient and bitmap fill
// matrix M becomes M ∘ t⁻¹, and every stroke wider than 0 is scaled by t (its own fill treated
// like the fills); hairlines and absent strokes are left alone. The bounds are not recomputed.
void ApplyTransform(render::Shape2DBuilder& builder, const Transform2Dd& t);

struct SWFContent;

// Pixel bounds of the main timeline: every shape, text and image placed on it or inside the
// sprites it places, under the accumulated placement transforms. Nothing drawable gives an empty
// box (its coordinates are the empty box's over 20). A sprite that places itself, directly or
// through other sprites, is walked once on each path.
Box2f CalculateSWFBounds(const SWFContent& content);

}  // namespace lorimo::xvg
